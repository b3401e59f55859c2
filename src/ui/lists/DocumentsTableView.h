/*
 * A table widget that overrides key, viewport and column-width handling and holds a plain pointer
 * to its DocumentsView. That pointer is null until setDocumentsView() is called, which the
 * DocumentsView constructor does before it gives the table a model.
 */
#pragma once

#include "libCorvanta/TableView.h"

class DocumentsView;
class QDropEvent;

// The classic documents list; the documents view decides its columns and
// gestures.
class DocumentsTableView : public Corvanta::TableView
{
    Q_OBJECT

public:
    explicit DocumentsTableView(QWidget *parent = nullptr);

    void setDocumentsView(DocumentsView *view) { m_documentsView = view; }
    QStyleOptionViewItem viewOptions() const override;
    void setDirtyRegion(const QRegion &region);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    bool viewportEvent(QEvent *event) override;
    int sizeHintForColumn(int column) const override;

private:
    bool isDropOfOwnRows(const QDropEvent *event) const;

    DocumentsView *m_documentsView = nullptr;
};
