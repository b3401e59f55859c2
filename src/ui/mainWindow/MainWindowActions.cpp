// View modes, action states, menus and the small window commands of MainWindow.
#include "ui/mainWindow/MainWindow.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QShortcut>
#include <QSignalMapper>
#include <QUndoStack>

#include "ui_MainWindow.h"

#include "data/CanonicalDocumentService.h"
#include "data/CatalogSearchGroup.h"
#include "data/Filter.h"
#include "data/FiltersModel.h"
#include "data/FolderDocumentsFilter.h"
#include "data/LibraryGroup.h"
#include "data/MyPublicationsFilter.h"
#include "data/NoOpFilter.h"
#include "data/RemoteDataStore.h"
#include "data/search/SearchFilter.h"
#include "data/search/SqliteSearchEngine.h"
#include "localData/ActionEventLogger.h"
#include "localData/Event.h"
#include "pdfViewer/PdfViewer.h"
#include "remote/ApplicationOAuth2.h"
#include "shared/settings/Settings.h"
#include "ui/lists/CatalogSearchViewPresenter.h"
#include "ui/deduplication/DeduplicationFilterPresenter.h"
#include "ui/details/DetailsNotesPane.h"
#include "ui/lists/DocumentsTableView.h"
#include "ui/lists/DocumentsView.h"
#include "ui/lists/FilterViewsController.h"
#include "ui/lists/FolderPresenter.h"
#include "ui/groups/GroupSettingsWidget.h"
#include "ui/mainWindow/InactivityDetector.h"
#include "ui/chrome/MainToolBarBase.h"
#include "ui/mainWindow/MainWindowController.h"
#include "ui/mainWindow/MainWindowTabViewController.h"
#include "ui/details/NotesWidgetBase.h"
#include "ui/notifications/NotificationBar.h"
#include "ui/details/PropertiesContextMapper.h"
#include "ui/lists/RecommenderViewPresenter.h"
#include "ui/chrome/SearchField.h"
#include "ui/lists/SearchFilterPresenter.h"
#include "ui/lists/SelectedDocumentsMapper.h"
#include "ui/chrome/StatusBarController.h"
#include "ui/webViews/WebEnums.h"
#include "ui/actions/ActionStateGroup.h"
#include "ui/actions/ContextMenusSetup.h"
#include "ui/actions/SharedAction.h"
#include "ui/actions/UnaryStatePredicate.h"
#include "ui/dialogs/DebugDialog.h"
#include "ui/jobs/JobTracker.h"
#include "ui/menus/CopyDocumentAsMenu.h"
#include "ui/menus/GoMenuController.h"

using MainWindowStatePredicate = UnaryStatePredicate<ActionStateManager::States>;

// The instance of a shared action for one menu or widget; other actions as
// they are.
static QAction *mainWindowActionFor(QAction *action, QObject *widget)
{
    // A null action passes through: qobject_cast yields null for it and the plain return hands
    // null back. Lookups with m_windowActions.value(id) can therefore be given to this function
    // unchecked, but the caller still has to cope with a null result.
    if (auto *shared = qobject_cast<SharedAction *>(action))
        return shared->actionForWidget(widget);
    return action;
}

// Takes the list by value, so the caller's list keeps its nulls. The order of the remaining
// actions is kept.
static QList<QAction *> mainWindowWithoutNulls(QList<QAction *> actions)
{
    actions.removeAll(nullptr);
    return actions;
}

// Builds one group from up to two rules. An empty mask means that no predicate is added for that
// side, and the mode passed with it is then ignored: a call with visible = {} and enabled =
// DocumentsSelected gives a group that governs enabling and says nothing about visibility.
static ActionStateGroup *mainWindowStateGroup(const QList<QAction *> &actions,
                                              MainWindowStatePredicate::Mode visibleMode,
                                              ActionStateManager::States visible,
                                              MainWindowStatePredicate::Mode enabledMode,
                                              ActionStateManager::States enabled)
{
    // Nulls are dropped at this point, so callers may list optional actions without testing them
    // first. The group has no parent when it is created; the callers pass it on to addStateGroup.
    auto *group = new ActionStateGroup(mainWindowWithoutNulls(actions));
    if (visible)
        group->addVisiblePredicate(new MainWindowStatePredicate(visibleMode, visible));
    if (enabled)
        group->addEnabledPredicate(new MainWindowStatePredicate(enabledMode, enabled));
    return group;
}

// View modes and states

void MainWindow::setViewMode(MainWindow::ViewMode mode)
{
    // This first part runs even when the mode does not change. Going from one PDF tab to another
    // keeps PdfViewerMode, yet the new tab's document may belong to a catalog search group when
    // the previous one did not, so the state is read again before the early return below.
    if (mode == PdfViewerMode) {
        // There may be no tab controller yet, no current viewer tab, or a tab without a document.
        // In those cases CatalogSearchSelected keeps its last value.
        PdfViewer *viewer = m_tabViewController ? m_tabViewController->currentViewerTab() : nullptr;
        if (viewer && viewer->document())
            m_actionStateManager.setStateEnabled(
                    ActionStateManager::CatalogSearchSelected,
                    qobject_cast<CatalogSearchGroup *>(viewer->document()->group()) != nullptr);
    } else if (mode == LibraryMode) {
        // The list the user sees: the entry table replaces the old one in
        // its view mode.
        QWidget *list = m_documentsView ? m_documentsView->tableView() : ui->documentsTableView;
        // Not while a name is typed into the collections tree ("Create
        // Folder..."): taking the keyboard would close its editor.
        QWidget *focus = QApplication::focusWidget();
        // An inline name editor is a child of the tree's viewport, so isAncestorOf is true just
        // for widgets inside it. If the tree itself has the focus, or nothing has, the list takes
        // the keyboard.
        if (!focus || !ui->foldersView->viewport()->isAncestorOf(focus))
            list->setFocus(Qt::OtherFocusReason);
    }
    // Nothing below depends on which tab or list is current, so a repeated mode stops here and
    // does not switch the states again.
    if (mode == m_viewMode)
        return;

    // The four states are written together so that at most one of them is on afterwards. Going
    // from LibraryMode to TrashMode turns LibraryView off and TrashView on and writes false to the
    // other two. A new view mode with a state of its own needs a line here, or its state would
    // stay on after leaving it.
    m_actionStateManager.setStateEnabled(ActionStateManager::PdfViewerView, mode == PdfViewerMode);
    m_actionStateManager.setStateEnabled(ActionStateManager::LibraryView, mode == LibraryMode);
    m_actionStateManager.setStateEnabled(ActionStateManager::TrashView, mode == TrashMode);
    m_actionStateManager.setStateEnabled(ActionStateManager::WebContentView, mode == WebPageMode);
    // Stored after the states are switched, so m_viewMode still names the old mode while the four
    // calls above run.
    m_viewMode = mode;
    // Merging stays possible in the library and beside an open PDF, but not for documents in the
    // trash or while a web page is shown.
    ui->detailsNotesPane->setAllowMerge(mode != TrashMode && mode != WebPageMode);
    if (m_statusBarController)
        m_statusBarController->setViewMode(mode);
}

