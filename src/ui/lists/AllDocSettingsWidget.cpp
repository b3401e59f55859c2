/*
 * Shows the sync choices of the personal library as check boxes and writes them back on Save.
 * Loading a filter disables the page and asks for the user's profile; its arrival fills the switch
 * and the tree and enables the page unless a sync is running. User changes are compared with the
 * stored policies and raise settingsChanged, which enables Save. The profile and the folders
 * themselves stay unchanged until Save is clicked.
 */
#include "ui/lists/AllDocSettingsWidget.h"

#include <QTreeWidgetItem>

#include "data/Folder.h"
#include "data/LibraryGroup.h"
#include "data/MyPublicationsFilter.h"
#include "remote/ApiError.h"
#include "services/profile/IProfileService.h"
#include "ui/webViews/SelfProfileRequest.h"
#include "ui_AllDocSettingsWidget.h"

namespace {
// The same flags a new QTreeWidgetItem starts with, so a row that is switched on again behaves
// like a freshly built one.
const Qt::ItemFlags allDocSettingsRowFlags = Qt::ItemIsSelectable | Qt::ItemIsDragEnabled
        | Qt::ItemIsDropEnabled | Qt::ItemIsUserCheckable | Qt::ItemIsEnabled;
}

AllDocSettingsWidget::AllDocSettingsWidget(GroupSettingsWidget *header, QWidget *parent)
    : QWidget(parent)
    , ui(new Ui::AllDocSettingsWidget)
    , m_groupSettingsWidget(header)
{
    ui->setupUi(this);
    // Queued slots run in the order of connection, so the settings are written before
    // onClickedSaveCancelButtons tells listeners that the page is done.
    connect(ui->saveButton, &QPushButton::clicked, this, &AllDocSettingsWidget::onClickedSaveButton,
            Qt::QueuedConnection);
    connect(ui->saveButton, &QPushButton::clicked, this,
            &AllDocSettingsWidget::onClickedSaveCancelButtons, Qt::QueuedConnection);
    connect(ui->cancelButton, &QPushButton::clicked, this,
            &AllDocSettingsWidget::onClickedSaveCancelButtons, Qt::QueuedConnection);
    // Queued, so when gotSelfProfile sets the switch, this slot runs only after the tree has been
    // rebuilt and works on the new rows.
    connect(ui->syncCheckBox, &QCheckBox::toggled, this,
            &AllDocSettingsWidget::onToggledProfileSyncOption, Qt::QueuedConnection);
    connect(ui->selectPushButton, &QPushButton::clicked, this,
            &AllDocSettingsWidget::onSelectedAllFolders, Qt::QueuedConnection);
    connect(ui->unselectPushButton, &QPushButton::clicked, this,
            &AllDocSettingsWidget::onDeselectedAllFolders, Qt::QueuedConnection);
    connect(ui->treeWidget, &QTreeWidget::itemClicked, this, &AllDocSettingsWidget::onItemClicked,
            Qt::QueuedConnection);
    connect(this, &AllDocSettingsWidget::settingsChanged, this,
            &AllDocSettingsWidget::onSettingsChanged, Qt::QueuedConnection);
}

AllDocSettingsWidget::~AllDocSettingsWidget()
{
    // Cuts off a profile reply that is still on its way, since its slots use the ui object deleted
    // next.
    m_profileConnections.disconnectAll();
    delete ui;
}

void AllDocSettingsWidget::loadSettings(Filter *filter)
{
    setEnabled(false);
    // A filter that is not a LibraryGroup gives null here, and the tree then stays empty.
    m_libraryGroup = qobject_cast<LibraryGroup *>(filter);
    fetchProfile();
}

void AllDocSettingsWidget::updateUI()
{
    // setIsSyncing only stores the flag, so call this afterwards to make it visible. When the sync
    // is over, fetching the profile again enables the page with current values.
    if (m_isSyncing)
        setEnabled(false);
    else
        fetchProfile();
}

