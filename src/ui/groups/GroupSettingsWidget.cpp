/*
 * Drives the header strip and the stack of pages behind it. setFilter stores the current
 * collection, from which the icon, title and button visibility follow, and showSettings walks from
 * it up its parents to pick one of three settings pages. Create and remove panels go through
 * showChildWidget and removeChildWidget; they and the settings pages share m_previousIndex, the
 * stack index to return to. A panel's finished signal arrives in childWidgetFinished, which
 * selects a collection through the presenter, or for a new group waits until syncFinished can find
 * it by uuid. setStackedWidget has to come before any click on the button, which is connected
 * there.
 */
#include "ui/groups/GroupSettingsWidget.h"

#include <QDesktopServices>
#include <QFontMetrics>
#include <QPushButton>
#include <QSpacerItem>
#include <QStackedWidget>

#include "data/ExternalLibraryGroup.h"
#include "data/Filter.h"
#include "data/FilterCollection.h"
#include "data/Folder.h"
#include "data/LibraryGroup.h"
#include "data/MyPublicationsFilter.h"
#include "data/NoOpFilter.h"
#include "data/RemoteDataStore.h"
#include "data/SharedGroup.h"
#include "data/SimpleGroup.h"
#include "data/TemplateFilter.h"
#include "services/profile/IProfileService.h"
#include "shared/system/Platform.h"
#include "ui/lists/AllDocSettingsWidget.h"
#include "ui/lists/FolderPresenter.h"
#include "ui/groups/FolderSettingsWidget.h"
#include "ui/groups/GroupCreateWidget.h"
#include "ui/groups/GroupRemoveWidget.h"
#include "ui/groups/SharedGroupSettingsWidget.h"
#include "ui/widgets/Throbber.h"
#include "ui_GroupSettingsWidget.h"

GroupSettingsWidget::GroupSettingsWidget(QWidget *parent)
    : QWidget(parent)
    , ui(new Ui::groupSettingsWidget)
{
    ui->setupUi(this);
    ui->horizontalLayout->addItem(new QSpacerItem(1, ui->editSettingsButton->height() - 5,
                                                  QSizePolicy::Fixed, QSizePolicy::Fixed));
    ui->throbberWidget->setFixedSizedContent(true);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    if (Platform::stylingOperatingSystem() == Platform::Mac)
        ui->editSettingsButton->setAttribute(Qt::WA_MacMiniSize);
    // Only web links of the header's creator are opened, and by the header
    // itself: the address comes from the server.
    ui->groupNameLabel->setOpenExternalLinks(false);
    connect(ui->groupNameLabel, &QLabel::linkActivated, this,
            &GroupSettingsWidget::openCreatorLink);

    m_folderSettings = new FolderSettingsWidget(this, this);
    m_allDocSettings = new AllDocSettingsWidget(this, this);
    m_sharedGroupSettings = new SharedGroupSettingsWidget(this, this);
    // A child widget appears together with its parent unless it was hidden explicitly, and these
    // pages are children of the header until setStackedWidget moves them into the stack.
    m_folderSettings->hide();
    m_allDocSettings->hide();
    m_sharedGroupSettings->hide();
    // Queued, like the connections below, so that a page's own handler has returned before the
    // header reacts to it.
    connect(m_folderSettings, &FolderSettingsWidget::settingsChanged, this,
            &GroupSettingsWidget::onSettingsChanged, Qt::QueuedConnection);
    connect(m_allDocSettings, &AllDocSettingsWidget::settingsChanged, this,
            &GroupSettingsWidget::onSettingsChanged, Qt::QueuedConnection);
    connect(m_folderSettings, &FolderSettingsWidget::synchronizeSettings, this,
            &GroupSettingsWidget::synchronizeSettings, Qt::QueuedConnection);
    connect(m_allDocSettings, &AllDocSettingsWidget::synchronizeSettings, this,
            &GroupSettingsWidget::synchronizeSettings, Qt::QueuedConnection);
    connect(m_sharedGroupSettings, &SharedGroupSettingsWidget::settingsChanged, this,
            &GroupSettingsWidget::onSettingsChanged, Qt::QueuedConnection);
    connect(m_sharedGroupSettings, &SharedGroupSettingsWidget::synchronizeSettings, this,
            &GroupSettingsWidget::synchronizeSettings, Qt::QueuedConnection);
    ui->editSettingsButton->setEnabled(true);
    ui->throbberWidget->hide();
}