// Shows the actions while all flags in states are on. The empty second mask leaves their enabling
// to other groups, so an action may be given here and to addActionGroupEnable as well.
void MainWindow::addActionGroupVisible(const QList<QAction *> &actions,
                                       ActionStateManager::States states)
{
    m_actionStateManager.addStateGroup(mainWindowStateGroup(
            actions, MainWindowStatePredicate::AllOf, states, MainWindowStatePredicate::AllOf, {}));
}

// The counterpart of addActionGroupVisible: the actions are enabled while all flags in states are
// on, and their visibility is not touched.
void MainWindow::addActionGroupEnable(const QList<QAction *> &actions,
                                      ActionStateManager::States states)
{
    m_actionStateManager.addStateGroup(mainWindowStateGroup(
            actions, MainWindowStatePredicate::AllOf, {}, MainWindowStatePredicate::AllOf, states));
}

void MainWindow::updateViewStatus()
{
    // Without a folder presenter or a current filter the collection counts as empty, which turns
    // CollectionNotEmpty off. The related-documents actions are enabled by that state.
    Filter *filter = m_folderPresenter ? m_folderPresenter->currentFilter() : nullptr;
    m_actionStateManager.setStateEnabled(ActionStateManager::CollectionNotEmpty,
                                         filter && filter->count() > 0);
    updateStatusMessage();
}

void MainWindow::addStatusBarButtonsQuickshareSwitch()
{
    // The controller is made once; later calls return here, which also keeps the two tracker
    // connections below from being made twice.
    if (m_statusBarController)
        return;
    m_statusBarController = new StatusBarController(ui->statusBar, ui->widgetSelectorBarFilter,
                                                    ui->leftPaneSplitter, ui->bottomSpacer, this);
    // m_jobTracker has to exist by now, since it is handed over here and is the sender of both
    // connections.
    m_statusBarController->setJobTracker(m_jobTracker);
    connect(m_jobTracker, &JobTracker::allJobsFinished, m_statusBarController,
            &StatusBarController::allJobsFinished);
    connect(m_jobTracker, &JobTracker::jobAdded, m_statusBarController,
            &StatusBarController::trackerJobAdded);
}

// Recomputes the collection and selection states from the current filter and the selected rows.
// setupActionStates connects it to the selection signal of the documents view, so it must stay
// cheap enough to run on each selection change.
void MainWindow::updateActionStates()
{
    Filter *filter = m_folderPresenter ? m_folderPresenter->currentFilter() : nullptr;
    if (m_folderPresenter)
        m_folderPresenter->updateFilterContextMenuActions();

    // setViewMode writes this state too, from the group of the PDF's document. Here the current
    // filter decides, and whichever of the two ran last holds.
    m_actionStateManager.setStateEnabled(ActionStateManager::CatalogSearchSelected,
                                         qobject_cast<CatalogSearchGroup *>(filter) != nullptr);
    m_actionStateManager.setStateEnabled(ActionStateManager::CollectionRenamable,
                                         filter && filter->canRename());

    // While duplicates are shown, the selection comes from the deduplication view instead of the
    // documents list. DocumentsSelected is set from it and the method stops, so the list-based
    // states below keep the values they had.
    if (m_actionStateManager.stateEnabled(ActionStateManager::DeduplicationShown)) {
        m_actionStateManager.setStateEnabled(ActionStateManager::DocumentsSelected,
                                             ui->deduplicationView->isRealDocument());
        return;
    }

    // With no documents view the count is 0, which turns the selection states off.
    const int selected = m_documentsView ? m_documentsView->selectedDocumentCount() : 0;
    // Three selected rows in a filter whose documentRemovalType() is 0 give removable = false,
    // although DocumentsSelected and MultipleDocumentsSelected are still on. With type 1 the same
    // rows are removable and RemoveFromFolderAllowed comes on too; with another nonzero type they
    // are removable but the folder command stays off.
    const bool removable = filter && selected > 0 && filter->documentRemovalType() != 0;
    if (m_documentsView)
        m_documentsView->setDeleteKeyEnabled(removable);
    // The delete command follows the same rule as the key: selected rows
    // alone are not enough without a collection that lets them go.
    m_actionStateManager.setStateEnabled(ActionStateManager::DocumentsRemovable, removable);
    // Depends on the filter alone, not on the selection. The requirement that rows are selected is
    // added by the first entry of the group list in setupActionStates.
    m_actionStateManager.setStateEnabled(ActionStateManager::RemoveFromFolderAllowed,
                                         filter && filter->documentRemovalType() == 1);
    m_actionStateManager.setStateEnabled(ActionStateManager::DocumentsSelected, selected > 0);
    m_actionStateManager.setStateEnabled(ActionStateManager::MultipleDocumentsSelected,
                                         selected > 1);
}

// Actions and menus

QAction *MainWindow::createWindowAction(ActionFactory *factory, ActionFactory::Action id,
                                        QObject *parent)
{
    // The map keeps one action per id, so a second call with the same id would replace the first
    // in lookups while the earlier action lived on under its parent. The related-documents pair
    // avoids this method for that reason.
    QAction *action = factory->createSharedAction(id, parent);
    m_windowActions.insert(id, action);
    return action;
}

// Searches the registered window actions first and then the whole tree of child objects, since
// findChild is recursive. Where two actions share an object name, the one in the map wins. Returns
// null if neither search finds the name.
QAction *MainWindow::windowAction(const QString &objectName) const
{
    for (QAction *action : m_windowActions)
        if (action->objectName() == objectName)
            return action;
    return findChild<QAction *>(objectName);
}

