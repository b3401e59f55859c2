#include "ui/webViews/MyPublicationsInfoDialog.h"
#include "ui_MyPublicationsInfoDialog.h"

MyPublicationsInfoDialog::MyPublicationsInfoDialog(QWidget *parent)
    : QDialog(parent)
    , m_ui(new Ui::MyPublicationsInfoDialog)
{
    m_ui->setupUi(this);
    connect(m_ui->backPushButton, &QPushButton::clicked, this,
            &MyPublicationsInfoDialog::onClickedBackButton);
}

MyPublicationsInfoDialog::~MyPublicationsInfoDialog()
{
    delete m_ui;
}

#include "moc_MyPublicationsInfoDialog.cpp"
