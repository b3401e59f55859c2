#pragma once

#include <QList>
#include <QPointer>

#include "ui/links/UnionLinkHandler.h"

class BaseMainWindowController;
class CorvantaLinkHandler;
class InternalLinkHandler;
class LocalFileLinkHandler;

// The main window's chain of link handlers (sign-up, program links, local
// files). Until the window is ready it keeps the links back and reports them
// handled; they act, oldest first, once setUseQueue(false) is called.
class MainWindowLinkHandler : public UnionLinkHandler
{
    Q_OBJECT

public:
    // Connects the handlers' requests by name to the window's slots of the
    // same names.
    explicit MainWindowLinkHandler(QObject *window);
    ~MainWindowLinkHandler() override;

    // Replaces the receiver of the navigation requests.
    void setMainWindowController(BaseMainWindowController *controller);

    using UnionLinkHandler::handle;
    Result handle(const CorvantaUrl &link) override;

    void setUseQueue(bool useQueue);
    bool useQueue() const { return m_useQueue; }
    void processQueue();

    CorvantaLinkHandler *corvantaHandler() const { return m_corvantaHandler; }
    LocalFileLinkHandler *localFileHandler() const { return m_localFileHandler; }

private:
    CorvantaLinkHandler *m_corvantaHandler;
    InternalLinkHandler *m_internalHandler;
    LocalFileLinkHandler *m_localFileHandler;
    QPointer<QObject> m_controller;
    bool m_useQueue = true;
    QList<CorvantaUrl> m_queue;
};