// Creates the window's commands and places them in the menus. The order matters: the five
// collection actions, the undo stack and, if there is one, the tool bar must exist before the
// call, and the context menus and the tool bar at the end look up ids that are registered along
// the way. An id looked up too early yields null. setupActionStates relies on the results and has
// to run afterwards.
void MainWindow::connectWindowActions(ActionFactory *factory)
{
    m_windowActions.insert(ActionFactory::NewFolder, m_newFolderAction);
    m_windowActions.insert(ActionFactory::NewGroup, m_newGroupAction);
    m_windowActions.insert(ActionFactory::RemoveCollection, m_removeCollectionAction);
    m_windowActions.insert(ActionFactory::RenameFolder, m_renameCollectionAction);
    m_windowActions.insert(ActionFactory::EditSettings, m_editSettingsAction);
    // Adding an action to the window makes its shortcut work without the menu that lists it being
    // open.
    for (QAction *action : {m_newFolderAction, m_newGroupAction, m_removeCollectionAction,
                            m_renameCollectionAction, m_editSettingsAction})
        addAction(action);

    // The cast is needed because the two branches are pointers to unrelated classes, for which the
    // conditional operator finds no common type. Without a tool bar the window becomes the parent.
    QObject *toolBar = m_mainToolBar ? static_cast<QObject *>(m_mainToolBar) : this;

    // The tool bar's document menu and the add-documents actions.
    m_documentMenu = new QMenu(this);
    m_documentMenu->setObjectName(QStringLiteral("mainToolBarDocumentMenu"));
    QAction *newDocument = createWindowAction(factory, ActionFactory::NewDocument, toolBar);
    for (ActionFactory::Action id : {ActionFactory::AddFiles, ActionFactory::AddFolder})
        addAction(createWindowAction(factory, id, toolBar));
    addAction(createWindowAction(factory, ActionFactory::WatchFolder, this));
    addAction(createWindowAction(factory, ActionFactory::AddManualEntry, toolBar));
    // The menu gets its own instance of each shared action, which is why the loop goes through
    // mainWindowActionFor and does not add the window's action directly.
    for (ActionFactory::Action id : {ActionFactory::AddFiles, ActionFactory::AddFolder,
                                     ActionFactory::WatchFolder, ActionFactory::AddManualEntry})
        m_documentMenu->addAction(mainWindowActionFor(m_windowActions.value(id), m_documentMenu));
    newDocument->setMenu(m_documentMenu);

    createWindowAction(factory, ActionFactory::EmptyTrash, toolBar);
    // Kept in a member because the separator is made here but placed in the Edit menu further
    // down, above the collection commands.
    m_separatorNewFolderAction = new QAction(QIcon(), QString(), this);
    m_separatorNewFolderAction->setObjectName(QStringLiteral("separatorNewFolderAction"));
    m_separatorNewFolderAction->setSeparator(true);

    // Two related-documents actions: the first asks for one kind, the second
    // for the other.
    QAction *recommendFirst = factory->createSharedAction(ActionFactory::Recommend, this);
    // Both actions have the same id, so they are created through the factory directly and just the
    // first one goes into the map. Whatever looks up Recommend, such as the tool bar and the
    // document context menu, therefore gets the variant mapped to 1; the second is reached through
    // the window.
    QAction *recommendSecond = factory->createSharedAction(ActionFactory::Recommend, this);
    m_windowActions.insert(ActionFactory::Recommend, recommendFirst);
    auto *recommendMapper = new QSignalMapper(this);
    // These integers travel through the mapper to startRecommender, which casts them to
    // RecommenderViewPresenter::SelectType. They must stay in step with the values of that enum.
    recommendMapper->setMapping(recommendFirst, 1);
    recommendMapper->setMapping(recommendSecond, 0);
    for (QAction *action : {recommendFirst, recommendSecond}) {
        connect(action, &QAction::triggered, recommendMapper,
                QOverload<>::of(&QSignalMapper::map));
        addAction(action);
    }
    connect(recommendMapper, QOverload<int>::of(&QSignalMapper::mapped), this,
            &MainWindow::startRecommender);
    QAction *catalogSearch = createWindowAction(factory, ActionFactory::CatalogSearch, this);
    connect(catalogSearch, &QAction::triggered, this, &MainWindow::startCatalogSearch);
    addAction(catalogSearch);

    // The File menu: the document commands and sync above sign-out.
    QAction *sync = createWindowAction(factory, ActionFactory::Synchronize, this);
    connect(sync, &QAction::triggered, this, &MainWindow::synchronize);
    addAction(sync);
    // These are registered but not added to the window itself. They are reached through the File
    // menu below, the document context menu and the tool bar.
    for (ActionFactory::Action id :
         {ActionFactory::RemoveDocument, ActionFactory::RemoveDocumentTrashContext,
          ActionFactory::RestoreDocument, ActionFactory::RemoveFromFolder})
        createWindowAction(factory, id, toolBar);
    createWindowAction(factory, ActionFactory::RenameDocument, this);
    // insertAction places the entry before Sign Out, and the separator that follows goes between
    // the two, giving sync, separator, Sign Out.
    ui->menuFile->insertAction(ui->actionSignOut, mainWindowActionFor(sync, ui->menuFile));
    ui->menuFile->insertSeparator(ui->actionSignOut);
    // Used as the anchor for the document commands. It relies on actionForWidget giving the same
    // instance for the same menu again: an action that is not in the menu would not work as an
    // anchor, and insertAction would append the entries at the end instead.
    QAction *syncInFile = mainWindowActionFor(sync, ui->menuFile);
    for (ActionFactory::Action id :
         {ActionFactory::RemoveDocument, ActionFactory::RemoveDocumentTrashContext,
          ActionFactory::RestoreDocument, ActionFactory::RemoveFromFolder,
          ActionFactory::RenameDocument})
        ui->menuFile->insertAction(syncInFile,
                                   mainWindowActionFor(m_windowActions.value(id), ui->menuFile));

    // The Edit menu: undo, redo and find above the form's entries, the
    // collection commands below.
    QAction *undo = m_undoStack->createUndoAction(this, QString());
    // The action comes from the undo stack, which keeps its text and enabled state up to date, so
    // no state group has to handle undo or redo.
    undo->setShortcut(QKeySequence::Undo);
    QAction *redo = m_undoStack->createRedoAction(this, QString());
    redo->setShortcut(QKeySequence::Redo);
    // Everything inserted before this one anchor keeps its insertion order, so the top of the menu
    // reads undo, redo, separator, the three find commands, separator, Cut. Inserting in another
    // order here changes what the user sees.
    QAction *firstEdit = ui->actionCut;
    ui->menuEdit->insertAction(firstEdit, undo);
    ui->menuEdit->insertAction(firstEdit, redo);
    ui->menuEdit->insertSeparator(firstEdit);
    // Must be made before setupDocumentContextMenu, which puts this menu's action into the context
    // menu, and before setupActionStates, which attaches a rule to it.
    m_copyDocumentAsMenu = new CopyDocumentAsMenu(ui->actionCopyAs, this);
    for (ActionFactory::Action id :
         {ActionFactory::Find, ActionFactory::FindNext, ActionFactory::FindPrevious}) {
        QAction *action = createWindowAction(factory, id, this);
        ui->menuEdit->insertAction(firstEdit, mainWindowActionFor(action, ui->menuEdit));
        // The menu's copy answers its key only inside the menu; the window
        // holds the command so that its key works wherever the focus is.
        addAction(action);
    }
    // Both start enabled. enableSearchAndFilter later switches Find alone, and setupActionStates
    // governs the visibility of these two.
    m_windowActions.value(ActionFactory::FindNext)->setEnabled(true);
    m_windowActions.value(ActionFactory::FindPrevious)->setEnabled(true);
    ui->menuEdit->insertSeparator(firstEdit);
    ui->menuEdit->addSeparator();
    ui->menuEdit->addAction(mainWindowActionFor(
            createWindowAction(factory, ActionFactory::SelectAll, this), ui->menuEdit));
    ui->menuEdit->addAction(m_separatorNewFolderAction);
    for (ActionFactory::Action id : {ActionFactory::NewFolder, ActionFactory::NewGroup,
                                     ActionFactory::RenameFolder, ActionFactory::RemoveCollection})
        ui->menuEdit->addAction(mainWindowActionFor(m_windowActions.value(id), ui->menuEdit));

    // Registered without being put in a menu here. populateToolBar picks all three up by id.
    for (ActionFactory::Action id :
         {ActionFactory::SendCitation, ActionFactory::CancelCitation, ActionFactory::Help})
        createWindowAction(factory, id, this);
    // Keeps the two citation commands hidden once setupActionStates has bound their visibility to
    // this state.
    m_actionStateManager.setStateEnabled(ActionStateManager::PluginActionsVisible, false);

    // The search field's menu of field prefixes; the texts stay untranslated.
    if (SearchField *field = m_mainToolBar ? m_mainToolBar->searchField() : nullptr) {
        // Owned by the search field, so it goes away with it. Without a tool bar or a search field
        // the menu is not built and m_searchFieldTexts gets no entries.
        m_searchFieldMenu = new QMenu(field);
        const QList<QPair<QString, QString>> entries {
                {QStringLiteral("Authors"), QStringLiteral("Author:")},
                {QStringLiteral("Titles"), QStringLiteral("Title:")},
                {QStringLiteral("Publication Names"), QStringLiteral("Publication:")},
                {QStringLiteral("Year"), QStringLiteral("Year:")},
                {QStringLiteral("Notes"), QStringLiteral("Note:")},
        };
        for (const auto &entry : entries) {
            QAction *action = m_searchFieldMenu->addAction(entry.first, this,
                                                           &MainWindow::addSearchField);
            // The prefix is stored by action, and addSearchField finds it again through the
            // sender. Choosing "Authors" looks up its action and passes "Author:" to the field, so
            // the menu label and the inserted text may differ.
            m_searchFieldTexts.insert(action, entry.second);
        }
        field->setDropDownMenu(m_searchFieldMenu);
        field->setDropDownEnabled(true);
    }

    m_importMenu = new QMenu(this);
    // The menu is attached while still empty; nothing in this method fills it.
    ui->actionImportMenu->setMenu(m_importMenu);

    auto *viewAsMapper = new QSignalMapper(this);
    // The mapper turns the triggered action into a DocumentsView mode number, so a single handler
    // serves the two or three view commands.
    viewAsMapper->setMapping(ui->actionViewAsCitations, DocumentsView::CitationsView);
    viewAsMapper->setMapping(ui->actionViewAsEntries, DocumentsView::EntryDocView);
    QList<QAction *> viewAsActions {ui->actionViewAsCitations, ui->actionViewAsEntries};
    // The old table of the documents model is offered only behind its switch.
    if (Settings::global()->value(Settings::Feature_NewDocumentView).toBool()) {
        viewAsMapper->setMapping(ui->actionViewAsTable, DocumentsView::TableView);
        viewAsActions.append(ui->actionViewAsTable);
    } else {
        // Hidden and left out of viewAsActions as well, so the action has neither a mapping nor a
        // connection while the feature is off.
        ui->actionViewAsTable->setVisible(false);
    }
    // Queued, as is the connection below: the view mode changes from the event loop after the menu
    // has finished with the trigger, not in the middle of it.
    for (QAction *action : viewAsActions)
        connect(action, &QAction::triggered, viewAsMapper, QOverload<>::of(&QSignalMapper::map),
                Qt::QueuedConnection);
    connect(viewAsMapper, QOverload<int>::of(&QSignalMapper::mapped), this,
            [this](int mode) {
                // Tested when the queued call arrives, because the documents view may be missing
                // at that moment even if it was there when the action was triggered.
                if (m_documentsView)
                    setDocumentsViewMode(mode);
            },
            Qt::QueuedConnection);

    ui->showHidePane->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_I));
    ui->actionViewerPrint->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_P));

    // No Word runs here to say whether it takes the citation plug-in.
    ui->menuSettings->insertSeparator(ui->actionCorvantaCite);
    ui->actionCorvantaCite->setVisible(false);

    // Both menus take their entries from m_windowActions, so they come after the commands above
    // have been registered. This call also registers further ids, such as LookupMetadata, that
    // setupActionStates reads.
    setupDocumentContextMenu(factory);
    setupFolderContextMenu();

    auto *debugShortcut = new QShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_D), this);
    debugShortcut->setContext(Qt::WindowShortcut);
    connect(debugShortcut, &QShortcut::activated, this, &MainWindow::showDebugDialog);

    // Comes last because it looks up the registered commands. If the viewer's tools are not there
    // yet it does nothing, and it has to be called again once they are.
    populateToolBar();
}

