#include "ui/mainWindow/MainWindow.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMenuBar>
#include <QMetaEnum>
#include <QScreen>
#include <QSettings>
#include <QTextStream>
#include <QTimer>
#include <QUndoStack>

#include "ui_MainWindow.h"

#include "data/LibraryGroup.h"
#include "data/NoOpFilter.h"
#include "data/RemoteDataStore.h"
#include "importExport/ImportJobCollection.h"
#include "localData/EventUtils.h"
#include "shared/settings/GlobalSettingStore.h"
#include "shared/settings/Settings.h"
#include "ui/deduplication/DocumentDetailsDeduplicationPanel.h"
#include "ui/lists/DocumentsView.h"
#include "ui/lists/FolderPresenter.h"
#include "ui/chrome/MainToolBarBase.h"
#include "ui/links/MainWindowLinkHandler.h"
#include "ui/mainWindow/MainWindowTabViewController.h"
#include "ui/mainWindow/PendingImportsOffer.h"
#include "ui/details/PropertiesContextMapper.h"
#include "ui/webViews/QJMigrationDialog.h"
#include "ui/chrome/SearchField.h"
#include "ui/lists/SearchFilterPresenter.h"
#include "ui/webViews/ShowQJMigration.h"
#include "ui/chrome/SplitterToggle.h"
#include "ui/chrome/StatusBar.h"
#include "ui/mainWindow/UpdateCheckController.h"
#include "ui/dialogs/UpdateFoundDialog.h"
#include "ui/actions/ActionFactory.h"
#include "ui/jobs/JobTracker.h"
#include "ui/menus/WordMenus.h"
#include "wordProcessorIntegration/PluginServer.h"

static const char *const mainWindowNewLibrarySplitterKey = "geometry/newLibrarySplitter";
static const char *const mainWindowHorizontalSplitterKey = "geometry/horizontalSplitter";
static const char *const mainWindowVerticalSplitterKey = "geometry/verticalSplitter";

void MainWindow::setupLifecycle()
{
    m_wordMenus = new WordMenus(ui->actionInstallWordPlugin, ui->actionUninstallWordPlugin,
                                ui->actionUpdateWordPlugin, this);

    // The window's one cancel-citation action (a second one would never be
    // the enabled one). Shown, and so enabled, only while a plug-in waits
    // for a citation.
    m_cancelCitationAction = m_windowActions.value(ActionFactory::CancelCitation);
    connect(m_cancelCitationAction, &QAction::triggered, this,
            &MainWindow::cancelSendCitationToPlugin);
}

void MainWindow::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (!m_firstShowPending)
        return;
    m_firstShowPending = false;

    QGuiApplication::setQuitOnLastWindowClosed(true);
    configure();

    if (m_wordMenus)
        QTimer::singleShot(1500, m_wordMenus, [menus = m_wordMenus]() {
            menus->updateAndCleanWordPluginInstall();
        });
    QTimer::singleShot(2000, m_updateCheckController,
                       &UpdateCheckController::silentCheckForUpdates);
    // A temporary library (one that failed to open) is never synced.
    if (!Settings::global()->value(Settings::Debug_DisableSyncOnStartup).toBool() && m_store
        && m_store->isOpen()) {
        m_startupSync = StartupSync::Due;
        QTimer::singleShot(3000, this,
                           [this, store = m_store]() { startStartupSync(store); });
    }

    if (m_qjMigration)
        m_qjMigration->start();
    // All Documents first: a link kept back until now (one that selects a
    // collection) acts in ready() and must not be undone afterwards.
    if (m_folderPresenter) {
        if (LibraryGroup *library = libraryGroup())
            m_folderPresenter->selectFilter(library->allDocumentsFilter());
    }
    ready();
    restoreGeometry();
    updateShowHidePane();
    // Imports a crash or a quit cut short are told of once the window is up.
    QTimer::singleShot(0, this, [this] {
        auto *offer = new PendingImportsOffer(this);
        if (!offer->showIfAny())
            delete offer;
    });
    emit mainWindowBecameReady();
}

void MainWindow::configure()
{
    if (m_tabViewController->isLibraryTabSelected())
        setViewMode(LibraryMode);
    if (QCoreApplication::arguments().contains(QStringLiteral("--quit")))
        QTimer::singleShot(0, qApp, &QCoreApplication::quit);
    loadSettings();
    if (QHeaderView *header = ui->documentsTableView->horizontalHeader())
        header->setMaximumHeight(ui->foldersView->header()->sizeHint().height());
    restoreGeometry();
    updateShowHidePane();
}

