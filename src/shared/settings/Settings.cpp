#include "Settings.h"

#include <QCoreApplication>
#include <QNetworkProxyFactory>
#include <QUrl>

#include "libCorvanta/Version.h"
#include "shared/account/DefaultEndpoints.h"
#include "shared/jobs/HandOverOrder.h"
#include "shared/jobs/LockOrder.h"
#include "shared/log/ApplicationLog.h"
#include "shared/settings/GlobalSettings.h"
#include "shared/settings/Locations.h"
#include "shared/settings/PlatformSettings.h"
#include "shared/settings/SettingStore.h"
#include "shared/sqlite/DatabaseSettingStoreEncrypted.h"

namespace {

struct SettingsKeyRegistry
{
    QReadWriteLock lock;
    QMap<int, Settings::KeyInfo> keys;
};

SettingsKeyRegistry &settingsKeyRegistry()
{
    static SettingsKeyRegistry registry;
    return registry;
}

// Earlier versions kept the proxy password in the settings file, obfuscated
// against a casual look; such a value is read once and moved.
QByteArray xorProxyPassword(const QByteArray &bytes)
{
    if (bytes.isNull())
        return QByteArray();
    static const char pad[] = "k7#Qv9!pZ2@wL5$e";
    QByteArray result(bytes.size(), '\0');
    for (int i = 0; i < bytes.size(); ++i)
        result[i] = char(bytes.at(i) ^ pad[i % (sizeof(pad) - 1)]);
    return result;
}

QString unscrambleProxyPassword(const QByteArray &scrambled)
{
    if (scrambled.isNull())
        return QString();
    QByteArray plain = xorProxyPassword(scrambled);
    const int zero = plain.indexOf('\0');
    if (zero >= 0)
        plain.truncate(zero);
    return QString::fromUtf8(plain);
}

// Secrets live in the encrypted credential store, never in the plain file.
bool isSecretSetting(Settings::Key key)
{
    return key == Settings::CorvantaWeb_ProxyPassword || key == Settings::Zotero_ApiKey
            || key == Settings::CorvantaWeb_OAuth2ClientSecret
            || key == Settings::Zotero_OAuthClientSecret;
}

// A value an earlier version left in the plain settings file, as text.
QString legacySecretText(Settings::Key key, const QVariant &stored)
{
    if (key == Settings::CorvantaWeb_ProxyPassword && stored.type() == QVariant::ByteArray)
        return unscrambleProxyPassword(stored.toByteArray());
    return stored.toString();
}

QString defaultOrganiserPathFor(const QString &documents)
{
    const QString folder = QStringLiteral("Corvanta Dorazer");
    return documents.endsWith(QLatin1Char('/')) ? documents + folder
                                                : documents + QLatin1Char('/') + folder;
}

QVariant defaultOrganiserPath(const Settings *)
{
    // A portable installation keeps its files beside the program.
    if (Locations::portableMode())
        return QCoreApplication::applicationDirPath() + QStringLiteral("/organizedFiles");
    return defaultOrganiserPathFor(Locations::documentsLocation());
}

QVariant defaultOrganiserRenameEnabled(const Settings *settings)
{
    return !settings->value(Settings::Organiser_OrganiseFilesFormat).toString().isEmpty();
}

QVariant defaultOrganiserSubFoldersEnabled(const Settings *settings)
{
    return !settings->value(Settings::Organiser_OrganiseFoldersFormat).toString().isEmpty();
}

// Asks the store itself: the computed default location must not count as a
// chosen one.
QVariant defaultOrganiserEnabled(const Settings *settings)
{
    return !settings->storedValue(Settings::Organiser_OrganiserLocation).toString().isEmpty();
}

struct SystemProxyDefaults
{
    QVariant host {QString()};
    QVariant port {0};
    QVariant user {QString()};
    QVariant password {QString()};
    QVariant type {QString()};
};

// Qt reports "no system proxy" as a single NoProxy entry; that counts as none.
SystemProxyDefaults systemProxyDefaults(const QList<QNetworkProxy> &proxies)
{
    SystemProxyDefaults defaults;
    if (proxies.isEmpty() || proxies.first().type() == QNetworkProxy::NoProxy)
        return defaults;
    const QNetworkProxy &proxy = proxies.first();
    defaults.host = proxy.hostName();
    defaults.port = int(proxy.port());
    defaults.user = proxy.user();
    defaults.password = proxy.password();
    switch (proxy.type()) {
    case QNetworkProxy::HttpProxy:
    case QNetworkProxy::HttpCachingProxy:
        defaults.type = QStringLiteral("HttpProxy");
        break;
    case QNetworkProxy::Socks5Proxy:
        defaults.type = QStringLiteral("Socks5Proxy");
        break;
    default:
        defaults.type = QStringLiteral("NoProxy");
        break;
    }
    return defaults;
}

// Writers on worker threads (restores, the library's repair) reach receivers
// on the GUI thread through a queued hand-over.
void announce(Settings *settings, Settings::Key key, const QVariant &newValue)
{
    HandOverOrder::post(settings, [&] { emit settings->settingChanged(key, newValue); });
}

} // namespace

