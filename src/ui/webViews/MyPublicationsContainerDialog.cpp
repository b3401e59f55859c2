#include "ui/webViews/MyPublicationsContainerDialog.h"
#include "ui_MyPublicationsContainerDialog.h"

#include "ui/webViews/MyPublicationsDragDropDialog.h"
#include "ui/webViews/MyPublicationsInfoDialog.h"

#include <QKeyEvent>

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
    // A page of the list area, not a window of its own: a dialog keeps its
    // window type when it is added to a stack it already belongs to.
    setWindowFlags(Qt::Widget);
    m_ui->stackedWidget->addWidget(m_dragDrop);
    m_ui->stackedWidget->addWidget(m_info);
    showDragDropPage();
    connect(m_dragDrop, &MyPublicationsDragDropDialog::onClickedWhatsThisButton, this,
            &MyPublicationsContainerDialog::showInfoPage);
    connect(m_info, &MyPublicationsInfoDialog::onClickedBackButton, this,
            &MyPublicationsContainerDialog::showDragDropPage);
    // Escape would reject (hide) whichever of the three dialogs holds the
    // key, leaving a blank list area behind.
    for (QWidget *page : {static_cast<QWidget *>(this), static_cast<QWidget *>(m_dragDrop),
                          static_cast<QWidget *>(m_info)})
        page->installEventFilter(this);
}

MyPublicationsContainerDialog::~MyPublicationsContainerDialog()
{
    delete m_ui;
}

bool MyPublicationsContainerDialog::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress
        && static_cast<QKeyEvent *>(event)->matches(QKeySequence::Cancel))
        return true;
    return QDialog::eventFilter(watched, event);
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
