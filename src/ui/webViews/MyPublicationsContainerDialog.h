#pragma once

#include <QDialog>

class MyPublicationsDragDropDialog;
class MyPublicationsInfoDialog;

namespace Ui {
class MyPublicationsContainerDialog;
}

// Shown in place of the document list while My Publications is empty: the
// drop page and, on request, the page that explains it.
class MyPublicationsContainerDialog : public QDialog
{
    Q_OBJECT

public:
    MyPublicationsContainerDialog(MyPublicationsDragDropDialog *dragDrop,
                                  MyPublicationsInfoDialog *info, QWidget *parent);
    ~MyPublicationsContainerDialog() override;

    MyPublicationsDragDropDialog *dragDropDialog() const { return m_dragDrop; }
    MyPublicationsInfoDialog *infoDialog() const { return m_info; }
    QWidget *currentPage() const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

public slots:
    void showInfoPage();
    void showDragDropPage();

private:
    Ui::MyPublicationsContainerDialog *m_ui;
    MyPublicationsDragDropDialog *m_dragDrop;
    MyPublicationsInfoDialog *m_info;
};