// Depends on connectWindowActions having made RenameDocument, Recommend, SelectAll, the remove and
// restore commands and m_copyDocumentAsMenu. m_copyDocumentAsMenu is dereferenced below, so a call
// before that point would crash.
void MainWindow::setupDocumentContextMenu(ActionFactory *factory)
{
    m_documentContextMenu = new QMenu(this);
    m_documentContextMenu->setObjectName(QStringLiteral("documentContextMenu"));
    m_duplicatesContextMenu = new QMenu(this);

    for (ActionFactory::Action id :
         {ActionFactory::InternalOpenFile, ActionFactory::ExternalOpenFile,
          ActionFactory::EditDocument, ActionFactory::OpenFolder, ActionFactory::NotDuplicates,
          ActionFactory::LookupMetadata})
        createWindowAction(factory, id, this);

    // A child of the document context menu, so it is deleted together with it. setupActionStates
    // uses its menuAction to disable the whole submenu at once.
    m_markAsMenu = new QMenu(tr("Mark As"), m_documentContextMenu);
    // One row for each entry, in menu order. A null text stands for a separator and a null icon
    // for an entry without a picture. QT_TR_NOOP marks the texts for translation while keeping
    // them plain literals; the translation itself happens in the loop, through tr().
    const struct
    {
        const char *text;
        const char *icon;
        void (MainWindow::*slot)();
    } marks[] = {
            {QT_TR_NOOP("Read"), ":/icons/16x16/actions/read.png",
             &MainWindow::markContextDocumentsAsRead},
            {QT_TR_NOOP("Unread"), ":/icons/16x16/actions/unread.png",
             &MainWindow::markContextDocumentsAsUnread},
            {nullptr, nullptr, nullptr},
            {QT_TR_NOOP("Favorite"), ":/icons/16x16/actions/star-plus.png",
             &MainWindow::markContextDocumentsAsFavourite},
            {QT_TR_NOOP("Not Favorite"), ":/icons/16x16/actions/star-minus.png",
             &MainWindow::markContextDocumentsAsNotFavourite},
            {nullptr, nullptr, nullptr},
            {QT_TR_NOOP("Needs Review"), nullptr, &MainWindow::markContextDocumentsAsNeedsReview},
            {QT_TR_NOOP("Reviewed"), nullptr, &MainWindow::markContextDocumentsAsNotNeedsReview},
    };
    for (const auto &mark : marks) {
        if (!mark.text) {
            m_markAsMenu->addSeparator();
            continue;
        }
        // This overload also connects the triggered signal to the slot, so a new row in the table
        // needs no further wiring.
        QAction *action = m_markAsMenu->addAction(tr(mark.text), this, mark.slot);
        if (mark.icon)
            action->setIcon(QIcon(QLatin1String(mark.icon)));
    }

    auto inMenu = [this](QAction *action) {
        return mainWindowActionFor(action, m_documentContextMenu);
    };
    auto windowAction = [this, inMenu](ActionFactory::Action id) {
        return inMenu(m_windowActions.value(id));
    };
    // The arguments are matched by position and nearly all are QAction pointers, so two swapped
    // entries would compile without a warning and show up as commands in the wrong place. The
    // result is not kept; the call matters for what it does to the two menus, and the actions
    // passed are the instances belonging to the document context menu.
    ContextMenusSetup(m_documentContextMenu, m_duplicatesContextMenu,
                      windowAction(ActionFactory::InternalOpenFile),
                      windowAction(ActionFactory::ExternalOpenFile),
                      windowAction(ActionFactory::OpenFolder),
                      windowAction(ActionFactory::EditDocument),
                      windowAction(ActionFactory::RenameDocument), ui->actionManualMerge,
                      windowAction(ActionFactory::NotDuplicates), m_markAsMenu,
                      m_copyDocumentAsMenu->action(), ui->actionExport,
                      ui->actionExportWithAnnotations, windowAction(ActionFactory::Recommend),
                      windowAction(ActionFactory::SelectAll),
                      windowAction(ActionFactory::RemoveFromFolder),
                      windowAction(ActionFactory::RemoveDocument),
                      windowAction(ActionFactory::RemoveDocumentTrashContext),
                      windowAction(ActionFactory::RestoreDocument),
                      windowAction(ActionFactory::LookupMetadata));

    // Starts disabled. setupActionStates binds the actions named recommendAction to
    // CollectionNotEmpty, which updateViewStatus turns on once the current filter has documents.
    m_windowActions.value(ActionFactory::Recommend)->setEnabled(false);

    // Created without entries, as a second menu separate from the document one; the object name
    // tells them apart.
    m_generalContextMenu = new QMenu(this);
    m_generalContextMenu->setObjectName(QStringLiteral("documentsContextMenuInvalidItem"));
}

