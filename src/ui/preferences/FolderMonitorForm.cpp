/*
 * Shows a tree of folders with tick marks and saves the ticks to the watched-folder store and,
 * when there is one, to the importer. The tree's model is built in initialize rather than in the
 * constructor, so loading and saving both have to cope with its absence. Ticks reach m_changed
 * through the model's checkedStatusChanged signal and stay in the model until saveSettings.
 */
#include "ui/preferences/FolderMonitorForm.h"

#include "importExport/FolderManagerImport.h"
#include "shared/account/Account.h"
#include "shared/settings/Locations.h"
#include "shared/settings/Settings.h"
#include "importExport/watchFolders/MonitoredFolders.h"
#include "ui/preferences/DirModelCheckable.h"
#include "ui/preferences/FolderMonitorNotification.h"
#include "ui_FolderMonitorForm.h"

FolderMonitorForm::FolderMonitorForm(FolderManagerImport *importer, QWidget *parent)
    : AbstractPreferencesWidget(parent)
    , m_ui(new Ui::FolderMonitorFormClass)
    , m_importer(importer)
    , m_monitoredFolders(new MonitoredFolders(
              Locations::dataLocation(), Account::fromSettings(),
              Account::fromSettings().profileUuid() + QStringLiteral("-monitor"), this))
{
    m_ui->setupUi(this);
    if (!Settings::global()->value(Settings::FolderMonitoring_Enabled).toBool()) {
        m_ui->folderListView->setEnabled(false);
        m_ui->notificationBar->addNotification(
                Notification::Pointer(new FolderMonitorNotification(this)));
    }
}

FolderMonitorForm::~FolderMonitorForm()
{
    delete m_ui;
}

QString FolderMonitorForm::label() const
{
    return tr("Watched Folders");
}

void FolderMonitorForm::initialize()
{
    if (m_initialized)
        return;
    m_model = new DirModelCheckable(this);
    m_model->setRootPath(QString());
    QTreeView *tree = m_ui->folderListView;
    tree->setModel(m_model);
    tree->setSortingEnabled(true);
    tree->setColumnWidth(0, 325);
    tree->sortByColumn(0, Qt::AscendingOrder);
    for (int column = 1; column <= 3; ++column)
        tree->hideColumn(column);
    tree->show();
    connect(m_model, &DirModelCheckable::checkedStatusChanged, this, &FolderMonitorForm::changed);
    // Set before loading, because loadSettings returns at once while this is false.
    m_initialized = true;
    loadSettings();
}

void FolderMonitorForm::loadSettings()
{
    if (!m_initialized)
        return;
    m_model->clearCheckedStatuses();
    m_model->setCheckedStatuses(m_monitoredFolders->folderStatusList());
    QTreeView *tree = m_ui->folderListView;
    // The reset collapses the tree, so the documents folder is scrolled to and expanded only
    // afterwards.
    tree->reset();
    tree->clearSelection();
    const QString documents = Locations::documentsLocation();
    if (!documents.isEmpty()) {
        const QModelIndex index = m_model->index(documents);
        tree->scrollTo(index, QAbstractItemView::EnsureVisible);
        tree->expand(index);
    }
    // Cleared last, so that any changed() call caused by filling the model does not leave the page
    // marked as edited.
    m_changed = false;
}

bool FolderMonitorForm::saveSettings()
{
    // Without a model the page was never initialized; the stored list is then written back as it
    // is, instead of an empty one that would drop the watched folders.
    const QMap<QString, QVariant> statuses
            = m_model ? m_model->checkedStatuses() : m_monitoredFolders->folderStatusList();
    m_monitoredFolders->setFolderStatusList(statuses);
    if (m_importer)
        m_importer->setCheckedFolders(statuses);
    m_changed = false;
    emit formChanged();
    emit settingsSaved();
    return true;
}

void FolderMonitorForm::changed()
{
    m_changed = true;
    emit formChanged();
}

void FolderMonitorForm::enableMonitoring()
{
    Settings::global()->setValue(Settings::FolderMonitoring_Enabled, true,
                                 Settings::PersistentStorage, Settings::SyncNow);
    // Undoes the disabling done in the constructor, so folders can be ticked at once.
    m_ui->folderListView->setEnabled(true);
    if (m_importer)
        m_importer->start();
}

#include "moc_FolderMonitorForm.cpp"
