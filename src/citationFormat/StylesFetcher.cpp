/*
 * Downloads citation styles, from the repository by id or from a web address, saves them as local
 * files and tells the registry. Both ways meet in saveCsl(), which also starts the download of a
 * missing parent for a dependent style. A failed repository fetch is retried at the style's own
 * address. The members describe a single operation at a time, so updates are queued and fetched
 * one after another. Most steps are joined by queued signals, and results therefore arrive after
 * the starting call has returned.
 */
#include "citationFormat/StylesFetcher.h"

#include <QDir>
#include <QFile>
#include <QMetaEnum>
#include <QNetworkRequest>
#include <QTimer>

#include "network/NetworkAccess.h"
#include "network/NetworkReply.h"
#include "shared/application/CorvantaLocale.h"
#include "shared/log/ApplicationLog.h"
#include "shared/settings/Locations.h"
#include "shared/settings/Settings.h"
#include "shared/text/DateUtils.h"

// Limit in bytes, static and therefore shared by every fetcher; a file of exactly this size is
// still accepted.
qint64 StylesFetcher::m_maximumSize = 512000;

// The registry and the repository client each have their own version type; only id and time are
// carried over.
QList<StyleRepositoryClient::StyleVersion>
styleVersionList(const QList<CslStyles::StyleVersion> &styles)
{
    QList<StyleRepositoryClient::StyleVersion> versions;
    for (const CslStyles::StyleVersion &style : styles)
        versions.append({style.id, style.updated});
    return versions;
}

StylesFetcher::StylesFetcher(StyleRepositoryClient *client, QObject *parent)
    : QObject(parent)
    , m_client(client)
{
    qRegisterMetaType<StylesFetcher::DownloadFromUrlError>("StylesFetcher::DownloadFromUrlError");
    qRegisterMetaType<CslStyles::ActionPostDownload>("CslStyles::ActionPostDownload");
    m_client->setParent(this);
    init();

    connect(this, &StylesFetcher::fetchCslFinished, this, &StylesFetcher::styleInstalled,
            Qt::QueuedConnection);
    // A failed fetch by id is not the end: the style is then tried at its web address.
    connect(this, &StylesFetcher::fetchCslFailed, this, &StylesFetcher::downloadAndAddCslFromUrl,
            Qt::QueuedConnection);
    connect(m_client, &StyleRepositoryClient::fetchedStyle, this,
            &StylesFetcher::saveCslFromCorvanta, Qt::QueuedConnection);
    // Connected ahead of the next one, so m_styleNotFound is already set when fetchCslFailed goes
    // out.
    connect(m_client, &StyleRepositoryClient::fetchFailed, this, &StylesFetcher::setStyleNotFound,
            Qt::QueuedConnection);
    connect(m_client, &StyleRepositoryClient::fetchFailed, this, &StylesFetcher::fetchCslFailed,
            Qt::QueuedConnection);
    connect(m_client, &StyleRepositoryClient::searchSuccess, this, &StylesFetcher::gotSearchCsls,
            Qt::QueuedConnection);
    connect(m_client, &StyleRepositoryClient::searchFailed, this, &StylesFetcher::searchCslsFailed,
            Qt::QueuedConnection);
    connect(m_client, &StyleRepositoryClient::updateCheckSuccess, this,
            &StylesFetcher::gotCheckUpdate, Qt::QueuedConnection);
    connect(m_client, &StyleRepositoryClient::updateCheckFailed, this,
            &StylesFetcher::checkUpdateFailed, Qt::QueuedConnection);
    connect(m_client, &StyleRepositoryClient::searchCanceled, this,
            &StylesFetcher::searchCslsCanceled, Qt::QueuedConnection);
    connect(this, &StylesFetcher::fetchCslFinished, this, &StylesFetcher::fetchNextUpdatedStyle,
            Qt::QueuedConnection);
    connect(this, &StylesFetcher::fetchCslFailed, this, &StylesFetcher::fetchNextUpdatedStyle,
            Qt::QueuedConnection);
}