void MainWindow::setupFolderContextMenu()
{
    // An existing menu is reused and the entries are appended to it, not replaced. The method is
    // meant to run once: a second call would add the separators again.
    if (!m_folderContextMenu)
        m_folderContextMenu = new QMenu(this);
    m_folderContextMenu->setObjectName(QStringLiteral("folderContextMenu"));
    // The ids must already be registered, since value() gives null for an unknown one. EmptyTrash
    // and the collection commands are set up in connectWindowActions before this method is called.
    auto add = [this](ActionFactory::Action id) {
        m_folderContextMenu->addAction(
                mainWindowActionFor(m_windowActions.value(id), m_folderContextMenu));
    };
    add(ActionFactory::RenameFolder);
    add(ActionFactory::RemoveCollection);
    m_folderContextMenu->addSeparator();
    add(ActionFactory::EditSettings);
    m_folderContextMenu->addSeparator();
    add(ActionFactory::NewFolder);
    add(ActionFactory::NewGroup);
    add(ActionFactory::EmptyTrash);
}

void MainWindow::populateToolBar()
{
    // Works on a copy, so the window's commands merged in below do not end up in
    // m_viewerToolBarActions.
    QHash<ActionFactory::Action, QAction *> actions = m_viewerToolBarActions;
    // The tool bar lays out the viewer's tools beside the library's commands
    // and needs both.
    if (!m_mainToolBar || !actions.value(ActionFactory::Pan))
        return;
    // Commands that are not registered are skipped. One that is registered replaces a viewer
    // action with the same id, because insert overwrites the entry.
    for (ActionFactory::Action id :
         {ActionFactory::NewDocument, ActionFactory::EmptyTrash, ActionFactory::RemoveDocument,
          ActionFactory::RemoveDocumentTrashContext, ActionFactory::RestoreDocument,
          ActionFactory::RemoveFromFolder, ActionFactory::NewFolder,
          ActionFactory::RemoveCollection, ActionFactory::Synchronize, ActionFactory::Recommend,
          ActionFactory::SendCitation, ActionFactory::CancelCitation, ActionFactory::Help})
        if (QAction *action = m_windowActions.value(id))
            actions.insert(id, mainWindowActionFor(action, ui->menuToolbar));
    // The returned actions are kept for setupActionStates, which shows them just in the PDF view.
    // The tool bar therefore has to be populated first; otherwise the list is still empty when the
    // group is built and the rule does not reach them.
    m_toolBarActions = m_mainToolBar->populateToolBar(actions);
}

