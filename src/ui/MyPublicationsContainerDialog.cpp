/*
 * Holds two pages in a stack and switches between them on their own button signals: the question
 * button on the drop page leads to the explanation, and its Back button returns. The pages also
 * call the static layOutPage from their constructors, so both get the same heading and centring
 * before they are put in here.
 */
#include "MyPublicationsContainerDialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QStackedWidget>
#include <QVBoxLayout>

#include "ui/MyPublicationsDragDropDialog.h"
#include "ui/MyPublicationsInfoDialog.h"

// Both pages must be non-null. Adding them to the stack makes them its children, so they are
// deleted with this dialog.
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

// The page must not have a layout yet, since the row is installed as its layout; that also makes
// the panel a child of the page.
void MyPublicationsContainerDialog::layOutPage(QDialog *page, QWidget *panel)
{
    auto *label = new QLabel(page);
    label->setObjectName(QStringLiteral("label"));
    label->setTextFormat(Qt::RichText);
    label->setText(tr("<html><head/><body><p align=\"center\"><span style=\" font-size:18pt; "
                      "color:#ffffff;\">Track your published research</span></p></body></html>"));
    // The stretches around the panel take up spare room, so this minimum keeps it from becoming
    // too narrow.
    panel->setMinimumWidth(400);
    auto *column = new QVBoxLayout;
    column->setObjectName(QStringLiteral("verticalLayout"));
    column->addStretch();
    column->addWidget(label);
    column->addWidget(panel);
    column->addStretch();
    auto *row = new QHBoxLayout(page);
    row->setObjectName(QStringLiteral("horizontalLayout"));
    row->addStretch();
    // The column was created without a parent; adding it here passes it to the row.
    row->addLayout(column);
    row->addStretch();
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
