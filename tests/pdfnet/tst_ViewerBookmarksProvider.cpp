/*
 * Checks how a provider gathers a document's outline from two sources: the one embedded in the
 * PDF, read by a worker through a backend from a factory, and the table of contents from the
 * enrichment service, played here by a test server. A fetching test sets the server's answers,
 * passes the probe's factory to a provider, calls fetch() with a path and a file hash, and
 * compares sources, titles, scores or signals. The probe counts backends and can hold the worker
 * at a gate, which lets a test decide which source ends first. Recorded errors and bookmark
 * targets are checked without a fetch.
 */
#include "common/ApiTestEnvironment.h"
#include "common/TestRegistry.h"
#include "common/ThreadGate.h"

#include "pdfViewer/ViewerBookmarksProvider.h"

#include <QAtomicInt>
#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <functional>
#include <thread>

#include "pdfViewer/EntityAnnotationProvider.h"
#include "pdfViewer/PdfBackend.h"
#include "pdfnet/TestPdfWriter.h"
#include "shared/utils/WithFunctionFactory.h"

// Backends for the provider's worker: counts those made and released, and
// holds each extraction at a gate when one is given.
struct BookmarksBackendProbe
{
    // Shared and atomic, because the factory's function raises the counts on the worker's side
    // while the test reads them.
    QSharedPointer<QAtomicInt> made {new QAtomicInt(0)};
    QSharedPointer<QAtomicInt> released {new QAtomicInt(0)};
    // Null means no waiting. Set it before calling factory(), which copies the pointer: a gate set
    // later is not seen by that factory.
    QSharedPointer<ThreadGate> gate;

    QSharedPointer<Factory<PdfBackend>> factory() const
    {
        // The function keeps copies of the shared pointers, so it does not depend on this probe
        // staying alive.
        const QSharedPointer<QAtomicInt> madeCount = made;
        const QSharedPointer<QAtomicInt> releasedCount = released;
        const QSharedPointer<ThreadGate> waitAt = gate;
        using Function = std::function<PdfBackend *()>;
        return QSharedPointer<Factory<PdfBackend>>(
                new WithFunctionFactory<PdfBackend, Function>([madeCount, releasedCount, waitAt]() {
                    // The wait comes before the backend is made and counted, so the count stays at
                    // 0 while the gate is shut.
                    if (waitAt)
                        waitAt->wait();
                    madeCount->ref();
                    PdfBackend *backend = PdfBackend::createBackend();
                    // With no receiver object the lambda runs directly on the thread that destroys
                    // the backend, so the count is already raised when its destructor returns.
                    QObject::connect(backend, &QObject::destroyed,
                                     [releasedCount] { releasedCount->ref(); });
                    return backend;
                }));
    }
};