GroupSettingsWidget::~GroupSettingsWidget()
{
    delete ui;
}

void GroupSettingsWidget::setRemoteDataStore(RemoteDataStore *store)
{
    // Drops everything still connected from the old store, including a wait for its sync to end,
    // so that a store no longer in use cannot open a panel or select a group.
    if (m_remoteDataStore)
        disconnect(m_remoteDataStore, nullptr, this, nullptr);
    m_remoteDataStore = store;
}

void GroupSettingsWidget::setMyPublicationsFilter(MyPublicationsFilter *filter)
{
    m_myPublicationsFilter = filter;
}

void GroupSettingsWidget::setAllDocumentsFilter(Filter *filter)
{
    m_allDocumentsFilter = filter;
}

void GroupSettingsWidget::setFolderPresenter(FolderPresenter *presenter)
{
    if (m_folderPresenter)
        disconnect(m_folderPresenter, &FolderPresenter::filterSelected, this,
                   &GroupSettingsWidget::childWidgetFinished);
    m_folderPresenter = presenter;
    // Queued, so the presenter has finished its own selection when childWidgetFinished runs; that
    // slot recognises these reports by comparing sender() with the presenter.
    if (m_folderPresenter)
        connect(m_folderPresenter, &FolderPresenter::filterSelected, this,
                &GroupSettingsWidget::childWidgetFinished, Qt::QueuedConnection);
}

void GroupSettingsWidget::setAccount(const Account &account)
{
    m_account = account;
}

void GroupSettingsWidget::setEventLog(EventLog *eventLog)
{
    m_eventLog = eventLog;
}

// Call it once, with a stack that is not null: a second call would connect the click again, and
// each click would then show the settings and hide them at once. addWidget also makes the stack
// the parent of the three pages.
void GroupSettingsWidget::setStackedWidget(QStackedWidget *stacked)
{
    m_stackedWidget = stacked;
    m_stackedWidget->addWidget(m_folderSettings);
    m_stackedWidget->addWidget(m_allDocSettings);
    m_stackedWidget->addWidget(m_sharedGroupSettings);
    connect(ui->editSettingsButton, &QPushButton::clicked, this,
            &GroupSettingsWidget::toggleEditSettings);
    connect(m_folderSettings, &FolderSettingsWidget::closeSettingsView, this,
            &GroupSettingsWidget::closeSettings, Qt::QueuedConnection);
    connect(m_allDocSettings, &AllDocSettingsWidget::onClickedSaveCancelButtons, this,
            &GroupSettingsWidget::closeSettings, Qt::QueuedConnection);
    connect(m_sharedGroupSettings, &SharedGroupSettingsWidget::onClickedSaveCancelButtons, this,
            &GroupSettingsWidget::closeSettings, Qt::QueuedConnection);
}

Filter *GroupSettingsWidget::filter() const
{
    return m_filter.data();
}

QWidget *GroupSettingsWidget::headerWidget() const
{
    return ui->headerWidget;
}

QPushButton *GroupSettingsWidget::editSettingsButton() const
{
    return ui->editSettingsButton;
}

QString GroupSettingsWidget::titleText() const
{
    return ui->groupNameLabel->text();
}

