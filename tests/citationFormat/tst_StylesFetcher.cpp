#include "common/TestHttpServer.h"
#include "common/TestRegistry.h"

#include "StyleFixtures.h"
#include "citationFormat/FakeStyleRepositoryClient.h"
#include "citationFormat/StylesFetcher.h"
#include "shared/settings/Settings.h"
#include "shared/text/DateUtils.h"

#include <QSignalSpy>
#include <QtTest>

using namespace StyleFixtures;

namespace {

// A repository that serves the styles it was given, answering through the
// event loop as a web repository does, and writes down what it was asked.
class ScriptedRepository : public StyleRepositoryClient
{
public:
    QHash<QString, QByteArray> styles;
    QStringList updated;
    QStringList fetched;
    QList<QList<StyleVersion>> checks;
    // Files of the user's style folder at each fetch.
    QList<QStringList> userFilesAtFetch;

    void checkForUpdates(const QList<StyleVersion> &versions) override
    {
        checks.append(versions);
        QMetaObject::invokeMethod(
                this, [this] { emit updateCheckSuccess(updated); }, Qt::QueuedConnection);
    }

    void fetchStyle(const QString &id) override
    {
        fetched.append(id);
        userFilesAtFetch.append(
                QDir(Locations::userCitationStyles()).entryList(QDir::Files, QDir::Name));
        QMetaObject::invokeMethod(
                this,
                [this, id] {
                    if (styles.contains(id))
                        emit fetchedStyle(styles.value(id));
                    else
                        emit fetchFailed(QStringLiteral("Fetching style failed: no such style"));
                },
                Qt::QueuedConnection);
    }

    void searchStyles(const QString &, int, int) override { }
};

QStringList filesIn(const QString &folder)
{
    return QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::Name);
}

// A style text padded with a comment to exactly the given size.
QByteArray styleOfSize(const Style &style, int size)
{
    QByteArray xml = styleXml(style);
    const QByteArray open = "<!--";
    const QByteArray close = "-->\n";
    const int padding = size - xml.size() - open.size() - close.size();
    return xml + open + QByteArray(qMax(padding, 0), 'x') + close;
}

} // namespace

class StylesFetcherTest : public QObject
{
    Q_OBJECT

    ScriptedRepository *m_repository = nullptr;
    StylesFetcher *m_fetcher = nullptr;

    static Style fixture(const QString &name) { return Style(fixtureId(name), name.toUpper()); }

    // Waits for the end of the operation: the installed style's id, or the
    // error with its id.
    struct Outcome
    {
        QStringList installed;
        QList<QPair<StylesFetcher::DownloadFromUrlError, QString>> errors;
    };

    Outcome waitForEnd(int settleMs = 200)
    {
        QSignalSpy installed(m_fetcher, &StylesFetcher::styleInstalled);
        QSignalSpy failed(m_fetcher, &StylesFetcher::downloadCslFromUrlError);
        if (!TestTime::waitFor([&] { return installed.count() + failed.count() > 0; }, 20000))
            return Outcome();
        // Nothing else follows.
        QTest::qWait(settleMs);
        Outcome outcome;
        for (const QList<QVariant> &arguments : installed)
            outcome.installed.append(arguments.at(0).toString());
        for (const QList<QVariant> &arguments : failed)
            outcome.errors.append({arguments.at(0).value<StylesFetcher::DownloadFromUrlError>(),
                                   arguments.at(1).toString()});
        return outcome;
    }

private slots:
    void initTestCase()
    {
        Document::initClass();
        clearUserStyles();
    }

    void init()
    {
        m_repository = new ScriptedRepository;
        m_fetcher = new StylesFetcher(m_repository);
    }

    void cleanup()
    {
        delete m_fetcher;
        StylesFetcher::setMaximumCslSize(512000);
        Settings::global()->remove(Settings::General_LastAutomaticStylesUpdate);
        clearUserStyles();
    }

