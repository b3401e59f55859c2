/*
 * Takes papers into the publications list in two ways: files dropped on the page go to the drop
 * handler set from outside, while a click on the large button is passed on as the importFiles
 * signal. The dialog imports nothing itself. The question button is forwarded as a signal too,
 * which the container uses to change pages.
 */
#include "MyPublicationsDragDropDialog.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QPushButton>
#include <QVBoxLayout>

#include "ui/GenericDropHandler.h"
#include "ui/MyPublicationsContainerDialog.h"

MyPublicationsDragDropDialog::MyPublicationsDragDropDialog(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("MyPublicationsDragDropDialog"));
    setWindowTitle(tr("Dialog"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    setMinimumWidth(400);
    setAcceptDrops(true);

    auto *panel = new QWidget(this);
    panel->setObjectName(QStringLiteral("widget_2"));
    // The QWidget selector also matches the panel's children, so the buttons get the white
    // background as well.
    panel->setStyleSheet(QStringLiteral("QWidget { background-color: white}"));
    auto *importButton = new QPushButton(
            tr("\nDrag and drop papers you've authored here \n(or click here to add papers "
               "manually)\n"),
            panel);
    importButton->setObjectName(QStringLiteral("importPushButton"));
    // The transparent border is there for space: it adds 20 pixels to the width and 6 to the
    // height around the text.
    importButton->setStyleSheet(QStringLiteral(
            "QPushButton { color: grey; border-style: solid; border-color: transparent; "
            "border-top-width: 3px; border-bottom-width: 3px; border-left-width: 10px; "
            "border-right-width: 10px; }"));
    auto *whatsThisButton = new QPushButton(tr("What's this?"), panel);
    whatsThisButton->setObjectName(QStringLiteral("whatsThisPushButton"));
    // NoFocus keeps the button out of the tab order; as the default button it can still be pressed
    // with Enter.
    whatsThisButton->setFocusPolicy(Qt::NoFocus);
    whatsThisButton->setAutoDefault(true);
    whatsThisButton->setDefault(true);
    auto *panelOuter = new QVBoxLayout(panel);
    panelOuter->setObjectName(QStringLiteral("verticalLayout_5"));
    auto *panelLayout = new QVBoxLayout;
    panelLayout->setObjectName(QStringLiteral("verticalLayout_4"));
    panelLayout->addWidget(importButton);
    panelLayout->addWidget(whatsThisButton);
    panelOuter->addLayout(panelLayout);

    MyPublicationsContainerDialog::layOutPage(this, panel);

    connect(importButton, &QPushButton::clicked, this, &MyPublicationsDragDropDialog::importDocs);
    connect(whatsThisButton, &QPushButton::clicked, this,
            &MyPublicationsDragDropDialog::onClickedWhatsThisButton);
}

void MyPublicationsDragDropDialog::setDropHandler(GenericDropHandler *handler)
{
    m_dropHandler = handler;
}

GenericDropHandler *MyPublicationsDragDropDialog::dropHandler() const
{
    return m_dropHandler.data();
}

// Only drags that carry URLs are accepted. Without acceptance here, Qt does not deliver the later
// drop, so dropEvent sees none of the others.
void MyPublicationsDragDropDialog::dragEnterEvent(QDragEnterEvent *event)
{
    if (event->mimeData() && event->mimeData()->hasUrls())
        event->acceptProposedAction();
}

void MyPublicationsDragDropDialog::dropEvent(QDropEvent *event)
{
    // Without a handler, or with any answer other than Handled, the drop is refused, so the drag
    // source is not told that it succeeded.
    if (m_dropHandler && m_dropHandler->handle(event) == GenericDropHandler::Handled)
        event->acceptProposedAction();
    else
        event->ignore();
}

void MyPublicationsDragDropDialog::importDocs()
{
    // The second argument carries this dialog's name, which receivers of the signal can tell apart
    // from other senders.
    emit importFiles(QString(), QStringLiteral("MyPublicationsDragDropDialog"));
}

#include "moc_MyPublicationsDragDropDialog.cpp"
