/*
 * Checks the helpers that touch the surrounding system: scripts, opening URLs and folders, support
 * links, the installation identifier, process output, styles and a discarding device. Two small
 * functions run in child processes started from this same executable, and the tests judge them by
 * what they print. URLs meant for the desktop are diverted to a recording object instead. The
 * identifier tests share the global settings with their children, so values must be synced before
 * a child starts and removed afterwards.
 */
#include "common/TestRegistry.h"
#include "common/LogCapture.h"
#include "common/ScopedEnvironment.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QSignalSpy>
#include <QStyleFactory>
#include <QTemporaryDir>
#include <QTextStream>
#include <QUrlQuery>
#include <QtTest>

#include "libCorvanta/Uuid.h"
#include "shared/settings/SettingStore.h"
#include "shared/settings/Settings.h"
#include "libCorvanta/ProxyStyle.h"
#include "shared/system/AppleScript.h"
#include "shared/system/BaseStyle.h"
#include "shared/system/BitBucket.h"
#include "shared/system/DesktopServices.h"
#include "shared/system/Platform.h"
#include "shared/system/ProcessXpCompatible.h"
#include "shared/system/SupportLink.h"
#include "shared/system/SystemIdentifier.h"

#include <cstdio>

namespace {

// Same settings file as the test process that starts it.
int printInstallIdTwice()
{
    // The parent passes its application name through the environment. It has to be set before
    // installId() is first called, because the settings file is found by that name.
    QCoreApplication::setApplicationName(qEnvironmentVariable("CORVANTA_TEST_APPLICATION_NAME"));
    // Two calls in one process must agree, so the order in which the arguments are evaluated does
    // not matter.
    std::printf("%s %s\n", qPrintable(SystemIdentifier::installId()),
                qPrintable(SystemIdentifier::installId()));
    return 0;
}

// Puts a zero byte between the letters, as UTF-16 output would, for
// processOutputWithoutZeroBytes() to read.
int writeOutputWithZeroBytes()
{
    // The lengths are explicit because string functions would stop at the first zero: 5 bytes
    // here, and 6 below, where the zero comes first.
    std::fwrite("o\0u\0t", 1, 5, stdout);
    std::fwrite("\0e\0r\0r", 1, 6, stderr);
    return 0;
}

} // namespace

// The name given here is the one a parent uses to select the child, so it must match the strings
// in the tests.
CORVANTA_TEST_CHILD(printInstallIdTwice, printInstallIdTwice)
CORVANTA_TEST_CHILD(writeOutputWithZeroBytes, writeOutputWithZeroBytes)

// Receives the URLs that QDesktopServices would hand to the desktop.
class DesktopServicesOpenedUrls : public QObject
{
    Q_OBJECT

public:
    // Repeated URLs are kept, so opening one twice makes a list comparison fail.
    QList<QUrl> urls;

public slots:
    // QDesktopServices calls this by name, so it must remain a slot taking a QUrl and match the
    // "open" passed to setUrlHandler().
    void open(const QUrl &url) { urls.append(url); }
};

class SystemServicesTest : public QObject
{
    Q_OBJECT

private:
    // Starts a child that shares no memory with this process, so an identifier that stays the same
    // must come from outside both. Output such as "A A\n" is split at the space into "A" and
    // "A\n", and the newline is then removed. A failed child gives an empty list.
    static QStringList installIdsFromNewProcess()
    {
        ScopedEnvironment environment;
        environment.set("CORVANTA_TEST_APPLICATION_NAME",
                        QCoreApplication::applicationName().toUtf8());
        QByteArray output;
        if (TestRegistry::runChild(QStringLiteral("printInstallIdTwice"), nullptr, &output) != 0)
            return {};
        return QString::fromUtf8(output)
                .split(QLatin1Char(' '))
                .replaceInStrings(QStringLiteral("\n"), QString());
    }