Settings::Settings(SettingStore *store, QObject *parent)
    : QObject(parent)
    , m_store(store)
{ }

Settings::~Settings()
{
    LockOrder::WriteLocker locker(&m_lock);
    if (m_store)
        m_store->sync();
}

Settings *Settings::global()
{
    static GlobalSettings instance;
    return &instance;
}

QVariant Settings::value(Key key) const
{
    // While a change is under way, readers may see the old or the new value:
    // neither may be cached, nor the cache trusted.
    quint64 tag = 0;
    if (!SettingStore::stableState(&tag))
        return uncachedValue(key);
    {
        LockOrder::ReadLocker locker(&m_cacheLock);
        if (m_cacheTag == tag) {
            const auto it = m_cache.constFind(key);
            if (it != m_cache.constEnd())
                return it.value();
        }
    }

    QVariant result = uncachedValue(key);

    // Keep the value only when no change began while it was read.
    LockOrder::WriteLocker locker(&m_cacheLock);
    quint64 tagNow = 0;
    if (SettingStore::stableState(&tagNow) && tagNow == tag) {
        if (m_cacheTag != tag) {
            m_cache.clear();
            m_cacheTag = tag;
        }
        m_cache.insert(key, result);
    }
    return result;
}

QVariant Settings::uncachedValue(Key key) const
{
    // A computed default may read other settings: work it out before locking.
    const QVariant fallback = defaultValue(key);
    const QString name = keyName(key);
    QVariant result;
    {
        // One lock over both places, or a run-only value written between the
        // two reads would let a stored value it masks through.
        LockOrder::ReadLocker locker(&m_lock);
        result = m_runOnlyValues.value(key);
        if ((!result.isValid() || result.isNull()) && !isSecretSetting(key))
            result = (m_store && !name.isNull()) ? m_store->value(name, fallback) : fallback;
    }
    if (isSecretSetting(key) && (!result.isValid() || result.isNull()))
        result = secretValue(key, fallback);
    return convertValue(key, result);
}

QVariant Settings::secretValue(Key key, const QVariant &fallback) const
{
    DatabaseSettingStoreEncrypted credentials;
    QVariant result = credentials.readSecret(key);
    const QString name = keyName(key);
    QVariant plain;
    {
        LockOrder::ReadLocker locker(&m_lock);
        if (m_store)
            plain = m_store->value(name, QVariant());
    }
    if (plain.isValid()) {
        // Left in the plain file by an earlier version: moved at first read,
        // and removed from the file only once the credential store has it.
        if (!result.isValid()) {
            result = legacySecretText(key, plain);
            credentials.writeSecret(key, result.toString());
        }
        if (credentials.sync()) {
            const SettingStore::ChangeScope change;
            LockOrder::WriteLocker locker(&m_lock);
            if (m_store) {
                m_store->remove(name);
                m_store->sync();
            }
        }
    }
    return result.isValid() ? result : fallback;
}

