/*
 * Routes a link by its host to one handler, which checks the path and turns the request into a
 * signal. Ignored is returned for a foreign scheme, Invalid for an unknown host or a malformed
 * path, and Handled once a signal is sent or the user has declined. Library and group links share
 * handleDocumentHelper(), which reads the part of the path that names a document and its file. An
 * "open-url" link emits no signal; its target goes to the handlers added through
 * addOpenUrlHandler(), so these have to be registered before such links arrive.
 */
#include "ui/links/CorvantaLinkHandler.h"

#include <QDebug>
#include <QUrlQuery>

#include "libCorvanta/Uuid.h"
#include "ui/dialogs/MessageDialog.h"

// Both tables decide which path names a link may use; the lookups are case-sensitive.
CorvantaLinkHandler::CorvantaLinkHandler(QObject *parent)
    : GenericLinkHandler(parent)
    , m_importFilters({QStringLiteral("endnote-xml"), QStringLiteral("pdf"),
                       QStringLiteral("any"), QStringLiteral("bibtex"), QStringLiteral("ris")})
    , m_settingsTabs({{QStringLiteral("proxy-settings"), 0},
                      {QStringLiteral("folder-monitoring"), 1},
                      {QStringLiteral("metadata-fields"), 2},
                      {QStringLiteral("zotero-settings"), 3},
                      {QStringLiteral("bibtex-settings"), 4}})
{ }

CorvantaLinkHandler::~CorvantaLinkHandler() = default;

void CorvantaLinkHandler::addOpenUrlHandler(GenericLinkHandler *handler)
{
    // Only the pointer is kept, so the caller must keep the handler alive for as long as links can
    // arrive.
    m_openUrlHandlers.append(handler);
}

GenericLinkHandler::Result CorvantaLinkHandler::handle(const CorvantaUrl &link)
{
    const QUrl url(link.sourceString(), QUrl::TolerantMode);
    if (url.scheme() != QLatin1String("corvanta"))
        return Ignored;

    const QString host = url.host(QUrl::FullyDecoded);
    if (host == QLatin1String("import"))
        return handleImport(url);
    if (host == QLatin1String("signin"))
        return handleSignIn(url);
    if (host == QLatin1String("signout"))
        return handleSignOut(url);
    if (host == QLatin1String("settings"))
        return handleSettings(url);
    if (host == QLatin1String("library"))
        return handleLibrary(url);
    if (host == QLatin1String("install"))
        return handleInstalls(url);
    if (host == QLatin1String("group"))
        return handleGroups(url);
    if (host == QLatin1String("open-url"))
        return handleOpenUrl(link);
    if (host == QLatin1String("csl"))
        return handleCsl(link);
    if (host == QLatin1String(ZOTERO_API_AUTHENTICATION_HOST))
        return handleZoteroApiAuthentication(link);

    qWarning() << "Unsupported Corvanta link type" << host << "in URL" << link.sourceString();
    return Invalid;
}

GenericLinkHandler::Result CorvantaLinkHandler::handleImport(const QUrl &url)
{
    // Drops every slash, so "/pdf" and "/pdf/" both give "pdf"; a link with no path gives an empty
    // name and is refused.
    const QString filter = url.path(QUrl::FullyDecoded).remove(QLatin1Char('/'));
    if (!m_importFilters.contains(filter))
        return Invalid;
    const QUrlQuery query(url);
    QString referrer = QStringLiteral("CorvantaLink");
    if (query.hasQueryItem(QStringLiteral("referrer")))
        referrer = query.queryItemValue(QStringLiteral("referrer"), QUrl::FullyDecoded);
    emit showImportFileDialog(filter, referrer);
    return Handled;
}

GenericLinkHandler::Result CorvantaLinkHandler::handleSettings(const QUrl &url)
{
    const QString page = url.path(QUrl::FullyDecoded).remove(QLatin1Char('/'));
    if (page == QLatin1String("general")) {
        qWarning() << "corvanta://settings/general is deprecated. Please use corvanta://signIn or "
                      "corvanta://accountDetails";
        return handleSignIn(url);
    }
    // Needed because value() returns 0 for an unknown name, which would open the proxy settings.
    if (!m_settingsTabs.contains(page))
        return Invalid;
    emit showPreferencesDialog(m_settingsTabs.value(page));
    return Handled;
}

GenericLinkHandler::Result CorvantaLinkHandler::handleFilters(const QString &filterName)
{
    static const QStringList slugs {
            QStringLiteral("all-documents"), QStringLiteral("recently-added"),
            QStringLiteral("my-publications"), QStringLiteral("corvanta-suggest"),
            QStringLiteral("favorites"), QStringLiteral("favourites"), QStringLiteral("unsorted")};
    if (!slugs.contains(filterName))
        return Invalid;
    emit selectFilterBySlug(filterName);
    return Handled;
}

GenericLinkHandler::Result CorvantaLinkHandler::handleLibrary(const QUrl &url)
{
    // The leading slash makes the first segment empty: "/folder/12" splits into "", "folder" and
    // "12", so the kind is at index 1.
    const QStringList segments = url.path(QUrl::FullyDecoded).split(QLatin1Char('/'));
    if (segments.size() < 3)
        return Invalid;
    const QString kind = segments.at(1);
    if (kind == QLatin1String("filter"))
        return handleFilters(segments.at(2));
    // Exactly three segments, so "/folder/12/" is refused, while a filter link may carry more
    // after its name.
    if (kind == QLatin1String("folder") && segments.size() == 3) {
        if (segments.at(2).isEmpty())
            return Invalid;
        emit selectFolderById(segments.at(2));
        return Handled;
    }
    if (kind == QLatin1String("document"))
        return handleDocumentHelper(1, segments, QString());
    return Invalid;
}

