/*
 * Runs BookmarksWidget against two kinds of provider. The real ViewerBookmarksProvider reads small
 * PDFs written in initTestCase and asks a local test server for extracted outlines, so those tests
 * wait for results with the QTRY macros. BookmarksWidgetTestProvider does nothing by itself: the
 * test sets its trees and fetch status, and the widget's reaction is checked at once. The file
 * hash ties everything together, since it selects the server's answer, the entry in the status
 * cache, the error reports and the logged events.
 */
#include "common/ApiTestEnvironment.h"
#include "common/TestRegistry.h"
#include "common/TestTime.h"

#include "ui/details/BookmarksWidget.h"

#include <QAtomicInt>
#include <QComboBox>
#include <QScopedPointer>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QThread>
#include <QTreeView>
#include <QtTest>

#include <functional>

#include "localData/FakeEventLog.h"
#include "pdfViewer/EntityAnnotationProvider.h"
#include "pdfViewer/PdfBackend.h"
#include "pdfViewer/ViewerBookmarksProvider.h"
#include "pdfnet/TestPdfWriter.h"
#include "shared/utils/WithFunctionFactory.h"
#include "ui/widgets/CompactLabel.h"

// Serves trees set by the test and counts the fetches asked of it.
class BookmarksWidgetTestProvider : public BookmarksProvider
{
    Q_OBJECT

public:
    using BookmarksProvider::BookmarksProvider;

    // Only notes the request and starts nothing, so the status and the trees change just when a
    // test calls setFetchStatus or setRoot.
    void fetch(const QString &filePath, const QString &hash) override
    {
        fetches.append(qMakePair(filePath, hash));
    }
    // The source type is dropped and only the hash is kept, so a report against one source counts
    // for every source of that file.
    void recordError(BookmarksProvider::SourceType, const QString &hash) override
    {
        errors.insert(hash);
    }
    bool hasRecordedError(BookmarksProvider::SourceType, const QString &hash) const override
    {
        return errors.contains(hash);
    }

    QList<QPair<QString, QString>> fetches;
    QSet<QString> errors;
};