// Declares when the window's actions are visible and enabled, as groups bound to the states that
// setViewMode, updateViewStatus and updateActionStates switch. It reads members made by
// connectWindowActions, among them m_markAsMenu and m_copyDocumentAsMenu, and so must run after
// it. One action may be in several groups: RemoveDocument is tied to WritableGroupSelected in one
// and to the view and the selection in another, so check all of them before changing a rule.
void MainWindow::setupActionStates()
{
    using S = ActionStateManager;
    using P = MainWindowStatePredicate;
    // Gives null for an id that is not registered; the groups drop such entries when they are
    // built.
    auto a = [this](ActionFactory::Action id) { return m_windowActions.value(id); };

    QList<QAction *> viewerOnly {a(ActionFactory::FindNext), a(ActionFactory::FindPrevious),
                                 ui->actionCloseViewerTab, ui->actionViewerPrint};
    if (m_goMenuController)
        viewerOnly += m_goMenuController->menuActions();
    // The viewer's own tools show only while a PDF tab is current, in the
    // menus and on the tool bar alike.
    const MainWindowViewerActions &viewer = m_viewerActions;
    // Some of these may be null, which is why the list goes through mainWindowWithoutNulls before
    // it is used.
    viewerOnly += {viewer.fullScreenAction, viewer.zoomOutAction, viewer.zoomModeFitPageAction,
                   viewer.zoomModeFitWidthAction, viewer.zoomModeCustom, viewer.zoomAction,
                   viewer.zoomInAction, viewer.rotateAnticlockwiseAction,
                   viewer.rotateClockwiseAction, viewer.panAction, viewer.selectAction,
                   viewer.selectFlowAction, viewer.selectRectangleAction,
                   viewer.highlightTextAction, viewer.highlightRectangleAction,
                   viewer.highlightAction, viewer.addNoteAction, viewer.copyAction,
                   viewer.pasteAction, viewer.selectColorAction};
    viewerOnly += m_toolBarActions;
    addActionGroupVisible(mainWindowWithoutNulls(viewerOnly), S::PdfViewerView);
    ui->actionViewerPrint->setVisible(true);

    addActionGroupEnable({ui->actionExport, ui->actionExportWithAnnotations},
                         S::DocumentsSelected);
    addActionGroupEnable({a(ActionFactory::RenameFolder)}, S::CollectionRenamable);
    // The trash commands are visible in the trash alone. Restoring and removing from the trash
    // also need selected documents, which a group further down adds.
    addActionGroupVisible({a(ActionFactory::EmptyTrash), a(ActionFactory::RestoreDocument),
                           a(ActionFactory::RemoveDocumentTrashContext), ui->actionEmptyTrash},
                          S::TrashView);
    addActionGroupEnable({a(ActionFactory::RemoveFromFolder)}, S::RemoveFromFolderAllowed);
    // These change the current group's documents, so they are off while it cannot be written to.
    // Disabling the menuAction of the Mark As menu turns off the submenu as a whole.
    addActionGroupEnable(
            mainWindowWithoutNulls({ui->actionManualEntry, ui->actionImportFolder,
                                    ui->actionImportFile, a(ActionFactory::NewDocument),
                                    a(ActionFactory::RemoveDocument),
                                    a(ActionFactory::RemoveFromFolder), a(ActionFactory::AddFiles),
                                    a(ActionFactory::AddFolder), a(ActionFactory::AddManualEntry),
                                    m_markAsMenu->menuAction(), ui->actionManualMerge,
                                    a(ActionFactory::LookupMetadata)}),
            S::WritableGroupSelected);
    addActionGroupVisible({a(ActionFactory::SendCitation), a(ActionFactory::CancelCitation)},
                          S::PluginActionsVisible);

    // Searches by object name through the whole child tree because m_windowActions holds just one
    // of the two related-documents actions. It finds what exists at this moment, so an action
    // created later under that name would not get the rule.
    QList<QAction *> recommend;
    for (QAction *action : findChildren<QAction *>(QStringLiteral("recommendAction")))
        recommend.append(action);

    // Each entry reads: actions, visible mode and states, enabled mode and states. AllOf needs
    // every flag in the mask, AnyOf at least one, NoneOf none; {} sets no rule for that side. For
    // the first entry, the PDF view has neither LibraryView nor WebContentView on, so the remove
    // commands are hidden. A web page shows them, but they stay disabled since LibraryView is off.
    // In the library they are enabled once rows are selected and the filter lets them be removed.
    const QList<ActionStateGroup *> groups {
            mainWindowStateGroup({a(ActionFactory::RemoveDocument), a(ActionFactory::RemoveFromFolder)},
                                 P::AnyOf, S::LibraryView | S::WebContentView, P::AllOf,
                                 S::LibraryView | S::DocumentsSelected | S::DocumentsRemovable),
            mainWindowStateGroup({a(ActionFactory::NewFolder), a(ActionFactory::NewGroup),
                                  a(ActionFactory::RemoveCollection), a(ActionFactory::RenameFolder),
                                  a(ActionFactory::NewDocument)},
                                 P::AnyOf, S::LibraryView | S::WebContentView, P::AllOf, {}),
            mainWindowStateGroup({m_copyDocumentAsMenu->action()}, P::AllOf, {}, P::AnyOf,
                                 S::PdfViewerView | S::DocumentsSelected),
            mainWindowStateGroup({ui->actionManualMerge}, P::AllOf, {}, P::AnyOf,
                                 S::MultipleDocumentsSelected | S::DeduplicationShown),
            mainWindowStateGroup({a(ActionFactory::RestoreDocument),
                                  a(ActionFactory::RemoveDocumentTrashContext)},
                                 P::AllOf, {}, P::AllOf, S::TrashView | S::DocumentsSelected),
            mainWindowStateGroup({ui->actionImportFile, ui->actionImportFolder,
                                  ui->actionManualEntry, ui->actionManualMerge,
                                  ui->actionImportMenu, ui->actionWatchFolder,
                                  a(ActionFactory::Synchronize)},
                                 P::AnyOf, S::LibraryView | S::PdfViewerView, P::AllOf, {}),
            mainWindowStateGroup(recommend, P::AnyOf, S::LibraryView, P::AnyOf,
                                 S::CollectionNotEmpty),
            mainWindowStateGroup({a(ActionFactory::NewDocument), a(ActionFactory::AddFiles),
                                  a(ActionFactory::AddManualEntry), ui->actionImportFile,
                                  ui->actionImportFolder, ui->actionManualEntry},
                                 P::AllOf, {}, P::NoneOf, S::DeduplicationShown),
            mainWindowStateGroup({ui->actionDeduplication}, P::AllOf, {}, P::NoneOf,
                                 S::WebContentView),
            mainWindowStateGroup({a(ActionFactory::LookupMetadata)}, P::AllOf, {}, P::NoneOf,
                                 S::CatalogSearchSelected),
            mainWindowStateGroup({ui->actionDeduplication}, P::AllOf,
                                 S::LibraryCollectionSelected | S::WritableGroupSelected, P::AllOf,
                                 {}),
    };
    for (ActionStateGroup *group : groups)
        m_actionStateManager.addStateGroup(group);

    // Queued, so that a selection change is handled after the view has finished its own work.
    // Without a documents view at this point the connection is not made, and the states then
    // change just when updateActionStates is called directly.
    if (m_documentsView)
        connect(m_documentsView.data(), &DocumentsView::documentSelectionChanged, this,
                &MainWindow::updateActionStates, Qt::QueuedConnection);
    // Called after the last group is added, so that the new rules meet the states already set,
    // such as PluginActionsVisible.
    m_actionStateManager.update();
}

// Window commands

void MainWindow::addSearchField()
{
    SearchField *field = m_mainToolBar ? m_mainToolBar->searchField() : nullptr;
    // sender() names the menu entry that was chosen, so this works as a slot only. In a direct
    // call there is no sender, and the lookup would give an empty text.
    if (field)
        field->addSearchField(m_searchFieldTexts.value(qobject_cast<QAction *>(sender())));
}

// Each mark command writes one field of every selected document.
void MainWindow::markContextDocumentsAsRead()
{
    // The mapper stands for the current selection. Without one the command does nothing, and the
    // five methods that follow use the same guard.
    if (m_selectedDocumentsMapper)
        m_selectedDocumentsMapper->setFieldValue<bool>(DocumentEnums::ReadField, true);
}

void MainWindow::markContextDocumentsAsUnread()
{
    if (m_selectedDocumentsMapper)
        m_selectedDocumentsMapper->setFieldValue<bool>(DocumentEnums::ReadField, false);
}

void MainWindow::markContextDocumentsAsFavourite()
{
    if (m_selectedDocumentsMapper)
        m_selectedDocumentsMapper->setFieldValue<bool>(DocumentEnums::FavouriteField, true);
}

void MainWindow::markContextDocumentsAsNotFavourite()
{
    if (m_selectedDocumentsMapper)
        m_selectedDocumentsMapper->setFieldValue<bool>(DocumentEnums::FavouriteField, false);
}

// Needing review is the absence of the confirmation.
void MainWindow::markContextDocumentsAsNeedsReview()
{
    // "Needs Review" writes false: the field stores the confirmation, so its value is the reverse
    // of the command's name.
    if (m_selectedDocumentsMapper)
        m_selectedDocumentsMapper->setFieldValue<bool>(DocumentEnums::ConfirmedField, false);
}

void MainWindow::markContextDocumentsAsNotNeedsReview()
{
    // The reverse of the method above: "Reviewed" confirms the documents by writing true.
    if (m_selectedDocumentsMapper)
        m_selectedDocumentsMapper->setFieldValue<bool>(DocumentEnums::ConfirmedField, true);
}