class ViewerBookmarksProviderTest : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    // Both files are written once in initTestCase(); the tests only read them.
    QString m_outlinePdf;
    QString m_emptyOutlinePdf;

    static QVariantMap outlineRecord(const QString &label, const QVariantList &children = {},
                                     int page = 1)
    {
        // Shared by all calls, so no two records of a run have the same id. Nested records are
        // built before the call for their parent and have lower ids than it.
        static int nextId = 1;
        const QVariantMap position {{QStringLiteral("pageId"), page},
                                    {QStringLiteral("boundingBox"),
                                     QVariantMap {{QStringLiteral("minx"), 50},
                                                  {QStringLiteral("miny"), 600},
                                                  {QStringLiteral("maxx"), 300},
                                                  {QStringLiteral("maxy"), 620}}}};
        QVariantMap record {{QStringLiteral("id"), nextId++},
                            {QStringLiteral("type"), QStringLiteral(".Section")},
                            {QStringLiteral("label"), label},
                            {QStringLiteral("positions"), QVariantList {position}}};
        // A leaf has no "children" key at all, rather than one with an empty list.
        if (!children.isEmpty())
            record.insert(QStringLiteral("children"), children);
        return record;
    }

    // The service answers the table of contents of each hash given, and
    // "no enrichment" for any other.
    static void serveOutlines(ApiTestEnvironment &api, const QHash<QString, QVariantList> &outlines,
                              int delayMs = 0)
    {
        // The table is copied into the handler, because requests arrive after this function has
        // returned.
        api.server.setHandler([outlines, delayMs](const TestHttpServer::Request &request) {
            for (auto it = outlines.cbegin(); it != outlines.cend(); ++it) {
                if (request.path() == "/enrichments/toc/" + it.key().toUtf8() + "/") {
                    TestHttpServer::Response answer = ApiTestEnvironment::json(
                            200, QVariantMap {{QStringLiteral("elements"), it.value()}});
                    // Only a table of contents that was found is delayed; the 404 below is not.
                    answer.delayMs = delayMs;
                    return answer;
                }
            }
            return ApiTestEnvironment::json(404, QVariantMap());
        });
    }

    static QStringList titles(const DocumentBookmarkNode::Pointer &root)
    {
        // Direct children only: the outline file gives Introduction and Methods, but not Sampling.
        // A null root also gives an empty list, so a test that must tell the two apart has to look
        // at the root itself.
        QStringList result;
        if (root) {
            for (const DocumentBookmarkNode::Pointer &child : root->children())
                result.append(child->title());
        }
        return result;
    }

    static bool waitForSuccess(const BookmarksProvider &provider)
    {
        // The limit of 15 seconds is well above the longest delay served here, 1.5 seconds. A
        // fetch that ends in another status is not noticed early: it runs into the limit and gives
        // false.
        return TestTime::waitFor(
                [&provider] { return provider.fetchStatus() == BookmarksProvider::FetchSuccess; },
                15000);
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());

        // Introduction and Methods (with Sampling below it) on pages 1 to 3.
        TestPdfWriter outlined;
        for (int i = 0; i < 3; ++i)
            outlined.addPage();
        // Three entries on two levels, which is the embedded score that scoreCountsThreeLevels()
        // expects.
        outlined.addOutline(
                {{QStringLiteral("Introduction"), 1, {}},
                 {QStringLiteral("Methods"), 2, {{QStringLiteral("Sampling"), 3, {}}}}});
        m_outlinePdf = m_dir.filePath(QStringLiteral("outline.pdf"));
        outlined.save(m_outlinePdf);

        // An outline dictionary without a single entry.
        TestPdfWriter empty;
        empty.addPage();
        empty.addOutline({});
        m_emptyOutlinePdf = m_dir.filePath(QStringLiteral("empty-outline.pdf"));
        empty.save(m_emptyOutlinePdf);
    }

    // Without a file only the service's outline can come.
    void emptyPathStartsNoExtraction()
    {
        ApiTestEnvironment api;
        serveOutlines(api,
                      {{QStringLiteral("f00d"),
                        {outlineRecord(QStringLiteral("Abstract")),
                         outlineRecord(QStringLiteral("Results"))}}});
        BookmarksBackendProbe probe;
        ViewerBookmarksProvider provider(probe.factory(),
                                         QSharedPointer<EntityAnnotationProvider>::create());
        provider.fetch(QString(), QStringLiteral("f00d"));
        QVERIFY(waitForSuccess(provider));

        // Reading a file would need a backend from the factory, so a count of 0 shows that no
        // extraction got that far.
        QCOMPARE(probe.made->loadAcquire(), 0);
        QCOMPARE(provider.availableSources(),
                 QList<BookmarksProvider::SourceType>({BookmarksProvider::EnrichmentService}));
        QCOMPARE(titles(provider.root(BookmarksProvider::EnrichmentService)),
                 QStringList({QStringLiteral("Abstract"), QStringLiteral("Results")}));
        // A source without an outline has a null root, not an empty one.
        QVERIFY(!provider.root(BookmarksProvider::Embedded));
    }

    // An outline without entries, or entities that all fail conversion,
    // make no source.
    void emptyOutlinesGiveNoSource()
    {
        ApiTestEnvironment api;
        // Each of the two records lacks one thing that the conversion needs: this one its label,
        // the next its positions.
        QVariantMap unlabeled = outlineRecord(QStringLiteral("x"));
        unlabeled.remove(QStringLiteral("label"));
        QVariantMap unplaced = outlineRecord(QStringLiteral("Methods"));
        unplaced.remove(QStringLiteral("positions"));
        serveOutlines(api, {{QStringLiteral("f00d"), {unlabeled, unplaced}}});
        // Qt Test fails the function if an expected warning does not appear, so these two lines
        // also prove that both records reached the conversion and were turned down there.
        QTest::ignoreMessage(QtWarningMsg, "No label for entity annotation");
        QTest::ignoreMessage(QtWarningMsg, "Missing position list for annotation");

        BookmarksBackendProbe probe;
        ViewerBookmarksProvider provider(probe.factory(),
                                         QSharedPointer<EntityAnnotationProvider>::create());
        QSignalSpy changed(&provider, &BookmarksProvider::bookmarksChanged);
        provider.fetch(m_emptyOutlinePdf, QStringLiteral("f00d"));
        QVERIFY(waitForSuccess(provider));

        // One backend was made, so the file was looked at and its outline found empty; the
        // extraction was not just skipped.
        QCOMPARE(probe.made->loadAcquire(), 1);
        // Finding nothing still counts as success: the status says that both sources are done, and
        // this list says what they gave.
        QVERIFY(provider.availableSources().isEmpty());
        QCOMPARE(changed.size(), 1); // the clearing at the start only
        QCOMPARE(provider.score(BookmarksProvider::Embedded), 0.0);
        QCOMPARE(provider.score(BookmarksProvider::EnrichmentService), 0.0);
    }

    // Success only when both sources are done, whichever ends last; each
    // tree is published as soon as it is known.
    void succeedsWhenBothSourcesDone_data()
    {
        QTest::addColumn<bool>("extractionLast");
        QTest::newRow("extraction last") << true;
        QTest::newRow("enrichment last") << false;
    }

    void succeedsWhenBothSourcesDone()
    {
        QFETCH(bool, extractionLast);

        ApiTestEnvironment api;
        // In the "enrichment last" row the answer is held back for 1.5 seconds. The extraction has
        // no gate then and must finish within that time for the checks in between to hold.
        serveOutlines(api, {{QStringLiteral("f00d"), {outlineRecord(QStringLiteral("Abstract"))}}},
                      extractionLast ? 0 : 1500);
        BookmarksBackendProbe probe;
        if (extractionLast)
            probe.gate.reset(new ThreadGate);
        ViewerBookmarksProvider provider(probe.factory(),
                                         QSharedPointer<EntityAnnotationProvider>::create());
        // Status changes and the finished signal go into one list, so that their order relative to
        // each other can be checked. Status 1 is Fetching and 2 is FetchSuccess.
        QStringList events;
        connect(&provider, &BookmarksProvider::fetchStatusChanged, this,
                [&events](BookmarksProvider::Status status) {
                    events << QStringLiteral("status %1").arg(int(status));
                });
        connect(&provider, &BookmarksProvider::fetchFinished, this,
                [&events] { events << QStringLiteral("finished"); });

        provider.fetch(m_outlinePdf, QStringLiteral("f00d"));
        QCOMPARE(provider.fetchStatus(), BookmarksProvider::Fetching);
        const BookmarksProvider::SourceType first = extractionLast
                ? BookmarksProvider::EnrichmentService
                : BookmarksProvider::Embedded;
        // The faster source becomes available while the other is held back. The status must stay
        // at Fetching, with no further signal, until the second one is done.
        QTRY_COMPARE_WITH_TIMEOUT(provider.availableSources(),
                                  QList<BookmarksProvider::SourceType>({first}), 10000);
        QCOMPARE(provider.fetchStatus(), BookmarksProvider::Fetching);
        QCOMPARE(events, QStringList({QStringLiteral("status 1")}));

        // The factory holds the same gate object, so this lets the waiting worker go on. Without a
        // gate, the delayed answer arrives by itself.
        if (probe.gate)
            probe.gate->open();
        QVERIFY(waitForSuccess(provider));
        // The status changes before the finished signal, so a slot on fetchFinished already sees
        // success. Each of the three events comes exactly once, although two sources end.
        QCOMPARE(events,
                 QStringList({QStringLiteral("status 1"), QStringLiteral("status 2"),
                              QStringLiteral("finished")}));
        QCOMPARE(titles(provider.root(BookmarksProvider::Embedded)),
                 QStringList({QStringLiteral("Introduction"), QStringLiteral("Methods")}));
        QCOMPARE(titles(provider.root(BookmarksProvider::EnrichmentService)),
                 QStringList({QStringLiteral("Abstract")}));
    }

    // The score counts the first three levels below the root.
    void scoreCountsThreeLevels()
    {
        // The tree is five levels deep: 3 chapters, 3 * 4 = 12 sections, 12 * 2 = 24 subsections,
        // and two more levels of 24 entries each.
        QVariantList chapters;
        for (int c = 1; c <= 3; ++c) {
            QVariantList sections;
            for (int s = 1; s <= 4; ++s) {
                QVariantList subsections;
                for (int u = 1; u <= 2; ++u) {
                    const QString label = QStringLiteral("%1.%2.%3").arg(c).arg(s).arg(u);
                    // Each subsection gets a child and a grandchild. They are on levels four and
                    // five and must not add to the score.
                    subsections.append(outlineRecord(
                            label,
                            {outlineRecord(label + QStringLiteral(".1"),
                                           {outlineRecord(label + QStringLiteral(".1.1"))})}));
                }
                sections.append(outlineRecord(QStringLiteral("%1.%2").arg(c).arg(s), subsections));
            }
            chapters.append(outlineRecord(QStringLiteral("Chapter %1").arg(c), sections));
        }
        ApiTestEnvironment api;
        serveOutlines(api, {{QStringLiteral("f00d"), chapters}});
        BookmarksBackendProbe probe;
        ViewerBookmarksProvider provider(probe.factory(),
                                         QSharedPointer<EntityAnnotationProvider>::create());
        provider.fetch(m_outlinePdf, QStringLiteral("f00d"));
        QVERIFY(waitForSuccess(provider));

        // 3 + 12 + 24 = 39; with the two deeper levels it would be 87.
        QCOMPARE(provider.score(BookmarksProvider::EnrichmentService), 39.0);
        // Introduction, Methods and the nested Sampling make 3, so an entry counts the same on
        // either level.
        QCOMPARE(provider.score(BookmarksProvider::Embedded), 3.0);
        QCOMPARE(provider.score(BookmarksProvider::NoSource), 0.0);
    }

    // One record per file, whichever source is named.
    void recordedErrorCoversBothSources()
    {
        BookmarksBackendProbe probe;
        ViewerBookmarksProvider provider(probe.factory(),
                                         QSharedPointer<EntityAnnotationProvider>::create());
        // Recorded for the embedded source only. The lookup goes by the file hash, so the other
        // source reports the error too, while another hash does not.
        provider.recordError(BookmarksProvider::Embedded, QStringLiteral("f00d"));
        QVERIFY(provider.hasRecordedError(BookmarksProvider::EnrichmentService,
                                          QStringLiteral("f00d")));
        QVERIFY(provider.hasRecordedError(BookmarksProvider::Embedded, QStringLiteral("f00d")));
        QVERIFY(!provider.hasRecordedError(BookmarksProvider::Embedded, QStringLiteral("beef")));
    }

    // A bookmark leads to the union of the entity's rectangles on its one
    // page; a region over two pages has no such rectangle.
    void bookmarkTargetsBoundsOfRegion_data()
    {
        QTest::addColumn<QList<PdfRect>>("region");
        QTest::addColumn<int>("page");
        QTest::addColumn<QRectF>("rect");

        QTest::newRow("one rectangle") << QList<PdfRect>({PdfRect(2, QRectF(10, 20, 100, 30))}) << 2
                                       << QRectF(10, 20, 100, 30);
        // The first rectangle covers x 10 to 110 and y 20 to 50, the second x 50 to 250 and y 100
        // to 110. Together they span x 10 to 250 and y 20 to 110, which is 240 wide and 90 high.
        QTest::newRow("two on one page") << QList<PdfRect>(
                {PdfRect(3, QRectF(10, 20, 100, 30)), PdfRect(3, QRectF(50, 100, 200, 10))})
                                         << 3 << QRectF(10, 20, 240, 90);
        // The rectangles are equal but lie on pages 3 and 4, so the target gets page 0 and a null
        // rectangle instead of the place on the first page.
        QTest::newRow("two pages") << QList<PdfRect>(
                {PdfRect(3, QRectF(10, 20, 100, 30)), PdfRect(4, QRectF(10, 20, 100, 30))})
                                   << 0 << QRectF();
    }

    void bookmarkTargetsBoundsOfRegion()
    {
        QFETCH(QList<PdfRect>, region);
        QFETCH(int, page);
        QFETCH(QRectF, rect);

        auto entity = [](const QString &label, EntityAnnotation::EntityType type,
                         const QList<PdfRect> &where) {
            EntityAnnotation::Pointer annotation = EntityAnnotation::create(
                    QString(), QStringLiteral("f00d"), QString(), QDateTime(), Annotation::Linked);
            annotation->setLabel(label);
            annotation->setEntityType(type);
            annotation->setRegion(where);
            return annotation;
        };
        // Page 5 occurs in none of the regions under test, so a parent target that took in the
        // places of its children would show up as a wrong page or rectangle.
        const QList<PdfRect> elsewhere = {PdfRect(5, QRectF(0, 0, 10, 10))};
        EntityAnnotation::Pointer parent
                = entity(QStringLiteral("Results"), EntityAnnotation::Outline, region);
        // A table below an outline entry becomes a bookmark as well, and the children keep the
        // order in which they were added.
        parent->addChild(entity(QStringLiteral("Table 2"), EntityAnnotation::Table, elsewhere));
        parent->addChild(
                entity(QStringLiteral("Discussion"), EntityAnnotation::Outline, elsewhere));

        const DocumentBookmarkNode::Pointer node = bookmarkNodeFromEntity(parent);
        QCOMPARE(node->title(), QStringLiteral("Results"));
        // The type is Rect in each row, even for the region over two pages, so the type alone does
        // not tell whether the bookmark has a place to go to.
        QCOMPARE(node->target().type(), PdfLinkTarget::Rect);
        QCOMPARE(node->target().pageNumber(), page);
        // Normalised, so that a rectangle stored with a negative height compares equal to the same
        // area written with a positive one.
        QCOMPARE(node->target().rect().normalized(), rect);
        QCOMPARE(titles(node),
                 QStringList({QStringLiteral("Table 2"), QStringLiteral("Discussion")}));
        QCOMPARE(node->children().first()->target().pageNumber(), 5);
    }

    // The destructor waits for a running extraction to release its backend.
    void destructionWaitsForExtraction()
    {
        ApiTestEnvironment api;
        serveOutlines(api, {});
        BookmarksBackendProbe probe;
        // Set before factory() is called below, as the factory takes the gate that is present at
        // that moment.
        probe.gate.reset(new ThreadGate);
        // On the heap, so that the test chooses the moment of destruction and can time it.
        auto *provider = new ViewerBookmarksProvider(
                probe.factory(), QSharedPointer<EntityAnnotationProvider>::create());
        provider->fetch(m_outlinePdf, QStringLiteral("f00d"));
        // Gives the worker time to reach the gate, so that an extraction is under way when the
        // provider is destroyed.
        QTest::qWait(50);

        const QSharedPointer<ThreadGate> gate = probe.gate;
        // The gate has to be opened from another thread, because this one is blocked in the
        // destructor until the extraction ends.
        std::thread opener([gate] {
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            gate->open();
        });
        // The clock starts slightly after the opener's 300 ms have begun, so the time measured can
        // be a little shorter. The limit of 250 ms below leaves room for that.
        QElapsedTimer clock;
        clock.start();
        delete provider;
        const qint64 waited = clock.elapsed();
        // Joined before the checks: a failed check returns from the function, and destroying a
        // std::thread that is still joinable ends the process.
        opener.join();

        // The backend is made only after the gate opens, and it is counted as released only when
        // destroyed. Both counts at 1 right after the delete show that the destructor waited for
        // the whole extraction, not just for the gate.
        QCOMPARE(probe.made->loadAcquire(), 1);
        QCOMPARE(probe.released->loadAcquire(), 1);
        QVERIFY2(waited >= 250, qPrintable(QString::number(waited)));
    }
};

CORVANTA_TEST_CLASS(ViewerBookmarksProviderTest)
#include "tst_ViewerBookmarksProvider.moc"
