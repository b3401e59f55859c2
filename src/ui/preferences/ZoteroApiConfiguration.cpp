#include "ui/preferences/ZoteroApiConfiguration.h"

#include "ui_ZoteroApiConfiguration.h"

ZoteroApiConfiguration::ZoteroApiConfiguration(QWidget *parent)
    : AbstractPreferencesWidget(parent)
    , m_ui(new Ui_ZoteroApiConfiguration)
{
    m_ui->setupUi(this);
    m_ui->warningLabel->hide();
}

ZoteroApiConfiguration::~ZoteroApiConfiguration()
{
    delete m_ui;
}

bool ZoteroApiConfiguration::isChanged() const
{
    return false;
}

QString ZoteroApiConfiguration::label() const
{
    return tr("Zotero");
}

void ZoteroApiConfiguration::showWarningMessage(const QString &text)
{
    m_ui->warningLabel->setText(text);
    m_ui->warningLabel->show();
}

void ZoteroApiConfiguration::hideWarningMessage()
{
    m_ui->warningLabel->hide();
}

void ZoteroApiConfiguration::loadSettings() { }

bool ZoteroApiConfiguration::saveSettings()
{
    emit settingsSaved();
    return true;
}

#include "moc_ZoteroApiConfiguration.cpp"