void MainWindow::showDebugDialog()
{
    // The dialog is built at its first use and then kept, so closing and reopening it shows the
    // same object and the message handler is installed once.
    if (!m_debugDialog) {
        m_debugDialog.reset(new DebugDialog(this));
        m_debugDialog->installMessageHandler();
        // There may be no store when the dialog is first opened, in which case the history manager
        // is passed as null. If a store comes later, dataStoreChanged hands over its history
        // manager and event log.
        RemoteDataStore *store = openStore();
        m_debugDialog->setImportHistoryManager(store ? store->importHistoryManager() : nullptr);
        m_debugDialog->setEventLog(eventLog());
        m_debugDialog->setSyncDebugTools(store);
    }
    m_debugDialog->show();
    // show() does nothing for a dialog that is already visible, so raise() brings it up from
    // behind other windows.
    m_debugDialog->raise();
}

// Store wiring

void MainWindow::dataStoreChanged(RemoteDataStore *store)
{
    // A viewer tab shows a document of the store and keeps its event log,
    // reading places and annotation service: the tabs close while the store
    // still lives, each keeping its place.
    if (!store && m_tabViewController)
        m_tabViewController->closeAllViewerTabs();
    // None when the store goes: nothing may keep the event log of a store
    // that is about to be deleted.
    EventLog *log = store && m_store ? m_store->eventLog() : nullptr;
    // The calls from here down to the search engine pass the store on as it is, null included, so
    // the same lines attach a new store and detach one that goes. The presenters, controllers and
    // models are tested first because a store may change before they have been created.
    if (m_canonicalDocumentService)
        m_canonicalDocumentService->setDataStore(store);
    if (m_windowController)
        m_windowController->datastoreChanged();
    ui->headerWidget->setRemoteDataStore(store);
    if (m_deduplicationFilterPresenter)
        m_deduplicationFilterPresenter->setLocalDataStore(store);
    if (m_filterViewsController)
        m_filterViewsController->setDataStore(store);
    // The store deletes its groups as it goes: the collections tree must
    // have taken their rows out before.
    if (m_filtersModel)
        m_filtersModel->setDataStore(store);
    // The dialog exists only after it has been opened once. One that is opened later takes its
    // objects from the store itself, in showDebugDialog.
    if (m_debugDialog && store) {
        m_debugDialog->setImportHistoryManager(store->importHistoryManager());
        m_debugDialog->setEventLog(log);
    }
    // The cast picks out the engine that searches the store's database; another kind of engine, or
    // none, is skipped.
    if (m_searchFilter) {
        if (auto *engine = qobject_cast<SqliteSearchEngine *>(m_searchFilter->searchEngine()))
            engine->setDataStore(store);
    }
    if (m_folderPresenter)
        m_folderPresenter->setEventLog(log);

    if (store) {
        // log was read from m_store, not from the argument, so m_store has to be set before this
        // method is called with a new store. If it is not, log is null here even though store is
        // valid.
        m_actionEventLogger->setEventLog(log);
        m_actionFactory->attachEventLog(log);
        if (m_inactivityDetector)
            m_inactivityDetector->setEventLog(store->eventLog());
        // The cache is taken from an open store only. One that is not open gives null, which
        // clears any cache held from before.
        if (m_canonicalDocumentService)
            m_canonicalDocumentService->setCanonicalDocumentCache(
                    store->isOpen() ? store->canonicalDocumentCache() : nullptr);
        // Results from the previous store are cleared before the presenter receives the new log.
        if (m_catalogSearchViewPresenter) {
            m_catalogSearchViewPresenter->clear();
            m_catalogSearchViewPresenter->setEventLog(log);
        }
        ui->detailsNotesPane->setEventLog(store->eventLog());
        if (NotesWidgetBase *notes = ui->detailsNotesPane->notesWidget())
            notes->setAnnotationService(store->annotationService());
        // The library is the group with id 0. If there is no such group, or it is of another type,
        // library is null and the header gets null for both filters instead of keeping those of
        // the previous store.
        LibraryGroup *library = qobject_cast<LibraryGroup *>(store->groupFromId(0));
        ui->headerWidget->setAllDocumentsFilter(library ? library->allDocumentsFilter() : nullptr);
        ui->headerWidget->setMyPublicationsFilter(library ? library->myPublicationsFilter()
                                                          : nullptr);
        // Adds a connection each time it runs. Calling dataStoreChanged twice with the same store
        // would make a database error appear twice in the notification bar.
        connectRemoteDataStore(store);
    } else {
        m_actionEventLogger->setEventLog(nullptr);
        m_actionFactory->attachEventLog(nullptr);
        // These were given the store's log at construction; none may keep it
        // once the store is gone.
        if (m_inactivityDetector)
            m_inactivityDetector->setEventLog(nullptr);
        if (m_recommenderViewPresenter)
            m_recommenderViewPresenter->setEventLog(nullptr);
        m_mainToolBar->setEventLog(nullptr);
        ui->headerWidget->setEventLog(nullptr);
        if (m_canonicalDocumentService)
            m_canonicalDocumentService->setCanonicalDocumentCache(nullptr);
        // From here on the branch takes back what the other one gave to the details pane and the
        // header: event log, annotation service and the two library filters. Anything newly
        // attached above needs its null counterpart here.
        ui->detailsNotesPane->setEventLog(nullptr);
        if (NotesWidgetBase *notes = ui->detailsNotesPane->notesWidget())
            notes->setAnnotationService(nullptr);
        ui->headerWidget->setAllDocumentsFilter(nullptr);
        ui->headerWidget->setMyPublicationsFilter(nullptr);
    }
}

void MainWindow::connectRemoteDataStore(RemoteDataStore *store)
{
    // Qt drops the connection when the store or the bar is destroyed, so nothing has to be
    // disconnected when the store goes.
    connect(store, &LocalDataStore::databaseError, ui->notificationBar,
            &NotificationBar::addNotification);
}

// Presenters of the duplicates and related documents, and the commands that
// reach them.
void MainWindow::setupWindowCommands()
{
    // Takes most of the window's parts at construction, so the documents view, the tab controller,
    // the filter views controller and the properties mapper must be in place first. The store
    // passed here is just the current one; dataStoreChanged replaces it later through
    // setLocalDataStore.
    m_deduplicationFilterPresenter = new DeduplicationFilterPresenter(
            ui->deduplicationView, m_documentsView.data(), ui->foldersView,
            ui->detailsNotesPane->documentEditor(),
            ui->detailsNotesPane->documentEditorDeduplication(), m_propertiesContextMapper,
            ui->libraryNotificationBar, m_filterViewsController, ui->headerWidget,
            &m_actionStateManager, m_store.data(), m_organizer.data(), m_account,
            &ApplicationOAuth2::session(), m_tabViewController->currentSplitter(),
            m_tabViewController, ui->detailsNotesPane, this);

    // Bundles the collaborators that the presenter needs. The order is that of the Data
    // constructor.
    const CustomDocumentsViewPresenter::Data data(
            m_filtersModel, m_documentsView.data(), ui->viewAsActionGroup, m_folderPresenter,
            m_folderDocumentsFilter, ui->detailsNotesPane, ui->headerWidget,
            m_filterViewsController, ui->libraryNotificationBar, ui->noDocsLabel,
            m_documentCopyMovePolicy, m_canonicalDocumentService.data());
    m_recommenderViewPresenter = new RecommenderViewPresenter(data, m_store.data(), this);
    m_recommenderViewPresenter->setEventLog(eventLog());

    // The commands are connected after the presenters exist, because startDeduplication and
    // manuallyMergeSelectedDocuments use m_deduplicationFilterPresenter without testing it.
    addActionEventTracking();
    connectWindowCommands();
}

