/*
 * Feeds argument lists to the command-line parser and checks its return value, the text it writes
 * and the settings, log level, platform or files it changes. Apart from ignoredSettings(), the
 * tests go through run(), which supplies a fresh parser and a string to write to. Slots with a
 * _data() partner run once per row of that table. Settings, log level and styling platform are
 * shared by the whole process, so init() and cleanup() reset them around every run of a slot, and
 * tests that change other global state restore it themselves. The values set by dedicated options
 * are expected to be readable through the settings yet absent from the store behind them.
 */
#include "common/TestRegistry.h"

#include "data/CorvantaLinkHandlerInstaller.h"
#include "shared/account/Account.h"
#include "shared/log/ApplicationLog.h"
#include "shared/log/FileDebugLog.h"
#include "shared/settings/SettingStore.h"
#include "shared/settings/Settings.h"
#include "shared/system/Platform.h"
#include "ui/startup/CommandLineOptions.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTextStream>
#include <QFile>
#include <QtTest>

namespace {

// At file scope because a Qt message handler is a plain function pointer and cannot carry an
// object. init() empties it, so a test sees just its own messages.
QStringList capturedCommandLineMessages;

// Keeps the text for a later search instead of printing it. The message type and context are
// dropped, as the check looks at text alone.
void captureCommandLineMessage(QtMsgType, const QMessageLogContext &, const QString &message)
{
    capturedCommandLineMessages.append(message);
}

} // namespace

// The slots share one object and run in the order they are declared. Because Q_OBJECT stands in a
// .cpp file, the .moc file has to be included at the end.
class CommandLineOptionsTest : public QObject
{
    Q_OBJECT

private:
    struct Run
    {
        // What handleOptions() returned: true when nothing is left to do, as after help, an
        // uninstall or conflicting endpoints. Unknown options are reported but still give false.
        bool complete = false;
        QString output;
        // Kept after the call so that tests can read m_linkToOpen and m_logToStderr.
        CommandLineOptions options;
    };

    static Run run(const QStringList &arguments)
    {
        Run result;
        QTextStream out(&result.output);
        // The first entry stands for the program name and is not parsed: run({}) yields no link
        // and no output.
        result.complete = result.options.handleOptions(QStringList {"prog"} + arguments, out);
        // The stream buffers its text, so without the flush result.output could still be
        // incomplete when it is returned.
        out.flush();
        return result;
    }

    static QVariant setting(Settings::Key key) { return Settings::global()->value(key); }

    // Asks the store itself, since value() would also give run-only values and defaults. The
    // fallback is an invalid QVariant, so a stored false or empty string still counts as stored.
    static bool storedNowhere(Settings::Key key)
    {
        return !Settings::global()->store()->value(Settings::keyName(key), QVariant()).isValid();
    }

    // Keys holding a value for this run only.
    static QList<int> runOnlyKeys()
    {
        // Walks the enum by reflection, so a newly added key is covered without a change here. Two
        // names for one number would list that key twice, which does not matter to callers that
        // compare with an empty list.
        QList<int> keys;
        const QMetaEnum metaEnum = QMetaEnum::fromType<Settings::Key>();
        for (int i = 0; i < metaEnum.keyCount(); ++i) {
            const auto key = static_cast<Settings::Key>(metaEnum.value(i));
            if (Settings::global()->storageMode(key) == Settings::RunOnlyStorage)
                keys << key;
        }
        return keys;
    }

private slots:
    void init()
    {
        Settings::global()->clear();
        capturedCommandLineMessages.clear();
    }

    void cleanup()
    {
        // A failed QVERIFY or QCOMPARE returns from the slot at once, but cleanup() still runs, so
        // these resets hold after a failure too. valueTakesNextArgument() relies on the Standard
        // level.
        applicationDebugLog()->setLogLevel(DebugLog::Standard);
        Settings::global()->clear();
        // Options may choose the styling platform: later tests start unset.
        Platform::setStylingOperatingSystem(Platform::NotSet);
    }