// A null argument means the current collection, and without one the answer is false. setFilter
// passes the new filter explicitly because m_filter still holds the old one at that point.
bool GroupSettingsWidget::filterHasSettings(Filter *filter) const
{
    if (!filter)
        filter = m_filter.data();
    if (!filter || qobject_cast<SimpleGroup *>(filter)
        || qobject_cast<ExternalLibraryGroup *>(filter))
        return false;
    SyncedFilter *synced = SyncedFilter::syncedFilter(filter);
    // A folder has settings of its own only at the top level and outside shared and external
    // groups: a library folder A qualifies, but A's subfolder B does not, since its parentFolder()
    // is set.
    if (auto *folder = qobject_cast<Folder *>(filter)) {
        Group *group = folder->ascendToGroup();
        return synced && !qobject_cast<SharedGroup *>(group)
                && !qobject_cast<ExternalLibraryGroup *>(group) && !folder->parentFolder();
    }
    return synced != nullptr;
}

// The common way back from a settings page. The action and the visible flag are reset in every
// case, while the stack and the button are touched only if the settings counted as visible and no
// option change is flagged. m_settingsVisible starts out true, so the first setFilter with a
// collection passes through here as well and returns to index 0.
void GroupSettingsWidget::runHidingSteps()
{
    m_currentAction = WebEnums::NoGroupSettingsAction;
    if (m_settingsVisible && !m_optionsChanged) {
        if (m_stackedWidget)
            m_stackedWidget->setCurrentIndex(m_previousIndex);
        ui->editSettingsButton->setText(tr("Edit Settings"));
        ui->editSettingsButton->setToolTip(tr("Show the settings for this collection"));
        ui->editSettingsButton->setEnabled(true);
        hideThrobber();
    }
    m_settingsVisible = false;
}

void GroupSettingsWidget::hideSettings()
{
    runHidingSteps();
}

void GroupSettingsWidget::closeSettings()
{
    runHidingSteps();
}

void GroupSettingsWidget::showSettings()
{
    ui->editSettingsButton->setText(tr("Hide Settings"));
    ui->editSettingsButton->setToolTip(tr("Hide the settings for this collection"));
    if (!m_stackedWidget)
        return;
    // Has to be read before the switch below, or runHidingSteps would return to the settings page
    // itself.
    m_previousIndex = m_stackedWidget->currentIndex();
    bool inFolder = false;
    bool inLibrary = false;
    bool inMyPublications = false;
    SharedGroup *sharedGroup = nullptr;
    // Looks at the collection and all its ancestors, so more than one flag can be set. The nearest
    // shared group wins, as the pointer is not overwritten once found.
    for (Filter *f = m_filter.data(); f; f = f->parentFilter()) {
        inFolder = inFolder || qobject_cast<Folder *>(f);
        inLibrary = inLibrary || qobject_cast<LibraryGroup *>(f);
        inMyPublications = inMyPublications || qobject_cast<MyPublicationsFilter *>(f);
        if (!sharedGroup)
            sharedGroup = qobject_cast<SharedGroup *>(f);
    }
    // The order decides: a folder inside the library sets both inFolder and inLibrary and gets the
    // folder page, and so does a folder inside a shared group. If nothing matches, the stack stays
    // on its page.
    if (inFolder || inMyPublications) {
        m_folderSettings->loadSettings(m_filter.data());
        m_stackedWidget->setCurrentWidget(m_folderSettings);
    } else if (inLibrary) {
        m_allDocSettings->loadSettings(m_filter.data());
        m_stackedWidget->setCurrentWidget(m_allDocSettings);
    } else if (sharedGroup) {
        m_sharedGroupSettings->loadSettings(m_filter.data(), m_account.server());
        m_stackedWidget->setCurrentWidget(m_sharedGroupSettings);
    }
}

void GroupSettingsWidget::showSettings(WebEnums::GroupSettingsAction action)
{
    // Only editing depends on the collection having settings; other actions are always recorded.
    if (action != WebEnums::EditGroupSettings || filterHasSettings()) {
        m_currentAction = action;
        // When settings already count as visible only the action changes. Running showSettings
        // again would store the settings page's index in m_previousIndex and lose the view to
        // return to.
        if (!m_settingsVisible)
            showSettings();
    }
    m_settingsVisible = true;
}

