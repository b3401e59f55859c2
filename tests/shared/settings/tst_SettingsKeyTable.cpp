/*
 * Pins the settings registry to a hand-written table, so that a changed key name, type or default
 * fails a test. registry() checks the range of registered numbers, and keys() runs once per row of
 * keys_data() and compares that row with what Settings reports. Two checks run in a child process
 * started through TestRegistry::runChild(): one changes the registry, the other needs a system
 * proxy answer that no earlier code has already asked for. Each child prints its findings, and the
 * parent compares them byte for byte, so a change to what a child prints needs the same change in
 * the expected text.
 */
#include "common/TestRegistry.h"
#include "common/ScopedEnvironment.h"

#include <QMetaEnum>
#include <QNetworkProxy>
#include <QStandardPaths>
#include <QUrl>
#include <QtTest>

#include "shared/log/ApplicationLog.h"
#include "shared/log/FileDebugLog.h"
#include "shared/settings/GlobalSettingStore.h"
#include "shared/settings/Settings.h"

namespace {

// The list has two uses: systemProxyDefaults() blanks these variables for its child, and
// hasProxyEnvironment() looks through them in the test's own process. Lower and upper case
// spellings are separate entries because environment names are case sensitive on Unix. A variable
// left out here could let the tester's own proxy reach the child and change its output.
const char *const proxyEnvironmentVariables[]
        = {"http_proxy",  "https_proxy", "all_proxy", "HTTP_PROXY",
           "HTTPS_PROXY", "ALL_PROXY",   "no_proxy",  "NO_PROXY"};

// Prints the proxy defaults, then shows that a later change of the system's
// proxy is not seen in this run.
int printSystemProxyDefaults()
{
    // No store is handed over, so what is printed below does not come from m_store or from
    // anything the parent test has set.
    Settings settings(nullptr);
    QTextStream out(stdout);
    // The order is part of the contract with systemProxyDefaults_data(): type, server, port, user,
    // password, one line each. Reordering the keys breaks the expected strings there.
    for (const Settings::Key key :
         {Settings::CorvantaWeb_ProxyType, Settings::CorvantaWeb_ProxyServer,
          Settings::CorvantaWeb_ProxyPort, Settings::CorvantaWeb_ProxyUser,
          Settings::CorvantaWeb_ProxyPassword}) {
        // The first of these reads happens before the environment is changed further down, so the
        // printed values reflect the variables the parent set.
        const QVariant value = settings.value(key);
        // Prints the type, then a null marker, then the text. A null string has no text, so its
        // line is "QString null " with the space still at the end, while port 0 is a real value
        // and gives "int 0". The marker is needed because a null string and an empty one would
        // otherwise print the same.
        out << value.typeName() << (value.isNull() ? " null " : " ") << value.toString() << '\n';
    }
    // Taken before the variables change, as the reference for the second call.
    const QList<QNetworkProxy> before = Settings::systemDefaultProxies();
    // Both variables get a host that none of the test rows uses, so a list built from the new
    // values would differ from the first one. Only this child's environment is touched.
    qputenv("https_proxy", "http://changed.example.org:9999");
    qputenv("http_proxy", "http://changed.example.org:9999");
    // QList compares element by element through QNetworkProxy's own equality, so the same proxies
    // in the same order count as equal even if the list object is a new one. The words printed
    // here form the last line that systemProxyDefaults() adds to its expected output.
    out << (Settings::systemDefaultProxies() == before ? "asked once" : "asked again") << '\n';
    // The parent checks this exit code before it looks at the output.
    return 0;
}

// Registers a number a second time: the new record wins, with a warning.
int registerKeyTwice()
{
    // Must come before registerKey(), because the warning is logged during that call and the
    // parent test searches the child's error output for it.
    applicationFileDebugLog()->setLogFilePath(QStringLiteral("stderr"));
    // Starts from the existing record so that the key name and the value type stay as they are and
    // only the default differs.
    Settings::KeyInfo info = Settings::keyInfo(Settings::General_RecentlyAddedDays);
    // The registered default is 14, see row 13 of keys_data(), so reading 30 later can only come
    // from the new record.
    info.defaultValue = 30;
    // Changes the registry for the rest of the process. In the main test process this would make
    // row 13 of keys() fail, which is why it happens in a child.
    Settings::registerKey(Settings::General_RecentlyAddedDays, info);
    // No newline is written, since the parent expects exactly "30". The temporary stream flushes
    // when it is destroyed at the end of this statement, so the text is out before the function
    // returns.
    QTextStream(stdout) << Settings(nullptr).value(Settings::General_RecentlyAddedDays).toInt();
    return 0;
}

} // namespace

// The first argument is the name that the tests pass to runChild() as a string, so renaming a
// child means changing both places. The compiler does not notice a mismatch.
CORVANTA_TEST_CHILD(systemProxyDefaults, printSystemProxyDefaults)
CORVANTA_TEST_CHILD(registerKeyTwice, registerKeyTwice)