void MainWindow::loadSettings()
{
    m_mainToolBar->loadSettings();

    // An empty state leaves a splitter as it is.
    const QSettings plain(GlobalSettingStore::fileName(), QSettings::NativeFormat);
    ui->rightPaneSplitter->restoreState(plain.value(mainWindowHorizontalSplitterKey).toByteArray());
    ui->leftPaneSplitter->restoreState(plain.value(mainWindowNewLibrarySplitterKey).toByteArray());
    ui->verticalSplitter->restoreState(plain.value(mainWindowVerticalSplitterKey).toByteArray());

    const QMetaEnum modes = QMetaEnum::fromType<DocumentsView::ViewMode>();
    const QString stored = Settings::global()->value(Settings::View_SelectedView).toString();
    DocumentsView::ViewMode mode = DocumentsView::TableView;
    for (int i = 0; i < modes.keyCount(); ++i) {
        if (stored.compare(QLatin1String(modes.key(i)), Qt::CaseInsensitive) == 0) {
            mode = DocumentsView::ViewMode(modes.value(i));
            break;
        }
    }
    if (mode != DocumentsView::CitationsView)
        mode = DocumentsView::EntryDocView;
    emit setDocumentsViewModeSignal(mode);

    if (EventLog *log = eventLog())
        EventUtils::registerStartApplicationSettingsView(
                log, QLatin1String(modes.valueToKey(mode)),
                Settings::global()->value(Settings::View_CitationStyle).toString());

    if (m_folderPresenter)
        m_folderPresenter->readSettings(plain);
    if (m_searchFilterPresenter)
        m_searchFilterPresenter->readSettings(plain);
}

void MainWindow::setDocumentsViewMode(int viewMode)
{
    const auto mode = DocumentsView::ViewMode(viewMode);
    QAction *checked = mode == DocumentsView::EntryDocView ? ui->actionViewAsEntries
            : mode == DocumentsView::TableView             ? ui->actionViewAsTable
            : mode == DocumentsView::CitationsView         ? ui->actionViewAsCitations
                                                           : nullptr;
    if (checked)
        checked->setChecked(true);
    m_documentsView->setViewMode(mode);
    if (EventLog *log = eventLog())
        EventUtils::recordSettingChanged(
                log, Settings::View_SelectedView,
                QLatin1String(QMetaEnum::fromType<DocumentsView::ViewMode>().valueToKey(mode)));
}

void MainWindow::saveSplitterStates()
{
    QSettings plain(GlobalSettingStore::fileName(), QSettings::NativeFormat);
    plain.setValue(mainWindowNewLibrarySplitterKey, ui->leftPaneSplitter->saveState());
    plain.setValue(mainWindowHorizontalSplitterKey, ui->rightPaneSplitter->saveState());
    plain.setValue(mainWindowVerticalSplitterKey, ui->verticalSplitter->saveState());
}

void MainWindow::restoreGeometry()
{
    const QByteArray geometry = Settings::global()->value(Settings::MainWindow_Geometry).toByteArray();
    if (geometry.isEmpty()) {
        setGeometry(defaultGeometry());
    } else if (Settings::global()->value(Settings::MainWindow_Maximized).toBool()) {
        // Leaving the maximised state then returns to the default rectangle.
        setGeometry(defaultGeometry());
        showMaximized();
    } else {
        QWidget::restoreGeometry(geometry);
    }
}

QRect MainWindow::defaultGeometryIn(const QRect &available)
{
    const int width = qMax(available.width() * 4 / 5, 800);
    const int height = qMax(available.height() * 4 / 5, 600);
    return QRect(available.left() + (available.width() - width) / 2,
                 available.top() + (available.height() - height) / 2, width, height);
}

QRect MainWindow::defaultGeometry() const
{
    ui->leftPaneSplitter->setStretchFactor(1, 1);
    ui->rightPaneSplitter->setStretchFactor(0, 1);
    const QScreen *screen = QGuiApplication::primaryScreen();
    return defaultGeometryIn(screen ? screen->availableGeometry() : QRect());
}

void MainWindow::ready()
{
    windowLinkHandler()->setUseQueue(false);
    ui->statusBar->moveSplitter(ui->leftPaneSplitter->sizes().value(0));
}

void MainWindow::paintEvent(QPaintEvent *event)
{
    QMainWindow::paintEvent(event);
    if (m_firstPaintPending) {
        m_firstPaintPending = false;
        QTimer::singleShot(0, this, &MainWindow::restoreGeometry);
    }
    m_mainToolBar->invalidate();
}