void GroupSettingsWidget::toggleEditSettings()
{
    if (m_settingsVisible) {
        runHidingSteps();
        // Sent after the hiding steps, so that the index is the one they restored and not that of
        // the settings page.
        if (m_stackedWidget)
            emit showGroupTab(m_stackedWidget->currentIndex());
        return;
    }
    if (filterHasSettings()) {
        m_currentAction = WebEnums::EditGroupSettings;
        showSettings();
    }
    m_settingsVisible = true;
}

void GroupSettingsWidget::setFilter(Filter *filter)
{
    // Selecting the same collection again keeps an open settings page. Null is let through,
    // because it has to clear m_filter below.
    if (filter && filter == m_filter)
        return;
    // A removal panel waiting for the running sync is for the collection
    // that was current, not for this one.
    if (m_remoteDataStore)
        disconnect(m_remoteDataStore, &RemoteDataStore::syncFinished, this,
                   &GroupSettingsWidget::showDeleteGroupWidget);
    // Stops renames of the previous collection from refreshing the title of the new one.
    if (m_filter)
        disconnect(m_filter, nullptr, this, nullptr);
    if (!filter) {
        m_filter = nullptr;
        return;
    }
    updateIcon(filter);
    // Not every filter class declares this signal, hence the lookup in the meta-object and the
    // connection by name; connecting to a signal that does not exist would fail with a warning at
    // run time.
    if (filter->canRename() && filter->metaObject()->indexOfSignal("renamed(QString)") >= 0)
        connect(filter, SIGNAL(renamed(QString)), this, SLOT(updateTitle()));
    if (m_settingsVisible)
        runHidingSteps();
    ui->editSettingsButton->setVisible(filterHasSettings(filter));
    // A placeholder entry lends only its name to the header; its parent becomes the current
    // collection. With a NoOpFilter X under group G, the title shows X while filter() returns G.
    Filter *working = filter;
    if (qobject_cast<NoOpFilter *>(filter)) {
        m_displayFilter = filter;
        working = filter->parentFilter();
    } else {
        m_displayFilter = nullptr;
    }
    m_filter = working;
    // Comes last because the title reads m_displayFilter, which has to match the new collection by
    // then.
    updateTitle(m_filter.data());
}

void GroupSettingsWidget::updateIcon(Filter *filter)
{
    const QIcon icon = filter->data(Qt::DecorationRole).value<QIcon>();
    ui->collectionIcon->setPixmap(icon.pixmap(16, 16, QIcon::Normal, QIcon::Off));
}

void GroupSettingsWidget::updateTitle()
{
    updateTitle(m_filter.data());
}

// Shortens first and escapes afterwards. For "R&D" three characters are measured and "R&amp;D" is
// returned; escaping first would measure the entity's letters and could cut it in half. The
// optional width is that of the shortened text, before escaping.
QString GroupSettingsWidget::formatFilterNameForHeader(const QString &name, int maxWidth,
                                                       int *width) const
{
    const QFontMetrics metrics(ui->groupNameLabel->font());
    const QString elided = metrics.elidedText(name, Qt::ElideRight, maxWidth);
    if (width)
        *width = metrics.horizontalAdvance(elided);
    return elided.toHtmlEscaped();
}