    // An invalid value removes the stored identifier instead of storing one.
    static void storeInstallId(const QVariant &value)
    {
        Settings *settings = Settings::global();
        if (value.isValid())
            settings->setValue(Settings::General_InstallIdentifier, value,
                               Settings::PersistentStorage, Settings::SyncNow);
        else
            settings->remove(Settings::General_InstallIdentifier);
        // Writes the change out now; otherwise a child started next could still read the old file.
        settings->store()->sync();
    }

private slots:
    void appleScriptIsNotSupported()
    {
        // Created before the calls so that it catches what they log.
        LogCapture log;
        AppleScript::ApiError error;
        // Preset to a different value, so the check below proves that execute() filled it in.
        error.code = -1;
        const QVariant result = AppleScript::execute(QStringLiteral("return true"), &error, -1);
        QVERIFY(!result.isValid());
        QCOMPARE(error.code, int(AppleScript::ApiError::NotSupported));
        QCOMPARE(error.message, QStringLiteral("AppleScript is not supported on this platform."));
        QVERIFY(!AppleScript::executeDetached(QStringLiteral("beep")));
        QVERIFY2(log.text().contains(
                         QStringLiteral("AppleScript error: AppleScript is not supported")),
                 qPrintable(log.text()));
    }

    void appleScriptRunFinishesOnTheEventLoop()
    {
        AppleScript script;
        QSignalSpy finished(&script, &AppleScript::finished);
        script.run(QStringLiteral("return true"));
        // run() must not emit the signal itself, so that a caller can still connect after starting
        // the script.
        QCOMPARE(finished.count(), 0);
        QVERIFY(script.waitForFinished(-1));
        // This succeeds only if the signal arrives during the wait. It therefore shows that
        // waitForFinished() did not deliver it already and left that to the event loop.
        QVERIFY(finished.wait(TestTime::scaled(5000)));
        QCOMPARE(finished.count(), 1);
        QVERIFY(!script.result().isValid());
        QCOMPARE(script.errorInfo().code, int(AppleScript::ApiError::NotSupported));
    }

    void openUrl()
    {
        DesktopServicesOpenedUrls opened;
        // With a handler for this made-up scheme, the URL reaches the slot and no program is
        // started.
        QDesktopServices::setUrlHandler(QStringLiteral("corvantatest"), &opened, "open");
        QVERIFY(DesktopServices::openUrl(QUrl(QStringLiteral("corvantatest://host/a"))));
        QDesktopServices::unsetUrlHandler(QStringLiteral("corvantatest"));
        QCOMPARE(opened.urls, QList<QUrl> {QUrl(QStringLiteral("corvantatest://host/a"))});
    }

    // Without a file manager service on the bus, the folder is opened; on
    // KDE 4 the file manager is asked directly instead.
    void selectInFileBrowser_data()
    {
        QTest::addColumn<QByteArray>("kdeSessionVersion");
        QTest::addColumn<bool>("folderOpened");
        QTest::newRow("other desktop") << QByteArray() << true;
        QTest::newRow("KDE 4") << QByteArray("4") << false;
    }

    void selectInFileBrowser()
    {
        QFETCH(QByteArray, kdeSessionVersion);
        QFETCH(bool, folderOpened);

        QTemporaryDir dir;
        // The quotes, comma and spaces would split or end an argument that is not quoted properly.
        // The PDF named below is not created; only its folder exists.
        const QString folder = dir.filePath(QStringLiteral("a \"quoted\", folder"));
        QVERIFY(QDir().mkpath(folder));
        const QString file = folder + QStringLiteral("/b,c.pdf");

        ScopedEnvironment environment;
        // No socket exists at this address, so the session bus cannot be reached and no file
        // manager answers there.
        environment.set("DBUS_SESSION_BUS_ADDRESS", "unix:path=" + dir.filePath("no-bus").toUtf8());
        environment.set("KDE_SESSION_VERSION", kdeSessionVersion);
        environment.set("PATH", "/usr/bin:/bin");
        DesktopServicesOpenedUrls opened;
        QDesktopServices::setUrlHandler(QStringLiteral("file"), &opened, "open");
        DesktopServices::selectInFileBrowser(file);
        // Unregistered before the comparison, because a failing QCOMPARE returns at once and would
        // skip it.
        QDesktopServices::unsetUrlHandler(QStringLiteral("file"));

        // The folder is expected, not the file in it. In the KDE 4 row the handler must receive
        // nothing at all.
        const QList<QUrl> expected {QUrl::fromLocalFile(folder)};
        QCOMPARE(opened.urls, folderOpened ? expected : QList<QUrl>());
    }

