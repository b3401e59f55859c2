#include "ui/webViews/MyPublicationsContainerDialog.h"
#include "ui_MyPublicationsContainerDialog.h"

#include "ui/webViews/MyPublicationsDragDropDialog.h"
#include "ui/webViews/MyPublicationsInfoDialog.h"

// Outside any namespace: the resource's registration function is global.
static void initMyPublicationsImages()
{
    static const bool registered = [] {
        Q_INIT_RESOURCE(myPublicationsImages);
        return true;
    }();
    Q_UNUSED(registered)
}

MyPublicationsContainerDialog::MyPublicationsContainerDialog(MyPublicationsDragDropDialog *dragDrop,
                                                             MyPublicationsInfoDialog *info,
                                                             QWidget *parent)
    : QDialog(parent)
    , m_ui(new Ui::MyPublicationsContainerDialog)
    , m_dragDrop(dragDrop)
    , m_info(info)
{
    initMyPublicationsImages();
    m_ui->setupUi(this);
    m_ui->stackedWidget->addWidget(m_dragDrop);
    m_ui->stackedWidget->addWidget(m_info);
    showDragDropPage();
    connect(m_dragDrop, &MyPublicationsDragDropDialog::onClickedWhatsThisButton, this,
            &MyPublicationsContainerDialog::showInfoPage);
    connect(m_info, &MyPublicationsInfoDialog::onClickedBackButton, this,
            &MyPublicationsContainerDialog::showDragDropPage);
}

MyPublicationsContainerDialog::~MyPublicationsContainerDialog()
{
    delete m_ui;
}

QWidget *MyPublicationsContainerDialog::currentPage() const
{
    return m_ui->stackedWidget->currentWidget();
}

void MyPublicationsContainerDialog::showInfoPage()
{
    m_ui->stackedWidget->setCurrentWidget(m_info);
}

void MyPublicationsContainerDialog::showDragDropPage()
{
    m_ui->stackedWidget->setCurrentWidget(m_dragDrop);
}

#include "moc_MyPublicationsContainerDialog.cpp"