// Deleting a child takes it off its parent's list, so QObject's destructor does not delete the
// client a second time.
StylesFetcher::~StylesFetcher()
{
    delete m_client;
}

// Resets the state of one operation. It leaves m_requestedStyleId alone, so that
// downloadAndAddCslFromUrl() can still report errors under the id first asked for.
void StylesFetcher::init()
{
    m_styleId = QString();
    m_savedFiles.clear();
    m_actionPostDownload = CslStyles::DownloadAndRemember;
    m_onlyParentStyle = false;
    m_styleNotFound = false;
    m_fileTooLarge = false;
    m_downloadError = NoError;
}

QString StylesFetcher::downloadFromUrlErrorUserString(DownloadFromUrlError error)
{
    switch (error) {
    case ConnectionError:
        return tr("Cannot connect to the server.");
    case UnsupportedProtocol:
        return tr("Make sure that the address starts with http:// or https://");
    case NotCslFile:
        return tr("The downloaded file doesn't seem to be a CSL file.");
    case PageNotFound:
        return tr("Page not found.");
    case FileTooLarge:
        return tr("File is larger than the limit of %1.")
                .arg(CorvantaLocale::formatByteSize(quint64(m_maximumSize), 0));
    case CannotOpenFile:
        return tr("Cannot open file.");
    case NoError:
        break;
    }
    return tr("No error.");
}

void StylesFetcher::setMaximumCslSize(qint64 size)
{
    m_maximumSize = size;
}

// Fetching by id from the repository.

void StylesFetcher::downloadCslId(const QString &cslId,
                                  CslStyles::ActionPostDownload actionPostDownload,
                                  bool onlyParentStyle)
{
    // saveCsl() comes back here for a parent style. This changes m_styleId but not
    // m_requestedStyleId, so a failing parent is reported under the id of the style that needed
    // it.
    m_onlyParentStyle = onlyParentStyle;
    m_styleNotFound = false;
    m_styleId = cslId;
    m_actionPostDownload = actionPostDownload;
    m_client->fetchStyle(cslId);
}

void StylesFetcher::downloadStyle(const QString &cslId,
                                  CslStyles::ActionPostDownload actionPostDownload,
                                  bool onlyParentStyle)
{
    // Kept apart from m_styleId, which moves on to the parent: when the parent is saved last, the
    // dependent style is still the one selected.
    m_styleIdToSelect = cslId;
    // Failures of this operation are reported under its own id, not under
    // the id an earlier operation asked for.
    m_requestedStyleId = cslId;
    downloadCslId(cslId, actionPostDownload, onlyParentStyle);
}

void StylesFetcher::downloadAndAddCsl(const QString &styleId)
{
    // Has to come first, since it would wipe the id and the action set below.
    init();
    m_requestedStyleId = styleId;
    downloadCslId(styleId, CslStyles::DownloadOnly, false);
}

void StylesFetcher::saveCslFromCorvanta(const QByteArray &csl)
{
    if (saveCsl(csl, FromRepository))
        return;
    // A caller waiting for the end of the operation hears of it; an
    // automatic update goes on with the next style.
    errorDownloading(NotCslFile);
    // errorDownloading() emits neither of the two signals that advance the queue, so without this
    // call the update would stop here.
    if (m_automaticUpdate)
        QMetaObject::invokeMethod(this, &StylesFetcher::fetchNextUpdatedStyle,
                                  Qt::QueuedConnection);
}

void StylesFetcher::setStyleNotFound()
{
    m_styleNotFound = true;
}

void StylesFetcher::downloadAndAddCslFromUrl()
{
    // A style id is the style's address: a style the repository lacks is
    // fetched from there, under the id that was asked for.
    const QString address = m_styleId;
    // This clears m_styleId, hence the copy above; downloadFromUrlFinished() later reads the id
    // from the downloaded text.
    init();
    m_url = CorvantaUrl(address);
    m_actionPostDownload = CslStyles::DownloadAndSelect;
    downloadCslFromUrl(m_url, false);
}

