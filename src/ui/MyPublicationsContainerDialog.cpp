#include "MyPublicationsContainerDialog.h"

#include <QStackedWidget>
#include <QVBoxLayout>

#include "ui/MyPublicationsDragDropDialog.h"
#include "ui/MyPublicationsInfoDialog.h"

MyPublicationsContainerDialog::MyPublicationsContainerDialog(MyPublicationsDragDropDialog *dragDrop,
                                                             MyPublicationsInfoDialog *info,
                                                             QWidget *parent)
    : QDialog(parent)
    , m_stack(new QStackedWidget(this))
    , m_dragDrop(dragDrop)
    , m_info(info)
{
    setObjectName(QStringLiteral("MyPublicationsContainerDialog"));
    setWindowTitle(tr("Dialog"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    setStyleSheet(QStringLiteral("QDialog {background-color: #4a4a4a}"));
    m_stack->setObjectName(QStringLiteral("stackedWidget"));
    auto *layout = new QVBoxLayout(this);
    layout->setObjectName(QStringLiteral("verticalLayout_2"));
    layout->addWidget(m_stack);
    m_stack->addWidget(m_dragDrop);
    m_stack->addWidget(m_info);
    showDragDropPage();
    connect(m_dragDrop, &MyPublicationsDragDropDialog::onClickedWhatsThisButton, this,
            &MyPublicationsContainerDialog::showInfoPage);
    connect(m_info, &MyPublicationsInfoDialog::onClickedBackButton, this,
            &MyPublicationsContainerDialog::showDragDropPage);
}

QWidget *MyPublicationsContainerDialog::currentPage() const
{
    return m_stack->currentWidget();
}

void MyPublicationsContainerDialog::showInfoPage()
{
    m_stack->setCurrentWidget(m_info);
}

void MyPublicationsContainerDialog::showDragDropPage()
{
    m_stack->setCurrentWidget(m_dragDrop);
}

#include "moc_MyPublicationsContainerDialog.cpp"