// The offset is the index of the word "document" in segments, and rest counts the segments from
// there on. In "/document/7/files/a" the offset is 1 and rest is 4, so file "a" of document 7 is
// asked for; in a group's "/5/document/7/pdf" offset 2 gives rest 3. With rest 2 the document is
// selected with an empty fileToOpen.
GenericLinkHandler::Result CorvantaLinkHandler::handleDocumentHelper(int offset,
                                                                     const QStringList &segments,
                                                                     const QString &groupId)
{
    const QString id = segments.value(offset + 1);
    if (id.isEmpty())
        return Invalid;
    const int rest = segments.size() - offset;
    if (rest < 3) {
        emit selectDocumentById(id, groupId, QString());
        return Handled;
    }
    if (rest == 3) {
        if (segments.at(offset + 2) != QLatin1String("pdf"))
            return Invalid;
        emit selectDocumentById(id, groupId, QStringLiteral("pdf"));
        return Handled;
    }
    if (rest == 4) {
        if (segments.at(offset + 2) != QLatin1String("files"))
            return Invalid;
        emit selectDocumentById(id, groupId, segments.at(offset + 3));
        return Handled;
    }
    return Invalid;
}

GenericLinkHandler::Result CorvantaLinkHandler::handleInstalls(const QUrl &url)
{
    if (url.path(QUrl::FullyDecoded) != QLatin1String("/snagline"))
        return Invalid;
    emit installSnagline();
    return Handled;
}

GenericLinkHandler::Result CorvantaLinkHandler::handleGroups(const QUrl &url)
{
    const QStringList segments = url.path(QUrl::FullyDecoded).split(QLatin1Char('/'));
    // The longest form, "/5/document/7/files/a", splits into six segments, counting the empty
    // first one; a link without a path gives just one.
    if (segments.size() < 2 || segments.size() > 6)
        return Invalid;
    const QString id = segments.at(1);
    bool isNumber = false;
    // Only whether the text parses matters; the number is dropped and the id goes on as written.
    id.toULongLong(&isNumber, 10);
    bool isUuid = false;
    Corvanta::Uuid::fromString(id, &isUuid);
    if (!isNumber && !isUuid)
        return Invalid;
    if (segments.size() == 2) {
        emit selectGroupById(id, QStringLiteral("overview"));
        return Handled;
    }
    const QString third = segments.at(2);
    if (segments.size() == 3) {
        if (third != QLatin1String("overview") && third != QLatin1String("members")
            && third != QLatin1String("documents"))
            return Invalid;
        emit selectGroupById(id, third);
        return Handled;
    }
    // Four to six segments are left here, and only the document form has that many. Its word sits
    // one place further on than in a library link, hence offset 2.
    if (third != QLatin1String("document"))
        return Invalid;
    return handleDocumentHelper(2, segments, id);
}

GenericLinkHandler::Result CorvantaLinkHandler::handleCsl(const CorvantaUrl &link)
{
    emit useStyleId(link.stippedPrefixSourceString(CorvantaUrl::CslLink));
    return Handled;
}

GenericLinkHandler::Result
CorvantaLinkHandler::handleZoteroApiAuthentication(const CorvantaUrl &link)
{
    emit zoteroApiAuthentication(
            link.stippedPrefixSourceString(CorvantaUrl::ZoteroApiAuthenticationLink));
    return Handled;
}

GenericLinkHandler::Result CorvantaLinkHandler::handleSignIn(const QUrl &)
{
    // In a running window signing in means signing the current user out.
    if (!confirm(tr("Sign In"), tr("A link asks to sign you out and show the sign-in screen."),
                 tr("Do you want to sign out?")))
        return Handled;
    emit showSignIn();
    return Handled;
}

GenericLinkHandler::Result CorvantaLinkHandler::handleSignOut(const QUrl &)
{
    // A No also returns Handled: the link was understood and the user has answered it.
    if (!confirm(tr("Sign Out"), tr("A link asks to sign you out of Corvanta Dorazer."),
                 tr("Do you want to sign out?")))
        return Handled;
    emit signOut();
    return Handled;
}

GenericLinkHandler::Result CorvantaLinkHandler::handleOpenUrl(const CorvantaUrl &link)
{
    const QUrl target = CorvantaUrl::extractOpenUrl(link.sourceString());
    // isLocalFile() is true for the file scheme; other targets go on to the handlers without a
    // question.
    if (target.isLocalFile()
        && !confirm(tr("Open File"),
                    tr("A link asks to open the file \"%1\".").arg(target.toLocalFile()),
                    tr("Do you want to open it?")))
        return Handled;
    // The target is offered as a link of its own, and Ignored means that none of the added
    // handlers took it.
    return tryHandlers(CorvantaUrl(target.toString()), m_openUrlHandlers) ? Handled : Ignored;
}

bool CorvantaLinkHandler::confirm(const QString &title, const QString &text,
                                  const QString &question)
{
    // Plain text: the file name comes from the link.
    MessageDialog dialog(QMessageBox::Question, title, text, QMessageBox::Yes | QMessageBox::No);
    dialog.setTextFormat(Qt::PlainText);
    // Any answer but Yes counts as a refusal.
    return MessageDialog::execMessageDialog(&dialog, question, QMessageBox::No)
            == QMessageBox::Yes;
}

#include "moc_CorvantaLinkHandler.cpp"
