/*
 * Turns the command line into settings for the current run and into direct calls on the account,
 * platform and log. The options are declared to a parser first and then looked up by bare name in
 * a fixed order, where later steps can override earlier ones. A true result tells the caller that
 * the command line has been dealt with completely, as after help, uninstalling or conflicting
 * options; false means that startup goes on. The log switch and the first link are left in members
 * for the caller.
 */
#include "ui/startup/CommandLineOptions.h"

#include <QCoreApplication>
#include <QDebug>
#include <QObject>
#include <QRegExp>
#include <QTextStream>

#include <cstdio>

#include "citationFormat/CslEquivalents.h"
#include "data/CorvantaLinkHandlerInstaller.h"
#include "shared/account/Account.h"
#include "shared/account/DefaultEndpoints.h"
#include "shared/commandline/CommandLineParser.h"
#include "shared/log/ApplicationLog.h"
#include "shared/settings/Settings.h"
#include "shared/system/Platform.h"
#include "shared/utils/EnumUtils.h"
#include "wordPluginInstaller/OpenOfficePluginInstaller.h"

namespace {

void setCommandLineValue(Settings::Key key, const QVariant &value)
{
    // Settings given as options go through here, and the storage argument keeps them apart from
    // what the preferences pages save with a plain setValue().
    Settings::global()->setValue(key, value, Settings::RunOnlyStorage, Settings::SyncLater);
}

// Each specification holds the long name and, in brackets, the value it takes. handleOptions()
// asks by the bare long name, so "--user-id [User UUID]" is looked up as "user-id"; a name changed
// here has to change there too. An option missing from this list is reported as unknown.
void declareCommandLineOptions(CommandLineParser &parser)
{
    using Flag = CommandLineParser::OptionFlag;
    parser.addOption(QStringLiteral("-a"), QStringLiteral("--account [email address]"),
                     QObject::tr("Changes the active Corvanta Web account to [email address]"),
                     Flag::Internal);
    parser.addOption(QStringLiteral("-u"), QStringLiteral("--user-id [User UUID]"),
                     QObject::tr("Changes the active Corvanta Web account to [UUID]"),
                     Flag::Internal);
    parser.addOption(QStringLiteral("--no-style"), QObject::tr("Disable all custom styling."));
    parser.addOption(QStringLiteral("--override-version [version]"),
                     QObject::tr("Set the version string used by the application."),
                     Flag::Internal);
    parser.addOption(QStringLiteral("--password [password or SHA-1 hash]"),
                     QObject::tr("Set the password to log in to Corvanta Web with."));
    parser.addOption(
            QStringLiteral("--access-token [token]"),
            QObject::tr(
                    "Set the access token that will be used to authenticate with Corvanta servers"),
            Flag::Internal);
    parser.addOption(QStringLiteral("--refresh-token [token]"),
                     QObject::tr("Set the refresh token that will be used to authenticate with "
                                 "Corvanta servers"),
                     Flag::Internal);
    parser.addOption(QStringLiteral("--log-to-stderr"),
                     QObject::tr("Output logging information to standard error."));
    parser.addOption(QStringLiteral("-s"), QStringLiteral("--setting [key:value]"),
                     QObject::tr("Set the value of a Corvanta setting temporarily"),
                     Flag::Internal);
    parser.addOption(
            QStringLiteral("--settings [settings list]"),
            QObject::tr("Similar as --setting, but takes a comma separated list of key:values"),
            Flag::Internal);
    parser.addOption(
            QStringLiteral("--pdf-toc"),
            QObject::tr("Show additional tab containing Table Of Contents in the PDF viewer"));
    parser.addOption(QStringLiteral("--platform [windows|linux|mac]"),
                     QObject::tr("Skin for the specified platform instead of native"));
    parser.addOption(QStringLiteral("--repair-database"),
                     QObject::tr("Attempt to fix corruptions in the database."));
    parser.addOption(QStringLiteral("--reset"),
                     QObject::tr("Restore Corvanta to an empty library, and remove all settings."));
    parser.addOption(QStringLiteral("--reset-watched-folders"),
                     QObject::tr("Reset the watched folders settings."));
    parser.addOption(QStringLiteral("--reset-zotero-import"),
                     QObject::tr("Reset Zotero continuous import."));
    parser.addOption(QStringLiteral("--unix-distro-build"),
                     QObject::tr("Specifies that this is a Unix distro build"), Flag::Internal);
    parser.addOption(QStringLiteral("--uninstall"),
                     QObject::tr("Uninstall Word plugins and corvanta:// link handler."));
    parser.addOption(QStringLiteral("--use-live-endpoints"),
                     QObject::tr("Uses the default live endpoints for the XML API and Open API"),
                     Flag::Internal);
    parser.addOption(QStringLiteral("--use-staging-endpoints"),
                     QObject::tr("Uses the default staging endpoints for the XML api and Open API"),
                     Flag::Internal);
    parser.addOption(QStringLiteral("--server [server]"),
                     QObject::tr("Set the Corvanta server to sync with."));
    parser.addOption(QStringLiteral("--verbose-log"),
                     QObject::tr("Create a (large) log file for debugging."));
    parser.addOption(QStringLiteral("--identifiers-only"),
                     QObject::tr("Extract only identifiers (DOI/arXiv/PMID) during metadata "
                                 "extraction from PDFs"));
    // The %1 in the text is filled with the live web endpoint, so the help names the server that
    // is meant.
    parser.addOption(
            QStringLiteral("--skip-account-check"),
            QObject::tr("Do not warn about usage of live (%1) accounts with development clients")
                    .arg(DefaultEndpoints::endpoint(DefaultEndpoints::Live,
                                                    DefaultEndpoints::Web)));
    parser.addOption(QStringLiteral("--show-csl-mappings"),
                     QObject::tr("Display Corvanta -> CSL field and type mappings"));
    parser.addOption(QStringLiteral("--sync-then-quit"),
                     QObject::tr("Quit after finishing the sync process."));
    parser.addOption(QStringLiteral("--quit"),
                     QObject::tr("Quit immediately after loading the main window."));
    parser.addOption(QStringLiteral("--uninstall-old-plugins"), QObject::tr("Same as --uninstall"),
                     Flag::Internal);
}

void useEndpoints(DefaultEndpoints::Environment environment)
{
    // Web and API server change together, so that a run does not mix two environments. The
    // --server option, by contrast, replaces the web server alone.
    setCommandLineValue(Settings::CorvantaWeb_Server,
                        DefaultEndpoints::endpoint(environment, DefaultEndpoints::Web));
    setCommandLineValue(Settings::CorvantaWeb_OpenApiServer,
                        DefaultEndpoints::endpoint(environment, DefaultEndpoints::Api));
}

} // namespace

