#pragma once

#include <QObject>

class DocumentsView;

// Delete key and tool tips on the entry table.
class DocumentsViewEventFilter : public QObject
{
    Q_OBJECT

public:
    explicit DocumentsViewEventFilter(DocumentsView *view);

    bool eventFilter(QObject *object, QEvent *event) override;

private:
    DocumentsView *m_documentsView;
};
