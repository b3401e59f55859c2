#pragma once

#include <QHash>
#include <QMap>
#include <QNetworkProxy>
#include <QObject>
#include <QReadWriteLock>
#include <QVariant>

class SettingStore;

// The program's typed settings. Every setting is a Key with a name in the
// store, a default and a value type, all held in one process-wide registry.
// A write goes to the store or, for the current run only, into memory, where
// it masks the stored value. Reads are cached (paint code reads settings), and
// the cache is dropped by every write through any Settings object or store.
class Settings : public QObject
{
    Q_OBJECT

public:
    // The numbers and names are stored and typed by users (--setting): never
    // renumber or rename them.
    enum Key {
        Invalid = -1,
        Bibtex_EscapeSpecialChars = 0,
        Bibtex_UsePublicationAbbreviations = 1,
        BibtexSync_Enabled = 2,
        BibtexSync_SyncMode = 3,
        BibtexSync_Path = 4,
        General_CanceledWordInstall = 5,
        General_CanceledWordUpdateVersion = 6,
        General_UserDataPath = 7,
        General_MacWordUserDataPath = 8,
        General_MacWordStartupPath = 9,
        General_FirstRun = 10,
        General_LastDocumentsLocation = 11,
        General_MergeWithoutWarning = 12,
        General_RecentlyAddedDays = 13,
        General_ResetWithoutWarning = 14,
        General_SkipMyPublicationsWarning = 15,
        General_SkipLiveAccountDevClientWarning = 16,
        General_InstallIdentifier = 17,
        General_LastRunPlatform = 18,
        General_HttpServerPort = 19,
        General_LastAutomaticStylesUpdate = 20,
        CorvantaWeb_MyPublicationsDownload = 21,
        CorvantaWeb_MyPublicationsUpload = 22,
        CorvantaWeb_OAuth2AccessToken = 23,
        CorvantaWeb_OAuth2AccessTokenCommandLine = 24,
        CorvantaWeb_OAuth2RefreshToken = 25,
        CorvantaWeb_OAuth2RefreshTokenCommandLine = 26,
        CorvantaWeb_ProxyPassword = 27,
        CorvantaWeb_ProxyPort = 28,
        CorvantaWeb_ProxyServer = 29,
        CorvantaWeb_ProxyType = 30,
        CorvantaWeb_ProxyUser = 31,
        CorvantaWeb_Server = 32,
        CorvantaWeb_OpenApiServer = 33,
        CorvantaWeb_UserEmail = 34,
        CorvantaWeb_UserUuid = 35,
        CorvantaWeb_CslEditorUrl = 36,
        CorvantaWeb_SyncFilesOnDemand = 37,
        CorvantaWeb_QJAccount = 38,
        Organiser_Enabled = 39,
        Organiser_RenameEnabled = 40,
        Organiser_SubFoldersEnabled = 41,
        Organiser_OrganiseFilesFormat = 42,
        Organiser_OrganiseFoldersFormat = 43,
        Organiser_OrganiserLocation = 44,
        Organiser_RenameFilesFormat = 45,
        Toolbar_IconsAndText = 46,
        Toolbar_LargeIcons = 47,
        Toolbar_ShowText = 48,
        View_CitationStyle = 49,
        View_CitationStyleShowAccess = 50,
        View_CitationStyleLocale = 51,
        View_CitationStyleIncludePeriods = 52,
        View_PublicationAbbreviationsList = 53,
        View_SelectedFolder = 54,
        View_SelectedView = 55,
        View_SplitterBeforeHide = 56,
        View_DocumentsColumnsTableView = 57,
        View_DocumentsMenu = 58,
        View_filterQuickshareMode = 59,
        PDFExport_UnicodeFontPath = 60,
        General_RepairDatabase = 61,
        General_RepairDatabaseFailed = 62,
        General_SkipMetadataExtraction = 63,
        General_VerboseLogging = 64,
        General_UpdateChannel = 65,
        General_AutomaticDocumentMarkAsRead = 66,
        General_WelcomeAndCitationPluginDialogShowAgain = 67,
        Zotero_FirstRunWithZotero = 68,
        Zotero_SqliteFilePath = 69,
        Zotero_SyncEnabled = 70,
        Zotero_ApiSyncEnabled = 71,
        Zotero_ApiUserId = 72,
        Zotero_ApiKey = 73,
        Debug_EventLogging = 74,
        Debug_Syncing = 75,
        Debug_NetworkWin = 76,
        Debug_FirstSync = 77,
        Debug_AcademicStatus = 78,
        Debug_InstalledApps = 79,
        Debug_ShowPdfPageStructure = 80,
        Debug_WebViewDeveloperTools = 81,
        Debug_EnrichmentPollLimit = 82,
        Debug_CopyFileInfoMenuItem = 83,
        Debug_NetworkResponseDelay = 84,
        Debug_ShowPdfLinkTargets = 85,
        Debug_DisableCitationRendering = 86,
        Debug_Offline = 87,
        Debug_DisableSyncOnStartup = 88,
        Debug_SupportLink = 89,
        FolderMonitoring_Enabled = 90,
        PersonalLibrary_OwnerId = 91,
        PersonalLibrary_OwnerUuid = 92,
        DatabaseSessionId = 93,
        ProfileDataDir = 94,
        CitationEditor_HintDisabled = 95,
        CitationEditor_LastLocatorUsed = 96,
        MainWindow_Maximized = 97,
        MainWindow_Geometry = 98,
        Feature_PdfTableOfContents = 99,
        Feature_PushSync = 100,
        Feature_UsePlatformNetworkLib = 101,
        Feature_WhatsNew = 102,
        Feature_RelatedInputSearch = 103,
        Feature_PubmedNbibImporter = 104,
        Feature_NewDocumentView = 105,
        Feature_ColoredAnnotations = 106,
        Feature_SyncEveryHour = 107,
        Feature_WelcomeAndCitationPluginDialog = 108,
        Feature_OnboardingPopover = 109,
        Feature_GroupsShowOverview = 110,
        Feature_GroupsShowMembers = 111,
        Feature_ZoteroImportWithApi = 112,
        CorvantaWeb_OAuth2ClientId = 113,
        CorvantaWeb_OAuth2ClientSecret = 114,
        Zotero_ApiServer = 115,
        Zotero_OAuthServer = 116,
        Zotero_OAuthClientId = 117,
        Zotero_OAuthClientSecret = 118,
        Zotero_LinkedAttachmentsFolder = 119,
        Zotero_LinkedFolderOfRefusals = 120,
    };
    Q_ENUM(Key)