// The key registry against the published table: enumerator names, key names
// (which are a file format), value types and defaults of all 121 keys.
class SettingsKeyTableTest : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls init() before each test function and again before each data row. The empty
    // store is what lets keys() expect pure defaults and an uncustomised key, whatever ran before.
    void init() { m_store.clear(); }

    // Covers the borders of the registry, which the rows of keys_data() cannot: how many
    // enumerators exist, that there is no gap, and what an unknown number gives.
    void registry()
    {
        const QMetaEnum keys = QMetaEnum::fromType<Settings::Key>();
        QCOMPARE(QByteArray(keys.name()), QByteArray("Key"));
        // The count is the 121 registered numbers, 0 to 120, plus Invalid. Adding a key means
        // raising this count, the upper limit of the loop below and the 121 among the unregistered
        // numbers, and adding a row to keys_data().
        QCOMPARE(keys.keyCount(), 122);
        QCOMPARE(keys.keyToValue("Invalid"), -1);
        // A null keyName marks a number without a record, so this finds a gap in the range. The
        // number is passed as the failure message because the loop would otherwise not tell which
        // key is missing.
        for (int key = 0; key <= 120; ++key)
            QVERIFY2(Settings::keyInfo(key).keyName, qPrintable(QString::number(key)));
        // The probes are Invalid itself, the first number past the last key, and one far outside
        // the range. A lookup that indexes an array without a bounds check would show up here.
        for (const int unregistered : {-1, 121, 1000}) {
            const Settings::KeyInfo info = Settings::keyInfo(unregistered);
            QVERIFY(!info.keyName);
            QVERIFY(!info.defaultValue.isValid());
            // Zero alone does not mean unregistered: many registered keys also have value type 0,
            // for example key 0. The null keyName above is what tells the two apart.
            QCOMPARE(info.valueType, 0);
            QVERIFY(!info.defaultFunction);
            // isNull() is stricter than isEmpty(): an unregistered number must give a null string
            // and not merely an empty one.
            QVERIFY(Settings::keyName(Settings::Key(unregistered)).isNull());
        }
    }

    // Runs in a child because the registry is shared by the whole process and the replaced record
    // would stay in place for the tests that follow.
    void registeringANumberAgainReplacesItsRecord()
    {
        QByteArray errors;
        QByteArray output;
        // runChild() returns the child's exit code and fills both buffers. The code is compared
        // first, so a child that fails is reported as such and not as wrong output.
        QCOMPARE(TestRegistry::runChild(QStringLiteral("registerKeyTwice"), &errors, &output), 0);
        // The full output is compared, which also shows that the child printed nothing else to its
        // standard output.
        QCOMPARE(output, QByteArray("30"));
        // 13 is the number of General_RecentlyAddedDays. Only a part of the text is looked for,
        // since a log line may carry more around the message, and the whole error output is shown
        // on failure.
        QVERIFY2(errors.contains("key ID 13 is already defined"), errors.constData());
    }

    // The values are written out by hand and not taken from the registry, because a table derived
    // from Settings would agree with any mistake in it. The row tags start with the number, which
    // keeps them unique and makes a failing key easy to find.
    void keys_data()
    {
        QTest::addColumn<int>("number");
        QTest::addColumn<QByteArray>("enumeratorName");
        // The name under which a value is stored. It often differs from the enumerator in group,
        // case or wording, and must not be brought into line with it: values saved under the old
        // name would no longer be found.
        QTest::addColumn<QString>("keyName");
        // The type declared in the record, where 0 means that none is declared. It is independent
        // of the type of the default: key 0 declares 0 but has a bool default, while key 1
        // declares Bool.
        QTest::addColumn<int>("valueType");
        // Four kinds of nothing are kept apart here: QVariant() is invalid and has no type,
        // QVariant(QString()) is a null string, QVariant(QVariant::Bool) is a null bool, and
        // QVariant(false) is a real value. Replacing one by another makes keys() fail on
        // userType() or isNull().
        QTest::addColumn<QVariant>("expectedDefault");
        // True just for keys 27 to 31, whose defaults follow the proxy of the system. keys() uses
        // it to decide when the expected default cannot be relied on.
        QTest::addColumn<bool>("fromSystemProxy");

        // Asked at run time because the folder depends on the machine and the user. Keys 4, 11 and
        // 44 build their expected default on it.
        const QVariant documents
                = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
        QTest::newRow("0 Bibtex/escapeSpecialChars")
                << 0 << QByteArray("Bibtex_EscapeSpecialChars")
                << QStringLiteral("Bibtex/escapeSpecialChars") << int(0) << QVariant(true) << false;
        QTest::newRow("1 Bibtex/usePublicationAbbreviations")
                << 1 << QByteArray("Bibtex_UsePublicationAbbreviations")
                << QStringLiteral("Bibtex/usePublicationAbbreviations") << int(QMetaType::Bool)
                << QVariant(false) << false;
        // Neither a type nor a default is declared, so reading the key without a stored value
        // gives an invalid QVariant. Code that calls toBool() on it gets false.
        QTest::newRow("2 BibtexSync/enabled")
                << 2 << QByteArray("BibtexSync_Enabled") << QStringLiteral("BibtexSync/enabled")
                << int(0) << QVariant() << false;
        QTest::newRow("3 BibtexSync/syncMode")
                << 3 << QByteArray("BibtexSync_SyncMode") << QStringLiteral("BibtexSync/syncMode")
                << int(0) << QVariant(QStringLiteral("SingleFile")) << false;
        QTest::newRow("4 BibtexSync/path")
                << 4 << QByteArray("BibtexSync_Path") << QStringLiteral("BibtexSync/path") << int(0)
                << documents << false;
        // This constructor takes a type and not a value: the result is a bool variant that is
        // null. toBool() gives false, as with QVariant(false), but isNull() is true, and keys()
        // checks for that. The key name is spelled with a double l, the enumerator with one.
        QTest::newRow("5 cancelledWordInstall")
                << 5 << QByteArray("General_CanceledWordInstall")
                << QStringLiteral("cancelledWordInstall") << int(QMetaType::Bool)
                << QVariant(QVariant::Bool) << false;
        QTest::newRow("6 cancelledWordUpdateVersion")
                << 6 << QByteArray("General_CanceledWordUpdateVersion")
                << QStringLiteral("cancelledWordUpdateVersion") << int(0) << QVariant() << false;
        // The stored name and the enumerator share no word here, so a search for one does not find
        // the other. The stored name is the one that existing files contain.
        QTest::newRow("7 dataDirectory")
                << 7 << QByteArray("General_UserDataPath") << QStringLiteral("dataDirectory")
                << int(0) << QVariant() << false;
        QTest::newRow("8 macWordUserDataPath")
                << 8 << QByteArray("General_MacWordUserDataPath")
                << QStringLiteral("macWordUserDataPath") << int(0) << QVariant() << false;
        QTest::newRow("9 macWordStartupPath")
                << 9 << QByteArray("General_MacWordStartupPath")
                << QStringLiteral("macWordStartupPath") << int(0) << QVariant() << false;
        QTest::newRow("10 firstRun")
                << 10 << QByteArray("General_FirstRun") << QStringLiteral("firstRun")
                << int(QMetaType::Bool) << QVariant(true) << false;
        QTest::newRow("11 General/lastDocumentsLocation")
                << 11 << QByteArray("General_LastDocumentsLocation")
                << QStringLiteral("General/lastDocumentsLocation") << int(0) << documents << false;
        QTest::newRow("12 mergeWithoutWarning")
                << 12 << QByteArray("General_MergeWithoutWarning")
                << QStringLiteral("mergeWithoutWarning") << int(0) << QVariant() << false;
        // registerKeyTwice() overrides this default with 30 in its child process. If the default
        // changes here, that number must stay different from it, or the child would prove nothing.
        QTest::newRow("13 General/recentlyAddedDays")
                << 13 << QByteArray("General_RecentlyAddedDays")
                << QStringLiteral("General/recentlyAddedDays") << int(0) << QVariant(14) << false;
        QTest::newRow("14 ResetWithoutWarning")
                << 14 << QByteArray("General_ResetWithoutWarning")
                << QStringLiteral("ResetWithoutWarning") << int(0) << QVariant() << false;
        QTest::newRow("15 SkipMyPublicationsWarning")
                << 15 << QByteArray("General_SkipMyPublicationsWarning")
                << QStringLiteral("SkipMyPublicationsWarning") << int(0) << QVariant() << false;
        QTest::newRow("16 SkipLiveAccountDevClientWarning")
                << 16 << QByteArray("General_SkipLiveAccountDevClientWarning")
                << QStringLiteral("SkipLiveAccountDevClientWarning") << int(0) << QVariant()
                << false;
        QTest::newRow("17 installIdentifier")
                << 17 << QByteArray("General_InstallIdentifier")
                << QStringLiteral("installIdentifier") << int(0) << QVariant() << false;
        QTest::newRow("18 General/lastRunPlatform")
                << 18 << QByteArray("General_LastRunPlatform")
                << QStringLiteral("General/lastRunPlatform") << int(0) << QVariant() << false;
        QTest::newRow("19 General/httpServerPort")
                << 19 << QByteArray("General_HttpServerPort")
                << QStringLiteral("General/httpServerPort") << int(0) << QVariant(50002) << false;
        // The u suffix matters: QVariant(0) would be an int, and keys() would fail on userType()
        // even though the values are equal.
        QTest::newRow("20 General/lastAutomaticStylesUpdate")
                << 20 << QByteArray("General_LastAutomaticStylesUpdate")
                << QStringLiteral("General/lastAutomaticStylesUpdate") << int(QMetaType::UInt)
                << QVariant(0u) << false;
        QTest::newRow("21 CorvantaWeb/myPublicationsDownload")
                << 21 << QByteArray("CorvantaWeb_MyPublicationsDownload")
                << QStringLiteral("CorvantaWeb/myPublicationsDownload") << int(0) << QVariant()
                << false;
        QTest::newRow("22 CorvantaWeb/myPublicationsUpload")
                << 22 << QByteArray("CorvantaWeb_MyPublicationsUpload")
                << QStringLiteral("CorvantaWeb/myPublicationsUpload") << int(0) << QVariant()
                << false;
        // The default is a null string, not an invalid variant, so the result has the type QString
        // although the record declares no type. The other three token keys follow the same
        // pattern.
        QTest::newRow("23 CorvantaWeb/oauth2AccessToken")
                << 23 << QByteArray("CorvantaWeb_OAuth2AccessToken")
                << QStringLiteral("CorvantaWeb/oauth2AccessToken") << int(0) << QVariant(QString())
                << false;
        QTest::newRow("24 CorvantaWeb/oauth2AccessTokenCommandLine")
                << 24 << QByteArray("CorvantaWeb_OAuth2AccessTokenCommandLine")
                << QStringLiteral("CorvantaWeb/oauth2AccessTokenCommandLine") << int(0)
                << QVariant(QString()) << false;
        QTest::newRow("25 CorvantaWeb/oauth2RefreshToken")
                << 25 << QByteArray("CorvantaWeb_OAuth2RefreshToken")
                << QStringLiteral("CorvantaWeb/oauth2RefreshToken") << int(0) << QVariant(QString())
                << false;
        QTest::newRow("26 CorvantaWeb/oauth2RefreshTokenCommandLine")
                << 26 << QByteArray("CorvantaWeb_OAuth2RefreshTokenCommandLine")
                << QStringLiteral("CorvantaWeb/oauth2RefreshTokenCommandLine") << int(0)
                << QVariant(QString()) << false;
        // The first of the five proxy keys. The expected values in these rows hold only where the
        // system names no proxy, hence the true in the last column. With a proxy set in the
        // environment they are skipped here, and systemProxyDefaults() covers them with chosen
        // proxies.
        QTest::newRow("27 CorvantaWeb/proxyPassword")
                << 27 << QByteArray("CorvantaWeb_ProxyPassword")
                << QStringLiteral("CorvantaWeb/proxyPassword") << int(0) << QVariant(QString())
                << true;
        // Without a proxy the port is the int 0 and not null, unlike the four string keys around
        // it.
        QTest::newRow("28 CorvantaWeb/proxyPort")
                << 28 << QByteArray("CorvantaWeb_ProxyPort")
                << QStringLiteral("CorvantaWeb/proxyPort") << int(0) << QVariant(0) << true;
        QTest::newRow("29 CorvantaWeb/proxyServer") << 29 << QByteArray("CorvantaWeb_ProxyServer")
                                                    << QStringLiteral("CorvantaWeb/proxyServer")
                                                    << int(0) << QVariant(QString()) << true;
        QTest::newRow("30 CorvantaWeb/proxyType")
                << 30 << QByteArray("CorvantaWeb_ProxyType")
                << QStringLiteral("CorvantaWeb/proxyType") << int(0) << QVariant(QString()) << true;
        QTest::newRow("31 CorvantaWeb/proxyUser")
                << 31 << QByteArray("CorvantaWeb_ProxyUser")
                << QStringLiteral("CorvantaWeb/proxyUser") << int(0) << QVariant(QString()) << true;
        QTest::newRow("32 CorvantaWeb/server")
                << 32 << QByteArray("CorvantaWeb_Server") << QStringLiteral("CorvantaWeb/server")
                << int(0) << QVariant(QStringLiteral("www.corvanta.com")) << false;
        QTest::newRow("33 CorvantaWeb/openApiServer")
                << 33 << QByteArray("CorvantaWeb_OpenApiServer")
                << QStringLiteral("CorvantaWeb/openApiServer") << int(0)
                << QVariant(QStringLiteral("api.corvanta.com")) << false;
        QTest::newRow("34 CorvantaWeb/userEmail")
                << 34 << QByteArray("CorvantaWeb_UserEmail")
                << QStringLiteral("CorvantaWeb/userEmail") << int(0) << QVariant() << false;
        QTest::newRow("35 CorvantaWeb/userUuid")
                << 35 << QByteArray("CorvantaWeb_UserUuid")
                << QStringLiteral("CorvantaWeb/userUuid") << int(0) << QVariant() << false;
        // The default is a QUrl, matching the declared type. A QString with the same text would
        // fail the userType() comparison.
        QTest::newRow("36 CorvantaWeb/cslEditorUrl")
                << 36 << QByteArray("CorvantaWeb_CslEditorUrl")
                << QStringLiteral("CorvantaWeb/cslEditorUrl") << int(QMetaType::QUrl)
                << QVariant(QUrl(QStringLiteral("https://csl.corvanta.com/visualEditor/")))
                << false;
        QTest::newRow("37 CorvantaWeb/syncFilesOnDemand")
                << 37 << QByteArray("CorvantaWeb_SyncFilesOnDemand")
                << QStringLiteral("CorvantaWeb/syncFilesOnDemand") << int(QMetaType::Bool)
                << QVariant(false) << false;
        QTest::newRow("38 CorvantaWeb/QJAccount")
                << 38 << QByteArray("CorvantaWeb_QJAccount")
                << QStringLiteral("CorvantaWeb/QJAccount") << int(QMetaType::Bool)
                << QVariant(false) << false;
        QTest::newRow("39 Organiser/Enabled")
                << 39 << QByteArray("Organiser_Enabled") << QStringLiteral("Organiser/Enabled")
                << int(0) << QVariant(false) << false;
        QTest::newRow("40 Organiser/RenameEnabled")
                << 40 << QByteArray("Organiser_RenameEnabled")
                << QStringLiteral("Organiser/RenameEnabled") << int(0) << QVariant(false) << false;
        // The enumerator speaks of subfolders, the stored name of moving. Both belong to number
        // 41.
        QTest::newRow("41 Organiser/MoveEnabled")
                << 41 << QByteArray("Organiser_SubFoldersEnabled")
                << QStringLiteral("Organiser/MoveEnabled") << int(0) << QVariant(false) << false;
        QTest::newRow("42 Organiser/OrganiseFilesFormat")
                << 42 << QByteArray("Organiser_OrganiseFilesFormat")
                << QStringLiteral("Organiser/OrganiseFilesFormat") << int(0) << QVariant() << false;
        QTest::newRow("43 Organiser/OrganiseFoldersFormat")
                << 43 << QByteArray("Organiser_OrganiseFoldersFormat")
                << QStringLiteral("Organiser/OrganiseFoldersFormat") << int(0) << QVariant()
                << false;
        // The default is put together from the documents folder and a fixed subfolder name, so it
        // follows the machine just as the plain documents rows do.
        QTest::newRow("44 Organiser/OrganiserLocation")
                << 44 << QByteArray("Organiser_OrganiserLocation")
                << QStringLiteral("Organiser/OrganiserLocation") << int(0)
                << QVariant(documents.toString() + QStringLiteral("/Corvanta Dorazer")) << false;
        QTest::newRow("45 Organiser/RenameFilesFormat")
                << 45 << QByteArray("Organiser_RenameFilesFormat")
                << QStringLiteral("Organiser/RenameFilesFormat") << int(0)
                << QVariant(QStringLiteral("%a - %y - %t")) << false;
        QTest::newRow("46 toolbar/iconsAndText")
                << 46 << QByteArray("Toolbar_IconsAndText")
                << QStringLiteral("toolbar/iconsAndText") << int(0) << QVariant() << false;
        QTest::newRow("47 toolbar/largeIcons")
                << 47 << QByteArray("Toolbar_LargeIcons") << QStringLiteral("toolbar/largeIcons")
                << int(0) << QVariant(true) << false;
        QTest::newRow("48 toolbar/showText")
                << 48 << QByteArray("Toolbar_ShowText") << QStringLiteral("toolbar/showText")
                << int(0) << QVariant(true) << false;
        QTest::newRow("49 view/citationStyle")
                << 49 << QByteArray("View_CitationStyle") << QStringLiteral("view/citationStyle")
                << int(0) << QVariant(QStringLiteral("http://www.zotero.org/styles/apa")) << false;
        QTest::newRow("50 view/citationStyleShowAccess")
                << 50 << QByteArray("View_CitationStyleShowAccess")
                << QStringLiteral("view/citationStyleShowAccess") << int(0) << QVariant(true)
                << false;
        QTest::newRow("51 view/citationStyleLocale") << 51 << QByteArray("View_CitationStyleLocale")
                                                     << QStringLiteral("view/citationStyleLocale")
                                                     << int(0) << QVariant(QString()) << false;
        QTest::newRow("52 view/citationStyleIncludePeriods")
                << 52 << QByteArray("View_CitationStyleIncludePeriods")
                << QStringLiteral("view/citationStyleIncludePeriods") << int(0) << QVariant(true)
                << false;
        QTest::newRow("53 view/publicationAbbreviationsList")
                << 53 << QByteArray("View_PublicationAbbreviationsList")
                << QStringLiteral("view/publicationAbbreviationsList") << int(0)
                << QVariant(QStringLiteral("Default")) << false;
        QTest::newRow("54 view/selectedFolder")
                << 54 << QByteArray("View_SelectedFolder") << QStringLiteral("view/selectedFolder")
                << int(0) << QVariant(QStringLiteral("/")) << false;
        QTest::newRow("55 view/selectedView")
                << 55 << QByteArray("View_SelectedView") << QStringLiteral("view/selectedView")
                << int(0) << QVariant(QStringLiteral("TableView")) << false;
        QTest::newRow("56 view/splitterBeforeHide")
                << 56 << QByteArray("View_SplitterBeforeHide")
                << QStringLiteral("view/splitterBeforeHide") << int(0) << QVariant() << false;
        QTest::newRow("57 view/documentsColumnsTableView")
                << 57 << QByteArray("View_DocumentsColumnsTableView")
                << QStringLiteral("view/documentsColumnsTableView") << int(0) << QVariant()
                << false;
        QTest::newRow("58 view/documentsMenu")
                << 58 << QByteArray("View_DocumentsMenu") << QStringLiteral("view/documentsMenu")
                << int(0) << QVariant() << false;
        QTest::newRow("59 view/filterQuickshareMode")
                << 59 << QByteArray("View_filterQuickshareMode")
                << QStringLiteral("view/filterQuickshareMode") << int(0) << QVariant() << false;
        // The stored name lies in the CorvantaWeb group although the enumerator starts with
        // PDFExport, so the group cannot be derived from the enumerator.
        QTest::newRow("60 CorvantaWeb/pdfExportUnicodeFontPath")
                << 60 << QByteArray("PDFExport_UnicodeFontPath")
                << QStringLiteral("CorvantaWeb/pdfExportUnicodeFontPath") << int(0)
                << QVariant(QString()) << false;
        QTest::newRow("61 General/repairDatabase")
                << 61 << QByteArray("General_RepairDatabase")
                << QStringLiteral("General/repairDatabase") << int(0) << QVariant() << false;
        QTest::newRow("62 General/repairDatabaseFailed")
                << 62 << QByteArray("General_RepairDatabaseFailed")
                << QStringLiteral("General/repairDatabaseFailed") << int(QMetaType::Bool)
                << QVariant(false) << false;
        QTest::newRow("63 General/skipMetadataExtraction")
                << 63 << QByteArray("General_SkipMetadataExtraction")
                << QStringLiteral("General/skipMetadataExtraction") << int(0) << QVariant()
                << false;
        QTest::newRow("64 General/verboseLogging")
                << 64 << QByteArray("General_VerboseLogging")
                << QStringLiteral("General/verboseLogging") << int(0) << QVariant() << false;
        QTest::newRow("65 General/updateChannel")
                << 65 << QByteArray("General_UpdateChannel")
                << QStringLiteral("General/updateChannel") << int(0) << QVariant() << false;
        QTest::newRow("66 General/automaticDocumentMarkAsRead")
                << 66 << QByteArray("General_AutomaticDocumentMarkAsRead")
                << QStringLiteral("General/automaticDocumentMarkAsRead") << int(QMetaType::Bool)
                << QVariant(true) << false;
        QTest::newRow("67 General/welcomeAndCitationPluginDialogShowAgain")
                << 67 << QByteArray("General_WelcomeAndCitationPluginDialogShowAgain")
                << QStringLiteral("General/welcomeAndCitationPluginDialogShowAgain")
                << int(QMetaType::Bool) << QVariant(true) << false;
        QTest::newRow("68 ZoteroSync/firstRunWithZotero")
                << 68 << QByteArray("Zotero_FirstRunWithZotero")
                << QStringLiteral("ZoteroSync/firstRunWithZotero") << int(0) << QVariant(true)
                << false;
        // Made from a literal, this string is not null, while QString() in other rows is. The two
        // compare as equal, so only the isNull() check in keys() tells them apart.
        QTest::newRow("69 ZoteroSync/sqliteFilePath")
                << 69 << QByteArray("Zotero_SqliteFilePath")
                << QStringLiteral("ZoteroSync/sqliteFilePath") << int(0)
                << QVariant(QString(QLatin1String(""))) << false;
        QTest::newRow("70 ZoteroSync/enabled")
                << 70 << QByteArray("Zotero_SyncEnabled") << QStringLiteral("ZoteroSync/enabled")
                << int(0) << QVariant() << false;
        QTest::newRow("71 ZoteroSync/apiSyncEnabled") << 71 << QByteArray("Zotero_ApiSyncEnabled")
                                                      << QStringLiteral("ZoteroSync/apiSyncEnabled")
                                                      << int(0) << QVariant(false) << false;
        QTest::newRow("72 ZoteroSync/apiUserId")
                << 72 << QByteArray("Zotero_ApiUserId") << QStringLiteral("ZoteroSync/apiUserId")
                << int(0) << QVariant() << false;
        QTest::newRow("73 ZoteroSync/apiKey")
                << 73 << QByteArray("Zotero_ApiKey") << QStringLiteral("ZoteroSync/apiKey")
                << int(0) << QVariant() << false;
        // The stored name has a single g where the enumerator has two. It has to stay that way for
        // existing files to be read.
        QTest::newRow("74 debug/eventLoging")
                << 74 << QByteArray("Debug_EventLogging") << QStringLiteral("debug/eventLoging")
                << int(0) << QVariant() << false;
        QTest::newRow("75 debug/syncing")
                << 75 << QByteArray("Debug_Syncing") << QStringLiteral("debug/syncing") << int(0)
                << QVariant() << false;
        QTest::newRow("76 debug/networkWin")
                << 76 << QByteArray("Debug_NetworkWin") << QStringLiteral("debug/networkWin")
                << int(0) << QVariant() << false;
        QTest::newRow("77 debug/firstSync")
                << 77 << QByteArray("Debug_FirstSync") << QStringLiteral("debug/firstSync")
                << int(0) << QVariant() << false;
        QTest::newRow("78 debug/academicStatus")
                << 78 << QByteArray("Debug_AcademicStatus")
                << QStringLiteral("debug/academicStatus") << int(0) << QVariant() << false;
        QTest::newRow("79 debug/installedApps")
                << 79 << QByteArray("Debug_InstalledApps") << QStringLiteral("debug/installedApps")
                << int(0) << QVariant() << false;
        QTest::newRow("80 debug/showPdfPageStructure")
                << 80 << QByteArray("Debug_ShowPdfPageStructure")
                << QStringLiteral("debug/showPdfPageStructure") << int(QMetaType::Bool)
                << QVariant(false) << false;
        QTest::newRow("81 debug/webViewDeveloperTools")
                << 81 << QByteArray("Debug_WebViewDeveloperTools")
                << QStringLiteral("debug/webViewDeveloperTools") << int(QMetaType::Bool)
                << QVariant(false) << false;
        QTest::newRow("82 debug/enrichmentPollLimit")
                << 82 << QByteArray("Debug_EnrichmentPollLimit")
                << QStringLiteral("debug/enrichmentPollLimit") << int(QMetaType::Int) << QVariant(1)
                << false;
        QTest::newRow("83 debug/copyFileInfo") << 83 << QByteArray("Debug_CopyFileInfoMenuItem")
                                               << QStringLiteral("debug/copyFileInfo")
                                               << int(QMetaType::Bool) << QVariant(false) << false;
        QTest::newRow("84 debug/networkResponseDelay")
                << 84 << QByteArray("Debug_NetworkResponseDelay")
                << QStringLiteral("debug/networkResponseDelay") << int(QMetaType::Int)
                << QVariant(0) << false;
        QTest::newRow("85 debug/showPdfLinkTargets")
                << 85 << QByteArray("Debug_ShowPdfLinkTargets")
                << QStringLiteral("debug/showPdfLinkTargets") << int(QMetaType::Bool)
                << QVariant(false) << false;
        QTest::newRow("86 debug/disableCitationRendering")
                << 86 << QByteArray("Debug_DisableCitationRendering")
                << QStringLiteral("debug/disableCitationRendering") << int(QMetaType::Bool)
                << QVariant(false) << false;
        QTest::newRow("87 debug/offline")
                << 87 << QByteArray("Debug_Offline") << QStringLiteral("debug/offline")
                << int(QMetaType::Bool) << QVariant(false) << false;
        QTest::newRow("88 debug/disableSyncOnStartup")
                << 88 << QByteArray("Debug_DisableSyncOnStartup")
                << QStringLiteral("debug/disableSyncOnStartup") << int(QMetaType::Bool)
                << QVariant(false) << false;
        QTest::newRow("89 debug/supportLink")
                << 89 << QByteArray("Debug_SupportLink") << QStringLiteral("debug/supportLink")
                << int(0) << QVariant() << false;
        QTest::newRow("90 FolderMonitoring/enabled")
                << 90 << QByteArray("FolderMonitoring_Enabled")
                << QStringLiteral("FolderMonitoring/enabled") << int(0) << QVariant(true) << false;
        QTest::newRow("91 PersonalLibrary_OwnerId")
                << 91 << QByteArray("PersonalLibrary_OwnerId")
                << QStringLiteral("PersonalLibrary_OwnerId") << int(0) << QVariant() << false;
        QTest::newRow("92 PersonalLibrary_OwnerUuid")
                << 92 << QByteArray("PersonalLibrary_OwnerUuid")
                << QStringLiteral("PersonalLibrary_OwnerUuid") << int(0) << QVariant() << false;
        QTest::newRow("93 DatabaseSessionId")
                << 93 << QByteArray("DatabaseSessionId") << QStringLiteral("DatabaseSessionId")
                << int(0) << QVariant() << false;
        QTest::newRow("94 ProfileDataDir")
                << 94 << QByteArray("ProfileDataDir") << QStringLiteral("ProfileDataDir") << int(0)
                << QVariant() << false;
        QTest::newRow("95 citationEditor/hintDisabled")
                << 95 << QByteArray("CitationEditor_HintDisabled")
                << QStringLiteral("citationEditor/hintDisabled") << int(0) << QVariant() << false;
        // The group is written in lower case here but as citationEditor in the row above. QString
        // comparison is case sensitive, so each row pins its own spelling.
        QTest::newRow("96 citationeditor/lastLocatorUsed")
                << 96 << QByteArray("CitationEditor_LastLocatorUsed")
                << QStringLiteral("citationeditor/lastLocatorUsed") << int(0)
                << QVariant(QStringLiteral("PageLocator")) << false;
        QTest::newRow("97 geometry/maximised")
                << 97 << QByteArray("MainWindow_Maximized") << QStringLiteral("geometry/maximised")
                << int(0) << QVariant() << false;
        QTest::newRow("98 geometry/mainWindow")
                << 98 << QByteArray("MainWindow_Geometry") << QStringLiteral("geometry/mainWindow")
                << int(0) << QVariant() << false;
        QTest::newRow("99 Features/pdfTableOfContents")
                << 99 << QByteArray("Feature_PdfTableOfContents")
                << QStringLiteral("Features/pdfTableOfContents") << int(QMetaType::Bool)
                << QVariant(true) << false;
        // A null bool again, as for key 5, whereas the neighbouring feature keys have a definite
        // true or false.
        QTest::newRow("100 Features/pushSync")
                << 100 << QByteArray("Feature_PushSync") << QStringLiteral("Features/pushSync")
                << int(QMetaType::Bool) << QVariant(QVariant::Bool) << false;
        QTest::newRow("101 Features/usePlatformNetworkLib")
                << 101 << QByteArray("Feature_UsePlatformNetworkLib")
                << QStringLiteral("Features/usePlatformNetworkLib") << int(QMetaType::Bool)
                << QVariant(false) << false;
        QTest::newRow("102 Features/whatsNew")
                << 102 << QByteArray("Feature_WhatsNew") << QStringLiteral("Features/whatsNew")
                << int(QMetaType::Bool) << QVariant(false) << false;
        // The enumerator and the stored name use different words for number 103. The same goes for
        // 104, where the stored name lacks the Pubmed part.
        QTest::newRow("103 Features/recommenderInputSearch")
                << 103 << QByteArray("Feature_RelatedInputSearch")
                << QStringLiteral("Features/recommenderInputSearch") << int(QMetaType::Bool)
                << QVariant(true) << false;
        QTest::newRow("104 Features/nbibImporter")
                << 104 << QByteArray("Feature_PubmedNbibImporter")
                << QStringLiteral("Features/nbibImporter") << int(QMetaType::Bool) << QVariant(true)
                << false;
        QTest::newRow("105 Features/newDocumentView")
                << 105 << QByteArray("Feature_NewDocumentView")
                << QStringLiteral("Features/newDocumentView") << int(QMetaType::Bool)
                << QVariant(false) << false;
        QTest::newRow("106 Features/coloredAnnotations")
                << 106 << QByteArray("Feature_ColoredAnnotations")
                << QStringLiteral("Features/coloredAnnotations") << int(QMetaType::Bool)
                << QVariant(false) << false;
        QTest::newRow("107 Features/syncEveryHour")
                << 107 << QByteArray("Feature_SyncEveryHour")
                << QStringLiteral("Features/syncEveryHour") << int(QMetaType::Bool)
                << QVariant(false) << false;
        QTest::newRow("108 Features/welcomeAndCitationPluginDialog")
                << 108 << QByteArray("Feature_WelcomeAndCitationPluginDialog")
                << QStringLiteral("Features/welcomeAndCitationPluginDialog") << int(QMetaType::Bool)
                << QVariant(true) << false;
        QTest::newRow("109 Features/onboardingPopover")
                << 109 << QByteArray("Feature_OnboardingPopover")
                << QStringLiteral("Features/onboardingPopover") << int(QMetaType::Bool)
                << QVariant(true) << false;
        QTest::newRow("110 Features/GroupsShowOverview")
                << 110 << QByteArray("Feature_GroupsShowOverview")
                << QStringLiteral("Features/GroupsShowOverview") << int(QMetaType::Bool)
                << QVariant(true) << false;
        QTest::newRow("111 Features/GroupsShowMembers")
                << 111 << QByteArray("Feature_GroupsShowMembers")
                << QStringLiteral("Features/GroupsShowMembers") << int(QMetaType::Bool)
                << QVariant(true) << false;
        QTest::newRow("112 Features/ZoteroImportWithApi")
                << 112 << QByteArray("Feature_ZoteroImportWithApi")
                << QStringLiteral("Features/ZoteroImportWithApi") << int(QMetaType::Bool)
                << QVariant(true) << false;
        // The identifier is a string although it looks like a number. QVariant(6) would be an int
        // and fail in keys().
        QTest::newRow("113 CorvantaWeb/oauth2ClientId")
                << 113 << QByteArray("CorvantaWeb_OAuth2ClientId")
                << QStringLiteral("CorvantaWeb/oauth2ClientId") << int(QMetaType::QString)
                << QVariant(QStringLiteral("6")) << false;
        QTest::newRow("114 CorvantaWeb/oauth2ClientSecret")
                << 114 << QByteArray("CorvantaWeb_OAuth2ClientSecret")
                << QStringLiteral("CorvantaWeb/oauth2ClientSecret") << int(QMetaType::QString)
                << QVariant(QStringLiteral("Cd6DesktopClient2026")) << false;
        // Keys 115 to 119 are stored in the group Zotero, while 68 to 73 and 120 use ZoteroSync.
        // The enumerators all begin with Zotero_ and do not show the difference.
        QTest::newRow("115 Zotero/apiServer")
                << 115 << QByteArray("Zotero_ApiServer") << QStringLiteral("Zotero/apiServer")
                << int(QMetaType::QString) << QVariant(QStringLiteral("https://api.zotero.org"))
                << false;
        QTest::newRow("116 Zotero/oauthServer")
                << 116 << QByteArray("Zotero_OAuthServer") << QStringLiteral("Zotero/oauthServer")
                << int(QMetaType::QString) << QVariant(QStringLiteral("https://www.zotero.org"))
                << false;
        // The type is declared as QString and the default is a null string, so the record and the
        // default agree. For key 23 the same default stands without a declared type.
        QTest::newRow("117 Zotero/oauthClientId")
                << 117 << QByteArray("Zotero_OAuthClientId")
                << QStringLiteral("Zotero/oauthClientId") << int(QMetaType::QString)
                << QVariant(QString()) << false;
        QTest::newRow("118 Zotero/oauthClientSecret")
                << 118 << QByteArray("Zotero_OAuthClientSecret")
                << QStringLiteral("Zotero/oauthClientSecret") << int(QMetaType::QString)
                << QVariant(QString()) << false;
        QTest::newRow("119 Zotero/linkedAttachmentsFolder")
                << 119 << QByteArray("Zotero_LinkedAttachmentsFolder")
                << QStringLiteral("Zotero/linkedAttachmentsFolder") << int(QMetaType::QString)
                << QVariant(QString()) << false;
        // The last registered number. A new key goes below this one as 121, along with the three
        // numbers in registry() that depend on the size of the range.
        QTest::newRow("120 ZoteroSync/linkedFolderOfRefusals")
                << 120 << QByteArray("Zotero_LinkedFolderOfRefusals")
                << QStringLiteral("ZoteroSync/linkedFolderOfRefusals") << int(0) << QVariant()
                << false;
    }

    // Checks one row in two stages: names and declared type first, which hold on any machine, then
    // the defaults, which may depend on the environment. The order lets the first stage run even
    // for rows that are skipped afterwards.
    void keys()
    {
        QFETCH(int, number);
        QFETCH(QByteArray, enumeratorName);
        QFETCH(QString, keyName);
        QFETCH(int, valueType);
        QFETCH(QVariant, expectedDefault);
        QFETCH(bool, fromSystemProxy);

        const auto key = Settings::Key(number);
        // valueToKey() returns a null pointer for a number without an enumerator. QByteArray turns
        // that into an empty array, so the case ends as a normal mismatch and not as a crash.
        QCOMPARE(QByteArray(QMetaEnum::fromType<Settings::Key>().valueToKey(number)),
                 enumeratorName);
        QCOMPARE(Settings::keyName(key), keyName);
        QCOMPARE(Settings::keyInfo(number).valueType, valueType);

        // Only the proxy rows are skipped, and only if a proxy variable is set. Taking the check
        // out would make the test depend on the machine: with https_proxy set, key 29 would no
        // longer be expected to be a null string.
        if (fromSystemProxy && hasProxyEnvironment())
            QSKIP("The environment names a proxy; the defaults follow it");
        // The store was emptied by init(), so value() has nothing stored to return and has to fall
        // back to the default.
        Settings settings(&m_store);
        // Both ways of reading must agree: the default asked for directly, and the value of a key
        // that has not been set.
        for (const QVariant &actual : {settings.defaultValue(key), settings.value(key)}) {
            // Compared before the values because QVariant's equality in Qt 5 converts between
            // types: QVariant(0u) equals QVariant(0), so the last comparison alone would accept a
            // wrong type.
            QCOMPARE(actual.userType(), expectedDefault.userType());
            // Needed for the same reason: a null bool equals false and a null string equals an
            // empty one when only the values are compared.
            QCOMPARE(actual.isNull(), expectedDefault.isNull());
            QCOMPARE(actual, expectedDefault);
        }
        // Comes after both reads on purpose: reading a default must not count as setting the key.
        QVERIFY(!settings.isCustomized(key));
    }

    // Each row gives the https_proxy value for the child and the five lines it should print for
    // it. The line about the second query is the same in all rows and is added by the test
    // function.
    void systemProxyDefaults_data()
    {
        QTest::addColumn<QByteArray>("httpsProxy");
        QTest::addColumn<QByteArray>("expected");
        // The spaces before the line ends are intended: the child writes "null " and then the
        // empty text of the null string. An editor that strips trailing blanks does no harm, since
        // they stand inside the literals.
        QTest::newRow("none") << QByteArray()
                              << QByteArray("QString null \nQString null \nint 0\n"
                                            "QString null \nQString null \n");
        // One URL feeds all five keys: the scheme gives the type Socks5Proxy, and host, port 1081,
        // user and password are taken apart. The variable is https_proxy, but the scheme in its
        // value decides the type.
        QTest::newRow("socks 5") << QByteArray("socks5://user:pw@127.0.0.1:1081")
                                 << QByteArray("QString Socks5Proxy\nQString 127.0.0.1\n"
                                               "int 1081\nQString user\nQString pw\n");
        // A URL without credentials leaves user and password as null strings, and not as empty
        // ones.
        QTest::newRow("http") << QByteArray("http://127.0.0.1:3128")
                              << QByteArray("QString HttpProxy\nQString 127.0.0.1\n"
                                            "int 3128\nQString null \nQString null \n");
    }

    // Each row needs a process of its own, because the proxies are asked for once per run and a
    // second row would see the answer of the first.
    void systemProxyDefaults()
    {
        QFETCH(QByteArray, httpsProxy);
        QFETCH(QByteArray, expected);
        QByteArray output;
        // Declared outside the block so that the result is still there after the environment
        // object is gone. The start value differs from the expected 0.
        int result = -1;
        {
            // Lives only for the inner block, which ends as soon as the child has run, so the
            // comparisons below take place after its destruction.
            ScopedEnvironment environment;
            // Blanks the variables first, so that a proxy of the tester, say in ALL_PROXY, does
            // not take part in the child's answer.
            for (const char *name : proxyEnvironmentVariables)
                environment.set(name, QByteArray());
            // Must follow the loop: https_proxy is in the list as well, and setting it earlier
            // would have it blanked again. In the row "none" the value is empty and the variable
            // stays as the loop left it.
            environment.set("https_proxy", httpsProxy);
            // The error output is not needed here, so no buffer is passed for it.
            result = TestRegistry::runChild(QStringLiteral("systemProxyDefaults"), nullptr,
                                            &output);
        }
        QCOMPARE(result, 0);
        // The added line shows that the child got the same proxies after it had changed its own
        // variables.
        QCOMPARE(output, expected + "asked once\n");
    }

private:
    // Tells keys() whether the expected proxy defaults can be relied on. It reads the environment
    // of the test process itself, not the one prepared for a child.
    static bool hasProxyEnvironment()
    {
        for (const char *name : proxyEnvironmentVariables) {
            // A variable set to an empty text counts as not set. no_proxy and NO_PROXY list the
            // hosts to reach without a proxy and so name none themselves; lowering the case lets
            // one prefix cover both. With only NO_PROXY=localhost set the result is false and the
            // proxy rows run.
            if (!qEnvironmentVariableIsEmpty(name) && !QByteArray(name).toLower().startsWith("no_"))
                return true;
        }
        return false;
    }

    // Shared by all rows and emptied before each by init(). keys() passes its address to a local
    // Settings object, which is destroyed before this member is.
    GlobalSettingStore m_store;
};

// Makes the class known to the test registry. The moc file is included after it because a class
// with Q_OBJECT declared in a source file needs its generated code in the same translation unit.
CORVANTA_TEST_CLASS(SettingsKeyTableTest)
#include "tst_SettingsKeyTable.moc"