void GroupSettingsWidget::updateTitle(Filter *filter)
{
    if (!filter)
        return;
    // The name may come from the placeholder, while owner, creator and group below are taken from
    // the collection passed in.
    const Filter *named = m_displayFilter ? m_displayFilter.data() : filter;
    const QString name = named->data(Qt::DisplayRole).toString();
    const int maxWidth = 400;
    int width = 0;
    QString text
            = QStringLiteral("<b>%1</b>").arg(formatFilterNameForHeader(name, maxWidth, &width));

    // One of three endings is chosen: the owner of a shared group, the creator of a subscribed
    // collection, or the shared group that contains the collection. The first two set verb and get
    // their text further down; the third appends its own.
    QString verb;
    QUrl link;
    QString person;
    auto *shared = qobject_cast<SharedGroup *>(filter);
    SyncedFilter *synced = SyncedFilter::syncedFilter(filter);
    if (shared && shared->ownerWebProfile()) {
        const CorvantaWebProfile::Pointer owner = shared->ownerWebProfile();
        verb = QStringLiteral("owned");
        link = owner->link();
        // For the user's own group the name comes from the local profile service, and stays empty
        // if there is none.
        if (shared->isOwner()) {
            const IProfileService::Pointer profiles = IProfileService::instance();
            person = profiles ? profiles->selfAuthorName() : QString();
        } else {
            person = QStringLiteral("%1 %2").arg(owner->firstName(), owner->lastName()).trimmed();
        }
    } else if (synced && synced->accessType() == SyncedFilter::SubscribedAccess) {
        verb = tr("created");
        link = synced->creatorProfileUrl();
        // The group is named only if at least 51 of the 400 pixels are left: a name 349 wide
        // leaves 51 and passes, one 350 wide leaves 50 and does not. The group's name is then
        // shortened to what is left.
        person = synced->creatorName();
    } else if (maxWidth - width >= 51 && qobject_cast<SharedGroup *>(filter->ascendToGroup())) {
        const QString group = filter->ascendToGroup()->data(Qt::DisplayRole).toString();
        text += QStringLiteral(" in <b>%1</b>")
                        .arg(formatFilterNameForHeader(group, maxWidth - width, nullptr));
    }
    if (!verb.isEmpty()) {
        // Only a web address becomes a link, quoted in its anchor.
        const bool web = link.isValid()
                && (link.scheme() == QLatin1String("http")
                    || link.scheme() == QLatin1String("https"));
        const QString anchor = web ? QStringLiteral("<a href=\"%1\">")
                                             .arg(link.toString(QUrl::FullyEncoded).toHtmlEscaped())
                                   : QString();
        // The label shows rich text, so the person's name is escaped to keep characters such as <
        // from being read as markup.
        text += tr(", %1 by %2</a>").arg(verb, anchor + person.toHtmlEscaped());
    }
    ui->groupNameLabel->setText(text);
}

void GroupSettingsWidget::openCreatorLink(const QString &link)
{
    const QUrl url(link);
    if (url.scheme() == QLatin1String("http") || url.scheme() == QLatin1String("https"))
        QDesktopServices::openUrl(url);
}

void GroupSettingsWidget::setSimpleMode(const QString &name, const QIcon &icon)
{
    // Goes first because it clears m_filter: a rename that still arrives finds no filter in
    // updateTitle and leaves the text set below alone.
    dismissAndHide();
    ui->editSettingsButton->hide();
    ui->collectionIcon->setPixmap(icon.pixmap(16, 16, QIcon::Normal, QIcon::Off));
    ui->groupNameLabel->setText(QStringLiteral("<b>%1</b>").arg(name));
}

void GroupSettingsWidget::dismissAndHide()
{
    runHidingSteps();
    m_filter = nullptr;
}

void GroupSettingsWidget::createGroup()
{
    m_currentAction = WebEnums::CreateGroup;
    // The old panel has to go before the new one is shown, so that showChildWidget records the
    // index of the page underneath and not that of the old panel.
    removeChildWidget();
    showChildWidget(new GroupCreateWidget(m_eventLog, this));
}

// The action alone does not tell, since removeChildWidget leaves it set after the panel is gone;
// the type of the open panel is checked too.
bool GroupSettingsWidget::isCreatingGroup() const
{
    return m_currentAction == WebEnums::CreateGroup
            && qobject_cast<GroupCreateWidget *>(m_childWidget.data());
}