    enum StorageMode { PersistentStorage = 0, RunOnlyStorage = 1 };
    enum Sync { SyncNow = 0, SyncLater = 1 };

    using DefaultFunction = QVariant (*)(const Settings *settings);

    struct KeyInfo
    {
        const char *keyName = nullptr; // null for an unregistered key
        QVariant defaultValue; // invalid when there is no constant default
        int valueType = 0; // QMetaType id; 0 keeps values as stored
        DefaultFunction defaultFunction = nullptr; // when set, replaces defaultValue
    };

    // Does not take ownership of the store.
    explicit Settings(SettingStore *store, QObject *parent = nullptr);
    ~Settings() override;

    // The process-wide settings over the global settings file.
    static Settings *global();

    QVariant value(Key key) const;
    void setValue(Key key, const QVariant &value, StorageMode mode = PersistentStorage,
                  Sync sync = SyncLater);
    // Drops the run-only and the stored value; the default applies again.
    void remove(Key key);
    bool isCustomized(Key key) const;
    QVariant defaultValue(Key key) const;
    QVariant defaultValueInternal(Key key) const;
    static QVariant convertValue(Key key, const QVariant &value);
    // Drops every run-only value and empties the store, silently.
    void clear();
    StorageMode storageMode(Key key) const;

    static QString keyName(Key key);
    static KeyInfo keyInfo(int key);
    static void registerKey(int key, const KeyInfo &info);

    SettingStore *store() const;
    // The value in the store itself: no run-only value, no default.
    QVariant storedValue(Key key) const;
    // Waits for readers of the store to leave it, then deletes it.
    void deleteStore();

    // Adapts stored settings written by the version of the last run.
    void migrateFromVersion(const QString &lastRunVersion);

    static void removePersonalInformation();
    static void removeAuthorizationTokens();

    // The system's proxies for the web service, asked once per run.
    static QList<QNetworkProxy> systemDefaultProxies();

signals:
    // The key's effective value changed; newValue is what value() now gives.
    void settingChanged(Settings::Key key, const QVariant &newValue);

private:
    static void registerDefaultKeys();
    QVariant uncachedValue(Key key) const;
    // Secrets (passwords, API keys) live in the encrypted credential store;
    // a value still in the plain store is moved there.
    QVariant secretValue(Key key, const QVariant &fallback) const;
    void storeSecret(Key key, const QVariant &value);

    // Guards m_runOnlyValues; a read holds it over the store too, so that no
    // run-only value can appear between the two.
    mutable QReadWriteLock m_lock;
    QMap<Key, QVariant> m_runOnlyValues;
    SettingStore *m_store;

    mutable QReadWriteLock m_cacheLock;
    mutable QHash<int, QVariant> m_cache;
    mutable quint64 m_cacheTag = 0; // SettingStore::stableState() of m_cache
};