void Settings::storeSecret(Key key, const QVariant &value)
{
    DatabaseSettingStoreEncrypted credentials;
    const QString text = value.toString();
    if (text.isEmpty())
        credentials.removeSecret(key);
    else
        credentials.writeSecret(key, text);
    credentials.sync();
    // Whatever an earlier version left in the plain file goes.
    LockOrder::WriteLocker locker(&m_lock);
    if (m_store) {
        m_store->remove(keyName(key));
        m_store->sync();
    }
}

void Settings::setValue(Key key, const QVariant &value, StorageMode mode, Sync sync)
{
    const QVariant before = this->value(key);
    const QVariant copy = value;

    {
        const SettingStore::ChangeScope change;
        if (mode == RunOnlyStorage) {
            LockOrder::WriteLocker locker(&m_lock);
            m_runOnlyValues.insert(key, copy);
        } else if (isSecretSetting(key)) {
            storeSecret(key, copy);
        } else {
            const QString name = keyName(key);
            // Under the lock deleteStore() takes before it lets go of the
            // store. Held alone: the store is safe for concurrent use through
            // locks of its own (Qt's, for the settings file) that the thread
            // sanitizer cannot see, so this one shows it the order of each
            // write and the reads around it.
            LockOrder::WriteLocker locker(&m_lock);
            if (m_store && !name.isNull()) {
                m_store->setValue(name, copy);
                if (sync == SyncNow)
                    m_store->sync();
            }
        }
    }

    // A run-only value may mask the write: announce the effective value only.
    const QVariant after = this->value(key);
    if (after != before)
        announce(this, key, after);
}

void Settings::remove(Key key)
{
    const bool customized = isCustomized(key);
    if (isSecretSetting(key)) {
        const SettingStore::ChangeScope change;
        storeSecret(key, QVariant());
    }
    {
        const SettingStore::ChangeScope change;
        LockOrder::WriteLocker locker(&m_lock);
        m_runOnlyValues.remove(key);
        // An empty name would make the store remove every key.
        const QString name = keyName(key);
        if (m_store && !name.isNull())
            m_store->remove(name);
    }
    if (customized)
        announce(this, key, defaultValue(key));
}

bool Settings::isCustomized(Key key) const
{
    return value(key) != defaultValue(key);
}

QVariant Settings::defaultValue(Key key) const
{
    return convertValue(key, defaultValueInternal(key));
}

QVariant Settings::defaultValueInternal(Key key) const
{
    const KeyInfo info = keyInfo(key);
    return info.defaultFunction ? info.defaultFunction(this) : info.defaultValue;
}

QVariant Settings::convertValue(Key key, const QVariant &value)
{
    const int type = keyInfo(key).valueType;
    if (type == 0)
        return value;
    if (!value.isValid())
        return QVariant(QVariant::Type(type));
    QVariant converted = value;
    if (!converted.convert(type))
        LOG << "Unable to convert setting" << int(key) << "to type" << QMetaType::typeName(type);
    return converted;
}

void Settings::clear()
{
    const SettingStore::ChangeScope change;
    LockOrder::WriteLocker locker(&m_lock);
    m_runOnlyValues.clear();
    if (m_store) {
        m_store->clear();
        m_store->sync();
    }
}

Settings::StorageMode Settings::storageMode(Key key) const
{
    LockOrder::ReadLocker locker(&m_lock);
    return m_runOnlyValues.contains(key) ? RunOnlyStorage : PersistentStorage;
}

QString Settings::keyName(Key key)
{
    return QString::fromLatin1(keyInfo(key).keyName);
}