void AllDocSettingsWidget::setIsSyncing(bool syncing)
{
    m_isSyncing = syncing;
}

void AllDocSettingsWidget::fetchProfile()
{
    requestSelfProfile(this, &m_profileConnections, &AllDocSettingsWidget::gotSelfProfile,
                       &AllDocSettingsWidget::gotSelfProfileFailure);
}

void AllDocSettingsWidget::gotSelfProfileFailure(const ApiError &)
{
    m_profileConnections.disconnectAll();
    setEnabled(true);
}

void AllDocSettingsWidget::gotSelfProfile(const CorvantaWebProfile::Pointer &profile)
{
    // A null profile changes nothing: the connections stay and the page keeps its present state.
    if (!profile)
        return;
    m_profileConnections.disconnectAll();
    // Freshly loaded values match what is stored, so there is nothing to save yet.
    ui->saveButton->setEnabled(false);
    m_selfProfile = profile;
    if (!m_isSyncing)
        setEnabled(true);
    const bool libraryOn = SyncedFilter::canSync(m_selfProfile->librarySyncPolicy());
    ui->syncCheckBox->setChecked(libraryOn);
    setupTreeWidget(libraryOn);
}

void AllDocSettingsWidget::setupTreeWidget(bool libraryOn)
{
    // Forget the row pointers before the tree is cleared, because clear() deletes the items they
    // point to.
    m_itemFolders.clear();
    m_myPublicationsItem = nullptr;
    ui->treeWidget->clear();
    if (!m_libraryGroup)
        return;

    QList<QTreeWidgetItem *> rows;
    if (MyPublicationsFilter *publications = m_libraryGroup->myPublicationsFilter()) {
        m_myPublicationsItem = new QTreeWidgetItem;
        m_myPublicationsItem->setText(0, publications->data(Qt::DisplayRole).toString());
        // A row is ticked only if the library switch is on as well; with the library off, a folder
        // whose own policy allows syncing still shows unticked.
        const bool on = libraryOn && m_selfProfile
                && SyncedFilter::canSync(m_selfProfile->myPublicationsSyncPolicy());
        m_myPublicationsItem->setCheckState(0, on ? Qt::Checked : Qt::Unchecked);
        rows.append(m_myPublicationsItem);
    }
    QList<Folder *> folders = m_libraryGroup->topLevelFolders();
    // Sorted by name without regard to case, so "apples" comes before "Books".
    std::sort(folders.begin(), folders.end(), [](Folder *a, Folder *b) {
        return QString::compare(a->name(), b->name(), Qt::CaseInsensitive) < 0;
    });
    for (Folder *folder : qAsConst(folders)) {
        auto *row = new QTreeWidgetItem;
        row->setText(0, folder->name());
        const bool on = libraryOn && SyncedFilter::canSync(folder->syncPolicy());
        row->setCheckState(0, on ? Qt::Checked : Qt::Unchecked);
        m_itemFolders.insert(row, folder);
        rows.append(row);
    }
    if (!libraryOn) {
        for (QTreeWidgetItem *row : qAsConst(rows))
            row->setFlags(Qt::NoItemFlags);
        ui->selectPushButton->setEnabled(false);
        ui->unselectPushButton->setEnabled(false);
    }
    ui->treeWidget->insertTopLevelItems(0, rows);
}