void GroupSettingsWidget::deleteCurrentSharedGroup()
{
    m_currentAction = WebEnums::RemoveGroup;
    removeChildWidget();
    // The group's record may change under a running sync: ask once it ends.
    if (m_remoteDataStore && m_remoteDataStore->isSyncing()) {
        // Unique, so that asking several times during one sync still opens a single panel.
        connect(m_remoteDataStore, &RemoteDataStore::syncFinished, this,
                &GroupSettingsWidget::showDeleteGroupWidget,
                Qt::ConnectionType(Qt::QueuedConnection | Qt::UniqueConnection));
        return;
    }
    showDeleteGroupWidget();
}

void GroupSettingsWidget::showDeleteGroupWidget()
{
    // Makes the wait good for one sync; without it the end of each later sync would open another
    // panel.
    if (m_remoteDataStore)
        disconnect(m_remoteDataStore, &RemoteDataStore::syncFinished, this,
                   &GroupSettingsWidget::showDeleteGroupWidget);
    // The collection may have been destroyed during the wait. m_filter is a QPointer and reads as
    // null then, and no panel opens.
    Group *group = m_filter ? m_filter->ascendToGroup() : nullptr;
    if (!m_remoteDataStore || !group)
        return;
    showChildWidget(
            new GroupRemoveWidget(m_remoteDataStore->remoteGroupFromGroup(group), m_eventLog, this));
}

void GroupSettingsWidget::deleteCurrentLocalSharedGroup()
{
    if (m_filter)
        m_filter->remove();
}

// Callers remove the open panel first; the pointer is simply overwritten here, and a panel still
// on the stack would stay there.
void GroupSettingsWidget::showChildWidget(GroupBaseWidget *panel)
{
    m_childWidget = panel;
    connect(panel, &GroupBaseWidget::finished, this, &GroupSettingsWidget::childWidgetFinished,
            Qt::QueuedConnection);
    if (!m_stackedWidget)
        return;
    m_previousIndex = m_stackedWidget->currentIndex();
    m_stackedWidget->addWidget(panel);
    m_stackedWidget->setCurrentWidget(panel);
}

// Does nothing if no panel is open, so callers need not check.
void GroupSettingsWidget::removeChildWidget()
{
    GroupBaseWidget *panel = m_childWidget.data();
    m_childWidget = nullptr;
    if (!panel)
        return;
    if (m_stackedWidget) {
        m_stackedWidget->removeWidget(panel);
        // The stored index is still right because addWidget appends: with the page at index 2 and
        // the panel at 5, taking out 5 moves nothing before it.
        m_stackedWidget->setCurrentIndex(m_previousIndex);
    }
    // removeWidget neither hides nor deletes the panel. Deletion waits for the event loop, as
    // events of the panel may still be in progress.
    panel->hide();
    panel->deleteLater();
}

void GroupSettingsWidget::repaintPages()
{
    m_folderSettings->update();
    m_allDocSettings->update();
    if (m_stackedWidget)
        m_stackedWidget->update();
}

void GroupSettingsWidget::showThrobber()
{
    ui->throbberWidget->throbber()->start();
    ui->throbberWidget->show();
    ui->editSettingsButton->setEnabled(false);
}

void GroupSettingsWidget::hideThrobber()
{
    ui->throbberWidget->throbber()->stop();
    ui->throbberWidget->hide();
    ui->editSettingsButton->setEnabled(true);
    // Queued, so the header repaints once the current handler has returned.
    QMetaObject::invokeMethod(ui->headerWidget, "update", Qt::QueuedConnection);
}

void GroupSettingsWidget::updateUIonSync(bool syncing)
{
    if (syncing) {
        ui->throbberWidget->throbber()->start();
        ui->throbberWidget->show();
        ui->editSettingsButton->setEnabled(false);
    } else {
        hideThrobber();
    }
    // The flags have to be set before updateUI below, where the shared group page reads its flag
    // to choose between disabling itself and loading again. Only the page on view is refreshed;
    // the others load when showSettings opens them.
    m_folderSettings->setIsSyncing(syncing);
    m_allDocSettings->setIsSyncing(syncing);
    m_sharedGroupSettings->setIsSyncing(syncing);
    if (!m_stackedWidget)
        return;
    if (m_stackedWidget->currentWidget() == m_folderSettings)
        m_folderSettings->updateUI();
    else if (m_stackedWidget->currentWidget() == m_allDocSettings)
        m_allDocSettings->updateUI();
    else if (m_stackedWidget->currentWidget() == m_sharedGroupSettings)
        m_sharedGroupSettings->updateUI();
}

