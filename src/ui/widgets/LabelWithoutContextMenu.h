#pragma once

#include <QLabel>

// A label that never shows a context menu, neither its own nor its parent's.
class LabelWithoutContextMenu : public QLabel
{
    Q_OBJECT

public:
    explicit LabelWithoutContextMenu(QWidget *parent = nullptr);

protected:
    void contextMenuEvent(QContextMenuEvent *event) override;
};