class BookmarksWidgetTest : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    // The web service has no enrichment for any file here.
    QScopedPointer<ApiTestEnvironment> m_api;
    // Both files are written once in initTestCase and shared by the tests, which pair them with
    // different hashes to get different answers from the cache and the server.
    QString m_outlinePdf;
    QString m_plainPdf;

    // A tree of `chapters` top-level entries with `sections` children each.
    static DocumentBookmarkNode::Pointer bookmarksTestTree(int chapters, int sections)
    {
        // The root has no title and is not shown as a row; the chapters below it are the top level
        // of the view. A call with 3 and 2 gives 3 chapters with 2 sections each, 9 entries in
        // all, titled from "Chapter 1" to "Section 3.2".
        DocumentBookmarkNode::Pointer root(new DocumentBookmarkNode);
        QList<DocumentBookmarkNode::Pointer> top;
        for (int c = 0; c < chapters; ++c) {
            DocumentBookmarkNode::Pointer chapter(new DocumentBookmarkNode);
            chapter->setTitle(QStringLiteral("Chapter %1").arg(c + 1));
            QList<DocumentBookmarkNode::Pointer> children;
            for (int s = 0; s < sections; ++s) {
                DocumentBookmarkNode::Pointer section(new DocumentBookmarkNode);
                section->setTitle(QStringLiteral("Section %1.%2").arg(c + 1).arg(s + 1));
                children.append(section);
            }
            chapter->setChildren(children);
            top.append(chapter);
        }
        root->setChildren(top);
        return root;
    }

    // A factory for the real backend that counts its backends and notes
    // whether any was made on the GUI thread.
    struct CountingBackendFactory
    {
        // The counters are shared and atomic because backends may be made on another thread, by a
        // function that can outlive this struct.
        QSharedPointer<QAtomicInt> made;
        QSharedPointer<QAtomicInt> onGuiThread;

        CountingBackendFactory()
            : made(new QAtomicInt(0))
            , onGuiThread(new QAtomicInt(0))
        {
        }

        // Must be called on the GUI thread, because the calling thread is remembered as the one to
        // watch for. The function captures copies of the shared pointers and not this object, so
        // it stays valid after the struct is gone.
        QSharedPointer<Factory<PdfBackend>> factory() const
        {
            QSharedPointer<QAtomicInt> madeCount = made;
            QSharedPointer<QAtomicInt> guiCount = onGuiThread;
            QThread *guiThread = QThread::currentThread();
            using Function = std::function<PdfBackend *()>;
            return QSharedPointer<Factory<PdfBackend>>(
                    new WithFunctionFactory<PdfBackend, Function>(
                            [madeCount, guiCount, guiThread]() {
                                // Counted before the backend is created, so every attempt is
                                // included.
                                madeCount->ref();
                                if (QThread::currentThread() == guiThread)
                                    guiCount->ref();
                                return PdfBackend::createBackend();
                            }));
        }

        // Every call returns a new provider with its own factory, but all of them add to the same
        // two counters.
        ViewerBookmarksProvider *provider() const
        {
            return new ViewerBookmarksProvider(factory(),
                                               QSharedPointer<EntityAnnotationProvider>::create());
        }
    };

    // Reads the titles from the view's model, so it lists top-level entries whether or not they
    // are scrolled into view. Nested entries are left out.
    static QStringList topLevelTitles(BookmarksWidget *widget)
    {
        auto *tree = widget->findChild<QTreeView *>();
        QStringList titles;
        for (int row = 0; row < tree->model()->rowCount(); ++row)
            titles << tree->model()->index(row, 0).data().toString();
        return titles;
    }

    static QComboBox *sourceCombo(BookmarksWidget *widget)
    {
        return widget->findChild<QComboBox *>();
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        // The web service has an outline of five sections for one file
        // only, on page 2 of it, and no enrichment for any other.
        QVariantList sections;
        // The boxes step down the page by 40 and are 20 high: entry 1 spans y 660 to 680 and entry
        // 2 spans 620 to 640, all from x 72 to 300. The test that clicks the second entry expects
        // exactly these numbers.
        for (int i = 1; i <= 5; ++i) {
            const QVariantMap box {{QStringLiteral("minx"), 72},
                                   {QStringLiteral("miny"), 700 - 40 * i},
                                   {QStringLiteral("maxx"), 300},
                                   {QStringLiteral("maxy"), 720 - 40 * i}};
            sections.append(QVariantMap {
                    {QStringLiteral("id"), i},
                    {QStringLiteral("type"), QStringLiteral(".Section")},
                    {QStringLiteral("label"), QStringLiteral("Section %1").arg(i)},
                    {QStringLiteral("positions"),
                     QVariantList {QVariantMap {{QStringLiteral("pageId"), 2},
                                                {QStringLiteral("boundingBox"), box}}}}});
        }
        m_api.reset(new ApiTestEnvironment);
        // The handler keeps its own copy of the sections, since it is called long after this
        // function has returned. Only the hash "hash-enriched" gets an outline; any other request
        // gets a 404, which leaves the embedded outline as the sole source.
        m_api->server.setHandler([sections](const TestHttpServer::Request &request) {
            if (request.path() == "/enrichments/toc/hash-enriched/")
                return ApiTestEnvironment::json(
                        200, QVariantMap {{QStringLiteral("elements"), sections}});
            return ApiTestEnvironment::json(404, QVariantMap());
        });

        // Three pages; the outline leads to pages 1 and 3, "Sampling" below
        // "Methods" to page 2, and "Appendix" nowhere.
        TestPdfWriter outlined;
        for (int i = 0; i < 3; ++i)
            outlined.addPage();
        // Each entry is a title, a page counted from 1 and its children; page 0 gives an entry
        // that leads nowhere. That makes three top-level entries and four in all.
        outlined.addOutline({{QStringLiteral("Introduction"), 1, {}},
                             {QStringLiteral("Methods"), 3, {{QStringLiteral("Sampling"), 2, {}}}},
                             {QStringLiteral("Appendix"), 0, {}}});
        m_outlinePdf = m_dir.filePath(QStringLiteral("outline.pdf"));
        outlined.save(m_outlinePdf);

        TestPdfWriter plain;
        plain.addPage();
        plain.addPage();
        m_plainPdf = m_dir.filePath(QStringLiteral("plain.pdf"));
        plain.save(m_plainPdf);
    }

    // Qt Test calls this after the last test, so the server goes away here and not whenever the
    // test object is destroyed.
    void cleanupTestCase() { m_api.reset(); }

    // The outline of a real PDF is read off the GUI thread, shown as the
    // only source, and the cache learns which files have one.
    void showsEmbeddedOutlineOfRealPdf()
    {
        CountingBackendFactory factory;
        auto cache = QSharedPointer<EnrichmentStatusCache>::create();
        BookmarksWidget widget(factory.provider(), cache);
        QSignalSpy available(&widget, &BookmarksWidget::bookmarksAvailableChanged);
        widget.resize(300, 300);
        widget.show();
        QVERIFY(QTest::qWaitForWindowExposed(&widget, TestTime::scaled(5000)));

        widget.setFile(m_outlinePdf, QStringLiteral("hash-outline"));
        // The outline arrives from another thread, so the first check has to wait. Once the combo
        // box names the source, the checks that follow can look at the widget directly.
        QTRY_COMPARE(sourceCombo(&widget)->currentText(), QStringLiteral("Embedded"));
        QCOMPARE(sourceCombo(&widget)->count(), 1);
        // With a single source there is nothing to choose, so the combo box only shows its name.
        QVERIFY(!sourceCombo(&widget)->isEnabled());
        QCOMPARE(widget.currentSource(), BookmarksProvider::Embedded);
        QCOMPARE(topLevelTitles(&widget),
                 QStringList({QStringLiteral("Introduction"), QStringLiteral("Methods"),
                              QStringLiteral("Appendix")}));
        QTRY_COMPARE(cache->entry(QStringLiteral("hash-outline")).status(EnrichmentStatusCache::TableOfContents),
                     EnrichmentStatusCache::Available);
        QVERIFY(!available.isEmpty());
        QCOMPARE(available.last().at(0).toBool(), true);
        // Without at least one backend, the zero on the next line would prove nothing about
        // threads.
        QVERIFY(factory.made->loadAcquire() > 0);
        QCOMPARE(factory.onGuiThread->loadAcquire(), 0);

        // The same widget moves on to a file without an outline. The old titles must go, the combo
        // box turns into a message, and the cache stores NotAvailable, which is a known answer and
        // not the same as having no entry.
        widget.setFile(m_plainPdf, QStringLiteral("hash-plain"));
        QTRY_COMPARE(sourceCombo(&widget)->currentText(),
                     QStringLiteral("No Table of Contents Available"));
        QVERIFY(!sourceCombo(&widget)->isEnabled());
        QVERIFY(topLevelTitles(&widget).isEmpty());
        QTRY_COMPARE(cache->entry(QStringLiteral("hash-plain")).status(EnrichmentStatusCache::TableOfContents),
                     EnrichmentStatusCache::NotAvailable);
        QCOMPARE(available.last().at(0).toBool(), false);
    }

    // The service's outline of the file is listed beside the file's own and
    // chosen for being fuller; its entries lead to their rectangles.
    void showsServiceOutlineBesideEmbedded()
    {
        CountingBackendFactory factory;
        auto cache = QSharedPointer<EnrichmentStatusCache>::create();
        BookmarksWidget widget(factory.provider(), cache);
        widget.resize(300, 300);
        widget.show();
        QVERIFY(QTest::qWaitForWindowExposed(&widget, TestTime::scaled(5000)));

        // The PDF is the one with the embedded outline, but this hash makes the server answer too,
        // so both sources turn up.
        widget.setFile(m_outlinePdf, QStringLiteral("hash-enriched"));
        QTRY_COMPARE(sourceCombo(&widget)->count(), 2);
        // Waits again after the count, because the choice of source may settle only after both are
        // listed. The service has five entries against four in the file.
        QTRY_COMPARE(sourceCombo(&widget)->currentText(),
                     QStringLiteral("Automatically Extracted (Experimental)"));
        QVERIFY(sourceCombo(&widget)->isEnabled());
        QCOMPARE(widget.currentSource(), BookmarksProvider::EnrichmentService);
        QCOMPARE(topLevelTitles(&widget).size(), 5);
        QCOMPARE(topLevelTitles(&widget).first(), QStringLiteral("Section 1"));
        QVERIFY(widget.findChild<CompactLabel *>(QStringLiteral("bookmarksReportProblemLabel"))
                        ->isVisible());

        auto *tree = widget.findChild<QTreeView *>();
        QSignalSpy selected(&widget, &BookmarksWidget::bookmarkSelected);
        // Row 1 is the second section, whose box has miny 700 - 80 = 620 and maxy 720 - 80 = 640.
        // That gives the height of 20 below, and 300 - 72 gives the width of 228.
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, Qt::NoModifier,
                          tree->visualRect(tree->model()->index(1, 0)).center());
        QCOMPARE(selected.size(), 1);
        const PdfLinkTarget target = selected.last().at(0).value<PdfLinkTarget>();
        QCOMPARE(target.type(), PdfLinkTarget::Rect);
        QCOMPARE(target.pageNumber(), 2);
        // Normalizing makes the comparison independent of which corner the rectangle starts from.
        QCOMPARE(target.rect().normalized(), QRectF(72, 620, 228, 20));

        // The up key steps to the item above, so this also checks that the embedded outline is
        // listed first. The tree must follow the choice right away.
        QTest::keyClick(sourceCombo(&widget), Qt::Key_Up);
        QCOMPARE(widget.currentSource(), BookmarksProvider::Embedded);
        QCOMPARE(topLevelTitles(&widget),
                 QStringList({QStringLiteral("Introduction"), QStringLiteral("Methods"),
                              QStringLiteral("Appendix")}));
    }

    // Setting the file already shown neither fetches nor clears the tree.
    void sameFileTwiceFetchesNothingNew()
    {
        CountingBackendFactory factory;
        auto cache = QSharedPointer<EnrichmentStatusCache>::create();
        BookmarksWidget widget(factory.provider(), cache);
        widget.show();
        QVERIFY(QTest::qWaitForWindowExposed(&widget, TestTime::scaled(5000)));
        widget.setFile(m_outlinePdf, QStringLiteral("hash-outline"));
        QTRY_COMPARE(topLevelTitles(&widget).size(), 3);
        QTRY_VERIFY(sourceCombo(&widget)->currentText() == QStringLiteral("Embedded"));
        // Gives work that is still running time to finish, so that the count taken next is a
        // steady base for the comparison.
        QTest::qWait(50);
        const int made = factory.made->loadAcquire();

        // The spy is created after the first load, so it sees only what the second setFile causes.
        QSignalSpy available(&widget, &BookmarksWidget::bookmarksAvailableChanged);
        widget.setFile(m_outlinePdf, QStringLiteral("hash-outline"));
        // A fetch that should not happen can only be ruled out by waiting for it; a check straight
        // after setFile could pass before a backend was made.
        QTest::qWait(100);
        QCOMPARE(factory.made->loadAcquire(), made);
        QCOMPARE(topLevelTitles(&widget).size(), 3);
        QVERIFY(available.isEmpty());
    }

    // A hidden tab whose file the cache already knows waits to be shown.
    void fileSetWhileHiddenFetchesWhenShown()
    {
        CountingBackendFactory factory;
        auto cache = QSharedPointer<EnrichmentStatusCache>::create();
        // The entry is made before the widget gets the file, so the widget can announce the
        // outline from the cache without opening the PDF.
        cache->recordStatus(QStringLiteral("hash-outline"), EnrichmentStatusCache::TableOfContents,
                         EnrichmentStatusCache::Available);
        BookmarksWidget widget(factory.provider(), cache);
        QSignalSpy available(&widget, &BookmarksWidget::bookmarksAvailableChanged);

        widget.setFile(m_outlinePdf, QStringLiteral("hash-outline"));
        QTest::qWait(100);
        // No backend and no titles, yet one signal with true: the tab can be offered while the
        // reading is put off.
        QCOMPARE(factory.made->loadAcquire(), 0);
        QVERIFY(topLevelTitles(&widget).isEmpty());
        QCOMPARE(available.size(), 1);
        QCOMPARE(available.at(0).at(0).toBool(), true);

        // Showing the widget starts the delayed fetch, and it must run just once.
        widget.show();
        QTRY_COMPARE(topLevelTitles(&widget).size(), 3);
        QCOMPARE(factory.made->loadAcquire(), 1);
    }

    // A file the cache knows nothing about is fetched even while hidden,
    // and reported unavailable until the outline is there.
    void unknownInCacheFetchesAndReportsNotAvailable()
    {
        CountingBackendFactory factory;
        auto cache = QSharedPointer<EnrichmentStatusCache>::create();
        BookmarksWidget widget(factory.provider(), cache);
        QSignalSpy available(&widget, &BookmarksWidget::bookmarksAvailableChanged);

        widget.setFile(m_outlinePdf, QStringLiteral("hash-outline"));
        // Checked without waiting, so the first signal has to be sent from within setFile. It
        // carries false because nothing is known yet.
        QCOMPARE(available.size(), 1);
        QCOMPARE(available.at(0).at(0).toBool(), false);
        // The second signal comes when the outline has been read. The widget is never shown in
        // this test, so the fetch cannot have been started by a show event.
        QTRY_COMPARE(available.size(), 2);
        QCOMPARE(available.at(1).at(0).toBool(), true);
        QCOMPARE(factory.made->loadAcquire(), 1);
        QCOMPARE(topLevelTitles(&widget).size(), 3);
    }

    void choosesSource_data()
    {
        QTest::addColumn<int>("embeddedChapters");
        QTest::addColumn<int>("extractedChapters");
        QTest::addColumn<QStringList>("items");
        QTest::addColumn<QString>("selected");
        QTest::addColumn<bool>("comboEnabled");
        QTest::addColumn<bool>("reportLinkShown");

        const QString embedded = QStringLiteral("Embedded");
        const QString extracted = QStringLiteral("Automatically Extracted (Experimental)");
        // Every chapter has two sections, so only the number of chapters decides: 1 against 3
        // means 3 entries against 9. On a tie the embedded outline is chosen. The combo box is
        // enabled just in the rows with two sources, and the report link is shown just where the
        // extracted outline is selected.
        QTest::newRow("only extracted")
                << 0 << 2 << QStringList({extracted}) << extracted << false << true;
        QTest::newRow("equal scores")
                << 2 << 2 << QStringList({embedded, extracted}) << embedded << true << false;
        QTest::newRow("extracted fuller")
                << 1 << 3 << QStringList({embedded, extracted}) << extracted << true << true;
        QTest::newRow("embedded fuller")
                << 3 << 1 << QStringList({embedded, extracted}) << embedded << true << false;
    }

    void choosesSource()
    {
        QFETCH(int, embeddedChapters);
        QFETCH(int, extractedChapters);
        QFETCH(QStringList, items);
        QFETCH(QString, selected);
        QFETCH(bool, comboEnabled);
        QFETCH(bool, reportLinkShown);

        // The raw pointer is kept after the widget has received the provider, because the test
        // drives the provider through it.
        auto *provider = new BookmarksWidgetTestProvider;
        auto cache = QSharedPointer<EnrichmentStatusCache>::create();
        BookmarksWidget widget(provider, cache);
        widget.resize(300, 300);
        widget.show();
        QVERIFY(QTest::qWaitForWindowExposed(&widget, TestTime::scaled(5000)));
        // The test provider does not read this path, so no such file has to exist.
        widget.setFile(QStringLiteral("/tmp/none.pdf"), QStringLiteral("hash"));

        provider->setFetchStatus(BookmarksProvider::Fetching);
        QCOMPARE(sourceCombo(&widget)->currentText(), QStringLiteral("Fetching..."));
        // A count of zero means that no embedded root is set at all, which is different from
        // setting an empty one.
        if (embeddedChapters > 0)
            provider->setRoot(BookmarksProvider::Embedded, bookmarksTestTree(embeddedChapters, 2));
        provider->setRoot(BookmarksProvider::EnrichmentService,
                          bookmarksTestTree(extractedChapters, 2));
        // The success status comes last, when both trees are in place. The combo box is read right
        // after it without waiting, so the widget has to list and choose its sources within this
        // call.
        provider->setFetchStatus(BookmarksProvider::FetchSuccess);

        QComboBox *combo = sourceCombo(&widget);
        QStringList shown;
        for (int i = 0; i < combo->count(); ++i)
            shown << combo->itemText(i);
        QCOMPARE(shown, items);
        QCOMPARE(combo->currentText(), selected);
        QCOMPARE(combo->isEnabled(), comboEnabled);
        QCOMPARE(widget.findChild<CompactLabel *>(QStringLiteral("bookmarksReportProblemLabel"))->isVisible(), reportLinkShown);
    }

    // A report on the extracted outline thanks the user and hides the link
    // for that file, also when the sources are listed again.
    void reportingProblemThanksAndHidesLink()
    {
        auto *provider = new BookmarksWidgetTestProvider;
        auto cache = QSharedPointer<EnrichmentStatusCache>::create();
        // Declared before the widget, so it is destroyed after it and the widget never holds a
        // pointer to a dead log.
        FakeEventLog log;
        BookmarksWidget widget(provider, cache);
        widget.setEventLog(&log);
        widget.resize(300, 300);
        widget.show();
        QVERIFY(QTest::qWaitForWindowExposed(&widget, TestTime::scaled(5000)));
        widget.setFile(QStringLiteral("/tmp/none.pdf"), QStringLiteral("hash"));
        provider->setRoot(BookmarksProvider::EnrichmentService, bookmarksTestTree(2, 1));
        provider->setFetchStatus(BookmarksProvider::FetchSuccess);

        auto *link = widget.findChild<CompactLabel *>(QStringLiteral("bookmarksReportProblemLabel"));
        QVERIFY(link->isVisible());
        QTest::mouseClick(link, Qt::LeftButton, Qt::NoModifier, QPoint(20, link->height() / 2));
        // The link must be hidden as soon as the click has been handled, and the provider must
        // have the error under the file's hash.
        QVERIFY(!link->isVisible());
        QVERIFY(provider->hasRecordedError(BookmarksProvider::EnrichmentService,
                                           QStringLiteral("hash")));
        // The report has to name the file and the source, so that a bad extracted outline can be
        // told from a bad embedded one.
        Event report(Event::TableOfContentsErrorReport);
        report.set(Event::FileHash, QStringLiteral("hash"));
        report.set(Event::DataSource, QStringLiteral("EnrichmentService"));
        QVERIFY(log.isEventRecorded(report));
        bool thanked = false;
        // The thanks may be in any of the widget's labels, so all of them are searched for part of
        // the text.
        for (CompactLabel *label : widget.findChildren<CompactLabel *>()) {
            if (label->text().contains(
                        QStringLiteral("Thank you for reporting a problem with this table of contents")))
                thanked = true;
        }
        QVERIFY(thanked);

        // Going through Fetching and back to success makes the widget list its sources again. The
        // extracted outline is still the only one, which would normally bring the link back; the
        // recorded error has to keep it hidden.
        provider->setFetchStatus(BookmarksProvider::Fetching);
        provider->setFetchStatus(BookmarksProvider::FetchSuccess);
        QVERIFY(!link->isVisible());
    }

    // Selecting entries records where they lead; one without a target
    // records only the file, the source and its title.
    void selectionRecordsTarget()
    {
        CountingBackendFactory factory;
        auto cache = QSharedPointer<EnrichmentStatusCache>::create();
        FakeEventLog log;
        BookmarksWidget widget(factory.provider(), cache);
        widget.setEventLog(&log);
        widget.resize(300, 300);
        widget.show();
        QVERIFY(QTest::qWaitForWindowExposed(&widget, TestTime::scaled(5000)));
        widget.setFile(m_outlinePdf, QStringLiteral("hash-outline"));
        QTRY_COMPARE(topLevelTitles(&widget).size(), 3);
        QTRY_COMPARE(widget.findChild<QComboBox *>()->currentText(), QStringLiteral("Embedded"));

        auto *tree = widget.findChild<QTreeView *>();
        QSignalSpy selected(&widget, &BookmarksWidget::bookmarkSelected);
        auto click = [tree](const QModelIndex &index) {
            QTest::mouseClick(tree->viewport(), Qt::LeftButton, Qt::NoModifier,
                              tree->visualRect(index).center());
        };
        // Searches from the newest event back, because events of other types may have been logged
        // after the selection. With no match it returns a default Event, and the comparisons with
        // an expected event then fail.
        auto lastSelection = [&log]() {
            for (int i = log.count() - 1; i >= 0; --i) {
                if (log.fetchEvent(i).type() == Event::TableOfContentsItemSelected)
                    return log.fetchEvent(i);
            }
            return Event();
        };

        // Row 1 is "Methods", which leads to page 3. Its child leads to page 2 and is clicked
        // afterwards, so the two page numbers cannot be mixed up.
        const QModelIndex methods = tree->model()->index(1, 0);
        click(methods);
        QCOMPARE(selected.size(), 1);
        QCOMPARE(selected.last().at(0).value<PdfLinkTarget>().pageNumber(), 3);
        Event expected(Event::TableOfContentsItemSelected);
        expected.set(Event::FileHash, QStringLiteral("hash-outline"));
        expected.set(Event::DataSource, QStringLiteral("Embedded"));
        expected.set(Event::Page, 3);
        expected.set(Event::Name, QStringLiteral("Methods"));
        // Whole events are compared, so an extra or a missing attribute fails the test just as a
        // wrong value does.
        QCOMPARE(lastSelection(), expected);

        // Expanded to depth 1, so the child row is on screen.
        click(tree->model()->index(0, 0, methods));
        QCOMPARE(lastSelection().get(Event::Page).toInt(), 2);
        QCOMPARE(lastSelection().get(Event::Name).toString(), QStringLiteral("Sampling"));

        // "Appendix" was written with page 0. The expected event has no Page at all, so recording
        // a page of 0 would not match.
        click(tree->model()->index(2, 0));
        Event withoutTarget(Event::TableOfContentsItemSelected);
        withoutTarget.set(Event::FileHash, QStringLiteral("hash-outline"));
        withoutTarget.set(Event::DataSource, QStringLiteral("Embedded"));
        withoutTarget.set(Event::Name, QStringLiteral("Appendix"));
        QCOMPARE(lastSelection(), withoutTarget);
        // The signal is sent even for an entry without a target. The selection before this one led
        // to a page, so None can only come from this click.
        QCOMPARE(selected.last().at(0).value<PdfLinkTarget>().type(), PdfLinkTarget::None);
    }
};

// Both classes above have Q_OBJECT, and the moc file included below has the code for both, so it
// must come after their definitions.
CORVANTA_TEST_CLASS(BookmarksWidgetTest)
#include "tst_BookmarksWidget.moc"