    void help_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("optionCount");
        // The counts are exact: an option added to the help text means changing them here. This
        // row also passes --uninstall, which must not affect the output.
        QTest::newRow("help") << QStringList {"--help", "--uninstall"} << 18;
        QTest::newRow("short, internal") << QStringList {"-h", "--show-internal"} << 30;
    }

    void help()
    {
        QFETCH(QStringList, arguments);
        QFETCH(int, optionCount);
        const Run result = run(arguments);
        QVERIFY(result.complete);
        QVERIFY(result.output.startsWith("Usage: "));
        const QStringList lines = result.output.split('\n');
        QStringList names;
        for (int i = 0; i < lines.size(); ++i) {
            const QString &line = lines.at(i);
            // Option entries are indented by four spaces; the usage line and wrapped descriptions
            // do not match and are passed over.
            if (!line.startsWith("    --"))
                continue;
            // Drops the indent and keeps the text up to the first space: "    --server [server]"
            // gives "--server".
            names << line.mid(4).section(' ', 0, 0);
            // Descriptions start at column 30, on the next line for long forms.
            if (line.length() > 30 && line.at(29) == ' ' && line.at(30) != ' ')
                continue;
            // An entry without a description on its own line must be too wide for one. "
            // --account [email address]" has 29 characters and still leaves a space before column
            // 30, while the --password form has 39 and wraps.
            QVERIFY2(line.length() >= 30, qPrintable(line));
            // value() gives an empty string past the last line, so startsWith() fails there and
            // next.at(30) is not evaluated.
            const QString next = lines.value(i + 1);
            QVERIFY2(next.startsWith(QString(30, ' ')) && next.at(30) != ' ', qPrintable(next));
        }
        QCOMPARE(names.size(), optionCount);
        // The help has to list its options alphabetically; comparing with a sorted copy shows the
        // first name out of place.
        QStringList sorted = names;
        sorted.sort();
        QCOMPARE(names, sorted);
        QVERIFY(result.output.contains(
                "\n    --server [server]         Set the Corvanta server to sync with.\n"));
        QVERIFY(result.output.contains("\n    --password [password or SHA-1 hash]\n"
                                       + QString(30, ' ')
                                       + "Set the password to log in to Corvanta Web with.\n"));
        QVERIFY(result.output.contains(
                "--skip-account-check      Do not warn about usage of live (www.corvanta.com) "
                "accounts with development clients\n"));
        // Ties the internal listing to its content: --account must appear in the run with 30
        // options and be missing from the one with 18.
        QCOMPARE(result.output.contains("--account [email address] Changes the active"),
                 optionCount == 30);
    }

    void unknownOptions()
    {
        const Run result = run({"--acount", "me@example.com", "--server=x", "-q"});
        QVERIFY(!result.complete);
        // Values are separate arguments, so "--server=x" is taken whole as an unknown name. The
        // short "-q" is reported with two dashes, and its suggestion is the long option.
        QCOMPARE(result.output,
                 QStringLiteral(
                         "Unknown option: --acount. Did you mean '--account [email address]'?\n"
                         "Unknown option: --server=x. Did you mean '--server [server]'?\n"
                         "Unknown option: --q. Did you mean '--quit'?\n"));
        // The unknown option takes no value: the address is the link.
        QCOMPARE(result.options.m_linkToOpen, QStringLiteral("me@example.com"));
        QVERIFY(storedNowhere(Settings::CorvantaWeb_Server));
    }

    // An option that needs a value takes the next argument even if it looks like an option. Here
    // --verbose-log becomes the server name, so neither the logging setting nor the log level may
    // change.
    void valueTakesNextArgument()
    {
        const Run result = run({"--server", "--verbose-log"});
        QVERIFY(!result.complete);
        QCOMPARE(setting(Settings::CorvantaWeb_Server).toString(), QStringLiteral("--verbose-log"));
        QVERIFY(!setting(Settings::General_VerboseLogging).toBool());
        QCOMPARE(applicationDebugLog()->logLevel(), DebugLog::Standard);
    }

    void conflictingEndpoints_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("message");
        // All three options clash here, yet one message is expected: the live and staging conflict
        // is reported ahead of the one with --server.
        QTest::newRow("live and staging")
                << QStringList {"--use-live-endpoints", "--use-staging-endpoints", "--server", "x"}
                << "Cannot use --use-live-endpoints and --use-staging-endpoints at the same time\n";
        QTest::newRow("live and server")
                << QStringList {"--use-live-endpoints", "--server", "x"}
                << "Cannot use --use-[live|staging]-endpoints and --server at the same time\n";
        // Puts --server first, to show that the conflict is found whatever the order of the
        // arguments.
        QTest::newRow("staging and server")
                << QStringList {"--server", "x", "--use-staging-endpoints"}
                << "Cannot use --use-[live|staging]-endpoints and --server at the same time\n";
    }

    void conflictingEndpoints()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QString, message);
        // Read before the run, since the value after a conflict must be the one in force earlier,
        // whatever the default is.
        const QVariant server = setting(Settings::CorvantaWeb_Server);
        // The two extra options would each leave a run-only key behind. An empty runOnlyKeys()
        // afterwards shows that a conflict stops the run before a single option is applied, not
        // just the endpoint ones.
        const Run result = run(arguments + QStringList {"--pdf-toc", "--access-token", "t"});
        QVERIFY(result.complete);
        QCOMPARE(result.output, message);
        QCOMPARE(setting(Settings::CorvantaWeb_Server), server);
        QCOMPARE(runOnlyKeys(), QList<int>());
        QVERIFY(storedNowhere(Settings::CorvantaWeb_Server));
    }

    void endpoints_data()
    {
        QTest::addColumn<QString>("option");
        QTest::addColumn<QString>("web");
        QTest::addColumn<QString>("api");
        // One option sets two hosts, the web server and the API server, and both are checked, in
        // the settings and for absence from the store.
        QTest::newRow("live") << "--use-live-endpoints"
                              << "www.corvanta.com"
                              << "api.corvanta.com";
        QTest::newRow("staging") << "--use-staging-endpoints"
                                 << "www.staging.corvanta.com"
                                 << "api.staging.corvanta.com";
    }

    void endpoints()
    {
        QFETCH(QString, option);
        QFETCH(QString, web);
        QFETCH(QString, api);
        QVERIFY(!run({option}).complete);
        QCOMPARE(setting(Settings::CorvantaWeb_Server).toString(), web);
        QCOMPARE(setting(Settings::CorvantaWeb_OpenApiServer).toString(), api);
        QVERIFY(storedNowhere(Settings::CorvantaWeb_Server));
        QVERIFY(storedNowhere(Settings::CorvantaWeb_OpenApiServer));
    }

    void runOnlySettings_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("key");
        QTest::addColumn<QVariant>("value");
        QTest::newRow("server") << QStringList {"--server", "https://example.org"}
                                << int(Settings::CorvantaWeb_Server)
                                << QVariant("https://example.org");
        // With no argument left to take, the value becomes an empty string and the run goes on.
        QTest::newRow("server last")
                << QStringList {"--server"} << int(Settings::CorvantaWeb_Server) << QVariant("");
        QTest::newRow("account") << QStringList {"-a", "me@example.com", "--password", "pw"}
                                 << int(Settings::CorvantaWeb_UserEmail)
                                 << QVariant("me@example.com");
        QTest::newRow("access token")
                << QStringList {"--access-token", "abc"}
                << int(Settings::CorvantaWeb_OAuth2AccessTokenCommandLine) << QVariant("abc");
        QTest::newRow("refresh token")
                << QStringList {"--refresh-token", "def"}
                << int(Settings::CorvantaWeb_OAuth2RefreshTokenCommandLine) << QVariant("def");
        QTest::newRow("verbose") << QStringList {"--verbose-log"}
                                 << int(Settings::General_VerboseLogging) << QVariant(true);
        QTest::newRow("identifiers")
                << QStringList {"--identifiers-only"}
                << int(Settings::General_SkipMetadataExtraction) << QVariant(true);
        QTest::newRow("pdf toc") << QStringList {"--pdf-toc"}
                                 << int(Settings::Feature_PdfTableOfContents) << QVariant(true);
        QTest::newRow("skip account check")
                << QStringList {"--skip-account-check"}
                << int(Settings::General_SkipLiveAccountDevClientWarning) << QVariant(true);
        QTest::newRow("setting ignoring case")
                << QStringList {"--setting", "general_verboselogging:true"}
                << int(Settings::General_VerboseLogging) << QVariant(true);
        QTest::newRow("setting with colons")
                << QStringList {"-s", "CorvantaWeb_Server:https://h:1/x"}
                << int(Settings::CorvantaWeb_Server) << QVariant("https://h:1/x");
        QTest::newRow("last setting wins")
                << QStringList {"-s", "CorvantaWeb_Server:a", "-s", "CorvantaWeb_Server:b"}
                << int(Settings::CorvantaWeb_Server) << QVariant("b");
        // Entries are separated by commas. The empty one between the two commas is skipped, and
        // the entry after it must still take effect.
        QTest::newRow("settings list")
                << QStringList {"--settings", "General_VerboseLogging:true,,Debug_Offline:true"}
                << int(Settings::Debug_Offline) << QVariant(true);
        // A second --settings replaces the first list, unlike repeated -s options, which are
        // applied in turn. Debug_Offline from the first list therefore stays false.
        QTest::newRow("only the last settings list")
                << QStringList {"--settings", "Debug_Offline:true", "--settings",
                                "General_VerboseLogging:true"}
                << int(Settings::Debug_Offline) << QVariant(false);
    }

    void runOnlySettings()
    {
        QFETCH(QStringList, arguments);
        QFETCH(int, key);
        QFETCH(QVariant, value);
        const auto settingsKey = static_cast<Settings::Key>(key);
        QVERIFY(!run(arguments).complete);
        // Converts both sides to the type of the expected value, so a row passes whether the
        // setting holds a bool or the text "true".
        if (value.type() == QVariant::Bool)
            QCOMPARE(setting(settingsKey).toBool(), value.toBool());
        else
            QCOMPARE(setting(settingsKey).toString(), value.toString());
        // An expected false marks a key that the run should leave alone, so no run-only mode is
        // required of it.
        if (value != QVariant(false))
            QCOMPARE(Settings::global()->storageMode(settingsKey), Settings::RunOnlyStorage);
        QVERIFY(storedNowhere(settingsKey));
    }

    void verboseLogRaisesLevel()
    {
        QVERIFY(!run({"--verbose-log"}).complete);
        // The option acts on the log as well as on the setting that runOnlySettings() checks.
        QCOMPARE(applicationDebugLog()->logLevel(), DebugLog::Verbose);
    }

    void ignoredSettings_data()
    {
        QTest::addColumn<QString>("text");
        // True for text that reads as key and value but names no usable key. For these rows the
        // test fails if the warning does not come.
        QTest::addColumn<bool>("reported");
        QTest::newRow("no colon") << "x" << false;
        QTest::newRow("bad key characters") << "bad-key:1" << false;
        QTest::newRow("empty") << "" << false;
        QTest::newRow("unknown key") << "NoSuchKey:1" << true;
        // The slash gets past the check on key characters that rejects "bad-key", but the name has
        // to be spelled as in the enum, with an underscore: General_VerboseLogging.
        QTest::newRow("slash key name") << "General/verboseLogging:true" << true;
        QTest::newRow("invalid key") << "Invalid:1" << true;
    }

    void ignoredSettings()
    {
        QFETCH(QString, text);
        QFETCH(bool, reported);
        // Has to be set up before the call. QtTest then swallows the matching warning, and fails
        // the test if it was announced but did not arrive.
        if (reported)
            QTest::ignoreMessage(QtWarningMsg,
                                 QRegularExpression("Unknown setting in --setting: .*"));
        CommandLineOptions::handleSetting(text);
        QCOMPARE(runOnlyKeys(), QList<int>());
        QVERIFY(storedNowhere(Settings::General_VerboseLogging));
    }

    void platform_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<int>("os");
        QTest::addColumn<bool>("warns");
        QTest::newRow("linux") << "linux" << int(Platform::Linux) << false;
        QTest::newRow("windows") << "windows" << int(Platform::Windows) << false;
        QTest::newRow("mac") << "mac" << int(Platform::Mac) << false;
        // Names are matched by exact case, so "Linux" is unrecognized: a warning is given and the
        // styling platform is Mac, not Linux.
        QTest::newRow("case-sensitive") << "Linux" << int(Platform::Mac) << true;
    }

    void platform()
    {
        QFETCH(QString, value);
        QFETCH(int, os);
        QFETCH(bool, warns);
        if (warns)
            QTest::ignoreMessage(QtWarningMsg,
                                 qPrintable("Unrecognized platform \"" + value + "\""));
        QVERIFY(!run({"--platform", value}).complete);
        QCOMPARE(int(Platform::stylingOperatingSystem()), os);
    }

    void credentialWarnings()
    {
        // A plain string must match the whole warning, so a change of wording in the parser has to
        // be repeated here.
        QTest::ignoreMessage(QtWarningMsg,
                             "When using --account command-line option, --password or "
                             "--access-token options also "
                             "need to be used to pass credentials for API access.");
        QVERIFY(!run({"--account", "me@example.com"}).complete);
        QCOMPARE(setting(Settings::CorvantaWeb_UserEmail).toString(),
                 QStringLiteral("me@example.com"));
        QTest::ignoreMessage(QtWarningMsg,
                             "When using --user-id command-line option, --access-token option also "
                             "need to be used "
                             "to pass credentials for API access.");
        // init() does not run between the calls in one slot, so this run starts with the settings
        // that the run before it left.
        QVERIFY(!run({"-u", "8c1f9a40-0000-4000-8000-000000000001"}).complete);
        QCOMPARE(Account::profileUuidSession(), QStringLiteral("8c1f9a40-0000-4000-8000-000000000001"));
        // With credentials, no warnings; the account for this run follows.
        QVERIFY(!run({"--account", "me@example.com", "--access-token", "t", "-u", "u"}).complete);
        QCOMPARE(Account::emailSession(), QStringLiteral("me@example.com"));
        QCOMPARE(Account::fromSettings().profileUuid(), QStringLiteral("u"));
        // The session account is process-wide and cleanup() makes no call to drop it, so it is
        // removed here before later tests.
        Account::deleteSession();
    }

    void uninstallRemovesTheLinkHandler()
    {
        QVERIFY(CorvantaLinkHandlerInstaller::installHandler());
        // Confirms that there is a file to remove; otherwise the check after the uninstall would
        // pass without proving anything.
        QVERIFY(QFile::exists(CorvantaLinkHandlerInstaller::desktopFilePath()));
        QVERIFY(run({"--uninstall"}).complete);
        QVERIFY(!QFile::exists(CorvantaLinkHandlerInstaller::desktopFilePath()));
        // The first uninstall removed the file, so it is put back before the second option is
        // tried.
        QVERIFY(CorvantaLinkHandlerInstaller::installHandler());
        QVERIFY(run({"--uninstall-old-plugins"}).complete);
        QVERIFY(!QFile::exists(CorvantaLinkHandlerInstaller::desktopFilePath()));
        // Help wins: nothing is uninstalled.
        QVERIFY(CorvantaLinkHandlerInstaller::installHandler());
        QVERIFY(run({"--help", "--uninstall"}).complete);
        QVERIFY(QFile::exists(CorvantaLinkHandlerInstaller::desktopFilePath()));
        // The file is still there after the help run and would otherwise outlive the test.
        CorvantaLinkHandlerInstaller::removeHandler();
    }

    void unixDistroBuild()
    {
        QVERIFY(!run({"--unix-distro-build"}).complete);
        QVERIFY(Platform::isUnixDistroBuild());
        // A process-wide flag that cleanup() does not touch.
        Platform::setUnixDistroBuild(false);
    }

    void logToStderrAndLink()
    {
        // Two plain arguments are given, and the first becomes the link; "file.pdf" does not
        // replace it.
        Run result = run({"corvanta://x", "--log-to-stderr", "file.pdf"});
        QVERIFY(!result.complete);
        QVERIFY(result.options.m_logToStderr);
        QCOMPARE(result.options.m_linkToOpen, QStringLiteral("corvanta://x"));
        result = run({});
        QVERIFY(!result.options.m_logToStderr);
        // Null, not merely empty, is how a run without a link is told apart.
        QVERIFY(result.options.m_linkToOpen.isNull());
        QVERIFY(result.output.isEmpty());
    }

    // Shows that these options are recognized: an unknown one would add an "Unknown option" line
    // to the output, and none of them may end the run.
    void acceptedWithoutEffect()
    {
        const Run result = run({"--no-style", "--repair-database", "--reset-watched-folders",
                                "--reset-zotero-import", "--quit", "--sync-then-quit"});
        QVERIFY(!result.complete);
        QVERIFY(result.output.isEmpty());
    }

    void overrideVersion()
    {
        // The version belongs to the whole application, so it is saved here and put back at the
        // end.
        const QString version = QCoreApplication::applicationVersion();
        QVERIFY(!run({"--override-version", "9.8.7"}).complete);
        QCOMPARE(QCoreApplication::applicationVersion(), QStringLiteral("9.8.7"));
        QCoreApplication::setApplicationVersion(version);
    }

    void secretsAreNeverLogged()
    {
        QTemporaryDir dir;
        FileDebugLog *log = applicationFileDebugLog();
        const QString previousPath = log->logFilePath();
        log->setLogFilePath(dir.filePath("log"));
        log->setLogLevel(DebugLog::Verbose);
        // There is no check between this line and the restoring of handler and log path. A failed
        // one would return early and leave later tests with the capturing handler and a log in a
        // deleted directory.
        QtMessageHandler previous = qInstallMessageHandler(captureCommandLineMessage);
        // The secrets are numbered, so the text printed on failure tells which one leaked and by
        // which option. The fifth belongs to an unknown key, whose warning must leave out the
        // value.
        const Run result = run({"--verbose-log", "--password", "pw-SECRET-1", "--access-token",
                                "at-SECRET-2", "--refresh-token", "rt-SECRET-3", "-s",
                                "CorvantaWeb_OAuth2AccessToken:at-SECRET-4", "-s",
                                "NoSuchTokenKey:at-SECRET-5", "--account", "me@example.com"});
        qInstallMessageHandler(previous);
        // A marker looked for below: without it, an empty or unused log file would pass as one
        // free of secrets.
        LOG << "end of test";
        // Closed before the files are read and before the path is changed back.
        log->close();
        log->setLogFilePath(previousPath);

        QVERIFY(!result.complete);
        // Shows that the secrets were really taken in, so their absence from the log is not due to
        // options being skipped.
        QCOMPARE(setting(Settings::CorvantaWeb_OAuth2AccessTokenCommandLine).toString(),
                 QStringLiteral("at-SECRET-2"));
        QCOMPARE(setting(Settings::CorvantaWeb_OAuth2AccessToken).toString(),
                 QStringLiteral("at-SECRET-4"));
        // The unknown key is reported, by name only.
        QVERIFY(capturedCommandLineMessages.join('\n').contains("NoSuchTokenKey"));
        QString logged;
        // Reads whatever files the log made in the directory, without relying on their names.
        for (const QString &file : QDir(dir.path()).entryList(QDir::Files)) {
            QFile logFile(dir.filePath(file));
            QVERIFY(logFile.open(QIODevice::ReadOnly));
            logged += QString::fromUtf8(logFile.readAll());
        }
        QVERIFY(logged.contains("end of test"));
        // Joins the three places where a secret could surface: the log files, the Qt messages and
        // the parser's own output.
        const QString everything = logged + capturedCommandLineMessages.join('\n') + result.output;
        QVERIFY2(!everything.contains("SECRET"), qPrintable(everything));
    }
};

CORVANTA_TEST_CLASS(CommandLineOptionsTest)
#include "tst_CommandLineOptions.moc"
