/*
 * Builds a chain of three handlers, wires their requests to the window and to a replaceable
 * controller, and holds links back while queueing is on. A link enters through handle, waits in
 * the queue or goes to the base class, which tries the chain in order. Turning queueing off
 * replays the waiting links.
 */
#include "ui/links/MainWindowLinkHandler.h"

#include "data/InternalLinkHandler.h"
#include "data/LocalFileLinkHandler.h"
#include "ui/mainWindow/BaseMainWindowController.h"
#include "ui/links/CorvantaLinkHandler.h"

// The window only receives signals and does not become the parent, so whoever creates this object
// has to delete it. The three handlers are its children and go with it.
MainWindowLinkHandler::MainWindowLinkHandler(QObject *window)
    : m_corvantaHandler(new CorvantaLinkHandler(this))
    , m_internalHandler(new InternalLinkHandler(this))
    , m_localFileHandler(new LocalFileLinkHandler(this))
{
    if (window) {
        // Connected by signature text, so a renamed or missing slot shows up as a runtime warning,
        // not as a compile error.
        connect(m_internalHandler, SIGNAL(showJoinCorvantaForm(QString)), window,
                SLOT(showJoinCorvantaForm(QString)));
        connect(m_corvantaHandler, SIGNAL(installSnagline()), window,
                SLOT(openSnaglineWebPageMenu()));
        connect(m_corvantaHandler, SIGNAL(showImportFileDialog(QString, QString)), window,
                SLOT(showImportFileDialog(QString, QString)));
        connect(m_corvantaHandler, SIGNAL(showPreferencesDialog(int)), window,
                SLOT(showPreferencesDialog(int)));
        connect(m_corvantaHandler, SIGNAL(showSignIn()), window, SLOT(signOut()));
        connect(m_corvantaHandler, SIGNAL(signOut()), window, SLOT(signOut()));
        connect(m_localFileHandler, SIGNAL(openViewerTab(DocumentFile, Document::Pointer)),
                window, SLOT(openViewerTab(DocumentFile, Document::Pointer)));
        connect(m_localFileHandler, SIGNAL(importFromUrls(QList<QUrl>, QString, bool)), window,
                SLOT(importUrls(QList<QUrl>, QString, bool)));
    }
    handlers() << m_internalHandler << m_corvantaHandler << m_localFileHandler;
    // The program-link handler gets the other two as its URL openers, but not itself, which could
    // send a link round in circles.
    for (GenericLinkHandler *handler : qAsConst(handlers())) {
        if (handler != m_corvantaHandler)
            m_corvantaHandler->addOpenUrlHandler(handler);
    }
}

MainWindowLinkHandler::~MainWindowLinkHandler() = default;

void MainWindowLinkHandler::setMainWindowController(BaseMainWindowController *controller)
{
    // Drops the old controller's connections first; setting the same one twice would otherwise run
    // its slots twice per request. A null controller just detaches the old one.
    if (m_controller)
        disconnect(m_corvantaHandler, nullptr, m_controller, nullptr);
    m_controller = controller;
    if (!controller)
        return;
    connect(m_corvantaHandler, SIGNAL(selectFilterBySlug(QString)), controller,
            SLOT(selectFilterBySlug(QString)));
    connect(m_corvantaHandler, SIGNAL(selectDocumentById(QString, QString, QString)), controller,
            SLOT(selectDocumentById(QString, QString, QString)));
    connect(m_corvantaHandler, SIGNAL(selectGroupById(QString, QString)), controller,
            SLOT(selectGroupById(QString, QString)));
    connect(m_corvantaHandler, SIGNAL(selectFolderById(QString)), controller,
            SLOT(selectFolderById(QString)));
    connect(m_corvantaHandler, SIGNAL(useStyleId(QString)), controller,
            SLOT(useStyleId(QString)));
    connect(m_corvantaHandler, SIGNAL(zoteroApiAuthentication(QString)), controller,
            SLOT(zoteroApiOAuth1Callback(QString)));
}

GenericLinkHandler::Result MainWindowLinkHandler::handle(const CorvantaUrl &link)
{
    // The answer is given before the chain has seen the link, so a queued link counts as Handled
    // even if no handler takes it later.
    if (m_useQueue) {
        m_queue.append(link);
        return Handled;
    }
    processQueue();
    return UnionLinkHandler::handle(link);
}

void MainWindowLinkHandler::setUseQueue(bool useQueue)
{
    m_useQueue = useQueue;
    if (!useQueue)
        processQueue();
}

void MainWindowLinkHandler::processQueue()
{
    // Oldest first: each link goes straight to the chain, so a link handled
    // from here never empties the rest of the queue ahead of itself.
    while (!m_useQueue && !m_queue.isEmpty())
        UnionLinkHandler::handle(m_queue.takeFirst());
}

#include "moc_MainWindowLinkHandler.cpp"
