#include "ui/mainWindow/MainWindow.h"

#include <QApplication>
#include <QEvent>
#include <QMessageBox>
#include <QTimer>
#include <QUrlQuery>

#include <functional>
#include <utility>

#include "ui_MainWindow.h"

#include "data/Filter.h"
#include "data/HttpLinkHandler.h"
#include "data/LibraryGroup.h"
#include "data/NoOpFilter.h"
#include "data/RemoteDataStore.h"
#include "data/FilterCollection.h"
#include "data/TemplateFilter.h"
#include "httpServer/HttpServerController.h"
#include "importExport/ImportExportEventUtils.h"
#include "importExport/ImportJob.h"
#include "importExport/ImportPlugin.h"
#include "remote/ApiError.h"
#include "services/database/IDatabaseService.h"
#include "shared/jobs/JobsBatchTracker.h"
#include "shared/settings/Settings.h"
#include "shared/system/DesktopServices.h"
#include "ui/links/CorvantaLinkHandler.h"
#include "ui/deduplication/DeduplicationView.h"
#include "ui/lists/DocumentsView.h"
#include "ui/dialogs/ErrorDialog.h"
#include "ui/links/ExternalLinkHandler.h"
#include "ui/lists/FilterViewsController.h"
#include "ui/lists/FolderPresenter.h"
#include "ui/mainWindow/MainWindowController.h"
#include "ui/links/MainWindowLinkHandler.h"
#include "ui/mainWindow/MainWindowTabViewController.h"
#include "ui/dialogs/MessageDialog.h"
#include "ui/notifications/NotificationBar.h"
#include "ui/details/PropertiesContextMapper.h"
#include "ui/links/SimpleLinkHandler.h"
#include "ui/chrome/StatusBar.h"
#include "ui/jobs/JobTracker.h"
#include "ui/preferences/PreferencesDialog.h"
#include "ui/preferences/ZoteroApiConfiguration.h"

// The status line of the library tab, notifications with working links,
// what happens once a batch of imports has finished, and links handed to the
// window from outside.

// Passes only the program's own links on to the window's chain: a link in a
// text from the server must not import or open a local file.
class MainWindowNotificationLinkFilter : public GenericLinkHandler
{
public:
    MainWindowNotificationLinkFilter(GenericLinkHandler *target, QObject *parent)
        : GenericLinkHandler(parent)
        , m_target(target)
    { }

    using GenericLinkHandler::handle;
    Result handle(const CorvantaUrl &link) override
    {
        if (!link.isCorvantaUrl() || !m_target)
            return Ignored;
        return m_target->handle(link);
    }

private:
    QPointer<GenericLinkHandler> m_target;
};

void MainWindow::connectStatus()
{
    // Unique: the window's wiring may already have made the same connection.
    const auto queued = Qt::ConnectionType(Qt::QueuedConnection | Qt::UniqueConnection);
    // The status line follows the selected documents and collection.
    connect(m_documentsView.data(), &DocumentsView::documentSelectionChanged, this,
            &MainWindow::updateStatusMessage, queued);
    connect(m_folderPresenter, &FolderPresenter::filterSelected, this,
            &MainWindow::updateStatusMessage, queued);
    connect(m_jobTracker, &JobTracker::allJobsFinished, this,
            &MainWindow::showCollectionStatusAfterJobs, queued);
}

// While jobs run (a sync, an import) the status line is theirs; after them
// the collection's count comes back, once their summary has had its time.
void MainWindow::showCollectionStatusAfterJobs()
{
    // Read a turn later: the import's own message ("3 documents successfully
    // imported") is set by another receiver of the same signal.
    QTimer::singleShot(0, this, [this] {
        if (m_jobTracker->activeJobs() > 0)
            return;
        const QString summary = ui->statusBar->message();
        if (summary.isEmpty()) {
            updateStatusMessage();
            return;
        }
        QTimer::singleShot(m_jobTracker->summaryTimeout(), this, [this, summary] {
            const QString shown = ui->statusBar->message();
            if (m_jobTracker->activeJobs() == 0 && (shown.isEmpty() || shown == summary))
                updateStatusMessage();
        });
    });
}

