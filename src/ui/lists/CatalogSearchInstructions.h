#pragma once

#include <QWidget>

class QLabel;

// The page shown in place of the documents list while a catalog search has
// no results yet: how to search the catalog.
class CatalogSearchInstructions : public QWidget
{
    Q_OBJECT

public:
    explicit CatalogSearchInstructions(QWidget *parent = nullptr);

    QLabel *textLabel() const { return m_label; }

private:
    QLabel *m_label;
};
