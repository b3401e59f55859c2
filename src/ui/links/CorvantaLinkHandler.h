#pragma once

#include <QHash>
#include <QList>
#include <QStringList>
#include <QUrl>

#include "data/GenericLinkHandler.h"

// Understands the hosts and paths of the program's own "corvanta://" links
// and announces each request as a signal; the main window's link handler
// wires the signals to the window and its controller. Links that sign the
// user out or open a local file come from any program or web page, so the
// user is asked before they act.
class CorvantaLinkHandler : public GenericLinkHandler
{
    Q_OBJECT

public:
    explicit CorvantaLinkHandler(QObject *parent = nullptr);
    ~CorvantaLinkHandler() override;

    using GenericLinkHandler::handle;
    Result handle(const CorvantaUrl &link) override;

    // Handlers offered the target of an "open-url" link, in order; not owned.
    void addOpenUrlHandler(GenericLinkHandler *handler);

signals:
    void showImportFileDialog(QString defaultFilter, QString referrer);
    // The page numbers of the preferences dialog: 0 proxy settings,
    // 1 watched folders, 2 document fields, 3 Zotero, 4 BibTeX.
    void showPreferencesDialog(int tab);
    void selectFilterBySlug(QString slug);
    void installSnagline();
    void selectDocumentById(QString id, QString groupId, QString fileToOpen);
    void selectGroupById(QString groupRemoteId, QString tabName);
    void selectFolderById(QString folderId);
    void useStyleId(QString styleId);
    void showSignIn();
    void signOut();
    void zoteroApiAuthentication(QString callback);

public slots:
    GenericLinkHandler::Result handleImport(const QUrl &url);
    GenericLinkHandler::Result handleSettings(const QUrl &url);
    GenericLinkHandler::Result handleFilters(const QString &filterName);
    GenericLinkHandler::Result handleLibrary(const QUrl &url);
    GenericLinkHandler::Result handleInstalls(const QUrl &url);
    GenericLinkHandler::Result handleGroups(const QUrl &url);
    GenericLinkHandler::Result handleCsl(const CorvantaUrl &link);
    GenericLinkHandler::Result handleZoteroApiAuthentication(const CorvantaUrl &link);
    GenericLinkHandler::Result handleSignIn(const QUrl &url);
    GenericLinkHandler::Result handleSignOut(const QUrl &url);

private:
    Result handleDocumentHelper(int offset, const QStringList &segments, const QString &groupId);
    Result handleOpenUrl(const CorvantaUrl &link);
    // Yes or No from the user, No being the default.
    static bool confirm(const QString &title, const QString &text, const QString &question);

    QStringList m_importFilters;
    QHash<QString, int> m_settingsTabs;
    QList<GenericLinkHandler *> m_openUrlHandlers;
};