Settings::KeyInfo Settings::keyInfo(int key)
{
    // Thread-safe one-time filling, complete before any lookup returns.
    static const bool registered = [] {
        registerDefaultKeys();
        return true;
    }();
    Q_UNUSED(registered)

    SettingsKeyRegistry &registry = settingsKeyRegistry();
    LockOrder::ReadLocker locker(&registry.lock);
    return registry.keys.value(key);
}

void Settings::registerKey(int key, const KeyInfo &info)
{
    SettingsKeyRegistry &registry = settingsKeyRegistry();
    LockOrder::WriteLocker locker(&registry.lock);
    if (registry.keys.contains(key))
        LOG << "key ID" << key << "is already defined";
    registry.keys.insert(key, info);
}

SettingStore *Settings::store() const
{
    return m_store;
}

QVariant Settings::storedValue(Key key) const
{
    const QString name = keyName(key);
    LockOrder::ReadLocker locker(&m_lock);
    return (m_store && !name.isNull()) ? m_store->value(name, QVariant()) : QVariant();
}

void Settings::deleteStore()
{
    const SettingStore::ChangeScope change;
    SettingStore *store = nullptr;
    {
        // Readers use the store under the read lock: once the write lock is
        // ours, none is inside it, and none finds it afterwards.
        LockOrder::WriteLocker locker(&m_lock);
        store = m_store;
        m_store = nullptr;
    }
    delete store;
}

void Settings::migrateFromVersion(const QString &lastRunVersion)
{
    if (lastRunVersion.isEmpty() || lastRunVersion == QCoreApplication::applicationVersion())
        return;
    if (Version(lastRunVersion) < Version(1, 10, 0))
        remove(Feature_UsePlatformNetworkLib);
}

void Settings::removePersonalInformation()
{
    global()->remove(CorvantaWeb_UserEmail);
    global()->remove(CorvantaWeb_UserUuid);
}

void Settings::removeAuthorizationTokens()
{
    global()->remove(CorvantaWeb_OAuth2AccessToken);
    global()->remove(CorvantaWeb_OAuth2RefreshToken);
}

QList<QNetworkProxy> Settings::systemDefaultProxies()
{
    static const QList<QNetworkProxy> proxies
            = QNetworkProxyFactory::systemProxyForQuery(QNetworkProxyQuery(
                    DefaultEndpoints::endpointUrl(DefaultEndpoints::Live, DefaultEndpoints::Web),
                    QNetworkProxyQuery::UrlRequest));
    return proxies;
}