    void supportLink()
    {
        const QUrl url
                = SupportLink::forError(QStringLiteral("SyncError"), QStringLiteral("Failed"));
        QCOMPARE(url.scheme(), QStringLiteral("https"));
        QCOMPARE(url.host(), QStringLiteral("support.corvanta.com"));
        const QUrlQuery query(url);
        // Comparing the list also fixes the order of the items. They are decoded first, so the
        // texts can be written plainly.
        QCOMPARE(query.queryItems(QUrl::FullyDecoded),
                 (QList<QPair<QString, QString>> {
                         {"platform", Platform::operatingSystemVersionString()},
                         {"error_type", "SyncError"},
                         {"error_message", "Failed"}}));
        QVERIFY(!query.hasQueryItem(QStringLiteral("error_code")));
    }

    void supportLinkWithCodeAndLongMessage()
    {
        // Unescaped, the & would end the item and the # would start the fragment. The text has 12
        // + 2000 characters and is cut to 1024, leaving 1012 of the x's. The limit counts
        // characters before percent-encoding, which would lengthen them.
        const QString message = QStringLiteral("a&b=c#d e%f+") + QString(2000, QLatin1Char('x'));
        const QUrl url = SupportLink::forError(QStringLiteral("type"), message, 0);
        const QUrlQuery query(url);
        QCOMPARE(query.queryItemValue(QStringLiteral("error_message"), QUrl::FullyDecoded),
                 message.left(1024));
        // Zero is a code too.
        QCOMPARE(query.queryItemValue(QStringLiteral("error_code")), QStringLiteral("0"));
        QCOMPARE(query.queryItems().last().first, QStringLiteral("error_code"));
        QCOMPARE(QUrlQuery(SupportLink::forError("t", "m", -42)).queryItemValue("error_code"),
                 QStringLiteral("-42"));
    }

    void supportLinkFromSetting()
    {
        Settings *settings = Settings::global();
        // An address that already has a query, held for this run only.
        settings->setValue(Settings::Debug_SupportLink,
                           QStringLiteral("http://127.0.0.1:9/help?lang=en"),
                           Settings::RunOnlyStorage);
        const QUrl url
                = SupportLink::forError(QStringLiteral("type"), QStringLiteral("message"), 7);
        // Removed before the checks, so a failure does not leave later tests with this address.
        settings->remove(Settings::Debug_SupportLink);

        QCOMPARE(url.adjusted(QUrl::RemoveQuery), QUrl(QStringLiteral("http://127.0.0.1:9/help")));
        const QUrlQuery query(url);
        // The item from the setting comes first, followed by the platform, error type, message and
        // code: 1 + 4 = 5.
        QCOMPARE(query.queryItems().size(), 5);
        QCOMPARE(query.queryItems().first(),
                 qMakePair(QStringLiteral("lang"), QStringLiteral("en")));
        QCOMPARE(query.queryItemValue(QStringLiteral("error_code")), QStringLiteral("7"));
    }