// While a page holds an unsaved change the header button is disabled, so the user leaves through
// the page's own buttons.
void GroupSettingsWidget::onSettingsChanged(bool changed)
{
    ui->editSettingsButton->setEnabled(!changed);
}

void GroupSettingsWidget::setOptionsChanged(bool changed)
{
    ui->editSettingsButton->setEnabled(!changed);
    m_optionsChanged = changed;
}

// Serves both the end of a panel and the presenter's reports of a selection. A null group means
// that the panel named no collection to go to.
void GroupSettingsWidget::childWidgetFinished(Filter *group)
{
    if (m_childWidget) {
        // While a group is being named, choosing the group-creation entry
        // (or another placeholder) again keeps the panel.
        const bool creating = m_currentAction == WebEnums::CreateGroup
                && qobject_cast<GroupCreateWidget *>(m_childWidget.data());
        const bool placeholder = qobject_cast<NoOpFilter *>(group)
                || (qobject_cast<TemplateFilter *>(group)
                    && qobject_cast<FilterCollection *>(group->parentFilter())
                    && !group->parentFilter()->canRename());
        if (creating && placeholder)
            return;
        removeChildWidget();
        // A group just created reaches the store with the next sync of the
        // group list; it is selected then.
        if (auto *created = qobject_cast<SharedGroup *>(group)) {
            if (m_remoteDataStore) {
                // The uuid is kept instead of the pointer, because syncFinished looks the group up
                // in the store's own list. The connection is made before syncGroups so that the
                // end of that sync cannot be missed.
                m_pendingGroupUuid = created->uuid();
                connect(m_remoteDataStore, &RemoteDataStore::syncFinished, this,
                        &GroupSettingsWidget::syncFinished,
                        Qt::ConnectionType(Qt::QueuedConnection | Qt::UniqueConnection));
                m_remoteDataStore->syncGroups();
            }
            return;
        }
    }
    if (!m_folderPresenter)
        return;
    // The presenter's own reports come queued: re-selecting what one of them
    // named would undo a later selection, and the two would take turns for
    // ever. Only a finished panel selects.
    if (sender() == m_folderPresenter) {
        repaintPages();
        return;
    }
    // Without a named collection the store's group with id 0 is selected. Here and below, the
    // comparison with the current filter avoids selecting again what is already selected.
    if (!group) {
        if (m_remoteDataStore
            && m_folderPresenter->currentFilter() != m_remoteDataStore->groupFromId(0))
            m_folderPresenter->selectFilter(m_remoteDataStore->groupFromId(0));
    } else if (group != m_folderPresenter->currentFilter()) {
        m_folderPresenter->selectFilter(group);
    }
    repaintPages();
}

// Runs for one sync only, as it disconnects from the store first. If the store has no group with
// the pending uuid, nothing is selected, and the uuid is cleared all the same, so no later sync
// tries again.
void GroupSettingsWidget::syncFinished()
{
    if (m_remoteDataStore)
        disconnect(m_remoteDataStore, nullptr, this, nullptr);
    if (m_pendingGroupUuid.isEmpty())
        return;
    Group *group = m_remoteDataStore ? m_remoteDataStore->groupFromRemoteUuid(m_pendingGroupUuid)
                                     : nullptr;
    if (group && m_folderPresenter && m_folderPresenter->currentFilter() != group)
        m_folderPresenter->selectFilter(group);
    m_pendingGroupUuid.clear();
    repaintPages();
}

#include "moc_GroupSettingsWidget.cpp"