bool CommandLineOptions::handleOptions(const QStringList &arguments)
{
    QTextStream out(stdout);
    const bool complete = handleOptions(arguments, out);
    // Flushed so that the text is out before the caller acts on the result, which may be to quit.
    out.flush();
    return complete;
}

bool CommandLineOptions::handleOptions(const QStringList &arguments, QTextStream &out)
{
    CommandLineParser parser;
    declareCommandLineOptions(parser);
    parser.parse(arguments);

    // Comes first, so a request for help changes no setting, even if other options are given with
    // it.
    if (parser.printHelpIfRequested(out))
        return true;

    // Unknown options get a message with the closest known one, but do not end the run: the
    // remaining options are still handled.
    for (const QString &name : parser.unknownOptions()) {
        out << "Unknown option: --" << name << ". Did you mean '" << parser.suggestOption(name).spec
            << "'?" << '\n';
    }

    if (parser.isSet(QStringLiteral("show-csl-mappings"))) {
        out << CslEquivalents::equivalencesInfo();
        return true;
    }

    // Both spellings do the same. The plugin is removed for OpenOffice and LibreOffice, then the
    // link handler, and the true result keeps startup from going on.
    if (parser.isSet(QStringLiteral("uninstall")) || parser.isSet(QStringLiteral("uninstall-old-plugins"))) {
        OpenOfficePluginInstaller installer(nullptr);
        installer.uninstallOpenOfficePlugin(OpenOfficeVersion::OpenOffice,
                                            OpenOfficePluginInstaller::DontNotifyUser);
        installer.uninstallOpenOfficePlugin(OpenOfficeVersion::LibreOffice,
                                            OpenOfficePluginInstaller::DontNotifyUser);
        CorvantaLinkHandlerInstaller::removeHandler();
        return true;
    }

    m_logToStderr = parser.isSet(QStringLiteral("log-to-stderr"));

    // Collects the on/off settings that are to become true. They are written together near the
    // end, so a run that stops at an endpoint conflict below does not write them.
    QList<Settings::Key> switchedOn;
    if (parser.isSet(QStringLiteral("identifiers-only")))
        switchedOn.append(Settings::General_SkipMetadataExtraction);
    if (parser.isSet(QStringLiteral("verbose-log"))) {
        switchedOn.append(Settings::General_VerboseLogging);
        // The running log is switched at once; the setting alone is written only later.
        applicationDebugLog()->setLogLevel(DebugLog::Verbose);
    }
    if (parser.isSet(QStringLiteral("override-version")))
        QCoreApplication::setApplicationVersion(parser.value(QStringLiteral("override-version")));

    const bool live = parser.isSet(QStringLiteral("use-live-endpoints"));
    const bool staging = parser.isSet(QStringLiteral("use-staging-endpoints"));
    const bool server = parser.isSet(QStringLiteral("server"));
    // Both conflict checks come before the first endpoint is written, so a rejected combination
    // leaves the servers untouched. For example, --use-staging-endpoints with --server passes this
    // test, fails the next one and returns true.
    if (live && staging) {
        out << "Cannot use --use-live-endpoints and --use-staging-endpoints at the same time"
            << '\n';
        return true;
    }
    if ((live || staging) && server) {
        out << "Cannot use --use-[live|staging]-endpoints and --server at the same time" << '\n';
        return true;
    }
    // After the checks above at most one of the three is set, so the order of the branches does
    // not matter. With none of them the configured servers stay.
    if (live)
        useEndpoints(DefaultEndpoints::Live);
    else if (staging)
        useEndpoints(DefaultEndpoints::Staging);
    else if (server)
        setCommandLineValue(Settings::CorvantaWeb_Server, parser.value(QStringLiteral("server")));

    if (parser.isSet(QStringLiteral("account"))) {
        setCommandLineValue(Settings::CorvantaWeb_UserEmail,
                            parser.value(QStringLiteral("account")));
        // The account is told separately, in addition to the setting.
        Account::setEmailSession(parser.value(QStringLiteral("account")));
        // Only a warning, as the run continues without credentials. Either a password or an access
        // token is enough here, whereas --user-id below asks for the token.
        if (!parser.isSet(QStringLiteral("password"))
            && !parser.isSet(QStringLiteral("access-token"))) {
            qWarning() << "When using --account command-line option, --password or --access-token "
                          "options also need to be used to pass credentials for API access.";
        }
    }
    if (parser.isSet(QStringLiteral("user-id")))
        Account::setProfileUuidSession(parser.value(QStringLiteral("user-id")));
    if (parser.isSet(QStringLiteral("user-id")) && !parser.isSet(QStringLiteral("access-token"))) {
        qWarning()
                << "When using --user-id command-line option, --access-token option also need to "
                   "be used to pass credentials for API access.";
    }
    if (parser.isSet(QStringLiteral("access-token"))) {
        setCommandLineValue(Settings::CorvantaWeb_OAuth2AccessTokenCommandLine,
                            parser.value(QStringLiteral("access-token")));
    }
    if (parser.isSet(QStringLiteral("refresh-token"))) {
        setCommandLineValue(Settings::CorvantaWeb_OAuth2RefreshTokenCommandLine,
                            parser.value(QStringLiteral("refresh-token")));
    }
    if (parser.isSet(QStringLiteral("pdf-toc")))
        switchedOn.append(Settings::Feature_PdfTableOfContents);

    // The option may be repeated. The values are applied in turn, after options such as --server,
    // so a --setting for the same key replaces what those wrote.
    const QStringList settings = parser.values(QStringLiteral("setting"));
    for (const QString &setting : settings)
        handleSetting(setting);
    if (parser.isSet(QStringLiteral("settings"))) {
        // The list is cut at each comma, so a value cannot contain one: "A:1,B:x,y" gives "A:1",
        // "B:x" and "y", and handleSetting() drops the last for lack of a colon. A value with a
        // comma has to go through --setting, which is not split.
        const QStringList pieces = parser.value(QStringLiteral("settings")).split(QLatin1Char(','));
        for (const QString &piece : pieces)
            handleSetting(piece);
    }

    if (parser.isSet(QStringLiteral("platform"))) {
        const QString platform = parser.value(QStringLiteral("platform"));
        // Mac is the starting value, which is why the last branch only has to catch names other
        // than "mac". Such a name is logged and the styling stays with Mac. The comparison is
        // case-sensitive.
        Platform::OperatingSystem os = Platform::Mac;
        if (platform == QLatin1String("linux")) {
            os = Platform::Linux;
        } else if (platform == QLatin1String("windows")) {
            os = Platform::Windows;
        } else if (platform != QLatin1String("mac")) {
            qWarning() << "Unrecognized platform" << platform;
        }
        Platform::setStylingOperatingSystem(os);
    }
    if (parser.isSet(QStringLiteral("skip-account-check")))
        switchedOn.append(Settings::General_SkipLiveAccountDevClientWarning);

    if (parser.isSet(QStringLiteral("unix-distro-build")))
        Platform::setUnixDistroBuild(true);

    // Written after the --setting values, so a switch wins: --pdf-toc together with a --setting
    // that gives Feature_PdfTableOfContents the value false leaves it true.
    for (Settings::Key key : qAsConst(switchedOn))
        setCommandLineValue(key, true);

    // What is left after the options is taken as links; the first one is kept and further ones are
    // ignored.
    const QStringList links = parser.nonOptionArguments();
    if (!links.isEmpty())
        m_linkToOpen = links.first();
    return false;
}

void CommandLineOptions::handleSetting(const QString &text)
{
    QRegExp pattern(QStringLiteral("([A-Za-z0-9_/]+):(.*)"), Qt::CaseSensitive);
    // The whole text has to match; a piece without a colon or without a key is skipped silently.
    if (!pattern.exactMatch(text))
        return;
    const QString keyName = pattern.cap(1);
    const Option<Settings::Key> key = EnumUtils::enumValue<Settings, Settings::Key, QString>(
            "Key", keyName, Option<Settings::Key>(), Qt::CaseInsensitive);
    // Invalid is an enumerator like the others and could be found by its name, so it is ruled out
    // along with names that match nothing.
    if (!key.hasValue() || key.value() == Settings::Invalid) {
        // The value may be a secret: only the name goes to the log.
        qWarning() << "Unknown setting in --setting:" << keyName;
        return;
    }
    // The value is stored as text, whatever type the setting has; QVariant converts it on reading,
    // so "false" and "0" read as false through toBool().
    setCommandLineValue(key.value(), pattern.cap(2));
}