// Saving.

QString StylesFetcher::generateName(const QString &directory, const QString &name,
                                    const QString &suffix, const QString &extension) const
{
    return QDir(directory).filePath(name + suffix + QLatin1Char('.') + extension);
}

bool StylesFetcher::saveCsl(const QByteArray &csl, Source source)
{
    // Parsing comes before any file is created, so a web page or a broken text leaves nothing on
    // disk.
    const CslStyleMetadata metadata = CslStyleMetadata::parse(csl);
    if (!metadata.isValid()) {
        LOG << "Failed to parse citation style";
        return false;
    }
    // An id ending in "/" or a name starting with "." would make a hidden
    // file that the registry never lists.
    QString base = metadata.suggestFileName();
    while (base.startsWith(QLatin1Char('.')))
        base.remove(0, 1);
    if (base.isEmpty())
        base = QStringLiteral("UnknownName");
    const QString id = metadata.id();
    const CslStyles::Pointer registry = CslStyles::instance();

    // A style fetched only as a parent goes to a folder of its own, unless the system directory
    // has that id too.
    const QString directory = m_onlyParentStyle && !registry->styleAvailableSystemDirectory(id)
            ? Locations::userCitationStylesParents()
            : Locations::userCitationStyles();
    QString path = generateName(directory, base, QString(), QStringLiteral("csl"));
    // For the base "apa" the names tried are apa.csl, apa1.csl, apa2.csl and so on; an existing
    // file is never replaced.
    for (int suffix = 1; QFile::exists(path); ++suffix)
        path = generateName(directory, base, QString::number(suffix), QStringLiteral("csl"));

    QFile file(path);
    // NewOnly makes the open fail if a file of that name appeared since the check above.
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
        LOG << "Failed to open local citation style file" << path << "for writing";
        return false;
    }
    // Flushing brings out errors such as a full disk while the file can still be removed; a
    // truncated style must not reach the registry.
    if (file.write(csl) != csl.size() || !file.flush()) {
        LOG << "Failed to write local citation style file" << path << file.errorString();
        file.remove();
        return false;
    }
    file.close();
    // Remembered so that processDownloadedStyle() can remove the files if the style turns out
    // unusable.
    m_savedFiles.append(path);
    // The registry has to learn of the new file before the style is selected or its parent looked
    // up below.
    registry->readLocalStyles();
    registry->setStyleUpdateAvailable(id, false);

    switch (m_actionPostDownload) {
    case CslStyles::DownloadAndSelect: {
        registry->reloadStyle();
        CslStyles::StyleConfig config;
        config.styleId = m_styleIdToSelect.isEmpty() ? id : m_styleIdToSelect;
        registry->setSelectedStyle(config, CslStyles::CommitSelection);
        break;
    }
    case CslStyles::DownloadAndRemember:
        registry->addToRecentlyUsed(id);
        break;
    case CslStyles::DownloadOnly:
        break;
    }

    // A dependent style refers to a parent by id, and that parent is fetched only when the
    // registry lacks it.
    if (metadata.isAlias() && !registry->isAvailable(metadata.aliasTarget())) {
        // The parent's save ends the operation.
        if (source == FromRepository) {
            downloadCslId(metadata.aliasTarget(), m_actionPostDownload, true);
        } else {
            // The action has already been carried out for the dependent style; the parent's save
            // must not select anything.
            m_actionPostDownload = CslStyles::DownloadOnly;
            downloadCslFromUrl(CorvantaUrl(metadata.aliasTarget()), true);
        }
        return true;
    }
    // A dependent style whose parent is installed ends here too.
    if (source == FromRepository)
        emit fetchCslFinished(m_styleId);
    // A download from an address emits nothing here; processDownloadedStyle() reports its end.
    return true;
}