MainWindowController *MainWindow::windowController()
{
    if (m_windowController)
        return m_windowController;
    MainWindowController::Window parts;
    parts.widget = this;
    parts.dataStore = [this] { return m_store.data(); };
    parts.libraryGroup = [this] { return libraryGroup(); };
    parts.tabController = [this] { return m_tabViewController; };
    parts.libraryNotificationBar = [this] { return ui->libraryNotificationBar; };
    parts.notificationBar = [this] { return ui->notificationBar; };
    parts.rightPaneSplitter = [this] { return ui->rightPaneSplitter; };
    parts.detailsNotesPane = [this] { return ui->detailsNotesPane; };
    parts.filterViewsController
            = [this]() -> ViewsControllerBase * { return m_filterViewsController; };
    parts.documentsView = [this] { return m_documentsView.data(); };
    // Until a mode is applied the window shows the library's list.
    parts.viewMode = [this] { return m_viewMode == ViewMode(-1) ? 0 : int(m_viewMode); };
    parts.selectFilter = [this](Filter *filter) {
        if (m_folderPresenter)
            m_folderPresenter->selectFilter(filter);
    };
    parts.highlightAndScrollTo = [this](const QList<Document::Pointer> &documents) {
        return m_documentsView->highlightAndScrollTo(documents);
    };
    parts.zoteroApiOAuth1Callback = [this](const QString &callback) {
        ZoteroApiConfiguration *page
                = m_preferencesDialog ? m_preferencesDialog->zoteroApiConfiguration() : nullptr;
        if (!page)
            return false;
        page->receivedOAuth1Callback(callback);
        return true;
    };
    m_windowController = new MainWindowController(parts);
    return m_windowController;
}

MainWindowLinkHandler *MainWindow::windowLinkHandler()
{
    if (!m_windowLinkHandler) {
        m_windowLinkHandler = new MainWindowLinkHandler(this);
        m_windowLinkHandler->setParent(this);
        m_windowLinkHandler->setMainWindowController(windowController());
    }
    return m_windowLinkHandler.data();
}

MainWindow::StatusView MainWindow::statusView() const
{
    StatusView view;
    view.filter = m_folderPresenter ? m_folderPresenter->currentFilter() : nullptr;
    view.duplicates = ui->deduplicationView->isVisible();
    return view;
}

namespace {

// Tells once of a click or a key press in the window: the lists change
// their selection on their own too (they keep it through a change or drop
// it, and set a current row), and only the user's own ends the hold.
class UserInputWatch : public QObject
{
public:
    UserInputWatch(QWidget *window, std::function<void()> seen)
        : QObject(window)
        , m_window(window)
        , m_seen(std::move(seen))
    {
        qApp->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        const QEvent::Type type = event->type();
        if (type == QEvent::MouseButtonPress || type == QEvent::MouseButtonDblClick
            || type == QEvent::KeyPress) {
            auto *widget = qobject_cast<QWidget *>(watched);
            if (widget && widget->window() == m_window && m_seen) {
                qApp->removeEventFilter(this);
                const std::function<void()> seen = std::exchange(m_seen, nullptr);
                deleteLater();
                seen();
            }
        }
        return false;
    }

private:
    QWidget *m_window;
    std::function<void()> m_seen;
};

} // namespace

void MainWindow::holdImportSummary()
{
    m_importSummaryHeld = true;
    m_importSummaryView = statusView();
    delete m_importSummaryInput.data();
    m_importSummaryInput = new UserInputWatch(this, [this] {
        // What the click or key changes takes the line as it comes.
        m_importSummaryHeld = false;
    });
    const int summary = ++m_importSummaryCount;
    QTimer::singleShot(m_jobTracker->summaryTimeout(), this, [this, summary] {
        // A later summary holds the line for its own time.
        if (summary != m_importSummaryCount || !m_importSummaryHeld)
            return;
        m_importSummaryHeld = false;
        delete m_importSummaryInput.data();
        updateStatusMessage();
    });
}

