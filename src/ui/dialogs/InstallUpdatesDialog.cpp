/*
 * Offers to install an update now or later and returns that choice from exec().
 */
#include "InstallUpdatesDialog.h"

#include <QAbstractButton>
#include <QPushButton>

#include "ui_InstallUpdatesDialog.h"

InstallUpdatesDialog::InstallUpdatesDialog(QWidget *parent)
    : QDialog(parent)
    , m_ui(new Ui::InstallUpdatesDialog)
{
    m_ui->setupUi(this);
    connect(m_ui->buttonBox, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(m_ui->buttonBox, &QDialogButtonBox::rejected, this, &QDialog::reject);
    m_installNowButton
            = m_ui->buttonBox->addButton(tr("Install Now"), QDialogButtonBox::AcceptRole);
    m_installLaterButton
            = m_ui->buttonBox->addButton(tr("Install Later"), QDialogButtonBox::AcceptRole);
    m_choice = NoChoice;
}

InstallUpdatesDialog::~InstallUpdatesDialog()
{
    delete m_ui;
}

int InstallUpdatesDialog::exec()
{
    // The dialog's own result is dropped: Rejected (0) and Accepted (1) would read as InstallNow
    // and InstallLater.
    QDialog::exec();
    return m_choice;
}

// setupUi() connects this slot by its name, so renaming it or the button box breaks the connection
// without a compile error.
void InstallUpdatesDialog::on_buttonBox_clicked(QAbstractButton *button)
{
    if (button == m_installNowButton)
        m_choice = InstallNow;
    else if (button == m_installLaterButton)
        m_choice = InstallLater;
    else
        m_choice = NoChoice;
    accept();
}

#include "moc_InstallUpdatesDialog.cpp"