// Downloading from a web address.

void StylesFetcher::fetchAndAddCslFromUrl(const CorvantaUrl &url)
{
    init();
    // No id is known yet, so errors carry m_styleId, which stays empty until a text has been
    // parsed.
    m_requestedStyleId.clear();
    m_url = url;
    m_actionPostDownload = CslStyles::DownloadAndSelect;
    downloadCslFromUrl(url, false);
}

void StylesFetcher::downloadCslFromUrl(const CorvantaUrl &url, bool onlyParentStyle)
{
    m_onlyParentStyle = onlyParentStyle;
    // Cleared for each download, since a parent is fetched without passing through init().
    m_fileTooLarge = false;
    const QUrl address = url.toUrl();
    // Style addresses come from documents and links: only web addresses are
    // fetched, never local files or other schemes.
    if (address.scheme() != QLatin1String("http") && address.scheme() != QLatin1String("https")) {
        LOG << "Cannot download CSL file: unsupported address" << url.sourceString();
        // Queued, so that the caller hears of this error after the call returns, like any network
        // error.
        QMetaObject::invokeMethod(
                this, [this] { errorDownloading(UnsupportedProtocol); }, Qt::QueuedConnection);
        return;
    }
    const NetworkReply::Pointer reply = NetworkReply::create(
            NetworkAccess::sharedNetworkAccess()->get(QNetworkRequest(address)));
    // The list holds a reference that keeps the reply alive until downloadFromUrlFinished() takes
    // it out.
    m_replies.append(reply);
    connect(reply.data(), &NetworkReply::downloadProgress, this,
            &StylesFetcher::cancelDownloadIfFileExceedsLimit, Qt::QueuedConnection);
    connect(reply.data(), &NetworkReply::finished, this, &StylesFetcher::downloadFromUrlFinished,
            Qt::QueuedConnection);
}

// Checks both the bytes received and the announced size: with a limit of 512000, an announced
// 512001 stops the download at once. Qt announces an unknown size as -1, which passes, and then
// the received count decides.
void StylesFetcher::cancelDownloadIfFileExceedsLimit(qint64 received, qint64 total)
{
    if (received <= m_maximumSize && total <= m_maximumSize)
        return;
    // Set before the cancellation, because the finished handler reads it to tell an oversized file
    // from a lost connection.
    m_fileTooLarge = true;
    if (auto *reply = qobject_cast<NetworkReply *>(sender()))
        reply->cancel();
}

void StylesFetcher::downloadFromUrlFinished()
{
    auto *finished = qobject_cast<NetworkReply *>(sender());
    NetworkReply::Pointer reply;
    for (int i = 0; i < m_replies.size(); ++i) {
        if (m_replies.at(i).data() == finished) {
            reply = m_replies.takeAt(i);
            break;
        }
    }
    // A reply no longer in the list has been dealt with already. Otherwise the local pointer keeps
    // it alive to the end of this method.
    if (!reply)
        return;

    // Tested before the reply's own error, so a cancelled download is reported as too large and
    // not as a connection problem.
    if (m_fileTooLarge) {
        errorDownloading(FileTooLarge);
        return;
    }
    if (!reply->hadError()) {
        const QByteArray body = reply->content() ? reply->content()->readAll() : QByteArray();
        // Only filled when empty: during a parent's download it keeps the id of the dependent
        // style.
        if (m_styleId.isEmpty())
            m_styleId = CslStyleMetadata::parse(body).id();
        if (saveCsl(body, FromUrl))
            processDownloadedStyle(body);
        else
            errorDownloading(NotCslFile);
        return;
    }

    // Without an underlying reply there is no error code to read, and the failure ends up as a
    // connection error.
    const QNetworkReply::NetworkError error = reply->internalReply()
            ? reply->internalReply()->error()
            : QNetworkReply::UnknownNetworkError;
    LOG << "Cannot download CSL file:"
        << QMetaEnum::fromType<QNetworkReply::NetworkError>().valueToKey(error)
        << "Original URL:" << m_url.sourceString();
    if (error == QNetworkReply::ProtocolUnknownError)
        errorDownloading(UnsupportedProtocol);
    else if (error == QNetworkReply::ContentNotFoundError)
        errorDownloading(PageNotFound);
    else
        errorDownloading(ConnectionError);
}