void MainWindow::updateStatusMessage()
{
    if (m_importSummaryHeld) {
        // The lists catching up with the import change only the count; a
        // command that shows another collection or the duplicates takes it.
        if (statusView() == m_importSummaryView)
            return;
        m_importSummaryHeld = false;
        delete m_importSummaryInput.data();
    }
    const int selected = m_documentsView->selectedDocumentCount();
    const int jobs = m_jobTracker->activeJobs();
    Filter *filter = m_folderPresenter ? m_folderPresenter->currentFilter() : nullptr;
    // A collection that keeps no count of its own (the external library)
    // reports a negative one: no number is shown for it.
    const bool counted = filter && filter->count() >= 0;
    QString text;
    if (ui->deduplicationView->isVisible()) {
        text = ui->deduplicationView->statusMessage();
    } else if (jobs == 0 && selected > 0) {
        if (!counted)
            text = selected == 1 ? tr("1 document selected")
                                 : tr("%1 documents selected").arg(selected);
        else if (filter->count() == 1)
            text = tr("%1 of 1 document selected").arg(selected);
        else
            text = tr("%1 of %2 documents selected").arg(selected).arg(filter->count());
    } else if (jobs == 0 && dynamic_cast<TemplateFilter *>(filter)
               && qobject_cast<FilterCollection *>(filter->parentFilter())) {
        // The group form fills the document area: a blank line would read
        // as nothing happening.
        text = tr("Name the new group to create it");
    } else if (jobs == 0 && counted && !dynamic_cast<TemplateFilter *>(filter)) {
        // A collection without views of its own shows those of the nearest
        // collection above it that has some, as the document area does.
        QList<Filter::View> views;
        for (Filter *shown = filter; shown && views.isEmpty(); shown = shown->parentFilter())
            views = shown->views();
        if (!views.isEmpty() && views.first().m_contentType == Filter::View::DocumentList)
            text = (filter->count() == 1 ? tr("1 document in collection (%1 unread)")
                                         : tr("%1 documents in collection (%2 unread)")
                                                   .arg(filter->count()))
                           .arg(filter->unreadCount());
    }
    setStatusMessage(text);
}

void MainWindow::setStatusMessage(const QString &statusMessage)
{
    m_propertiesContextMapper->setStatusMessage(0, statusMessage);
}

Notification::Pointer
MainWindow::createNotification(const NotificationTemplateMap::NotificationTemplate &informationMessage)
{
    const QPixmap pixmap = NotificationTemplateMap::icon(informationMessage.m_iconName);
    Notification::Pointer notification(
            new Notification(pixmap.isNull() ? QIcon() : QIcon(pixmap), informationMessage.m_text,
                             false));
    QSharedPointer<UnionLinkHandler> links(new UnionLinkHandler());
    auto *fixedLinks = new SimpleLinkHandler(links.data());
    fixedLinks->addTarget(QStringLiteral("corvanta://login"), this, "showSignInFromNotification");
    fixedLinks->addTarget(QStringLiteral("corvanta://register"), this, "showJoinCorvantaForm");
    links->handlers() << new MainWindowNotificationLinkFilter(windowLinkHandler(), links.data())
                      << fixedLinks
                      << new ExternalLinkHandler(links.data());
    notification->setLinkHandler(links);
    return notification;
}

void MainWindow::showMessage(const NotificationTemplateMap::NotificationTemplate &informationMessage)
{
    Notification::Pointer notification = createNotification(informationMessage);
    notification->setDismissWhenSync(informationMessage.m_dismissWhenSync);
    addNotification(notification);
}

void MainWindow::addNotification(const Notification::Pointer &notification)
{
    ui->notificationBar->addNotification(notification);
}

void MainWindow::showStartupNotice(const QString &text)
{
    if (!text.isEmpty())
        addNotification(Notification::Pointer(new Notification(QIcon(), text.toHtmlEscaped(), false)));
}

void MainWindow::showSignInFromNotification()
{
    // The same path, confirmation included, as a "corvanta://signin" link.
    windowLinkHandler()->handle(CorvantaUrl(QStringLiteral("corvanta://signin")));
}

void MainWindow::showSyncWarning(const QString &text, bool *abort)
{
    QMessageBox box(QMessageBox::Warning, tr("Sync Warning"), text,
                    QMessageBox::Yes | QMessageBox::No);
    box.setInformativeText(tr("Continue anyway?"));
    box.setDefaultButton(QMessageBox::No);
    const int answer = box.exec();
    if (abort)
        *abort = answer == QMessageBox::No;
}