    void installIdIsStableAcrossRuns()
    {
        // With nothing stored, the first child has to create an identifier.
        storeInstallId(QVariant());
        const QStringList first = installIdsFromNewProcess();
        QCOMPARE(first.size(), 2);
        QCOMPARE(first.at(0), first.at(1));
        // 32 hexadecimal digits and 4 hyphens.
        QCOMPARE(first.at(0).size(), 36); // a uuid without braces
        bool ok = false;
        Corvanta::Uuid::fromString(first.at(0), &ok);
        QVERIFY(ok);

        QCOMPARE(installIdsFromNewProcess(), first);
        // Picks up what the children wrote before the value is read in this process.
        Settings::global()->store()->sync();
        QCOMPARE(Settings::global()->value(Settings::General_InstallIdentifier).toString(),
                 first.at(0));

        // A stored identifier is taken as it is.
        storeInstallId(QStringLiteral("stored-identifier"));
        QCOMPARE(installIdsFromNewProcess().value(0), QStringLiteral("stored-identifier"));
        // Leaves no made-up identifier behind in the settings file.
        storeInstallId(QVariant());
    }

    void identifier()
    {
        const QString id = SystemIdentifier::installId();
        QVERIFY(!id.isEmpty());
        QVERIFY(!id.contains(QLatin1Char('{')));
        QCOMPARE(SystemIdentifier::installId(), id);
        QCOMPARE(SystemIdentifier::identifier(SystemIdentifier::InstallIdFormat), id);
        // Any format other than the known one, such as 1 or -1, gives an empty string instead of
        // falling back to the identifier.
        QVERIFY(SystemIdentifier::identifier(1).isEmpty());
        QVERIFY(SystemIdentifier::identifier(-1).isEmpty());
        storeInstallId(QVariant());
    }

    void processOutputWithoutZeroBytes()
    {
        ProcessXpCompatible process;
        // Starts from the full environment, since the child is this same program and may need the
        // same variables to load.
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // This variable makes the executable run the named child function instead of the tests.
        environment.insert(QStringLiteral("CORVANTA_TEST_CHILD"),
                           QStringLiteral("writeOutputWithZeroBytes"));
        process.setProcessEnvironment(environment);
        process.start(QCoreApplication::applicationFilePath(), QStringList());
        QVERIFY(process.waitForFinished(20000));
        // The zeros are dropped wherever they stand: between the letters here, and also at the
        // start in the error output.
        QCOMPARE(process.readAllStandardOutput(), QByteArray("out"));
        QCOMPARE(process.readAllStandardError(), QByteArray("err"));
        // The length is passed because the constructor would otherwise stop at the first zero and
        // have nothing to remove.
        QCOMPARE(ProcessXpCompatible::cleanByteArray(QByteArray("\0\0", 2)), QByteArray(""));
    }

    void baseStyleUnderProxies()
    {
        QStyle *fusion = QStyleFactory::create(QStringLiteral("Fusion"));
        QVERIFY(fusion);
        QCOMPARE(findBaseStyle(fusion), fusion);
        // Each proxy takes the style it wraps over.
        auto *inner = new QProxyStyle(fusion);
        QCOMPARE(findBaseStyle(inner), fusion);
        // On the stack as the outermost style, it frees inner when it is destroyed, and inner
        // frees fusion.
        Corvanta::ProxyStyle outer(inner);
        // Two proxies lie above the base style, so unwrapping just one would return inner.
        QCOMPARE(findBaseStyle(&outer), fusion);
    }

    void bitBucketSwallowsEverything()
    {
        BitBucket bucket;
        // The constructor opens the device; no open() call is needed before writing.
        QVERIFY(bucket.isOpen());
        QCOMPARE(bucket.write("abc"), qint64(3));
        QCOMPARE(bucket.write(QByteArray(100000, 'x')), qint64(100000));
        char buffer[4];
        // Reading reports -1 rather than 0 bytes, even after the writes above, so nothing written
        // can be read back.
        QCOMPARE(bucket.read(buffer, sizeof buffer), qint64(-1));

        QTextStream stream(&bucket);
        stream << "text" << 42;
        // QTextStream buffers its output, so the status says something about the device only after
        // a flush.
        stream.flush();
        QCOMPARE(stream.status(), QTextStream::Ok);
    }
};

// The moc include below covers both QObject classes defined here, including the slot that
// QDesktopServices calls by name.
CORVANTA_TEST_CLASS(SystemServicesTest)
#include "tst_SystemServices.moc"