// Ends a download from an address after saveCsl() has stored it: reports the style as installed if
// it is selected already, or else tries to select it and undoes the save if that fails.
void StylesFetcher::processDownloadedStyle(const QByteArray &csl)
{
    const CslStyles::Pointer registry = CslStyles::instance();
    if (registry->selectedStyleId() == m_styleId) {
        emit styleInstalled(m_styleId);
        return;
    }
    // A dependent style ends with its parent's download, when one was needed.
    if (CslStyleMetadata::parse(csl).isAlias())
        return;
    registry->readLocalStyles();
    CslStyles::StyleConfig config;
    config.styleId = m_styleId;
    // The registry's refusal to select the style is taken to mean that the file is not a usable
    // style.
    if (registry->setSelectedStyle(config, CslStyles::CommitSelection)) {
        registry->readLocalStyles();
        emit styleInstalled(m_styleId);
        return;
    }
    // The list covers every file saved since init(), so a parent and its dependent style go
    // together. The registry is read again afterwards to forget them.
    for (const QString &path : qAsConst(m_savedFiles))
        QFile::remove(path);
    registry->readLocalStyles();
    errorDownloading(NotCslFile);
}

// Prefers the id the caller asked for; m_styleId may by now name a parent or be empty.
void StylesFetcher::errorDownloading(DownloadFromUrlError error)
{
    m_styleNotFound = true;
    m_downloadError = error;
    emit downloadCslFromUrlError(error,
                                 m_requestedStyleId.isEmpty() ? m_styleId : m_requestedStyleId);
}

// Updates.

void StylesFetcher::checkForAvailableUpdates()
{
    m_client->checkForUpdates(styleVersionList(CslStyles::instance()->allAvailableStyles()));
}

// Starts only while the stored time is 0 and no automatic update is running;
// fetchNextUpdatedStyle() stores the time that prevents another start.
void StylesFetcher::updateAllStylesIfNeeded()
{
    if (Settings::global()->value(Settings::General_LastAutomaticStylesUpdate).toUInt() != 0
        || m_automaticUpdate)
        return;
    m_automaticUpdate = true;
    checkForAvailableUpdates();
}

void StylesFetcher::gotCheckUpdate(const QStringList &updatedStyleIds)
{
    // A check outside an automatic update only marks the styles as updatable; an automatic one
    // goes on to download them.
    if (!m_automaticUpdate) {
        CslStyles::instance()->setUpdatableStyles(updatedStyleIds);
        return;
    }
    m_updateQueue = updatedStyleIds;
    fetchNextUpdatedStyle();
}

// Takes one style per call. For three ids, the first starts at once, the next two as their
// predecessors end, and the call that finds the queue empty records the time.
void StylesFetcher::fetchNextUpdatedStyle()
{
    if (m_updateQueue.isEmpty()) {
        m_automaticUpdate = false;
        Settings::global()->setValue(Settings::General_LastAutomaticStylesUpdate,
                                     DateUtils::currentUnixTimestamp(), Settings::PersistentStorage,
                                     Settings::SyncNow);
        return;
    }
    // With DownloadOnly an update touches neither the selected style nor the recently used ones.
    downloadStyle(m_updateQueue.takeFirst(), CslStyles::DownloadOnly, false);
}

void StylesFetcher::searchCsls(const QString &query, int start, int maximumNumberOfResults)
{
    // Pages of results return through the searchSuccess connection made in the constructor.
    m_client->searchStyles(query, start, maximumNumberOfResults);
}

#include "moc_StylesFetcher.cpp"