void MainWindow::showClearPersonalError(const ApiError &error)
{
    ErrorDialog dialog(this);
    dialog.setSummary(tr("There was an error clearing your existing online library"));
    dialog.setDetails(error.errorMessage());
    dialog.exec();
}

void MainWindow::batchTrackerFinished()
{
    auto *tracker = qobject_cast<JobsBatchTracker *>(sender());
    if (!tracker)
        return;
    tracker->deleteLater();

    QList<ImportJob::Pointer> importJobs;
    bool producedDocuments = false;
    for (const WorkerJob::Pointer &workerJob : tracker->jobs()) {
        auto *raw = qobject_cast<ImportJob *>(workerJob.data());
        if (!raw)
            continue;
        const ImportJob::Pointer job(raw);
        producedDocuments = producedDocuments || !job->documents().isEmpty();
        importJobs.append(job);
        if (!job->openWhenFinished())
            continue;
        for (const QString &uuid : job->existingDocumentsUuids())
            openViewerTabFromUuid(uuid);
        for (const Document::Pointer &document : job->documents()) {
            if (!document->files().isEmpty())
                openViewerTab(document->files().first(), document);
        }
    }
    windowController()->raiseWindow();

    EventLog *log = eventLog();
    if (log)
        ImportExportEventUtils::recordImport(log, importJobs);

    if (!producedDocuments || importJobs.size() != 1 || !importJobs.first()->plugin()
        || importJobs.first()->plugin()->formatName() != QLatin1String("pdf"))
        return;
    // Its folder is that of the imported file, which the new document holds.
    suggestImportFolderPdfs(importJobs.first()->documents().first());
}

bool MainWindow::confirmOutsideLink(const CorvantaUrl &link)
{
    // The program's own links ask for themselves where they act on files or
    // the account; any local program can send a link, so a file to open or
    // a page to import is confirmed first.
    if (link.isCorvantaUrl())
        return true;
    const QUrl url = link.toUrl();
    const bool webPage = url.scheme() == QLatin1String("http")
            || url.scheme() == QLatin1String("https");
    if (!url.isLocalFile() && !webPage)
        return true;
    const QString target = url.isLocalFile() ? url.toLocalFile() : url.toString();
    MessageDialog dialog(QMessageBox::Question, tr("Open Link"),
                         webPage ? tr("Another program asks to import the web page \"%1\".")
                                           .arg(target)
                                 : tr("Another program asks to open or import the file \"%1\".")
                                           .arg(target),
                         QMessageBox::Yes | QMessageBox::No, this);
    // Plain text: the name comes from the link.
    dialog.setTextFormat(Qt::PlainText);
    return MessageDialog::execMessageDialog(&dialog, tr("Do you want to continue?"),
                                            QMessageBox::No)
            == QMessageBox::Yes;
}

void MainWindow::handleLink(const QString &link)
{
    const QString text = CorvantaUrl(link).isCorvantaUrl()
            ? link
            : CorvantaUrl::linkFromUrlOrFile(link).toString();
    const CorvantaUrl url(text);
    if (confirmOutsideLink(url)) {
        UnionLinkHandler chain;
        // Deleted later: a page import it started can still report.
        auto *pages = new HttpLinkHandler(this);
        connect(pages, &HttpLinkHandler::importFromUrls, this, &MainWindow::importUrls);
        chain.handlers() << pages << windowLinkHandler();
        chain.handle(url);
        pages->deleteLater();
    }
    windowController()->raiseWindow();
}

void MainWindow::openUrl(const QUrl &url, const QString &title, LinkHandler::Actions action)
{
    Q_UNUSED(title)
    LinkHandler::openUrl(url, action);
}

void MainWindow::showJoinCorvantaForm(const QString &referrerTag)
{
    // The tag may come from a link: as a query value it cannot add items.
    QUrl url(QStringLiteral("https://%1/join/")
                     .arg(Settings::global()->value(Settings::CorvantaWeb_Server).toString()));
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("trackingUrl"),
                       QString::fromLatin1(QUrl::toPercentEncoding(referrerTag)));
    url.setQuery(query);
    DesktopServices::openUrl(url);
}
