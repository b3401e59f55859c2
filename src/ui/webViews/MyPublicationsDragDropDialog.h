#pragma once

#include <QDialog>
#include <QPointer>

class GenericDropHandler;

namespace Ui {
class MyPublicationsDragDropDialog;
}

// The page shown while My Publications is empty: the user drops the papers
// he authored here, or asks for the import dialog.
class MyPublicationsDragDropDialog : public QDialog
{
    Q_OBJECT

public:
    explicit MyPublicationsDragDropDialog(QWidget *parent);
    ~MyPublicationsDragDropDialog() override;

    void setDropHandler(GenericDropHandler *handler);
    GenericDropHandler *dropHandler() const;

signals:
    void importFiles(QString defaultFilter, QString referrer);
    void onClickedWhatsThisButton();

protected:
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private slots:
    void importDocs();

private:
    Ui::MyPublicationsDragDropDialog *m_ui;
    QPointer<GenericDropHandler> m_dropHandler;
};