void MainWindow::addActionEventTracking()
{
    // Lists actions of the form. Those created by the factory are not among them; the factory gets
    // the event log on its own in dataStoreChanged. A new form action is recorded only if it is
    // added here.
    const QList<QAction *> tracked {
            ui->actionSignOut, ui->actionQuit, ui->actionExport, ui->actionManualMerge,
            ui->actionFolderMonitoring, ui->actionCitation_1, ui->actionCitation_Style,
            ui->actionImportFile, ui->actionImportFolder, ui->actionLogin,
            ui->actionCopy_formatted, ui->actionRemove_Document, ui->actionOpen_Document_File,
            ui->actionOpen_Containing_Folder_of_Document, ui->actionShow_Text,
            ui->actionAdd_Group, ui->actionOrganiser_Group, ui->actionRemove_Group, ui->actionCut,
            ui->actionCopy, ui->actionCopyAs, ui->actionPaste, ui->actionOptions,
            ui->actionInvite, ui->actionInstallSnagline, ui->actionInstallWordPlugin,
            ui->actionUninstallWordPlugin, ui->actionUpdateWordPlugin, ui->actionManualEntry,
            ui->actionExportWithAnnotations, ui->actionCloseViewerTab, ui->actionWatchFolder,
            ui->actionSupport, ui->showHidePane, ui->actionViewerPrint, ui->actionDeduplication,
            ui->actionImportMenu, ui->actionEmptyTrash, ui->actionViewAsTable,
            ui->actionViewAsCitations, ui->actionViewAsEntries, ui->actionCorvantaCite};
    // The window's object name is recorded as the place of the event, so it has to be set before
    // this method runs.
    const QString location = objectName();
    for (QAction *action : tracked)
        m_actionEventLogger->registerAction(action, location, Event::UserInteraction);
}

void MainWindow::connectWindowCommands()
{
    connect(ui->actionManualMerge, &QAction::triggered, this,
            &MainWindow::manuallyMergeSelectedDocuments);
    // Also added to the window, so that a shortcut works without the menu; the same is done for
    // the deduplication action below.
    addAction(ui->actionManualMerge);
    connect(ui->actionDeduplication, &QAction::triggered, this, &MainWindow::startDeduplication);
    addAction(ui->actionDeduplication);
}

// Window commands

void MainWindow::selectFilter(Filter *filter)
{
    // The presenter and the filter views are told separately, and both calls are needed for the
    // collections tree and the filter lists to agree. The presenter goes first, so it already has
    // the new filter when the views receive it.
    m_folderPresenter->selectFilter(filter);
    m_filterViewsController->setFilter(filter);
}

void MainWindow::selectAllDocuments()
{
    // Does nothing while there is no library group.
    if (LibraryGroup *library = libraryGroup())
        m_folderPresenter->selectFilter(library->allDocumentsFilter());
}

bool MainWindow::highlightAndScrollTo(const QList<Document::Pointer> &documents)
{
    // The filter is brought up to date first, since a document just added may not yet have a row
    // to highlight. The result is the view's own answer.
    m_folderDocumentsFilter->ensureUpToDate();
    return m_documentsView->highlightAndScrollTo(documents);
}

void MainWindow::startDeduplication()
{
    m_deduplicationFilterPresenter->startDeduplication(false);
}

void MainWindow::manuallyMergeSelectedDocuments()
{
    m_deduplicationFilterPresenter->manualMerge();
}

void MainWindow::startCatalogSearch()
{
    // The search is opened by selecting its group like any other collection. updateActionStates
    // then recognises the group by its type and turns CatalogSearchSelected on, which disables the
    // metadata lookup.
    if (m_catalogSearchViewPresenter)
        m_folderPresenter->selectFilter(m_catalogSearchViewPresenter->catalogSearchGroup());
}

void MainWindow::startRecommender(int type)
{
    // type is one of the integers set in connectWindowActions, 1 for the first action and 0 for
    // the second. Nothing checks the range before the cast, so other callers must pass a valid
    // SelectType value.
    m_recommenderViewPresenter->getRecommendedDocuments(
            RecommenderViewPresenter::SelectType(type));
}

void MainWindow::updateSelectedDocuments()
{
    // Cleared before the work, not after it, so that a selection change caused by the calls below
    // can request another update instead of being taken as already covered.
    m_selectedDocumentsUpdateScheduled = false;
    // Both receivers get the same list from m_selectedDocuments, so the details and the
    // recommender panel cannot differ about what is selected.
    if (m_propertiesContextMapper)
        m_propertiesContextMapper->setDocuments(0, m_selectedDocuments);
    // Its panel offers to save the selected results to the library.
    if (m_recommenderViewPresenter)
        m_recommenderViewPresenter->setDocumentsSelected(m_selectedDocuments);
}

void MainWindow::openSyncSettings()
{
    // No collection stays marked in the tree while the settings are shown. closeSyncSettings
    // clears the selection as well, so leaving the settings does not by itself go back to the
    // earlier collection.
    ui->foldersView->clearSelection();
    ui->headerWidget->showSettings(WebEnums::EditGroupSettings);
}

void MainWindow::closeSyncSettings()
{
    ui->foldersView->clearSelection();
    ui->headerWidget->hideSettings();
}

void MainWindow::enableSearchAndFilter(bool enabled)
{
    // The action may not be registered yet if this is called before connectWindowActions; the
    // presenter below may be missing in the same way. Each is switched independently of the other.
    if (QAction *find = m_windowActions.value(ActionFactory::Find))
        find->setEnabled(enabled);
    if (SearchFilterPresenter *presenter = findSearchFilterPresenter())
        presenter->setEnabled(enabled);
}

void MainWindow::headerWidgetVisibilityChanged(bool visible)
{
    SlidingContainerWidget *bar = ui->libraryNotificationBar;
    if (visible) {
        // Remembered before the bar is rolled up, since afterwards its contents no longer count as
        // open. With the bar open, showing the header stores true and rolls it up, and hiding the
        // header slides it down again. With the bar closed, false is stored and it stays rolled
        // up. This relies on show and hide taking turns.
        m_libraryNotificationBarWasOpen = bar->contentsVisible();
        bar->rollUp();
    } else if (m_libraryNotificationBarWasOpen) {
        bar->slideDown();
    } else {
        bar->rollUp();
    }
    // Search and filter are the reverse of the header: off while it is visible, on again when it
    // goes.
    enableSearchAndFilter(!visible);
}

SearchFilterPresenter *MainWindow::findSearchFilterPresenter() const
{
    // Matches by type, as the empty name accepts any, and looks at the window's own children only.
    // A presenter created with another parent would not be found, and the result is null when
    // there is none.
    return findChild<SearchFilterPresenter *>(QString(), Qt::FindDirectChildrenOnly);
}
