#include "ui/webViews/MyPublicationsDragDropDialog.h"
#include "ui_MyPublicationsDragDropDialog.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>

#include "ui/lists/GenericDropHandler.h"

MyPublicationsDragDropDialog::MyPublicationsDragDropDialog(QWidget *parent)
    : QDialog(parent)
    , m_ui(new Ui::MyPublicationsDragDropDialog)
{
    m_ui->setupUi(this);
    setAcceptDrops(true);
    connect(m_ui->importPushButton, &QPushButton::clicked, this,
            &MyPublicationsDragDropDialog::importDocs);
    connect(m_ui->whatsThisPushButton, &QPushButton::clicked, this,
            &MyPublicationsDragDropDialog::onClickedWhatsThisButton);
}

MyPublicationsDragDropDialog::~MyPublicationsDragDropDialog()
{
    delete m_ui;
}

void MyPublicationsDragDropDialog::setDropHandler(GenericDropHandler *handler)
{
    m_dropHandler = handler;
}

GenericDropHandler *MyPublicationsDragDropDialog::dropHandler() const
{
    return m_dropHandler.data();
}

void MyPublicationsDragDropDialog::dragEnterEvent(QDragEnterEvent *event)
{
    if (event->mimeData() && event->mimeData()->hasUrls())
        event->acceptProposedAction();
}

void MyPublicationsDragDropDialog::dropEvent(QDropEvent *event)
{
    if (m_dropHandler && m_dropHandler->handle(event) == GenericDropHandler::Handled)
        event->acceptProposedAction();
    else
        event->ignore();
}

void MyPublicationsDragDropDialog::importDocs()
{
    emit importFiles(QString(), QStringLiteral("MyPublicationsDragDropDialog"));
}

#include "moc_MyPublicationsDragDropDialog.cpp"