void MainWindow::keyPressEvent(QKeyEvent *event)
{
    if (event->key() != Qt::Key_Escape)
        return;
    SearchField *field = m_mainToolBar->searchField();
    if (field && !field->text().isEmpty()) {
        field->setText(QString());
        if (SearchFilterPresenter *presenter = findSearchFilterPresenter())
            presenter->clearFilter();
        event->accept();
    } else if (windowState().testFlag(Qt::WindowFullScreen)) {
        setFullScreen(false);
        event->accept();
    }
}

void MainWindow::adjustLayoutForFullScreen(bool fullScreen)
{
    m_fullScreen = fullScreen;
    m_mainToolBar->setFullScreenMode(fullScreen);
    ui->statusBar->setVisible(!fullScreen);
    ui->menubar->setVisible(!fullScreen);
    // The viewer's full-screen action is the first of the viewer action set.
    if (QAction *action = findChild<QAction *>(QStringLiteral("actionFullScreen")))
        action->setChecked(fullScreen);
}

void MainWindow::setFullScreen(bool fullScreen)
{
    adjustLayoutForFullScreen(fullScreen);
    setWindowFullScreenState(fullScreen);
}

void MainWindow::setWindowFullScreenState(bool fullScreen)
{
    setAttribute(Qt::WA_Hover, fullScreen);
    setWindowState(fullScreen ? windowState() | Qt::WindowFullScreen
                              : windowState() & ~Qt::WindowFullScreen);
}

void MainWindow::updateShowHidePane()
{
    ui->showHidePane->setText(tr("Show Document Details"));
    if (SplitterToggle *splitter = m_tabViewController->currentSplitter())
        ui->showHidePane->setChecked(splitter->isCollapsablePaneVisible());
}

void MainWindow::synchronize()
{
    m_propertiesContextMapper->saveChanges();
    // Edits made before a sync cannot be undone after it.
    m_undoStack->clear();
    if (m_store && m_store->isOpen())
        m_store->syncAll();
    if (m_qjMigration)
        m_qjMigration->start();
}

void MainWindow::cancelSync()
{
    if (m_store)
        m_store->cancelSync();
}

QString MainWindow::loadStyleSheet(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    QTextStream stream(&file);
    return stream.readAll();
}

bool MainWindow::event(QEvent *event)
{
    if (event->type() == QEvent::ActivationChange) {
        if (!m_closing) {
            if (EventLog *log = eventLog())
                EventUtils::recordCorvantaFocusChange(log, QApplication::activeWindow() != nullptr);
        }
    } else if (event->type() == QEvent::WindowDeactivate) {
        // Leaving the application abandons a citation the plug-in waits for.
        if (!QApplication::activeWindow() && m_cancelCitationAction
            && m_cancelCitationAction->isEnabled())
            m_cancelCitationAction->trigger();
    }
    return QMainWindow::event(event);
}

void MainWindow::closeEvent(QCloseEvent *event)
{
    m_closing = true;
    m_pluginServer->cancelCitationEditor();
    if (windowState().testFlag(Qt::WindowFullScreen))
        setFullScreen(false);
    m_tabViewController->closeViewerTab();
    ui->headerWidget->hide();
    m_propertiesContextMapper->saveChanges();
    saveSplitterStates();
    // The imports' duplicate searches end by the cancel below: what they
    // did not check and the library may hold stays with the journal.
    for (ImportJobCollection *collection : findChildren<ImportJobCollection *>())
        collection->setClosing();
    m_jobTracker->cancelJobs();

    Settings *settings = Settings::global();
    settings->setValue(Settings::MainWindow_Maximized, isMaximized(), Settings::PersistentStorage,
                       Settings::SyncNow);
    settings->setValue(Settings::MainWindow_Geometry, saveGeometry(), Settings::PersistentStorage,
                       Settings::SyncNow);

    DocumentsView::ViewMode mode = m_documentsView->viewMode();
    if (mode == DocumentsView::Uninitialized || mode == DocumentsView::SearchView)
        mode = DocumentsView::EntryDocView;
    settings->setValue(Settings::View_SelectedView,
                       QLatin1String(QMetaEnum::fromType<DocumentsView::ViewMode>().valueToKey(mode)),
                       Settings::PersistentStorage, Settings::SyncNow);

    QSettings plain(GlobalSettingStore::fileName(), QSettings::NativeFormat);
    if (m_folderPresenter)
        m_folderPresenter->writeSettings(&plain);
    if (m_searchFilterPresenter)
        m_searchFilterPresenter->writeSettings(&plain);
    m_updateCheckController->promptToInstallOnExit();
    QMainWindow::closeEvent(event);
}
