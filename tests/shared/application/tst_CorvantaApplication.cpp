/*
 * Checks the application object's identity, last-run version, link queue, startup log and launcher
 * path. Most of this needs a real application object, so a child process builds one, plays the
 * events and prints each result as a "key=value" line. initTestCase() runs that child once and
 * stores the lines in m_facts, which the test functions then compare. Only launcherPath() and the
 * build values are read directly in the test process.
 */
#include "common/TestRegistry.h"
#include "common/LogCapture.h"
#include "common/ScopedEnvironment.h"

#include <QFileOpenEvent>
#include <QIcon>
#include <QTimer>
#include <QtTest>

#include "shared/application/BuildConfiguration.h"
#include "shared/application/CorvantaApplication.h"

#include <cstdio>

namespace {

// One fact per line, read back by initTestCase(). The value may hold "=", but a line break in it
// would split the fact.
void printApplicationFact(const char *key, const QString &value)
{
    std::printf("%s=%s\n", key, qPrintable(value));
}

// Sends the events in order and returns "1" or "0" for each, joined by commas, to show which ones
// were taken. It owns the events.
QString sendFileOpenEvents(CorvantaApplication &application, const QList<QFileOpenEvent *> &events)
{
    QStringList handled;
    for (QFileOpenEvent *event : events) {
        handled.append(QCoreApplication::sendEvent(&application, event) ? QStringLiteral("1")
                                                                        : QStringLiteral("0"));
        // sendEvent() does not take ownership, unlike postEvent(), so the event is deleted here.
        delete event;
    }
    return handled.join(QLatin1Char(','));
}

// A whole application object in a process of its own; prints what it sees.
int runApplicationObject(int &argc, char **argv)
{
    std::unique_ptr<CorvantaApplication> application = CorvantaApplication::create(argc, argv);
    printApplicationFact("organization", QCoreApplication::organizationName());
    printApplicationFact("domain", QCoreApplication::organizationDomain());
    printApplicationFact("name", QCoreApplication::applicationName());
    printApplicationFact("version", QCoreApplication::applicationVersion());
    printApplicationFact("noMenuIcons",
                         QString::number(application->testAttribute(Qt::AA_DontShowIconsInMenus)));
    QStringList sizes;
    for (const QSize &size : QApplication::windowIcon().availableSizes())
        sizes.append(QString::number(size.width()));
    printApplicationFact("iconSizes", sizes.join(QLatin1Char(',')));

    // Read before the first write, to show that a fresh profile has no last version.
    printApplicationFact("lastRunVersion", application->lastRunVersion());
    application->setLastRunVersion(QStringLiteral("1.18.0"));
    printApplicationFact("lastRunVersionSet", application->lastRunVersion());

    QStringList links;
    // Connected before any event is sent, so a link handed on too early would show up in
    // "whileQueued".
    QObject::connect(application.get(), &CorvantaApplication::handleLink,
                     [&links](const QString &link) { links.append(link); });
    // Before a window is ready: queued, nothing is handed on.
    const QString handled = sendFileOpenEvents(
            *application,
            {new QFileOpenEvent(QStringLiteral("/tmp/first.pdf")),
             new QFileOpenEvent(QUrl(QStringLiteral("corvanta://signIn"))),
             new QFileOpenEvent(QUrl()),
             new QFileOpenEvent(QUrl(QStringLiteral("corvanta://bad host/x/y"))),
             new QFileOpenEvent(QUrl(QStringLiteral("https://host/a?b=c")))});
    printApplicationFact("handled", handled);
    printApplicationFact("whileQueued", links.join(QLatin1Char(' ')));
    // The links are read right after this call with no event loop running, so the replay has to
    // happen inside the call.
    application->setUseLinksQueue(false);
    printApplicationFact("replayed", links.join(QLatin1Char(' ')));
    // Emptied between the steps, so each fact holds only the links of its own step.
    links.clear();
    sendFileOpenEvents(*application, {new QFileOpenEvent(QStringLiteral("/tmp/live.pdf"))});
    printApplicationFact("live", links.join(QLatin1Char(' ')));
    links.clear();
    // The queue can be turned on again after a replay, and must then hold links back as it did at
    // first.
    application->setUseLinksQueue(true);
    sendFileOpenEvents(*application, {new QFileOpenEvent(QStringLiteral("/tmp/later.pdf"))});
    printApplicationFact("queuedAgain", links.join(QLatin1Char(' ')));
    application->setUseLinksQueue(false);
    printApplicationFact("replayedAgain", links.join(QLatin1Char(' ')));

    // Starts only now, so the captured text belongs to execute().
    LogCapture log;
    // The timer fires once execute() runs the event loop. A direct exit(7) here would have no
    // effect, as no loop is running yet.
    QTimer::singleShot(0, application.get(), [] { QCoreApplication::exit(7); });
    printApplicationFact("exitCode", QString::number(application->execute()));
    // simplified() turns line breaks into spaces, which keeps the log on one line as the output
    // format needs. This fact comes last, and initTestCase() relies on that.
    printApplicationFact("log", log.text().simplified());
    return 0;
}

} // namespace