// Switching on restores each row from its stored policy, not from ticks made before the switch
// went off. Switching off unticks and disables the rows.
void AllDocSettingsWidget::onToggledProfileSyncOption(bool checked)
{
    for (auto it = m_itemFolders.constBegin(); it != m_itemFolders.constEnd(); ++it) {
        // The map holds guarded pointers, so a folder deleted while the page is open reads as null
        // and its row is left alone.
        if (!it.value())
            continue;
        if (checked) {
            it.key()->setFlags(allDocSettingsRowFlags);
            it.key()->setCheckState(
                    0,
                    SyncedFilter::canSync(it.value()->syncPolicy()) ? Qt::Checked : Qt::Unchecked);
        } else {
            it.key()->setCheckState(0, Qt::Unchecked);
            it.key()->setFlags(Qt::NoItemFlags);
        }
    }
    if (m_myPublicationsItem) {
        if (checked) {
            m_myPublicationsItem->setFlags(allDocSettingsRowFlags);
            const bool on = m_selfProfile
                    && SyncedFilter::canSync(m_selfProfile->myPublicationsSyncPolicy());
            m_myPublicationsItem->setCheckState(0, on ? Qt::Checked : Qt::Unchecked);
        } else {
            m_myPublicationsItem->setCheckState(0, Qt::Unchecked);
            m_myPublicationsItem->setFlags(Qt::NoItemFlags);
        }
    }
    ui->selectPushButton->setEnabled(checked);
    ui->unselectPushButton->setEnabled(checked);
    // Loading a profile also toggles the switch, but then the value equals the stored policy and
    // no change is reported.
    if (m_selfProfile && checked != SyncedFilter::canSync(m_selfProfile->librarySyncPolicy()))
        emit settingsChanged(true);
}

// Raises the change without comparing, so Save is enabled even if the rows already had this state.
void AllDocSettingsWidget::setAllRowsChecked(bool checked)
{
    for (int i = 0; i < ui->treeWidget->topLevelItemCount(); ++i)
        ui->treeWidget->topLevelItem(i)->setCheckState(0, checked ? Qt::Checked : Qt::Unchecked);
    emit settingsChanged(true);
}

void AllDocSettingsWidget::onSelectedAllFolders()
{
    setAllRowsChecked(true);
}

void AllDocSettingsWidget::onDeselectedAllFolders()
{
    setAllRowsChecked(false);
}

void AllDocSettingsWidget::onItemClicked(QTreeWidgetItem *item, int)
{
    if (!item)
        return;
    const bool checked = item->checkState(0) == Qt::Checked;
    if (item == m_myPublicationsItem) {
        const SyncedFilter::SyncPolicy wanted
                = checked ? SyncedFilter::SyncAllFiles : SyncedFilter::SyncNoFiles;
        // Compared with the exact policy that Save would write, so a stored policy other than
        // these two counts as a change whichever way the box is set.
        if (!m_selfProfile || m_selfProfile->myPublicationsSyncPolicy() != wanted)
            emit settingsChanged(true);
        return;
    }
    // A row without a live folder gives null and is ignored.
    const QPointer<Folder> folder = m_itemFolders.value(item);
    if (folder && checked != SyncedFilter::canSync(folder->syncPolicy()))
        emit settingsChanged(true);
}

void AllDocSettingsWidget::onSettingsChanged(bool changed)
{
    ui->saveButton->setEnabled(changed);
}

// Ticks are reduced to two policies, all files or none. With the library switched off the rows are
// unticked, so saving then writes SyncNoFiles to the folders too. The profile is handed to the
// profile service, while folder policies are set on the folders directly; synchronizeSettings
// comes last, when both are in place.
void AllDocSettingsWidget::onClickedSaveButton()
{
    const auto policyOf = [](bool checked) {
        return checked ? SyncedFilter::SyncAllFiles : SyncedFilter::SyncNoFiles;
    };
    if (m_selfProfile) {
        m_selfProfile->setLibrarySyncPolicy(policyOf(ui->syncCheckBox->isChecked()));
        m_selfProfile->setMyPublicationsSyncPolicy(policyOf(
                m_myPublicationsItem && m_myPublicationsItem->checkState(0) == Qt::Checked));
        if (const IProfileService::Pointer profiles = IProfileService::instance())
            profiles->saveProfile(m_selfProfile);
    }
    for (auto it = m_itemFolders.constBegin(); it != m_itemFolders.constEnd(); ++it) {
        if (it.value())
            it.value()->setSyncPolicy(policyOf(it.key()->checkState(0) == Qt::Checked));
    }
    emit synchronizeSettings();
}

#include "moc_AllDocSettingsWidget.cpp"
