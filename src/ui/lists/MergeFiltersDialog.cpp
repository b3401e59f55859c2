/*
 * Loads the tick box from the global settings on construction and stores it again on accept,
 * before the dialog closes; the reject path writes nothing.
 */
#include "ui/lists/MergeFiltersDialog.h"

#include "shared/settings/Settings.h"

#include "ui_MergeFiltersDialog.h"

MergeFiltersDialog::MergeFiltersDialog()
    : QDialog(nullptr)
    , m_ui(new Ui::MergeFiltersDialog)
{
    m_ui->setupUi(this);
    m_ui->ask->setChecked(
            Settings::global()->value(Settings::General_MergeWithoutWarning).toBool());
}

MergeFiltersDialog::~MergeFiltersDialog()
{
    delete m_ui;
}

void MergeFiltersDialog::setMessage(const QString &message)
{
    m_ui->message->setText(message);
    m_ui->message->adjustSize();
}

void MergeFiltersDialog::saveSettings()
{
    // The comparison with Qt::Checked makes a partially checked box count as false. SyncLater is
    // passed, so the call asks for no immediate sync.
    Settings::global()->setValue(Settings::General_MergeWithoutWarning,
                                 m_ui->ask->checkState() == Qt::Checked,
                                 Settings::PersistentStorage, Settings::SyncLater);
}

void MergeFiltersDialog::accept()
{
    saveSettings();
    QDialog::accept();
}

void MergeFiltersDialog::reject()
{
    // Cancelling keeps the earlier choice.
    QDialog::reject();
}

#include "moc_MergeFiltersDialog.cpp"