    void savesUnderTheFirstFreeName()
    {
        const Style apa = fixture(QStringLiteral("apa"));
        write(Locations::userCitationStyles(), QStringLiteral("apa.csl"), "taken");
        write(Locations::userCitationStyles(), QStringLiteral("apa1.csl"), "taken");
        m_repository->styles.insert(apa.id, styleXml(apa));

        m_fetcher->downloadAndAddCsl(apa.id);
        const Outcome outcome = waitForEnd();
        QCOMPARE(outcome.installed, QStringList {apa.id});
        QVERIFY(outcome.errors.isEmpty());
        QFile saved(QDir(Locations::userCitationStyles()).filePath(QStringLiteral("apa2.csl")));
        QVERIFY(saved.open(QIODevice::ReadOnly));
        QCOMPARE(saved.readAll(), styleXml(apa));
        QVERIFY(CslStyles::instance()->isAvailable(apa.id));
    }

    void namesThatWouldHideTheFile_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("fileName");
        QTest::newRow("id ending in a slash")
                << QStringLiteral("http://fixtures.example.org/styles/") << "UnknownName.csl";
        QTest::newRow("name starting with a dot")
                << QStringLiteral("http://fixtures.example.org/styles/.geo") << "geo.csl";
    }

    void namesThatWouldHideTheFile()
    {
        QFETCH(QString, id);
        QFETCH(QString, fileName);
        const Style style(id, QStringLiteral("Hidden"));
        m_repository->styles.insert(id, styleXml(style));

        m_fetcher->downloadAndAddCsl(id);
        QCOMPARE(waitForEnd().installed, QStringList {id});
        QCOMPARE(filesIn(Locations::userCitationStyles()), QStringList {fileName});
        QVERIFY(CslStyles::instance()->isAvailable(id));
    }

    void dependentStyleBringsItsMissingParent()
    {
        const Style parent = fixture(QStringLiteral("parent"));
        Style dependent = fixture(QStringLiteral("dependent"));
        dependent.parent = parent.id;
        m_repository->styles.insert(parent.id, styleXml(parent));
        m_repository->styles.insert(dependent.id, styleXml(dependent));

        m_fetcher->downloadAndAddCsl(dependent.id);
        const Outcome outcome = waitForEnd(500);
        QCOMPARE(outcome.installed, QStringList {parent.id});
        QVERIFY(outcome.errors.isEmpty());
        QCOMPARE(m_repository->fetched, QStringList({dependent.id, parent.id}));
        QCOMPARE(filesIn(Locations::userCitationStyles()), QStringList {"dependent.csl"});
        QCOMPARE(filesIn(Locations::userCitationStylesParents()), QStringList {"parent.csl"});
        QVERIFY(CslStyles::instance()->isAvailable(dependent.id));
        QVERIFY(CslStyles::instance()->isAvailable(parent.id));
    }

    void dependentStyleWithItsParentInstalledEnds()
    {
        const Style parent = fixture(QStringLiteral("parent"));
        writeUserStyle(QStringLiteral("parent.csl"), parent);
        CslStyles::instance()->readLocalStyles();
        Style dependent = fixture(QStringLiteral("dependent"));
        dependent.parent = parent.id;
        m_repository->styles.insert(dependent.id, styleXml(dependent));

        m_fetcher->downloadAndAddCsl(dependent.id);
        const Outcome outcome = waitForEnd();
        QCOMPARE(outcome.installed, QStringList {dependent.id});
        QCOMPARE(m_repository->fetched, QStringList {dependent.id});
    }

    void repositoryBodyThatCannotBeSavedEnds_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("id");
        const QString id = fixtureId(QStringLiteral("broken"));
        QTest::newRow("not a style") << QByteArray("<html><body>Sorry</body></html>") << id;
        // A file name longer than the file system allows cannot be created.
        const QString longId = fixtureId(QString(300, QLatin1Char('n')));
        QTest::newRow("cannot be written")
                << styleXml(Style(longId, QStringLiteral("Long"))) << longId;
    }

    void repositoryBodyThatCannotBeSavedEnds()
    {
        QFETCH(QByteArray, body);
        QFETCH(QString, id);
        m_repository->styles.insert(id, body);

        m_fetcher->downloadAndAddCsl(id);
        const Outcome outcome = waitForEnd();
        QVERIFY(outcome.installed.isEmpty());
        QCOMPARE(outcome.errors.size(), 1);
        QCOMPARE(outcome.errors.first().first, StylesFetcher::NotCslFile);
        QCOMPARE(outcome.errors.first().second, id);
        QVERIFY(filesIn(Locations::userCitationStyles()).isEmpty());
    }

    void downloadsFromAnAddress_data()
    {
        QTest::addColumn<int>("size");
        QTest::addColumn<int>("announced"); // -1: the body's size
        QTest::addColumn<bool>("installed");
        QTest::newRow("at the limit") << 512000 << -1 << true;
        QTest::newRow("one byte over") << 512001 << -1 << false;
        QTest::newRow("announced one byte over") << 2000 << 512001 << false;
    }

    void downloadsFromAnAddress()
    {
        QFETCH(int, size);
        QFETCH(int, announced);
        QFETCH(bool, installed);
        const Style style = fixture(QStringLiteral("sized"));
        const QByteArray body = styleOfSize(style, size);
        QCOMPARE(body.size(), size);
        TestHttpServer server;
        server.setHandler([&](const TestHttpServer::Request &) {
            TestHttpServer::Response response
                    = TestHttpServer::text(200, body, "application/vnd.citationstyles.style+xml");
            response.contentLength = announced;
            return response;
        });

        m_fetcher->fetchAndAddCslFromUrl(
                CorvantaUrl(server.url(QStringLiteral("/sized.csl")).toString()));
        const Outcome outcome = waitForEnd();
        if (installed) {
            QCOMPARE(outcome.installed, QStringList {style.id});
            QVERIFY(outcome.errors.isEmpty());
            QCOMPARE(CslStyles::instance()->selectedStyleId(), style.id);
            QCOMPARE(filesIn(Locations::userCitationStyles()), QStringList {"sized.csl"});
        } else {
            QVERIFY(outcome.installed.isEmpty());
            QCOMPARE(outcome.errors.size(), 1);
            QCOMPARE(outcome.errors.first().first, StylesFetcher::FileTooLarge);
            QCOMPARE(StylesFetcher::downloadFromUrlErrorUserString(outcome.errors.first().first),
                     QStringLiteral("File is larger than the limit of 500 KB."));
            QVERIFY(filesIn(Locations::userCitationStyles()).isEmpty());
        }
    }

    void failedDownloadsSayWhy_data()
    {
        QTest::addColumn<QString>("address"); // "%1": the test server
        QTest::addColumn<int>("error");
        const QString closed = QStringLiteral("http://127.0.0.1:%1/style.csl").arg(TestHttpServer::closedPort());
        QTest::newRow("not found") << "%1/missing.csl" << int(StylesFetcher::PageNotFound);
        QTest::newRow("a page, not a style") << "%1/page.html" << int(StylesFetcher::NotCslFile);
        QTest::newRow("unknown scheme")
                << "gopher://127.0.0.1/style.csl" << int(StylesFetcher::UnsupportedProtocol);
        QTest::newRow("local file") << QStringLiteral("file://") + Locations::userCitationStyles()
                        + QStringLiteral("/../page.csl")
                                    << int(StylesFetcher::UnsupportedProtocol);
        QTest::newRow("closed port") << closed << int(StylesFetcher::ConnectionError);
    }

    void failedDownloadsSayWhy()
    {
        QFETCH(QString, address);
        QFETCH(int, error);
        TestHttpServer server;
        server.setHandler([](const TestHttpServer::Request &request) {
            if (request.path() == "/page.html")
                return TestHttpServer::text(200, "<html><body>Styles</body></html>", "text/html");
            return TestHttpServer::text(404, "not found");
        });
        // A style beside the data folder that only a file address reaches.
        write(Locations::userCitationStyles() + QStringLiteral("/.."), QStringLiteral("page.csl"),
              styleXml(fixture(QStringLiteral("local"))));

        m_fetcher->fetchAndAddCslFromUrl(
                CorvantaUrl(address.contains(QLatin1String("%1"))
                                    ? address.arg(server.url(QString()).toString())
                                    : address));
        const Outcome outcome = waitForEnd();
        QVERIFY(outcome.installed.isEmpty());
        QCOMPARE(outcome.errors.size(), 1);
        QCOMPARE(int(outcome.errors.first().first), error);
        QVERIFY(filesIn(Locations::userCitationStyles()).isEmpty());
    }

    void repositoryMissFallsBackToTheIdAsAddress()
    {
        TestHttpServer server;
        const Style served(server.url(QStringLiteral("/styles/served")).toString(),
                           QStringLiteral("Served"));
        server.setHandler([&](const TestHttpServer::Request &request) {
            if (request.path() == "/styles/served")
                return TestHttpServer::text(200, styleXml(served), "text/xml");
            return TestHttpServer::text(404, "not found");
        });
        QSignalSpy fetchFailed(m_fetcher, &StylesFetcher::fetchCslFailed);

        m_fetcher->downloadAndAddCsl(served.id);
        QCOMPARE(waitForEnd().installed, QStringList {served.id});
        QCOMPARE(fetchFailed.count(), 1);
        QCOMPARE(server.requestsTo("/styles/served").size(), 1);
        QVERIFY(CslStyles::instance()->isAvailable(served.id));

        // A miss there is reported under the id that was asked for.
        const QString missing = server.url(QStringLiteral("/styles/missing")).toString();
        m_fetcher->downloadAndAddCsl(missing);
        const Outcome outcome = waitForEnd();
        QCOMPARE(outcome.errors.size(), 1);
        QCOMPARE(outcome.errors.first().first, StylesFetcher::PageNotFound);
        QCOMPARE(outcome.errors.first().second, missing);

        // A later operation's failure names its own id, not the earlier one.
        const QString other = QStringLiteral("gopher://example.org/other");
        m_fetcher->downloadStyle(other, CslStyles::DownloadOnly);
        const Outcome later = waitForEnd();
        QCOMPARE(later.errors.size(), 1);
        QCOMPARE(later.errors.first().second, other);
    }

    void limitIsSharedByEveryFetcher()
    {
        StylesFetcher::setMaximumCslSize(1000000);
        QCOMPARE(StylesFetcher::downloadFromUrlErrorUserString(StylesFetcher::FileTooLarge),
                 QStringLiteral("File is larger than the limit of 977 KB."));
        QCOMPARE(StylesFetcher::downloadFromUrlErrorUserString(StylesFetcher::PageNotFound),
                 QStringLiteral("Page not found."));
        QCOMPARE(StylesFetcher::downloadFromUrlErrorUserString(
                         StylesFetcher::DownloadFromUrlError(42)),
                 QStringLiteral("No error."));
    }

    void automaticUpdateWithNothingNewOnlyRecordsItsRun()
    {
        QCOMPARE(Settings::global()->value(Settings::General_LastAutomaticStylesUpdate).toUInt(),
                 0u);
        const quint32 before = DateUtils::currentUnixTimestamp();
        m_fetcher->updateAllStylesIfNeeded();
        QCOMPARE(m_repository->checks.size(), 1);
        QCOMPARE(m_repository->checks.first().size(),
                 CslStyles::instance()->allAvailableStyles().size());
        QTRY_VERIFY(Settings::global()->value(Settings::General_LastAutomaticStylesUpdate).toUInt()
                    >= before);
        QVERIFY(m_repository->fetched.isEmpty());

        // It runs once.
        m_fetcher->updateAllStylesIfNeeded();
        QCOMPARE(m_repository->checks.size(), 1);
    }

    void automaticUpdateFetchesOneStyleAfterAnother()
    {
        const Style first = fixture(QStringLiteral("first"));
        const Style second = fixture(QStringLiteral("second"));
        for (const Style &style : {first, second}) {
            writeUserStyle(style.title.toLower() + QStringLiteral(".csl"), style);
            Style newer = style;
            newer.updated = QStringLiteral("2024-05-01T00:00:00+00:00");
            m_repository->styles.insert(style.id, styleXml(newer));
        }
        CslStyles::Pointer registry = CslStyles::instance();
        registry->readLocalStyles();
        const QString selected = registry->selectedStyleId();
        const QStringList recent = registry->getRecentlyUsedStyleIds();
        m_repository->updated = QStringList({first.id, second.id});

        m_fetcher->updateAllStylesIfNeeded();
        QTRY_VERIFY(Settings::global()->value(Settings::General_LastAutomaticStylesUpdate).toUInt()
                    != 0);
        QCOMPARE(m_repository->fetched, QStringList({first.id, second.id}));
        // The second fetch starts once the first style is saved.
        QCOMPARE(m_repository->userFilesAtFetch.at(1),
                 QStringList({"first.csl", "first1.csl", "second.csl"}));
        // Installed only: neither selected nor remembered.
        QCOMPARE(registry->selectedStyleId(), selected);
        QCOMPARE(registry->getRecentlyUsedStyleIds(), recent);
    }

    void updateCheckMarksTheRegistryWhenNotAutomatic()
    {
        const Style mine = fixture(QStringLiteral("mine"));
        writeUserStyle(QStringLiteral("mine.csl"), mine);
        CslStyles::Pointer registry = CslStyles::instance();
        registry->readLocalStyles();
        m_repository->updated = QStringList {mine.id};

        m_fetcher->checkForAvailableUpdates();
        QTRY_VERIFY(registry->getStyleInformationFromStyleId(mine.id).updateAvailable);
        QVERIFY(m_repository->fetched.isEmpty());
        QCOMPARE(Settings::global()->value(Settings::General_LastAutomaticStylesUpdate).toUInt(),
                 0u);
    }

    void fakeRepositoryServesTheProgramsStyles()
    {
        const QString apaId = repository + QStringLiteral("apa");
        const QHash<QString, QString> paths {{apaId, QStringLiteral("citationStyles-1.0/apa.csl")}};
        FakeStyleRepositoryClient fake;
        fake.setStylePaths(paths);
        QSignalSpy fetched(&fake, &StyleRepositoryClient::fetchedStyle);
        QSignalSpy failed(&fake, &StyleRepositoryClient::fetchFailed);
        QSignalSpy checked(&fake, &StyleRepositoryClient::updateCheckSuccess);

        fake.fetchStyle(apaId);
        fake.fetchStyle(QStringLiteral("http://example.org/unknown"));
        QCOMPARE(fetched.count(), 0);
        QTRY_COMPARE(fetched.count() + failed.count(), 2);
        QCOMPARE(fetched.at(0).at(0).toByteArray(), systemStyle(QStringLiteral("apa")));
        QCOMPARE(failed.at(0).at(0).toString(),
                 QStringLiteral("Error downloading http://example.org/unknown"));

        fake.checkForUpdates({{apaId, QDateTime()}, {QStringLiteral("b"), QDateTime()}});
        QCOMPARE(fake.updateCheckCount(), 1);
        QCOMPARE(checked.at(0).at(0).toStringList(), QStringList({apaId, QStringLiteral("b")}));

        // Through a fetcher: the copy is saved in the user's folder.
        auto *served = new FakeStyleRepositoryClient;
        served->setStylePaths(paths);
        StylesFetcher fetcher(served);
        QSignalSpy installed(&fetcher, &StylesFetcher::styleInstalled);
        fetcher.downloadAndAddCsl(apaId);
        QTRY_COMPARE(installed.count(), 1);
        QCOMPARE(installed.at(0).at(0).toString(), apaId);
        QCOMPARE(filesIn(Locations::userCitationStyles()), QStringList {"apa.csl"});
    }
};

CORVANTA_TEST_CLASS(StylesFetcherTest)
#include "tst_StylesFetcher.moc"