CORVANTA_TEST_APPLICATION_CHILD(applicationObject, runApplicationObject)

class CorvantaApplicationTest : public QObject
{
    Q_OBJECT

private:
    // Filled once by initTestCase() and only read afterwards.
    QMap<QString, QString> m_facts;

private slots:
    // If a check fails here, Qt Test skips the test functions, so none of them compares against
    // missing facts.
    void initTestCase()
    {
        QByteArray output;
        QByteArray errors;
        QCOMPARE(TestRegistry::runChild(QStringLiteral("applicationObject"), &errors, &output), 0);
        for (const QString &line :
             QString::fromUtf8(output).split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
            const int equals = line.indexOf(QLatin1Char('='));
            m_facts.insert(line.left(equals), line.mid(equals + 1));
        }
        // "log" is printed last, so its presence shows that the child got through all its steps.
        QVERIFY2(m_facts.contains(QStringLiteral("log")), errors.constData());
    }

    void identity()
    {
        QCOMPARE(m_facts.value("organization"), QStringLiteral("Corvanta Ltd."));
        QCOMPARE(m_facts.value("domain"), BuildConfiguration::domain());
        QCOMPARE(m_facts.value("name"), QStringLiteral("Corvanta Dorazer"));
        QCOMPARE(m_facts.value("version"), QStringLiteral("1.19.8"));
        QCOMPARE(m_facts.value("noMenuIcons"), QStringLiteral("1"));
        QCOMPARE(m_facts.value("iconSizes"), QStringLiteral("128,64,48,32,22,16,8"));
        QVERIFY(!BuildConfiguration::isDevelopmentBuild());
        QCOMPARE(BuildConfiguration::buildVersion(), QStringLiteral("86483e8"));
    }

    void lastRunVersion()
    {
        QCOMPARE(m_facts.value("lastRunVersion"), QString());
        QCOMPARE(m_facts.value("lastRunVersionSet"), QStringLiteral("1.18.0"));
    }

    void linksWaitForTheWindowAndReplayOldestFirst()
    {
        // Every file-open event is taken, also one without a usable link.
        QCOMPARE(m_facts.value("handled"), QStringLiteral("1,1,1,1,1"));
        // Being taken and being handed on are separate: all five events were accepted, yet no link
        // came out so far.
        QCOMPARE(m_facts.value("whileQueued"), QString());
        // A valid URL comes as its text (hosts in lower case); an invalid link
        // of the scheme in the form CorvantaUrl gives it.
        QCOMPARE(m_facts.value("replayed"),
                 QStringLiteral("/tmp/first.pdf corvanta://signin corvanta://csl:/x/y "
                                "https://host/a?b=c"));
        // With the queue off, a link is handed on while its event is being handled.
        QCOMPARE(m_facts.value("live"), QStringLiteral("/tmp/live.pdf"));
        QCOMPARE(m_facts.value("queuedAgain"), QString());
        QCOMPARE(m_facts.value("replayedAgain"), QStringLiteral("/tmp/later.pdf"));
    }

    void executeLogsStartupTime()
    {
        // The code passed to exit() in the child comes back from execute() unchanged.
        QCOMPARE(m_facts.value("exitCode"), QStringLiteral("7"));
        QVERIFY2(QRegularExpression(QStringLiteral("execute: startup took \\d+ ms"))
                         .match(m_facts.value("log"))
                         .hasMatch(),
                 qPrintable(m_facts.value("log")));
    }

    void launcherPath()
    {
        ScopedEnvironment environment;
        // An empty variable counts as none, so the paths are those of the running program.
        environment.set("CORVANTA_GENERIC", QByteArray());
        QCOMPARE(CorvantaApplication::launcherFilePath(), QCoreApplication::applicationFilePath());
        QCOMPARE(CorvantaApplication::launcherDirPath(), QCoreApplication::applicationDirPath());

        // The bytes c3 a4 are the UTF-8 form of U+00E4, so the value must be decoded as UTF-8
        // under the test's locale, and the space in the folder name must survive. The folder is
        // the same path without its last part.
        environment.set("CORVANTA_GENERIC", "/opt/corvanta dorazer/bin/start-\xc3\xa4.sh");
        QCOMPARE(CorvantaApplication::launcherFilePath(),
                 QStringLiteral("/opt/corvanta dorazer/bin/start-\u00e4.sh"));
        QCOMPARE(CorvantaApplication::launcherDirPath(),
                 QStringLiteral("/opt/corvanta dorazer/bin"));
    }
};

CORVANTA_TEST_CLASS(CorvantaApplicationTest)
#include "tst_CorvantaApplication.moc"
