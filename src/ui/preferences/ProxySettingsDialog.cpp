#include "ProxySettingsDialog.h"

#include <QDialogButtonBox>
#include <QVBoxLayout>

#include "ui/preferences/ProxySettingsForm.h"

ProxySettingsDialog::ProxySettingsDialog(QWidget *parent)
    : QDialog(parent)
    , m_form(new ProxySettingsForm)
{
    setWindowTitle(tr("Proxy Settings"));
    auto *layout = new QVBoxLayout(this);
    m_form->loadSettings();
    layout->addWidget(m_form);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok, Qt::Horizontal, this);
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &ProxySettingsDialog::accept);
}

void ProxySettingsDialog::setAccountEmail(const QString &email)
{
    m_form->setAccountEmail(email);
}

void ProxySettingsDialog::accept()
{
    if (m_form->isChanged())
        m_form->saveSettings();
    QDialog::accept();
}

#include "moc_ProxySettingsDialog.cpp"
