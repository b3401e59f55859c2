#pragma once

#include <QTableView>

class QMenu;

// The table of suggested documents: a click on a row toggles whether it is
// imported, a double click opens the document's file, and a context menu
// selects all or none.
class SuggestedDocumentsTableView : public QTableView
{
    Q_OBJECT

public:
    explicit SuggestedDocumentsTableView(QWidget *parent = nullptr);

    QMenu *contextMenu() const { return m_contextMenu; }

signals:
    void documentSelected(const QModelIndex &index);
    void selectAllDocuments();
    void selectNoDocuments();

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;

private slots:
    void showContextMenu(const QPoint &position);

private:
    QMenu *m_contextMenu;
};
