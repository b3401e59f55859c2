#pragma once

#include <QDialog>

class MyPublicationsDragDropDialog;
class MyPublicationsInfoDialog;
class QStackedWidget;

// Shown in place of the document list while My Publications is empty: the
// drop page and, on request, the page that explains it.
class MyPublicationsContainerDialog : public QDialog
{
    Q_OBJECT

public:
    MyPublicationsContainerDialog(MyPublicationsDragDropDialog *dragDrop,
                                  MyPublicationsInfoDialog *info, QWidget *parent);

    MyPublicationsDragDropDialog *dragDropDialog() const { return m_dragDrop; }
    MyPublicationsInfoDialog *infoDialog() const { return m_info; }
    QWidget *currentPage() const;

    // Frames a page's white panel: the heading above it, both centred.
    static void layOutPage(QDialog *page, QWidget *panel);

public slots:
    void showInfoPage();
    void showDragDropPage();

private:
    QStackedWidget *m_stack;
    MyPublicationsDragDropDialog *m_dragDrop;
    MyPublicationsInfoDialog *m_info;
};