void Settings::registerDefaultKeys()
{
    // Fixed for the rest of the run.
    const QVariant documents = Locations::documentsLocation();
    const SystemProxyDefaults proxy = systemProxyDefaults(systemDefaultProxies());

    struct Entry
    {
        Key key;
        const char *name;
        QVariant defaultValue;
        int valueType;
        DefaultFunction defaultFunction;
    };
    const Entry entries[] = {
            {Bibtex_EscapeSpecialChars, "Bibtex/escapeSpecialChars", QVariant(true), 0, nullptr},
            {Bibtex_UsePublicationAbbreviations, "Bibtex/usePublicationAbbreviations",
             QVariant(false), QMetaType::Bool, nullptr},
            {BibtexSync_Enabled, "BibtexSync/enabled", QVariant(), 0, nullptr},
            {BibtexSync_SyncMode, "BibtexSync/syncMode", QVariant(QStringLiteral("SingleFile")), 0,
             nullptr},
            {BibtexSync_Path, "BibtexSync/path", documents, 0, nullptr},
            {General_CanceledWordInstall, "cancelledWordInstall", QVariant(), QMetaType::Bool,
             nullptr},
            {General_CanceledWordUpdateVersion, "cancelledWordUpdateVersion", QVariant(), 0,
             nullptr},
            {General_UserDataPath, "dataDirectory", QVariant(), 0, nullptr},
            {General_MacWordUserDataPath, "macWordUserDataPath", QVariant(), 0, nullptr},
            {General_MacWordStartupPath, "macWordStartupPath", QVariant(), 0, nullptr},
            {General_FirstRun, "firstRun", QVariant(true), QMetaType::Bool, nullptr},
            {General_LastDocumentsLocation, "General/lastDocumentsLocation", documents, 0, nullptr},
            {General_MergeWithoutWarning, "mergeWithoutWarning", QVariant(), 0, nullptr},
            {General_RecentlyAddedDays, "General/recentlyAddedDays", QVariant(14), 0, nullptr},
            {General_ResetWithoutWarning, "ResetWithoutWarning", QVariant(), 0, nullptr},
            {General_SkipMyPublicationsWarning, "SkipMyPublicationsWarning", QVariant(), 0,
             nullptr},
            {General_SkipLiveAccountDevClientWarning, "SkipLiveAccountDevClientWarning", QVariant(),
             0, nullptr},
            {General_InstallIdentifier, "installIdentifier", QVariant(), 0, nullptr},
            {General_LastRunPlatform, "General/lastRunPlatform", QVariant(), 0, nullptr},
            {General_HttpServerPort, "General/httpServerPort", QVariant(50002), 0, nullptr},
            {General_LastAutomaticStylesUpdate, "General/lastAutomaticStylesUpdate", QVariant(0),
             QMetaType::UInt, nullptr},
            {CorvantaWeb_MyPublicationsDownload, "CorvantaWeb/myPublicationsDownload", QVariant(),
             0, nullptr},
            {CorvantaWeb_MyPublicationsUpload, "CorvantaWeb/myPublicationsUpload", QVariant(), 0,
             nullptr},
            {CorvantaWeb_OAuth2AccessToken, "CorvantaWeb/oauth2AccessToken", QVariant(QString()), 0,
             nullptr},
            {CorvantaWeb_OAuth2AccessTokenCommandLine, "CorvantaWeb/oauth2AccessTokenCommandLine",
             QVariant(QString()), 0, nullptr},
            {CorvantaWeb_OAuth2RefreshToken, "CorvantaWeb/oauth2RefreshToken", QVariant(QString()),
             0, nullptr},
            {CorvantaWeb_OAuth2RefreshTokenCommandLine, "CorvantaWeb/oauth2RefreshTokenCommandLine",
             QVariant(QString()), 0, nullptr},
            // The desktop client's registration with the token endpoint.
            {CorvantaWeb_OAuth2ClientId, "CorvantaWeb/oauth2ClientId",
             QVariant(QStringLiteral("6")), QMetaType::QString, nullptr},
            {CorvantaWeb_OAuth2ClientSecret, "CorvantaWeb/oauth2ClientSecret",
             QVariant(QStringLiteral("Cd6DesktopClient2026")), QMetaType::QString, nullptr},
            {CorvantaWeb_ProxyPassword, "CorvantaWeb/proxyPassword", proxy.password, 0, nullptr},
            {CorvantaWeb_ProxyPort, "CorvantaWeb/proxyPort", proxy.port, 0, nullptr},
            {CorvantaWeb_ProxyServer, "CorvantaWeb/proxyServer", proxy.host, 0, nullptr},
            {CorvantaWeb_ProxyType, "CorvantaWeb/proxyType", proxy.type, 0, nullptr},
            {CorvantaWeb_ProxyUser, "CorvantaWeb/proxyUser", proxy.user, 0, nullptr},
            {CorvantaWeb_Server, "CorvantaWeb/server",
             QVariant(DefaultEndpoints::endpoint(DefaultEndpoints::Live, DefaultEndpoints::Web)), 0,
             nullptr},
            {CorvantaWeb_OpenApiServer, "CorvantaWeb/openApiServer",
             QVariant(DefaultEndpoints::endpoint(DefaultEndpoints::Live, DefaultEndpoints::Api)), 0,
             nullptr},
            {CorvantaWeb_UserEmail, "CorvantaWeb/userEmail", QVariant(), 0, nullptr},
            {CorvantaWeb_UserUuid, "CorvantaWeb/userUuid", QVariant(), 0, nullptr},
            {CorvantaWeb_CslEditorUrl, "CorvantaWeb/cslEditorUrl",
             QVariant(QUrl(QStringLiteral("https://csl.corvanta.com/visualEditor/"))),
             QMetaType::QUrl, nullptr},
            {CorvantaWeb_SyncFilesOnDemand, "CorvantaWeb/syncFilesOnDemand", QVariant(false),
             QMetaType::Bool, nullptr},
            {CorvantaWeb_QJAccount, "CorvantaWeb/QJAccount", QVariant(false), QMetaType::Bool,
             nullptr},
            {Organiser_Enabled, "Organiser/Enabled", QVariant(), 0, defaultOrganiserEnabled},
            {Organiser_RenameEnabled, "Organiser/RenameEnabled", QVariant(), 0,
             defaultOrganiserRenameEnabled},
            {Organiser_SubFoldersEnabled, "Organiser/MoveEnabled", QVariant(), 0,
             defaultOrganiserSubFoldersEnabled},
            {Organiser_OrganiseFilesFormat, "Organiser/OrganiseFilesFormat", QVariant(), 0,
             nullptr},
            {Organiser_OrganiseFoldersFormat, "Organiser/OrganiseFoldersFormat", QVariant(), 0,
             nullptr},
            {Organiser_OrganiserLocation, "Organiser/OrganiserLocation", QVariant(), 0,
             defaultOrganiserPath},
            {Organiser_RenameFilesFormat, "Organiser/RenameFilesFormat",
             QVariant(QStringLiteral("%a - %y - %t")), 0, nullptr},
            {Toolbar_IconsAndText, "toolbar/iconsAndText", QVariant(), 0, nullptr},
            {Toolbar_LargeIcons, "toolbar/largeIcons", QVariant(true), 0, nullptr},
            {Toolbar_ShowText, "toolbar/showText", QVariant(true), 0, nullptr},
            {View_CitationStyle, "view/citationStyle",
             QVariant(QStringLiteral("http://www.zotero.org/styles/apa")), 0, nullptr},
            {View_CitationStyleShowAccess, "view/citationStyleShowAccess", QVariant(true), 0,
             nullptr},
            {View_CitationStyleLocale, "view/citationStyleLocale", QVariant(QString()), 0, nullptr},
            {View_CitationStyleIncludePeriods, "view/citationStyleIncludePeriods", QVariant(true),
             0, nullptr},
            {View_PublicationAbbreviationsList, "view/publicationAbbreviationsList",
             QVariant(QStringLiteral("Default")), 0, nullptr},
            {View_SelectedFolder, "view/selectedFolder", QVariant(QStringLiteral("/")), 0, nullptr},
            {View_SelectedView, "view/selectedView", QVariant(QStringLiteral("TableView")), 0,
             nullptr},
            {View_SplitterBeforeHide, "view/splitterBeforeHide", QVariant(), 0, nullptr},
            {View_DocumentsColumnsTableView, "view/documentsColumnsTableView", QVariant(), 0,
             nullptr},
            {View_DocumentsMenu, "view/documentsMenu", QVariant(), 0, nullptr},
            {View_filterQuickshareMode, "view/filterQuickshareMode", QVariant(), 0, nullptr},
            {PDFExport_UnicodeFontPath, "CorvantaWeb/pdfExportUnicodeFontPath", QVariant(QString()),
             0, nullptr},
            {General_RepairDatabase, "General/repairDatabase", QVariant(), 0, nullptr},
            {General_RepairDatabaseFailed, "General/repairDatabaseFailed", QVariant(false),
             QMetaType::Bool, nullptr},
            {General_SkipMetadataExtraction, "General/skipMetadataExtraction", QVariant(), 0,
             nullptr},
            {General_VerboseLogging, "General/verboseLogging", QVariant(), 0, nullptr},
            {General_UpdateChannel, "General/updateChannel", QVariant(), 0, nullptr},
            {General_AutomaticDocumentMarkAsRead, "General/automaticDocumentMarkAsRead",
             QVariant(true), QMetaType::Bool, nullptr},
            {General_WelcomeAndCitationPluginDialogShowAgain,
             "General/welcomeAndCitationPluginDialogShowAgain", QVariant(true), QMetaType::Bool,
             nullptr},
            {Zotero_FirstRunWithZotero, "ZoteroSync/firstRunWithZotero", QVariant(true), 0,
             nullptr},
            {Zotero_SqliteFilePath, "ZoteroSync/sqliteFilePath",
             QVariant(QString(QLatin1String(""))), 0, nullptr},
            {Zotero_SyncEnabled, "ZoteroSync/enabled", QVariant(), 0, nullptr},
            {Zotero_ApiSyncEnabled, "ZoteroSync/apiSyncEnabled", QVariant(false), 0, nullptr},
            {Zotero_ApiUserId, "ZoteroSync/apiUserId", QVariant(), 0, nullptr},
            {Zotero_ApiKey, "ZoteroSync/apiKey", QVariant(), 0, nullptr},
            {Debug_EventLogging, "debug/eventLoging", QVariant(), 0, nullptr},
            {Debug_Syncing, "debug/syncing", QVariant(), 0, nullptr},
            {Debug_NetworkWin, "debug/networkWin", QVariant(), 0, nullptr},
            {Debug_FirstSync, "debug/firstSync", QVariant(), 0, nullptr},
            {Debug_AcademicStatus, "debug/academicStatus", QVariant(), 0, nullptr},
            {Debug_InstalledApps, "debug/installedApps", QVariant(), 0, nullptr},
            {Debug_ShowPdfPageStructure, "debug/showPdfPageStructure", QVariant(false),
             QMetaType::Bool, nullptr},
            {Debug_WebViewDeveloperTools, "debug/webViewDeveloperTools", QVariant(false),
             QMetaType::Bool, nullptr},
            {Debug_EnrichmentPollLimit, "debug/enrichmentPollLimit", QVariant(1), QMetaType::Int,
             nullptr},
            {Debug_CopyFileInfoMenuItem, "debug/copyFileInfo", QVariant(false), QMetaType::Bool,
             nullptr},
            {Debug_NetworkResponseDelay, "debug/networkResponseDelay", QVariant(0), QMetaType::Int,
             nullptr},
            {Debug_ShowPdfLinkTargets, "debug/showPdfLinkTargets", QVariant(false), QMetaType::Bool,
             nullptr},
            {Debug_DisableCitationRendering, "debug/disableCitationRendering", QVariant(false),
             QMetaType::Bool, nullptr},
            {Debug_Offline, "debug/offline", QVariant(false), QMetaType::Bool, nullptr},
            {Debug_DisableSyncOnStartup, "debug/disableSyncOnStartup", QVariant(false),
             QMetaType::Bool, nullptr},
            {Debug_SupportLink, "debug/supportLink", QVariant(), 0, nullptr},
            {FolderMonitoring_Enabled, "FolderMonitoring/enabled", QVariant(true), 0, nullptr},
            {PersonalLibrary_OwnerId, "PersonalLibrary_OwnerId", QVariant(), 0, nullptr},
            {PersonalLibrary_OwnerUuid, "PersonalLibrary_OwnerUuid", QVariant(), 0, nullptr},
            {DatabaseSessionId, "DatabaseSessionId", QVariant(), 0, nullptr},
            {ProfileDataDir, "ProfileDataDir", QVariant(), 0, nullptr},
            {CitationEditor_HintDisabled, "citationEditor/hintDisabled", QVariant(), 0, nullptr},
            {CitationEditor_LastLocatorUsed, "citationeditor/lastLocatorUsed",
             QVariant(QStringLiteral("PageLocator")), 0, nullptr},
            {MainWindow_Maximized, "geometry/maximised", QVariant(), 0, nullptr},
            {MainWindow_Geometry, "geometry/mainWindow", QVariant(), 0, nullptr},
            {Feature_PdfTableOfContents, "Features/pdfTableOfContents", QVariant(true),
             QMetaType::Bool, nullptr},
            {Feature_PushSync, "Features/pushSync", QVariant(), QMetaType::Bool, nullptr},
            {Feature_WhatsNew, "Features/whatsNew", QVariant(false), QMetaType::Bool, nullptr},
            {Feature_RelatedInputSearch, "Features/recommenderInputSearch", QVariant(true),
             QMetaType::Bool, nullptr},
            {Feature_PubmedNbibImporter, "Features/nbibImporter", QVariant(true), QMetaType::Bool,
             nullptr},
            {Feature_NewDocumentView, "Features/newDocumentView", QVariant(false), QMetaType::Bool,
             nullptr},
            {Feature_ColoredAnnotations, "Features/coloredAnnotations", QVariant(false),
             QMetaType::Bool, nullptr},
            {Feature_SyncEveryHour, "Features/syncEveryHour", QVariant(false), QMetaType::Bool,
             nullptr},
            {Feature_WelcomeAndCitationPluginDialog, "Features/welcomeAndCitationPluginDialog",
             QVariant(true), QMetaType::Bool, nullptr},
            {Feature_OnboardingPopover, "Features/onboardingPopover", QVariant(true),
             QMetaType::Bool, nullptr},
            {Feature_GroupsShowOverview, "Features/GroupsShowOverview", QVariant(true),
             QMetaType::Bool, nullptr},
            {Feature_GroupsShowMembers, "Features/GroupsShowMembers", QVariant(true),
             QMetaType::Bool, nullptr},
            {Feature_ZoteroImportWithApi, "Features/ZoteroImportWithApi", QVariant(true),
             QMetaType::Bool, nullptr},
            // Where the Zotero web API lives (https, host and port).
            {Zotero_ApiServer, "Zotero/apiServer", QVariant(QStringLiteral("https://api.zotero.org")),
             QMetaType::QString, nullptr},
            // Where the Zotero web site grants access (https, host and port),
            // and this program's registration with it: none is registered, so
            // connecting fails until both are set.
            {Zotero_OAuthServer, "Zotero/oauthServer",
             QVariant(QStringLiteral("https://www.zotero.org")), QMetaType::QString, nullptr},
            {Zotero_OAuthClientId, "Zotero/oauthClientId", QVariant(QString()), QMetaType::QString,
             nullptr},
            {Zotero_OAuthClientSecret, "Zotero/oauthClientSecret", QVariant(QString()),
             QMetaType::QString, nullptr},
            // The folder whose files a Zotero web library may name as linked
            // attachments; empty for the home folder outside hidden folders.
            {Zotero_LinkedAttachmentsFolder, "Zotero/linkedAttachmentsFolder", QVariant(QString()),
             QMetaType::QString, nullptr},
            // Kept by a library: the folder for linked attachments as it was
            // when the web library's last stored pass refused linked files
            // (marked by a leading "="); none when it refused none.
            {Zotero_LinkedFolderOfRefusals, "ZoteroSync/linkedFolderOfRefusals", QVariant(), 0,
             nullptr},
    };
    for (const Entry &entry : entries)
        registerKey(entry.key,
                    {entry.name, entry.defaultValue, entry.valueType, entry.defaultFunction});

    PlatformSettings::registerPlatformDefaultKeys();
}

#include "moc_Settings.cpp"
