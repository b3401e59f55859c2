/*
 * Drives a CslEngine, which formats citations inside a web page, and compares the texts and error
 * messages it returns, using both the page's shipped script and small scripts written by the
 * tests. An engine loads asynchronously, so a test waits for it to leave the Loading state, sets a
 * style and a locale, and then asks synchronously, by signal, or through applyStyle, which writes
 * the entry into the document. A successful synchronous answer lists the citations with the
 * bibliography last, and an empty list means failure, with the reason in errorMessage. Several
 * tests share one engine and ask for a fresh processor with each request, so that earlier rows
 * leave no numbers or suffixes behind. Others make their own engine, for instance to end its
 * render process or to give it another script. Settings, the log level and the bundled list folder
 * outlive a single test, so tests put back what they change there.
 */
#include "common/LogCapture.h"
#include "common/SourceTree.h"
#include "common/TestRegistry.h"

#include "StyleFixtures.h"

#include "citationFormat/CitationCluster.h"
#include "citationFormat/CiteprocJsonToDocument.h"
#include "citationFormat/CslEngine.h"
#include "citationFormat/CslEquivalents.h"
#include "citationFormat/JSCitations.h"
#include "data/Document.h"
#include "libCorvanta/FileSystemUtils.h"
#include "libCorvanta/JsonUtils.h"
#include "localData/AbbreviationsStore.h"
#include "shared/settings/Locations.h"
#include "shared/settings/SettingStore.h"
#include "shared/settings/Settings.h"
#include "shared/text/NameParser.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QWebEnginePage>
#include <QtTest>

#include <memory>

#include <signal.h>

using StyleFixtures::clusterOf;

namespace {

// Milliseconds, and an upper bound for polling rather than an expected duration. It has to stay
// above the time an engine takes to give up by itself, five to eight seconds in the tests below,
// or waitUntilSettled would return before the Failed state is reached.
const int loadTimeout = 60000;

// A processor folder of the test's own: main.html and a glue script.
struct GlueFolder
{
    // Both files are written by the time the constructor returns, so path() can be handed to an
    // engine at once. Further files, such as a style, can be added later with write.
    explicit GlueFolder(const QByteArray &glue)
    {
        // QFile does not create parent folders, so src has to exist before the script is written
        // into it.
        QDir(dir.path()).mkpath(QStringLiteral("src"));
        write(QStringLiteral("main.html"), "<!DOCTYPE html><html><body></body></html>");
        write(QStringLiteral("src/corvanta-combined.js"), glue);
    }

    // Creates or replaces a file relative to the folder. WriteOnly truncates, so a second write
    // under the same name leaves just the new content. If the file cannot be opened, QVERIFY
    // records a failure and returns from this function alone; the calling test goes on with its
    // next statement.
    void write(const QString &name, const QByteArray &content)
    {
        // The destructor flushes and closes the file, so the content is on disk when write
        // returns.
        QFile file(dir.filePath(name));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(content);
    }

    QString path() const { return dir.path(); }

    // Deletes the folder with its files when the object goes. Tests declare the GlueFolder before
    // the engine that loads from it, so the engine is destroyed first.
    QTemporaryDir dir;
};

// Reports what each request hands the processor as its one citation.
const QByteArray reportingGlue = R"(
var bridge = null;
function processCitations(style, locale, clusters, items, keep, invalidate, format, request) {
    bridge.setRequest(request);
    var report = {style: style, locale: locale, clusters: clusters, items: items, keep: keep,
                  invalidate: invalidate, format: format, tags: global_tags,
                  injected: typeof corvantaInjected, locales: Object.keys(locales).length};
    bridge.setCitation(0, JSON.stringify(report), "CITATION-0");
    bridge.setBibliography([], false, false);
}
function failCitations(request) {
    bridge.setRequest(request);
    console.log("CSL error: broken style");
    bridge.setBibliography([], false, false);
}
new QWebChannel(qt.webChannelTransport, function (channel) {
    bridge = channel.objects.CorvantaDorazer;
    bridge.setEngineReady(true);
});
)";

// The abbreviation list "Default" with Marine Geology's, current while it
// lives.
struct JournalAbbreviations
{
    // The order matters: the directory is pointed at the temporary folder and the file is written
    // before the lists are loaded, and the list is chosen after it has been loaded. The file holds
    // a journal per line, with a tab between the full name and the abbreviation, so "Marine
    // Geology" gives "Mar Geol".
    JournalAbbreviations()
    {
        AbbreviationsStore::setBundledListsDirectory(lists.path());
        FileSystemUtils::createFileWithText(lists.filePath(QStringLiteral("Default.txt")),
                                            QStringLiteral("Marine Geology\tMar Geol\n"));
        store.loadAllLists();
        store.setCurrentList(QStringLiteral("Default"));
    }

    // Undoes what reaches beyond this object: the bundled directory must not go on naming a folder
    // that is deleted together with lists, and the setting that holds the chosen list is removed
    // so that it does not carry over into later tests.
    ~JournalAbbreviations()
    {
        AbbreviationsStore::setBundledListsDirectory(QString());
        Settings::global()->remove(Settings::View_PublicationAbbreviationsList);
    }

    // Declared before store, so it exists first and, as members are destroyed in reverse order, is
    // deleted after the store is gone.
    QTemporaryDir lists;
    AbbreviationsStore store {nullptr};
};

// The page's script as the program ships it.
QByteArray shippedPageScript()
{
    // Looks the script up through the program's own resource search. Tests append their changes to
    // this text, so what they run is the shipped script plus a few lines.
    QFile shipped(QDir(Locations::findResourceDir(QStringLiteral("citeproc-js")))
                          .filePath(QStringLiteral("src/corvanta-combined.js")));
    // An unreadable file gives an empty array. A page built from that would hold just a test's
    // additions, nothing would call setEngineReady, and the test would stop at its check of the
    // loaded engine or of the results.
    return shipped.open(QIODevice::ReadOnly) ? shipped.readAll() : QByteArray();
}

// Each author is a list of name parts with the family name last; a list with a single part stands
// for an organisation. A year of 0 leaves the year unset, which APA prints as "n.d." in English
// and "o. J." in German. Journal, volume and pages are the same for all documents, which is why
// expected bibliographies repeat "vol. 12, pp. 40–50".
Document::Pointer journalArticle(const QString &title, const QList<QStringList> &authors, int year)
{
    Document::Pointer document = Document::create();
    document->setType(DocumentEnums::JournalArticle);
    document->setFieldValue(DocumentEnums::TitleField, title);
    document->setFieldValue(DocumentEnums::AuthorsField, authors);
    if (year)
        document->setFieldValue(DocumentEnums::YearField, year);
    document->setFieldValue(DocumentEnums::PublicationField, QStringLiteral("Marine Geology"));
    document->setFieldValue(DocumentEnums::VolumeField, QStringLiteral("12"));
    document->setFieldValue(DocumentEnums::PagesField, QStringLiteral("40-50"));
    return document;
}

// True means Ready or Failed, false that the engine is still loading after loadTimeout. A caller
// that needs a working page therefore has to compare the status with Ready as well.
bool waitUntilSettled(CslEngine &engine)
{
    QElapsedTimer timer;
    timer.start();
    // qWait runs the event loop, through which the page's messages and the engine's timers arrive.
    // Sleeping without it would leave the status at Loading until the limit.
    while (engine.engineLoadedStatus() == CslEngine::Loading && timer.elapsed() < loadTimeout)
        QTest::qWait(20);
    return engine.engineLoadedStatus() != CslEngine::Loading;
}

// Reads back the JSON that reportingGlue sends as its citation. value(0) gives an empty string for
// an empty list, so a failed request shows up as failed comparisons on an empty map and not as an
// index out of range.
QVariantMap report(const QStringList &result)
{
    return JsonUtils::parseObject(result.value(0));
}

// Turns a bare style name into a resource path: "apa" looks up "citationStyles-1.0/apa.csl".
QString style(const QString &name)
{
    return Locations::findResource(QStringLiteral("citationStyles-1.0/%1.csl").arg(name));
}

// The page's script as shipped, but handing the processor the request's
// names as they come and leaving it its own comparison of sort keys.
const QByteArray processorOwnInputForms = R"(
corvantaProcessorName = function (name) { return name; };
corvantaSortCompare = function () { return undefined; };
)";

// The page's script as shipped, but with a processor built anew for every
// request, as after an invalidation.
const QByteArray processorForEveryRequest = R"(
var corvantaShippedProcessCitations = processCitations;
processCitations = function (style, locale, clusters, items, keep, invalidate, format, request) {
    corvantaShippedProcessCitations(style, locale, clusters, items, keep, true, format, request);
};
)";

// Documents that take each path the page's forms of the processor's input
// change: names with particles before and after the given names, an
// organisation, names that sort apart only by accents, case, apostrophes,
// brackets, numbers or dotted and dotless i; editors; a full date, a year
// and none; journal articles, whose journal has an abbreviation, and books.
QList<Document::Pointer> inputFormDocuments()
{
    // Several neighbours are near twins, so that their order rests on one detail: "Ångström" and
    // "Angstrom" on accents, "O'Brien" and "Obrien" on the apostrophe, "Lee 10" and "Lee 9" on
    // whether digits compare as numbers, since plain text order puts 10 before 9. A particle
    // stands inside the family name in "van der Berg" and as a part of its own in "van".
    const QList<QList<QStringList>> authors {
            {{"Jan", "van der Berg"}, {"Ana", "Lopes"}},
            {{"Ludwig", "van", "Beethoven"}},
            {{"Jean", "de la Fontaine"}, {"Mohammed", "al-Rashid"}},
            {{"World Health Organization"}},
            {{"Zoë", "Ångström"}},
            {{"Zoe", "Angstrom"}},
            {{"Bo", "O'Brien"}},
            {{"Bo", "Obrien"}},
            {{"Ann", "Lee 10"}},
            {{"Ann", "Lee 9"}},
            {{"ann", "lee"}},
            {{"Ömer", "Işık"}},
            {{"İnci", "Irmak"}},
            {{"C.", "[Anon]"}}};
    QList<Document::Pointer> documents;
    // The index alone decides type, year and date, so each run builds the same fourteen documents.
    // For example, i = 3 gives a book dated 4 April 2003, and i = 5 a book section without a year.
    for (int i = 0; i < authors.size(); ++i) {
        // i % 3 == 2 passes year 0, so documents 2, 5, 8 and 11 have no year. The others get 2000
        // to 2003 by i % 4.
        Document::Pointer document = journalArticle(QStringLiteral("Vents of kind %1").arg(i),
                                                    authors.at(i), i % 3 == 2 ? 0 : 2000 + i % 4);
        // Documents 0, 3, 6, 9 and 12 get a full date. They are never the ones without a year, so
        // no month or day stands alone. The day is at most 13 and thus valid in every month: i =
        // 12 gives 13 January.
        if (i % 3 == 0) {
            document->setFieldValue(DocumentEnums::MonthField, 1 + i % 12);
            document->setFieldValue(DocumentEnums::DayField, 1 + i);
        }
        // The editors are the authors two rows further on, wrapping round at the end: i = 13 takes
        // authors.at(15 % 14), which is Beethoven. Editors therefore differ from the authors in
        // each of these documents.
        if (i % 4 == 1) {
            document->setType(DocumentEnums::BookSection);
            document->setFieldValue(DocumentEnums::EditorsField,
                                    authors.at((i + 2) % authors.size()));
        } else if (i % 4 == 3) {
            document->setType(DocumentEnums::Book);
            document->setFieldValue(DocumentEnums::PublisherField, QStringLiteral("Sea Press"));
        }
        documents << document;
    }
    return documents;
}

} // namespace

// Qt Test finds the private slots through the meta-object and runs them in the order of
// declaration, initTestCase first and cleanupTestCase last. A slot whose name ends in _data fills
// the rows that the slot of the same name reads with QFETCH, and that slot then runs once for each
// row. A failed QVERIFY or QCOMPARE returns from the slot at once, so later statements in it are
// skipped.
class CslEngineTest : public QObject
{
    Q_OBJECT

private slots:
    // Runs before the tests, so the Document class is initialised before the first
    // Document::create.
    void initTestCase() { Document::initClass(); }

    // Checks that both files exist before it makes an engine, so a resource that is not found is
    // reported as such and not as a page that fails to load.
    void loadsTheShippedProcessor()
    {
        const QString folder = Locations::findResourceDir(QStringLiteral("citeproc-js"));
        QVERIFY(QFile::exists(folder + QStringLiteral("/main.html")));
        QVERIFY(QFile::exists(folder + QStringLiteral("/src/corvanta-combined.js")));

        CslEngine engine(nullptr);
        // The constructor returns before the page has loaded. No event loop has run yet, so
        // Loading is the sole status that can be expected here.
        QCOMPARE(engine.engineLoadedStatus(), int(CslEngine::Loading));
        // Attached while the status is still Loading, so the emission that reports the end of
        // loading cannot be missed. The count of 1 further down also rules out a repeated signal
        // during the wait.
        QSignalSpy loaded(&engine, &CslEngine::styleEngineLoaded);
        QVERIFY(waitUntilSettled(engine));
        QCOMPARE(engine.engineLoadedStatus(), int(CslEngine::Ready));
        QCOMPARE(loaded.count(), 1);
        // Pins the answer the engine gives for the shipped script, which is the word "Unknown" and
        // not a version number.
        QCOMPARE(engine.processorVersion(), QStringLiteral("Unknown"));
    }

    // The setting is on only while the constructor runs, yet the engine is Failed right after it,
    // without any waiting. It is read at construction, and turning it off again does not revive an
    // engine made under it.
    void disabledRendering()
    {
        Settings::global()->setValue(Settings::Debug_DisableCitationRendering, true,
                                     Settings::RunOnlyStorage, Settings::SyncLater);
        CslEngine engine(nullptr);
        Settings::global()->setValue(Settings::Debug_DisableCitationRendering, false,
                                     Settings::RunOnlyStorage, Settings::SyncLater);
        QCOMPARE(engine.engineLoadedStatus(), int(CslEngine::Failed));
        // Has to return although this engine will never become ready. A wait that looked for Ready
        // alone would hang here.
        engine.waitToBeLoaded();
        QCOMPARE(engine.errorMessage(), QStringLiteral("Citation rendering has been disabled"));
    }

    // The script is valid but never opens a channel and never calls setEngineReady, so loading can
    // end only by the engine's own limit.
    void glueThatNeverGetsReady()
    {
        GlueFolder glue("var nothing = 1;");
        QElapsedTimer timer;
        timer.start();
        CslEngine engine(nullptr, nullptr, glue.path());
        QVERIFY(waitUntilSettled(engine));
        // A lower bound as well as an end state: a page must be given at least five seconds before
        // the engine declares it failed.
        QVERIFY(timer.elapsed() >= 5000);
        QCOMPARE(engine.engineLoadedStatus(), int(CslEngine::Failed));
        QCOMPARE(engine.errorMessage(), QStringLiteral("Failed to load citeproc-js engine"));

        // The failure outlives a style load; the queue writes it at once.
        engine.loadStyle(style("apa"));
        QCOMPARE(engine.errorMessage(), QStringLiteral("Failed to load citeproc-js engine"));
        const Document::Pointer document = journalArticle("T", {{"A", "Lopes"}}, 2019);
        // No event loop runs between this call and the comparison, so the error text, with "Error:
        // " put before it, must be in the citation field when applyStyle returns.
        engine.applyStyle(document, CslEngine::FreshProcessor | CslEngine::BibliographyOnly);
        QCOMPARE(document->fieldValue<QString>(DocumentEnums::CitationField),
                 QStringLiteral("Error: Failed to load citeproc-js engine"));
    }

    // The page's own turns count as well as time: a page slowed down, as on
    // a loaded machine, answering little while it works for longer than
    // the plain limit of five seconds, still gets ready; a page that never
    // answers at all is given up at the rendering time limit.
    void slowPageGetsReady()
    {
        // Busy for a second at a time, seven times, then connecting.
        GlueFolder glue(R"(
var rounds = 0;
function busy() {
    var end = Date.now() + 1000;
    while (Date.now() < end) {}
    if (++rounds < 7) {
        setTimeout(busy, 0);
        return;
    }
    new QWebChannel(qt.webChannelTransport, function (channel) {
        channel.objects.CorvantaDorazer.setEngineReady(true);
    });
}
busy();
)");
        // Started before the engine is made, so that the measured time covers the whole load.
        QElapsedTimer timer;
        timer.start();
        CslEngine engine(nullptr, nullptr, glue.path());
        QVERIFY(waitUntilSettled(engine));
        QCOMPARE(engine.engineLoadedStatus(), int(CslEngine::Ready));
        // Seven rounds of 1000 ms make at least 7000 ms. Without this check the page might have
        // been ready within the plain limit, and the test would say nothing about going beyond it.
        QVERIFY(timer.elapsed() >= 7000);
    }

    // The limit is set to 8000 ms, above the plain five seconds and far below loadTimeout. The
    // elapsed time therefore tells which limit ended the loading: a result after five seconds
    // would mean that the plain one had been applied.
    void pageThatNeverAnswersIsGivenUp()
    {
        const QString limitKey = QStringLiteral("debug/citationRenderingTimeLimit");
        Settings::global()->store()->setValue(limitKey, 8000);
        // The guard also runs when a check below returns early, so the shorter limit does not
        // reach the tests that follow.
        const auto restore
                = qScopeGuard([&limitKey] { Settings::global()->store()->remove(limitKey); });
        // The loop starts from a timer, after the script itself has been evaluated, and never
        // gives control back, so from then on the page can answer nothing.
        GlueFolder glue("setTimeout(function () { while (true) {} }, 0);");
        QElapsedTimer timer;
        timer.start();
        CslEngine engine(nullptr, nullptr, glue.path());
        QVERIFY(waitUntilSettled(engine));
        QCOMPARE(engine.engineLoadedStatus(), int(CslEngine::Failed));
        QVERIFY(timer.elapsed() >= 8000);
        QCOMPARE(engine.errorMessage(), QStringLiteral("Failed to load citeproc-js engine"));
    }

    // reportingGlue sends back the arguments it was called with, so the checks see what arrived in
    // the page and not what the engine meant to send. Three requests run on one engine: a plain
    // one, one with other options after an invalidation, and a plain one again.
    void argumentsOfARequest()
    {
        GlueFolder glue(reportingGlue);
        CslEngine engine(nullptr, nullptr, glue.path());
        QVERIFY(waitUntilSettled(engine));
        QCOMPARE(engine.engineLoadedStatus(), int(CslEngine::Ready));

        // Texts that would end a naive string literal stay text.
        const QString hostile
                = QStringLiteral("a \" b \\ c \"; corvantaInjected = 1; \" </script>");
        // The text travels as the style and as a tag's value, and a similar one as the locale. If
        // the style or the locale ended the string literal it is put in, corvantaInjected would
        // get a value and its typeof would no longer be "undefined".
        glue.write(QStringLiteral("style.csl"), hostile.toUtf8());
        engine.loadStyle(glue.dir.filePath(QStringLiteral("style.csl")));
        engine.setLocaleCode(QStringLiteral("de-DE\"; corvantaInjected = 2; \""));
        engine.setTags({{QStringLiteral("tag\"'"), hostile}});

        const Document::Pointer document = journalArticle("T", {{"A", "Lopes"}}, 2019);
        // The second cluster has a null document. It keeps its place in the list and its item
        // "ITEM-2", and is marked by the suffix in its ID, "CITATION-1-deleted", so the positions
        // of other clusters do not shift.
        QStringList result = engine.formattedCitationsAndBibliography(
                {clusterOf(document), clusterOf(Document::Pointer())}, CslEngine::NoOutputOption);
        // Two clusters went out, but these two texts are not their citations: the glue answers
        // with one citation, and the bibliography follows it.
        QCOMPARE(result.size(), 2);
        QVariantMap args = report(result);
        QCOMPARE(args.value("style").toString(), hostile);
        QCOMPARE(args.value("locale").toString(),
                 QStringLiteral("de-DE\"; corvantaInjected = 2; \""));
        QCOMPARE(args.value("injected").toString(), QStringLiteral("undefined"));
        QCOMPARE(args.value("tags").toMap().value("tag\"'").toString(), hostile);
        // Without FreshProcessor the page is told to keep its processor, and without a call of
        // invalidateResults nothing is to be dropped.
        QCOMPARE(args.value("keep").toBool(), true);
        QCOMPARE(args.value("invalidate").toBool(), false);
        QCOMPARE(args.value("format").toString(), QStringLiteral("html"));
        // locales is a variable of the page and not an argument of the call, so this counts what
        // the engine has placed in the page so far.
        QVERIFY(args.value("locales").toInt() > 40);
        const QVariantList clusters = args.value("clusters").toList();
        QCOMPARE(clusters.size(), 2);
        QCOMPARE(clusters.at(0).toMap().value("citationID").toString(),
                 QStringLiteral("CITATION-0"));
        QCOMPARE(clusters.at(1).toMap().value("citationID").toString(),
                 QStringLiteral("CITATION-1-deleted"));
        // A QVariantMap keeps its keys sorted, so the IDs can be compared as a list.
        QCOMPARE(args.value("items").toMap().keys(), (QStringList {"ITEM-1", "ITEM-2"}));

        // Marks the next request and no other: the request below reports invalidate as true, and
        // the one after it, sent without a new call, as false again.
        engine.invalidateResults();
        result = engine.formattedCitationsAndBibliography(
                {clusterOf(document)},
                CslEngine::BibliographyOnly | CslEngine::FreshProcessor | CslEngine::Rtf);
        args = report(result);
        // BibliographyOnly empties the cluster list, and FreshProcessor turns keep off.
        QCOMPARE(args.value("clusters").toList(), QVariantList());
        QCOMPARE(args.value("keep").toBool(), false);
        QCOMPARE(args.value("invalidate").toBool(), true);
        QCOMPARE(args.value("format").toString(), QStringLiteral("rtf"));
        // The locales sent with the first request stay with the page.
        QVERIFY(args.value("locales").toInt() > 40);
        // The glue sends no RTF at all, so this opening and the closing brace are put round the
        // text by the engine.
        QVERIFY(result.last().startsWith(QLatin1String("{\\rtf\n")));
        QVERIFY(result.last().endsWith(QLatin1String("\n}")));

        result = engine.formattedCitationsAndBibliography({clusterOf(document)},
                                                          CslEngine::NoOutputOption);
        QCOMPARE(report(result).value("invalidate").toBool(), false);
    }

    // The reporting function is renamed out of the way, and its replacement hands the request on
    // to failCitations, which logs a line beginning "CSL error: " and sends an empty bibliography
    // without a citation. The engine has to make a failure of that and not an empty success.
    void failedAndUnansweredRequests()
    {
        GlueFolder glue(
                QByteArray(reportingGlue).replace("function processCitations", "function unused")
                + "\nfunction processCitations(a, b, c, d, e, f, g, request) { "
                  "failCitations(request); }\n");
        CslEngine engine(nullptr, nullptr, glue.path());
        QVERIFY(waitUntilSettled(engine));
        const Document::Pointer document = journalArticle("T", {{"A", "Lopes"}}, 2019);
        // The failure reaches the caller as an empty list. The reason is kept in errorMessage,
        // where the page's console line is quoted under a fixed heading.
        QVERIFY(engine.formattedCitationsAndBibliography({clusterOf(document)},
                                                         CslEngine::NoOutputOption)
                        .isEmpty());
        QVERIFY2(engine.errorMessage().startsWith(QLatin1String("JavaScript error found:\n")),
                 qPrintable(engine.errorMessage()));
        QVERIFY(engine.errorMessage().contains(QLatin1String("CSL error: broken style, ")));
        QVERIFY(engine.errorMessage().contains(QLatin1String("Embed JS")));

        // A glue that never answers: the wait ends after the time limit.
        engine.executeJavascript(QStringLiteral("processCitations = function () {};"));
        // This engine was made and loaded under the ordinary limit, so the test relies on the
        // setting being read anew for a request.
        Settings::global()->store()->setValue(QStringLiteral("debug/citationRenderingTimeLimit"),
                                              500);
        QElapsedTimer timer;
        timer.start();
        QVERIFY(engine.formattedCitationsAndBibliography({clusterOf(document)},
                                                         CslEngine::NoOutputOption)
                        .isEmpty());
        Settings::global()->store()->remove(QStringLiteral("debug/citationRenderingTimeLimit"));
        // Shows that the request ended by the limit of 500 ms. An error raised by the replaced
        // function would have ended it sooner.
        QVERIFY(timer.elapsed() >= 500);
        QVERIFY(!engine.errorMessage().isEmpty());
    }

    // The first request gives up after 300 ms and the second is sent right away. The first answer,
    // due 800 ms after its call, thus arrives while the second is still waiting, whose own answer
    // comes about 1500 ms after the start. The number each answer hands to setRequest is all that
    // tells whose it is.
    void lateAnswerOfATimedOutRequestIsDropped()
    {
        // The first call is answered after 800 ms, the second after 1200 ms.
        GlueFolder glue(
                QByteArray(reportingGlue).replace("function processCitations", "function unused")
                + R"(
var calls = 0;
function processCitations(a, b, c, d, e, f, g, request) {
    var call = ++calls;
    setTimeout(function () {
        bridge.setRequest(request);
        bridge.setCitation(0, "answer " + call, "CITATION-0");
        bridge.setBibliography([], false, false);
    }, call == 1 ? 800 : 1200);
}
)");
        CslEngine engine(nullptr, nullptr, glue.path());
        QVERIFY(waitUntilSettled(engine));
        const Document::Pointer document = journalArticle("T", {{"A", "Lopes"}}, 2019);
        Settings::global()->store()->setValue(QStringLiteral("debug/citationRenderingTimeLimit"),
                                              300);
        const QStringList timedOut = engine.formattedCitationsAndBibliography(
                {clusterOf(document)}, CslEngine::NoOutputOption);
        // Removed before the second request, whose answer takes 1200 ms and would run into the 300
        // ms limit too.
        Settings::global()->store()->remove(QStringLiteral("debug/citationRenderingTimeLimit"));
        QVERIFY(timedOut.isEmpty());
        QCOMPARE(engine.errorMessage(), CslEngine::renderingTimeoutMessage(300));

        // The signal shares its name with the synchronous method, so a pointer to the member would
        // be ambiguous. The string form names the one with a QStringList.
        QSignalSpy results(&engine, SIGNAL(formattedCitationsAndBibliography(QStringList)));
        engine.formatCitationsAndBibliographyAsync({clusterOf(document)},
                                                   CslEngine::NoOutputOption);
        QVERIFY(results.wait(TestTime::scaled(10000)));
        // The glue sends a single citation and no bibliography entries. The list still has a last
        // element for the bibliography, and here it repeats the citation's text, hence "answer 2"
        // twice.
        QCOMPARE(results.at(0).at(0).toStringList(), (QStringList {"answer 2", "answer 2"}));
        // Nothing more comes: the first answer was not taken for the second.
        QTest::qWait(300);
        QCOMPARE(results.count(), 1);
    }

    // Formats the same clusters twice. At the standard log level nothing of the record may appear;
    // at the verbose level five sections have to follow one another in a fixed order, and the last
    // two have to be usable as JSON.
    void reproductionRecordInTheVerboseLog()
    {
        GlueFolder glue(reportingGlue);
        glue.write(QStringLiteral("style.csl"), "<style>one</style>");
        CslEngine engine(nullptr, nullptr, glue.path());
        QVERIFY(waitUntilSettled(engine));
        engine.loadStyle(glue.dir.filePath(QStringLiteral("style.csl")));
        // Texts that look like placeholders stay as they are.
        const Document::Pointer first = journalArticle("Rate %1 of %7", {{"A", "Lopes"}}, 2019);
        const Document::Pointer second = journalArticle("Second", {{"B", "Okafor"}}, 2020);
        const QList<QSharedPointer<CitationCluster>> clusters {clusterOf(first), clusterOf(second)};

        QString quiet;
        {
            // Each capture lives in a block of its own, which keeps the output of the two runs
            // apart. The text is copied out before the capture ends.
            LogCapture log;
            // The reporting glue answers with one citation and the bibliography.
            QCOMPARE(engine.formattedCitationsAndBibliography(clusters, CslEngine::NoOutputOption)
                             .size(),
                     2);
            quiet = log.text();
        }
        QVERIFY(!quiet.contains(QLatin1String("===== MODE =====")));

        QString text;
        QStringList result;
        {
            LogCapture log;
            // The log is shared by the whole application, so the level is raised for this one
            // request and set back before the checks, which may return early.
            applicationDebugLog()->setLogLevel(DebugLog::Verbose);
            result = engine.formattedCitationsAndBibliography(clusters, CslEngine::NoOutputOption);
            applicationDebugLog()->setLogLevel(DebugLog::Standard);
            text = log.text();
        }
        QCOMPARE(report(result).value("items").toMap().value("ITEM-1").toMap().value("title"),
                 QVariant(QStringLiteral("Rate %1 of %7")));

        const QStringList markers {"MODE", "RESULT", "CSL", "CITATIONS", "INPUT"};
        // Moves on to the closing marker of the section just read. The next search starts there,
        // so a section written in the wrong order is not found, and the check fails with that
        // section's name.
        int at = 0;
        QStringList sections;
        for (const QString &marker : markers) {
            const QString open = QStringLiteral(">>===== %1 =====>>").arg(marker);
            const QString close = QStringLiteral("<<===== %1 =====<<").arg(marker);
            const int start = text.indexOf(open, at);
            QVERIFY2(start >= 0, qPrintable(marker));
            const int end = text.indexOf(close, start);
            QVERIFY2(end > start, qPrintable(marker));
            // Keeps what lies between the two markers: it begins after the opening marker's own
            // length and ends where the closing one starts.
            sections << text.mid(start + open.size(), end - start - open.size());
            at = end;
        }
        QVERIFY(sections.at(0).contains(QLatin1String("bibliography")));
        // The record is written before the answer is there, so the RESULT section holds this
        // remark in place of texts.
        QVERIFY(sections.at(1).contains(QLatin1String("unknown at the time of writing it")));
        QVERIFY(sections.at(2).contains(QLatin1String("<style>one</style>")));

        // Each section's content follows the log line's head, which ends in ":".
        const auto content = [](const QString &section) {
            // The search finds ": [" and adding 2 steps over the colon and the space, so brace is
            // the index of "[". The slice runs up to and including the last "]", which leaves a
            // JSON array without the head of the log line.
            const int brace = section.indexOf(QLatin1String(": [")) + 2;
            const int end = section.lastIndexOf(QLatin1Char(']'));
            return section.mid(brace, end - brace + 1);
        };
        bool ok = false;
        const QVariantList citations
                = JsonUtils::parse(content(sections.at(3)).toUtf8(), &ok).toList();
        QVERIFY(ok);
        QCOMPARE(citations.size(), 2);
        // Each logged citation is itself a list, with the cluster object as its first element, so
        // the ID lies one level deeper than in the clusters the page is handed.
        QCOMPARE(citations.at(1).toList().value(0).toMap().value("citationID").toString(),
                 QStringLiteral("CITATION-1"));
        const QString input = content(sections.at(4));
        // The items are logged as an array of objects and not as the map with "ITEM-1" as a key
        // that the page receives. The ID is read from inside each object instead.
        QVERIFY2(input.startsWith(QLatin1String("[\n{")), qPrintable(input));
        QVERIFY(!input.contains(QLatin1String("ITEM-1\" : ")));
        const QVariantList items = JsonUtils::parse(input.toUtf8(), &ok).toList();
        QVERIFY(ok);
        QCOMPARE(items.size(), 2);
        // QString::arg replaces place markers wherever they stand, so a record put together by
        // chained calls would fill the title's "%1" with a later argument. The title has to come
        // through letter by letter.
        QCOMPARE(items.at(0).toMap().value("title").toString(), QStringLiteral("Rate %1 of %7"));
        QCOMPARE(items.at(1).toMap().value("id").toString(), QStringLiteral("ITEM-2"));
    }

    // Decimal references become characters, except those for "&", "<" and ">", numbers 38, 60 and
    // 62, which would turn text into markup. Quotes are decoded in text but not inside a tag.
    void decodedCitations_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("decoded");
        QTest::newRow("ampersand") << "A &#38; B"
                                   << "A &#38; B";
        QTest::newRow("angle brackets") << "&#60;script&#62;x&#60;/script&#62;"
                                        << "&#60;script&#62;x&#60;/script&#62;";
        QTest::newRow("quotes") << "&#34;A&#34; &#39;B&#39;"
                                << "\"A\" 'B'";
        // Inside the tag, a decoded 34 would close the title attribute and turn onclick into an
        // attribute of its own. The same reference between the tags is plain text and is decoded.
        QTest::newRow("quote in an attribute")
                << "<span title=\"a&#34; onclick=&#34;x\">&#34;A&#34;</span>"
                << "<span title=\"a&#34; onclick=&#34;x\">\"A\"</span>";
        QTest::newRow("non-Latin") << "&#936;&#965;&#967;&#942;" << QStringLiteral("Ψυχή");
        // The reference 38 stays as it is. Were it decoded, the text would read "&#65;", and a
        // further pass would make "A" of it.
        QTest::newRow("no second pass") << "&#38;#65;"
                                        << "&#38;#65;";
        // 128512 is 0x1F600, which does not fit into one QChar, so the result has to be a
        // surrogate pair and not a number cut to 16 bits.
        QTest::newRow("above 16 bits") << "&#128512;" << QString::fromUcs4(U"\U0001F600");
        // Decoding covers the decimal form alone, so this stays as it is although 0x41 is "A".
        QTest::newRow("hexadecimal") << "&#x41;"
                                     << "&#x41;";
    }

    // decodeCharacterReferences is static, so these rows need no engine and no page.
    void decodedCitations()
    {
        QFETCH(QString, text);
        QFETCH(QString, decoded);
        QCOMPARE(CslEngine::decodeCharacterReferences(text), decoded);
    }

    // A style's layout arrives as tags that no browser knows, and finishing turns them into
    // paragraphs with a left margin and an equal negative first-line indent: 24 pt for a hanging
    // indent, 32 pt where the entry's first field stands apart.
    void finishedBibliographies_data()
    {
        QTest::addColumn<QString>("bibliography");
        QTest::addColumn<QString>("finished");
        const QString p24 = QStringLiteral("<p style='margin-left:24pt;text-indent:-24.0pt'>");
        const QString p32 = QStringLiteral("<p style='margin-left:32pt;text-indent:-32.0pt'>");
        // The opening wrapper becomes the first styled paragraph, the bare "<p>" between entries
        // becomes "</p>" with a new styled one, and the closing wrapper becomes the last "</p>".
        QTest::newRow("hanging indent")
                << "<hanging-indent>A<p>B</hanging-indent>" << p24 + "A</p>" + p24 + "B</p>";
        // The end of the field together with the space after it becomes a tab. No wrapper closes
        // the whole list here, so the last paragraph stays open, unlike in the row above. The IEEE
        // bibliography further down ends in the same way.
        QTest::newRow("second field") << "<second-field-align>[1]</second-field-align> "
                                         "A<p>[2]</second-field-align> B"
                                      << p32 + "[1]<span style='mso-tab-count:1'> </span>A</p>"
                        + p32 + "[2]<span style='mso-tab-count:1'> </span>B";
        // With neither tag present the text comes back unchanged, including the bare "<p>".
        QTest::newRow("plain") << "A<p>B"
                               << "A<p>B";
    }

    void finishedBibliographies()
    {
        QFETCH(QString, bibliography);
        QFETCH(QString, finished);
        QCOMPARE(CslEngine::finishHtmlBibliography(bibliography), finished);
    }

    // The page's render process dies: the request it was running fails once
    // with the engine's text, the page is loaded again, and the next request
    // formats as before.
    void survivesItsRenderProcessDying()
    {
        CslEngine engine(nullptr);
        engine.loadStyle(style("apa"));
        engine.setLocaleCode(QStringLiteral("en-US"));
        QVERIFY(waitUntilSettled(engine));
        QCOMPARE(engine.engineLoadedStatus(), int(CslEngine::Ready));
        const Document::Pointer document
                = journalArticle("Deep sea vents", {{"Ana", "Lopes"}, {"Bola", "Okafor"}}, 2019);
        const QStringList before = engine.formattedCitationsAndBibliography(
                {clusterOf(document)}, CslEngine::NoOutputOption);
        QVERIFY(!before.isEmpty());
        QVERIFY2(before.first().contains(QLatin1String("Lopes")), qPrintable(before.first()));

        // The page is a descendant of the engine in the object tree, so the test reaches it
        // without an accessor.
        auto *page = engine.findChild<QWebEnginePage *>();
        QVERIFY(page);
        const qint64 pid = page->renderProcessPid();
        // kill with 0 or a negative number signals a group of processes, and with the test's own
        // number it would end the test, so both are ruled out before the signal is sent.
        QVERIFY(pid > 0);
        QVERIFY(pid != QCoreApplication::applicationPid());
        QSignalSpy results(&engine, SIGNAL(formattedCitationsAndBibliography(QStringList)));
        // SIGKILL cannot be caught, so the process goes without telling anyone. No event loop runs
        // before the next statement, so the engine takes on the request before it has handled news
        // of the death.
        QCOMPARE(::kill(pid_t(pid), SIGKILL), 0);
        engine.formatCitationsAndBibliographyAsync({clusterOf(document)},
                                                   CslEngine::NoOutputOption);
        QVERIFY(results.wait(20000));
        // The failed request is answered all the same, with the empty list, so a caller waiting
        // for the signal is not left hanging.
        QCOMPARE(results.at(0).at(0).toStringList(), QStringList());
        QCOMPARE(engine.errorMessage(), CslEngine::processorStoppedMessage());

        // Called without waiting for the new page: the synchronous request has to sit out the
        // reload by itself.
        const QStringList after = engine.formattedCitationsAndBibliography(
                {clusterOf(document)}, CslEngine::NoOutputOption);
        // Style and locale are not set again after the reload, so equal texts show that the engine
        // hands them to the new page too.
        QCOMPARE(after, before);
        QCOMPARE(engine.engineLoadedStatus(), int(CslEngine::Ready));
        // The failure was told once; the second answer is the new request's.
        QTest::qWait(200);
        // The synchronous request emits the signal as well. Two emissions are therefore right: the
        // empty list of the failed request and the texts of the one after it.
        QCOMPARE(results.count(), 2);
        QCOMPARE(results.at(1).at(0).toStringList(), before);
        auto *newPage = engine.findChild<QWebEnginePage *>();
        QVERIFY(newPage->renderProcessPid() > 0);
        QVERIFY(newPage->renderProcessPid() != pid);
    }

    // Both documents are queued while the page is still loading and have to wait for it. The queue
    // passes over a document whose citation field is already filled, which the untouched "kept"
    // shows.
    void applyStyleQueue()
    {
        CslEngine engine(nullptr);
        engine.loadStyle(style("apa"));
        engine.setLocaleCode(QStringLiteral("en-US"));
        const Document::Pointer done = journalArticle("Done", {{"A", "Lopes"}}, 2019);
        done->setFieldValue(DocumentEnums::CitationField, QStringLiteral("kept"));
        const Document::Pointer document
                = journalArticle("Deep sea vents", {{"Ana", "Lopes"}, {"Bola", "Okafor"}}, 2019);
        engine.applyStyle(done, CslEngine::FreshProcessor | CslEngine::BibliographyOnly);
        engine.applyStyle(document, CslEngine::FreshProcessor | CslEngine::BibliographyOnly);
        QTRY_VERIFY_WITH_TIMEOUT(
                !document->fieldValue<QString>(DocumentEnums::CitationField).isEmpty(),
                loadTimeout);
        // This document was queued first, so by the time the second has its entry its own turn has
        // passed.
        QCOMPARE(done->fieldValue<QString>(DocumentEnums::CitationField), QStringLiteral("kept"));
        const QString citation = document->fieldValue<QString>(DocumentEnums::CitationField);
        // The entry is finished HTML: it has APA's hanging indent as a styled paragraph, and "&"
        // is still written as its reference.
        QVERIFY2(citation.startsWith(
                         QLatin1String("<p style='margin-left:24pt;text-indent:-24.0pt'>")),
                 qPrintable(citation));
        QVERIFY2(citation.contains(QLatin1String("Lopes, A., &#38; Okafor, B. (2019)")),
                 qPrintable(citation));
    }

    // An edit made while the processor formats the document must not be
    // overwritten by the citation of its old values.
    void applyStyleFollowsAnEditMadeWhileFormatting()
    {
        CslEngine engine(nullptr);
        engine.loadStyle(style("apa"));
        engine.setLocaleCode(QStringLiteral("en-US"));
        // The page has to be ready before applyStyle is called. Otherwise the request would wait
        // for the page, and the edit below would come before the formatting and not during it.
        QTRY_COMPARE_WITH_TIMEOUT(engine.engineLoadedStatus(), int(CslEngine::Ready), loadTimeout);
        const Document::Pointer document
                = journalArticle("Shallow reefs", {{"Ana", "Lopes"}}, 2019);
        engine.applyStyle(document, CslEngine::FreshProcessor | CslEngine::BibliographyOnly);
        // The queued step sends the request; the answer comes later.
        QCoreApplication::processEvents();
        document->setFieldValue(DocumentEnums::TitleField, QStringLiteral("Deep sea vents"));
        // Waits for the first text to appear in the field, and that one must already have the new
        // title. An answer for the old title therefore has to be dropped and the document
        // formatted again, not corrected afterwards.
        QTRY_VERIFY_WITH_TIMEOUT(
                !document->fieldValue<QString>(DocumentEnums::CitationField).isEmpty(),
                loadTimeout);
        const QString citation = document->fieldValue<QString>(DocumentEnums::CitationField);
        QVERIFY2(citation.contains(QLatin1String("Deep sea vents")), qPrintable(citation));
        QVERIFY2(!citation.contains(QLatin1String("Shallow reefs")), qPrintable(citation));
    }

    // Each row names a text that the first choice, APA in English, does not print for the undated
    // document: IEEE puts the initial before the family name, and German APA writes "o. J." where
    // English has "n.d.".
    void applyStyleFollowsAStyleChosenWhileFormatting_data()
    {
        QTest::addColumn<QString>("styleName");
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("shown");
        QTest::newRow("style") << "ieee"
                               << "en-US"
                               << "A. Lopes";
        QTest::newRow("locale") << "apa"
                                << "de-DE"
                                << "(o.\u00A0J.)";
    }

    // A style or locale chosen while the processor formats a document in
    // the old one: the column clears its entries, and the document must
    // not be left with the old one's.
    void applyStyleFollowsAStyleChosenWhileFormatting()
    {
        QFETCH(QString, styleName);
        QFETCH(QString, locale);
        QFETCH(QString, shown);
        CslEngine engine(nullptr);
        engine.loadStyle(style(QStringLiteral("apa")));
        engine.setLocaleCode(QStringLiteral("en-US"));
        QTRY_COMPARE_WITH_TIMEOUT(engine.engineLoadedStatus(), int(CslEngine::Ready), loadTimeout);
        // Has no year, so that the row which changes just the locale has a term to show.
        const Document::Pointer document
                = journalArticle(QStringLiteral("Shallow reefs"), {{"Ana", "Lopes"}}, 0);
        engine.applyStyle(document, CslEngine::FreshProcessor | CslEngine::BibliographyOnly);
        // The queued step sends the request; the answer comes later.
        QCoreApplication::processEvents();
        // Both are set in each row although a row changes one of them; the other receives the
        // value it already has.
        engine.loadStyle(style(styleName));
        engine.setLocaleCode(locale);
        document->setFieldValue(DocumentEnums::CitationField, QString());
        QTRY_VERIFY_WITH_TIMEOUT(
                !document->fieldValue<QString>(DocumentEnums::CitationField).isEmpty(),
                loadTimeout);
        // The old one's answer, had it been kept, would be there by now.
        QTest::qWait(200);
        const QString citation = document->fieldValue<QString>(DocumentEnums::CitationField);
        QVERIFY2(citation.contains(shown), qPrintable(citation));
    }

    // The citation column asks for one document's entry per request, each
    // as a processor made for that request alone gives it: whatever the
    // order, no item, number or disambiguation of one request shows in
    // another, nor of a document formatted between them; a change of style
    // or locale gives the new one's entries.
    void documentEntriesAsFreshProcessorsGiveThem()
    {
        QFile shipped(QDir(Locations::findResourceDir(QStringLiteral("citeproc-js")))
                              .filePath(QStringLiteral("src/corvanta-combined.js")));
        QVERIFY(shipped.open(QIODevice::ReadOnly));
        // The addition keeps the shipped processCitations under another name and then replaces it,
        // so it has to come after the shipped script. The wrapper passes true for invalidate
        // whatever the engine asked for.
        GlueFolder everyRequestFresh(shipped.readAll() + processorForEveryRequest);
        CslEngine engine(nullptr);
        // Gives the texts to compare with, each from a processor made for its request. The other
        // engine runs the shipped script as it is and may carry a processor from one request to
        // the next.
        CslEngine reference(nullptr, nullptr, everyRequestFresh.path());
        QVERIFY(waitUntilSettled(engine));
        QVERIFY(waitUntilSettled(reference));

        // Pairs a processor holding both tells apart: the same authors and
        // year (a year suffix), the same family name and year (given names),
        // the same author without a year.
        QList<Document::Pointer> documents {
                journalArticle(QStringLiteral("Deep sea vents"),
                               {{"Ana", "Lopes"}, {"Bola", "Okafor"}}, 2019),
                journalArticle(QStringLiteral("Cold seeps"), {{"Ana", "Lopes"}, {"Bola", "Okafor"}},
                               2019),
                journalArticle(QStringLiteral("Plumes"), {{"John", "Smith"}}, 2015),
                journalArticle(QStringLiteral("Trenches"), {{"Adam", "Smith"}}, 2015),
                journalArticle(QStringLiteral("Undated reefs"), {{"Carla", "Ruiz"}}, 0),
                journalArticle(QStringLiteral("Undated kelp"), {{"Carla", "Ruiz"}}, 0),
                journalArticle(QStringLiteral("Abyssal plains"), {{"World Health Organization"}},
                               2019)};
        documents.last()->setType(DocumentEnums::Book);
        documents.last()->setFieldValue(DocumentEnums::PublisherField, QStringLiteral("Sea Press"));
        const CslEngine::OutputOptions entryOptions
                = CslEngine::FreshProcessor | CslEngine::BibliographyOnly;
        // Clears the fields first, since a document with a filled field would be passed over, and
        // then queues the documents in the given order. The texts come back in the order of
        // documents and not of the queue, so the results of two different orders can be compared
        // directly.
        const auto entriesOf
                = [&documents, entryOptions](CslEngine &each, const QList<int> &order) {
                      for (const Document::Pointer &document : documents)
                          document->setFieldValue(DocumentEnums::CitationField, QString());
                      for (const int i : order)
                          each.applyStyle(documents.at(i), entryOptions);
                      QElapsedTimer timer;
                      timer.start();
                      // If the time runs out the loop simply ends, and an entry that never came is
                      // returned as an empty text, which the checks below report.
                      while (!CslStyles::allDocumentsWithCitations(documents)
                             && timer.elapsed() < loadTimeout)
                          QTest::qWait(10);
                      QStringList texts;
                      for (const Document::Pointer &document : documents)
                          texts << document->fieldValue<QString>(DocumentEnums::CitationField);
                      return texts;
                  };
        const QList<int> forward {0, 1, 2, 3, 4, 5, 6};
        // The same seven indices, with 1 before 0 and 3 before 2 and another document between the
        // two of each pair. A suffix or number left over from an earlier request would land on
        // other documents than in the forward order.
        const QList<int> mixed {6, 1, 4, 0, 3, 5, 2};
        const QList<QSharedPointer<CitationCluster>> pair {clusterOf(documents.at(0)),
                                                           clusterOf(documents.at(1))};

        const struct
        {
            const char *style;
            const char *locale;
            // What a document citing both shows of the pair alone; none for
            // a style that tells them apart no further.
            const char *together;
        } steps[] = {{"apa", "en-US", "2019a"},
                     // The locale alone changes ("o. J." for "n.d.").
                     {"apa", "de-DE", "2019a"},
                     {"ieee", "en-US", "[2]"},
                     {"chicago-note-bibliography", "en-US", "———"},
                     // A note style that turns parentheses nested in notes
                     // into brackets.
                     {"universite-de-liege-histoire", "en-US", nullptr},
                     {"vancouver", "en-US", "2.<span"}};
        // Both engines live through all the steps, so entries or processor state left from the
        // previous style or locale would show in the next step's comparison.
        for (const auto &step : steps) {
            const QString name = QStringLiteral("%1 %2: ").arg(QLatin1String(step.style),
                                                               QLatin1String(step.locale));
            // fromUtf8 makes an empty string of the null pointer. For that style the first check
            // on together is skipped, and the second passes because each text contains the empty
            // string.
            const QString together = QString::fromUtf8(step.together);
            for (CslEngine *each : {&engine, &reference}) {
                each->loadStyle(style(QLatin1String(step.style)));
                each->setLocaleCode(QLatin1String(step.locale));
            }
            const QStringList expected = entriesOf(reference, forward);
            for (const QString &text : expected)
                QVERIFY2(!text.isEmpty() && !text.startsWith(QLatin1String("Error")),
                         qPrintable(name + text));
            // Were this text in the single entries, even the reference would be letting documents
            // influence one another, and the comparisons below would prove nothing.
            QVERIFY2(together.isEmpty() || !expected.join(QLatin1Char('\n')).contains(together),
                     qPrintable(name + expected.join(QLatin1Char('\n'))));

            // First in the order the reference used, then in another one. The second run asks
            // again for entries the engine has already given, and nothing of the first may change
            // them.
            QCOMPARE(entriesOf(engine, forward), expected);
            QCOMPARE(entriesOf(engine, mixed), expected);

            // The pair cited in a document, and a bibliography of the pair,
            // between the entries.
            const QStringList cited = reference.formattedCitationsAndBibliography(pair, {});
            QVERIFY2(cited.join(QLatin1Char('\n')).contains(together),
                     qPrintable(name + cited.join(QLatin1Char('\n'))));
            // The default options keep the processor, so the engine now holds one that knows both
            // documents, with their suffix or numbers. The mixed run at the end of the step has to
            // give the single entries as if that had not happened.
            QCOMPARE(engine.formattedCitationsAndBibliography(pair, {}), cited);
            QCOMPARE(engine.formattedCitationsAndBibliography(pair, entryOptions),
                     reference.formattedCitationsAndBibliography(pair, entryOptions));
            QCOMPARE(entriesOf(engine, mixed), expected);
        }
    }

    // The authors column says how many of the three people are taken, year 0 means no year, and an
    // empty page gives a cite without a locator.
    void citationsInStylesAndLocales_data()
    {
        QTest::addColumn<QString>("styleName");
        QTest::addColumn<QString>("locale");
        QTest::addColumn<int>("authors");
        QTest::addColumn<int>("year");
        QTest::addColumn<QString>("page");
        QTest::addColumn<QString>("citation");
        // German APA joins "o." and "J." with a no-break space; a plain one in the expected text
        // would not match.
        const QString nbsp(QChar(0x00A0));
        QTest::newRow("APA two") << "apa"
                                 << "en-US" << 2 << 2019 << ""
                                 << "(Lopes &#38; Okafor, 2019)";
        QTest::newRow("APA three") << "apa"
                                   << "en-US" << 3 << 2019 << ""
                                   << "(Lopes et al., 2019)";
        QTest::newRow("APA no year") << "apa"
                                     << "en-US" << 2 << 0 << ""
                                     << "(Lopes &#38; Okafor, n.d.)";
        QTest::newRow("APA de two") << "apa"
                                    << "de-DE" << 2 << 2019 << ""
                                    << "(Lopes &#38; Okafor, 2019)";
        QTest::newRow("APA de three") << "apa"
                                      << "de-DE" << 3 << 2019 << ""
                                      << "(Lopes et al., 2019)";
        QTest::newRow("APA de no year") << "apa"
                                        << "de-DE" << 2 << 0 << ""
                                        << "(Lopes &#38; Okafor, o." + nbsp + "J.)";
        QTest::newRow("Chicago") << "chicago-author-date"
                                 << "en-US" << 2 << 2019 << "45"
                                 << "(Lopes and Okafor 2019, 45)";
        QTest::newRow("Chicago de") << "chicago-author-date"
                                    << "de-DE" << 2 << 2019 << "45"
                                    << "(Lopes und Okafor 2019, 45)";
        // The number is 1 in each IEEE row because the request gets a fresh processor. A shared
        // one that still held earlier rows' documents could count further.
        QTest::newRow("IEEE") << "ieee"
                              << "en-US" << 2 << 2019 << "45"
                              << "[1, p. 45]";
        QTest::newRow("IEEE de") << "ieee"
                                 << "de-DE" << 2 << 2019 << "45"
                                 << "[1, S. 45]";
        QTest::newRow("note") << "chicago-note-bibliography"
                              << "en-US" << 2 << 2019 << "45"
                              << QStringLiteral("Lopes and Okafor, “Deep Sea Vents,” 45.");
        QTest::newRow("note de") << "chicago-note-bibliography"
                                 << "de-DE" << 2 << 2019 << "45"
                                 << QStringLiteral("Lopes und Okafor, „Deep Sea Vents“, 45.");
    }

    void citationsInStylesAndLocales()
    {
        QFETCH(QString, styleName);
        QFETCH(QString, locale);
        QFETCH(int, authors);
        QFETCH(int, year);
        QFETCH(QString, page);
        QFETCH(QString, citation);
        QVERIFY(loadSharedEngine(styleName, locale));
        QList<QStringList> people {{"Ana", "Lopes"}, {"Bola", "Okafor"}, {"Carla", "Ruiz"}};
        const Document::Pointer document
                = journalArticle(QStringLiteral("Deep Sea Vents"), people.mid(0, authors), year);
        // people.mid(0, authors) takes the first two or all three names, so the two-author rows
        // show Lopes and Okafor, and the row with three lets APA shorten to "et al.".
        const QStringList result = m_engine->formattedCitationsAndBibliography(
                {clusterOf(document, page)}, CslEngine::FreshProcessor);
        // One citation and the bibliography make two texts. A failed request gives an empty list,
        // and the engine's own message then explains the failed check.
        QVERIFY2(result.size() == 2, qPrintable(m_engine->errorMessage()));
        QCOMPARE(result.first(), citation);
    }

    // Every locator the citation editor offers reaches the processor under
    // a label it knows, so a style that prints labels prints the right one.
    void locatorLabels_data()
    {
        QTest::addColumn<int>("locator");
        QTest::addColumn<QString>("printed");
        // Keyed by the names of the enum's members. A locator added to the enum without a label
        // here stops the test instead of being passed over. Pages have an empty label because the
        // style prints the bare number.
        const QHash<QString, QString> labels {
                {"BookLocator", "bk. "},        {"ChapterLocator", "chap. "},
                {"ColumnLocator", "col. "},     {"FigureLocator", "fig. "},
                {"FolioLocator", "fol. "},      {"IssueLocator", "no. "},
                {"LineLocator", "l. "},         {"NoteLocator", "n. "},
                {"OpusLocator", "op. "},        {"PageLocator", ""},
                {"ParagraphLocator", "para. "}, {"PartLocator", "pt. "},
                {"SectionLocator", "sec. "},    {"SubVerboLocator", "s.v. "},
                {"VerseLocator", "v. "},        {"VolumeLocator", "vol. "}};
        const QMetaEnum locators = QMetaEnum::fromType<CslEquivalents::LocatorType>();
        // The rows are built from the enum itself and not from the table above, so the table
        // cannot hide a locator that it does not list.
        for (int i = 0; i < locators.keyCount(); ++i) {
            const QString name = QString::fromLatin1(locators.key(i));
            if (locators.value(i) == CslEquivalents::NoLocator)
                continue;
            QVERIFY2(labels.contains(name), qPrintable(name));
            QTest::newRow(locators.key(i)) << locators.value(i) << labels.value(name);
        }
    }

    void locatorLabels()
    {
        QFETCH(int, locator);
        QFETCH(QString, printed);
        QVERIFY(loadSharedEngine(QStringLiteral("chicago-fullnote-bibliography"),
                                 QStringLiteral("en-US")));
        CitationCluster::Citation citation;
        citation.document
                = journalArticle(QStringLiteral("Deep sea vents"), {{"Ana", "Lopes"}}, 2019);
        citation.locatorType = static_cast<CslEquivalents::LocatorType>(locator);
        citation.locator = QStringLiteral("12");
        const auto cluster = QSharedPointer<CitationCluster>::create(
                QList<CitationCluster::Citation> {citation}, Account());
        // The style is a note style, so the cluster is told the number of the note it stands in.
        cluster->setNoteIndex(1);
        const QStringList result
                = m_engine->formattedCitationsAndBibliography({cluster}, CslEngine::FreshProcessor);
        QVERIFY2(result.size() == 2, qPrintable(m_engine->errorMessage()));
        // For a chapter the citation has to end in "(2019): chap. 12.", for a page in "(2019):
        // 12.". Both values go in with a single arg call.
        QVERIFY2(result.first().endsWith(QStringLiteral("(2019): %1%2.").arg(printed, "12")),
                 qPrintable(result.first()));
    }

    // A title's markup characters stay text in the citation and in the
    // bibliography, in HTML and in RTF; other characters come through.
    void escapedTitles_data()
    {
        QTest::addColumn<bool>("rtf");
        QTest::addColumn<bool>("bibliography");
        QTest::addColumn<QStringList>("shown");
        QTest::addColumn<QStringList>("absent");
        // The processor title-cases the title and turns its quotes into
        // inner quotes; a tag without its pair is no formatting of its own.
        const QStringList htmlShown {"Fish &#38; Chips", "&#60;b&#62;Bold", "&#60;/i&#62;End",
                                     "&#60;script&#62;", QStringLiteral("‘Quoted’ Ψυχή")};
        // The same pieces without escaping. If one of them appeared in the HTML, the title would
        // act as markup.
        const QStringList htmlAbsent {"<b>", "</i>End", "<script>", "Fish & Chips"};
        QTest::newRow("HTML citation") << false << false << htmlShown << htmlAbsent;
        QTest::newRow("HTML bibliography") << false << true << htmlShown << htmlAbsent;
        // Angle brackets and "&" have no meaning in RTF and come out plain. Characters beyond
        // ASCII are written with their decimal code, such as 8216 for the opening quote and 936
        // for "Ψ".
        const QStringList rtfShown {"Fish & Chips", "<b>Bold", "</i>End", "<script>",
                                    "\\uc0\\u8216{}Quoted\\uc0\\u8217{} \\uc0\\u936{}"};
        // "&#" would be an HTML reference left in the RTF, and "{\b" a bold group made from the
        // tag in the title.
        const QStringList rtfAbsent {"&#", "{\\b"};
        QTest::newRow("RTF citation") << true << false << rtfShown << rtfAbsent;
        QTest::newRow("RTF bibliography") << true << true << rtfShown << rtfAbsent;
    }

    void escapedTitles()
    {
        QFETCH(bool, rtf);
        QFETCH(bool, bibliography);
        QFETCH(QStringList, shown);
        QFETCH(QStringList, absent);
        QVERIFY(loadSharedEngine(QStringLiteral("chicago-fullnote-bibliography"),
                                 QStringLiteral("en-US")));
        const Document::Pointer document = journalArticle(
                QStringLiteral("Fish & chips <b>bold </i>end <script> \"quoted\" Ψυχή"),
                {{"Ana", "Lopes"}}, 2019);
        const auto cluster = clusterOf(document);
        cluster->setNoteIndex(1);
        const QStringList result = m_engine->formattedCitationsAndBibliography(
                {cluster},
                CslEngine::FreshProcessor | (rtf ? CslEngine::Rtf : CslEngine::NoOutputOption));
        QVERIFY2(result.size() == 2, qPrintable(m_engine->errorMessage()));
        // With one cluster the list is the citation followed by the bibliography, so first and
        // last pick between the two.
        const QString text = bibliography ? result.last() : result.first();
        for (const QString &part : shown)
            QVERIFY2(text.contains(part), qPrintable(part + QLatin1String(" not in ") + text));
        for (const QString &part : absent)
            QVERIFY2(!text.contains(part), qPrintable(part + QLatin1String(" in ") + text));
    }

    // Both cites of a document cited twice in one citation reach the
    // processor, each with its page.
    void documentCitedTwiceInOneCitation()
    {
        QVERIFY(loadSharedEngine(QStringLiteral("chicago-author-date"), QStringLiteral("en-US")));
        const Document::Pointer document
                = journalArticle(QStringLiteral("Deep sea vents"), {{"Ana", "Lopes"}}, 2019);
        QList<CitationCluster::Citation> citations;
        // Both cites hold the same document pointer and differ in the page alone. Collecting cites
        // by document would lose one of them.
        for (const char *page : {"45", "7"}) {
            CitationCluster::Citation citation;
            citation.document = document;
            citation.locatorType = CslEquivalents::PageLocator;
            citation.locator = QString::fromLatin1(page);
            citations << citation;
        }
        const QStringList result = m_engine->formattedCitationsAndBibliography(
                {QSharedPointer<CitationCluster>::create(citations, Account())},
                CslEngine::FreshProcessor);
        QVERIFY2(result.size() == 2, qPrintable(m_engine->errorMessage()));
        // The style groups the cites by author and does not repeat the name, which leaves "2019,
        // 7" for the second.
        QCOMPARE(result.first(), QStringLiteral("(Lopes 2019, 45; 2019, 7)"));
    }

    // An organisation named in a manuscript's items is printed as written.
    void organisationAuthorOfAManuscriptItem()
    {
        QVERIFY(loadSharedEngine(QStringLiteral("apa"), QStringLiteral("en-US")));
        // The nesting of date-parts is that of CSL JSON: a list of dates, each a list of numbers.
        // The author has a literal name in place of family and given parts. If it were split like
        // a person's name, the citation would show just its last word.
        QVariantMap item {
                {"type", "report"},
                {"title", "Air quality"},
                {"issued",
                 QVariantMap {{"date-parts", QVariantList {QVariant(QVariantList {2019})}}}},
                {"author", QVariantList {QVariantMap {{"literal", "World Health Organization"}}}}};
        const QStringList result = m_engine->formattedCitationsAndBibliography(
                {clusterOf(CiteprocJsonToDocument::getDocument(&item))}, CslEngine::FreshProcessor);
        QVERIFY2(result.size() == 2, qPrintable(m_engine->errorMessage()));
        QCOMPARE(result.first(), QStringLiteral("(World Health Organization, 2019)"));
        QVERIFY2(result.last().contains(QLatin1String("World Health Organization. (2019).")),
                 qPrintable(result.last()));
    }

    // People read from a BibTeX file with initials and full stops are cited
    // with their initials as the style writes them.
    void importedInitialsInStyles_data()
    {
        QTest::addColumn<QString>("styleName");
        QTest::addColumn<QString>("people");
        QTest::newRow("IEEE") << "ieee"
                              << "E. A. Davidson and F. H. C. Crick, “Temperature sensitivity "
                                 "of soil carbon,”";
        QTest::newRow("APA") << "apa"
                             << "Davidson, E. A., &#38; Crick, F. H. C. (2006). Temperature "
                                "sensitivity of soil carbon.";
    }

    void importedInitialsInStyles()
    {
        QFETCH(QString, styleName);
        QFETCH(QString, people);
        QVERIFY(loadSharedEngine(styleName, QStringLiteral("en-US")));
        // The two inputs cover both ways BibTeX writes a person: family name first with a comma,
        // and given names first without one.
        const QList<QStringList> authors {
                NameParser::parseName(QStringLiteral("Davidson, Eric A."), NameParser::BibtexInput),
                NameParser::parseName(QStringLiteral("Francis H. C. Crick"),
                                      NameParser::BibtexInput)};
        // Checks the parsed parts before anything is formatted, so a wrong split is not mistaken
        // for a problem with the style. The middle initial is a part of its own, and the family
        // name comes last.
        QCOMPARE(authors.at(0), (QStringList {"Eric", "A.", "Davidson"}));
        const Document::Pointer document = journalArticle(
                QStringLiteral("Temperature sensitivity of soil carbon"), authors, 2006);
        const QStringList result = m_engine->formattedCitationsAndBibliography(
                {clusterOf(document)}, CslEngine::FreshProcessor);
        QVERIFY2(result.size() == 2, qPrintable(m_engine->errorMessage()));
        // The style shortens "Eric" and "Francis" to initials and has to leave the initials that
        // were already there as they are, without doubling a full stop.
        QVERIFY2(result.last().contains(people), qPrintable(result.last()));
    }

    // Twenty library documents of different types in three styles give the
    // texts they gave before the citation text mends (the fixture), but for
    // the escaping of "&", "<" and ">" in citations, which those mends name.
    // (The fixture's bibliographies print books' page ranges as pages.)
    // CORVANTA_WRITE_CITATION_FIXTURE=1 writes the fixture anew.
    void twentyDocumentsInThreeStyles_data()
    {
        QTest::addColumn<QString>("styleName");
        QTest::addColumn<bool>("notes");
        // Whether citations show an escaped character: IEEE's are numbers.
        QTest::addColumn<bool>("escapes");
        QTest::newRow("APA") << "apa" << false << true;
        QTest::newRow("IEEE") << "ieee" << true << false;
        QTest::newRow("Chicago notes") << "chicago-note-bibliography" << true << true;
    }

    void twentyDocumentsInThreeStyles()
    {
        QFETCH(QString, styleName);
        QFETCH(bool, notes);
        QFETCH(bool, escapes);
        QList<QSharedPointer<CitationCluster>> clusters;
        const QMetaEnum types = QMetaEnum::fromType<DocumentEnums::Type>();
        // Goes through the document types in the enum's order and fills up with journal articles
        // if they run out before twenty. The end depends on the clusters made and not on i, so the
        // skipped MaxTypeId costs no place. The fixture follows this order: a type inserted early
        // in the enum moves the later documents to other types, and their texts no longer match.
        for (int i = 0; clusters.size() < 20; ++i) {
            const int type = i < types.keyCount() ? types.value(i) : DocumentEnums::JournalArticle;
            if (type == DocumentEnums::MaxTypeId)
                continue;
            const QList<QStringList> people {
                    {"Ana", "Lopes"}, {"Bola", "Okafor"}, {"Carla", "Ruiz"}};
            // With n clusters made so far, mid(n % 3, 1 + n % 3) gives Lopes for remainder 0, and
            // Okafor and Ruiz for 1. For 2 it asks for three names from the last position and gets
            // just Ruiz. The years run from 2000 to 2019.
            Document::Pointer document = journalArticle(
                    QStringLiteral("Vents & seeps of kind %1").arg(clusters.size()),
                    people.mid(clusters.size() % 3, 1 + clusters.size() % 3),
                    2000 + clusters.size());
            document->setType(static_cast<DocumentEnums::Type>(type));
            // The last document has unpaired tags, quotes, Greek letters and an organisation as
            // its author, so the fixture covers these too.
            if (clusters.size() == 19) {
                document->setFieldValue(DocumentEnums::TitleField,
                                        QStringLiteral("Marks <b> and </i> \"quoted\" Ψυχή"));
                document->setFieldValue(DocumentEnums::AuthorsField,
                                        QList<QStringList> {{"World Health Organization"}});
            }
            document->setFieldValue(DocumentEnums::PublisherField, QStringLiteral("Sea Press"));
            document->setFieldValue(DocumentEnums::CityField, QStringLiteral("Lisbon"));
            // The size is read before the new cluster is appended, so the first document has no
            // page, the second has page 12, and so on in turn.
            clusters << clusterOf(document, clusters.size() % 2 ? QStringLiteral("12") : QString());
            // Here the new cluster already counts, so the notes are numbered from 1 to 20.
            if (notes)
                clusters.last()->setNoteIndex(clusters.size());
        }
        QVERIFY(loadSharedEngine(styleName, QStringLiteral("en-US")));
        const QStringList texts
                = m_engine->formattedCitationsAndBibliography(clusters, CslEngine::FreshProcessor);
        // Twenty citations and the bibliography.
        QVERIFY2(texts.size() == 21, qPrintable(m_engine->errorMessage()));

        const QString path
                = sourceTreePath(QStringLiteral("tests/fixtures/citations-twenty-documents.json"));
        QVariantMap fixture;
        QFile file(path);
        // The file maps each style name to its list of texts. If it cannot be read the map stays
        // empty: writing then starts a new file, while comparing fails on the number of texts.
        if (file.open(QIODevice::ReadOnly))
            fixture = JsonUtils::parseObject(file.readAll());
        // The same QFile object may be opened again for writing below, so it is closed first.
        file.close();
        if (qEnvironmentVariableIsSet("CORVANTA_WRITE_CITATION_FIXTURE")) {
            // Replaces the entry of this row's style alone. The other styles' texts, read above,
            // are written back with it, so the rows complete one shared file in turn. The row ends
            // here without comparing anything.
            fixture.insert(styleName, texts);
            QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            file.write(JsonUtils::formatJson(fixture, true));
            return;
        }
        const QStringList before = fixture.value(styleName).toStringList();
        QCOMPARE(before.size(), texts.size());
        int escaped = 0;
        for (int i = 0; i < texts.size(); ++i) {
            if (texts.at(i) == before.at(i))
                continue;
            // Only a citation may differ, and only by the escaping.
            QVERIFY2(i < texts.size() - 1, qPrintable(texts.at(i)));
            QString unescaped = texts.at(i);
            // The reference for "&" is replaced last. Done first, it would turn "&#38;#60;" into
            // "&#60;", and the next replacement would make "<" of that.
            unescaped.replace(QLatin1String("&#60;"), QLatin1String("<"))
                    .replace(QLatin1String("&#62;"), QLatin1String(">"))
                    .replace(QLatin1String("&#38;"), QLatin1String("&"));
            QCOMPARE(unescaped, before.at(i));
            ++escaped;
        }
        // Works in both directions: where escapes is true, at least one citation has to differ
        // from the fixture, and for IEEE none may.
        QCOMPARE(escaped > 0, escapes);
    }

    void bibliographyEntries()
    {
        CslEngine engine(nullptr);
        QVERIFY(waitUntilSettled(engine));
        const Document::Pointer first = journalArticle(QStringLiteral("Deep sea vents"),
                                                {{"Ana", "Lopes"}, {"Bola", "Okafor"}}, 2019);
        const Document::Pointer second
                = journalArticle(QStringLiteral("Cold seeps"), {{"Carla", "Ruiz"}}, 2020);
        const QString tab = QStringLiteral("<span style='mso-tab-count:1'> </span>");
        const QString p32 = QStringLiteral("<p style='margin-left:32pt;text-indent:-32.0pt'>");
        const QString p24 = QStringLiteral("<p style='margin-left:24pt;text-indent:-24.0pt'>");

        // IEEE: numbered entries, the number in a field of its own; the
        // title in quotes with the comma inside (en-US), pages with an en dash.
        engine.loadStyle(style("ieee"));
        engine.setLocaleCode(QStringLiteral("en-US"));
        QStringList result = engine.formattedCitationsAndBibliography(
                {clusterOf(first), clusterOf(second)}, CslEngine::FreshProcessor);
        QCOMPARE(result.size(), 3);
        // This one string checks the order of the entries and the layout tags along with the
        // wording. The first paragraph is closed and the last is not, as in the
        // finishedBibliographies row with a second field.
        QCOMPARE(result.last(),
                 p32 + QStringLiteral("[1]") + tab
                         + QStringLiteral("A. Lopes and B. Okafor, “Deep sea vents,” <i>Marine "
                                          "Geology</i>, vol. 12, pp. 40–50, 2019.</p>")
                         + p32 + QStringLiteral("[2]") + tab
                         + QStringLiteral("C. Ruiz, “Cold seeps,” <i>Marine Geology</i>, vol. 12, "
                                          "pp. 40–50, 2020."));

        // APA: hanging indent; "&" before the last author, the year in
        // parentheses, journal and volume in italics.
        engine.loadStyle(style("apa"));
        engine.setLocaleCode(QStringLiteral("en-US"));
        result = engine.formattedCitationsAndBibliography({clusterOf(first)},
                                                          CslEngine::FreshProcessor);
        QCOMPARE(result.last(),
                 p24
                         + QStringLiteral("Lopes, A., &#38; Okafor, B. (2019). Deep sea vents. "
                                          "<i>Marine Geology</i>, <i>12</i>, 40–50.</p>"));

        result = engine.formattedCitationsAndBibliography(
                {clusterOf(first)}, CslEngine::FreshProcessor | CslEngine::Rtf);
        // For RTF the frame and the author are enough; the wording of the entry has been compared
        // in HTML just above.
        QVERIFY(result.last().startsWith(QLatin1String("{\\rtf\n")));
        QVERIFY(result.last().contains(QLatin1String("Lopes, A.")));
    }

    // A whole document goes through the processor in one pass, a document
    // already formatted one cluster at a time: both give the same texts,
    // with repeated, ibid, subsequent and near-note citations, numbers and a
    // disambiguation, and after one cluster is added in the middle.
    void onePassAndClusterByClusterAgree_data()
    {
        // changedPosition is an index into the list of clusters and changedDocument one into the
        // list of documents, both in the test that follows. added says whether the changed cluster
        // is inserted at that position or takes the place of the one there.
        QTest::addColumn<QString>("styleName");
        QTest::addColumn<bool>("notes");
        QTest::addColumn<int>("changedPosition");
        QTest::addColumn<int>("changedDocument");
        QTest::addColumn<bool>("added");
        // A citation the style shows in every variant of the document.
        QTest::addColumn<QString>("shown");
        const struct
        {
            const char *name;
            bool notes;
            const char *shown;
        } styles[] = {{"apa", false, "(Lopes &#38; Okafor, 2019a; Ruiz, 2020)"},
                      {"ieee", false, "[1, p. 45]"},
                      {"chicago-fullnote-bibliography-with-ibid", true, "Ibid."},
                      {"journal-of-the-warburg-and-courtauld-institutes", true,
                       "Lopes, Okafor, “Cold seeps”, 3."}};
        for (const auto &style : styles) {
            const QByteArray name(style.name);
            const QString styleName = QString::fromLatin1(name);
            // A document not cited before, in the middle: the numbers of the
            // later ones move.
            QTest::newRow(name + " new document added")
                    << styleName << style.notes << 3 << 4 << true << QString::fromUtf8(style.shown);
            // One cited later, earlier: its first citation moves.
            QTest::newRow(name + " cited document added")
                    << styleName << style.notes << 1 << 3 << true << QString::fromUtf8(style.shown);
            // The cluster at position 4 is the only one that cites document 3. Replacing it takes
            // that document out of the citations and the bibliography and brings document 4 in.
            QTest::newRow(name + " cluster changed") << styleName << style.notes << 4 << 4 << false
                                                     << QString::fromUtf8(style.shown);
        }
    }

    void onePassAndClusterByClusterAgree()
    {
        QFETCH(QString, styleName);
        QFETCH(bool, notes);
        QFETCH(int, changedPosition);
        QFETCH(int, changedDocument);
        QFETCH(bool, added);
        QFETCH(QString, shown);
        // Documents 0 and 1 share their authors and year, so APA has to add a suffix to the year.
        // The suffixes follow the bibliography, where "Cold seeps" comes before "Deep sea vents",
        // so document 1 is the one cited as 2019a.
        const QList<Document::Pointer> documents {
                journalArticle(QStringLiteral("Deep sea vents"),
                               {{"Ana", "Lopes"}, {"Bola", "Okafor"}}, 2019),
                journalArticle(QStringLiteral("Cold seeps"), {{"Ana", "Lopes"}, {"Bola", "Okafor"}},
                               2019),
                journalArticle(QStringLiteral("Hydrothermal plumes"), {{"Carla", "Ruiz"}}, 2020),
                journalArticle(QStringLiteral("Abyssal plains"), {{"Dan", "Smith"}}, 2018),
                journalArticle(QStringLiteral("Trenches"), {{"Eva", "Ortiz"}}, 2017)};
        // Documents and pages of each cluster, in document order.
        const QList<QList<QPair<int, QString>>> base {{{0, QString()}},
                                                      {{0, QStringLiteral("45")}},
                                                      {{1, QString()}, {2, QString()}},
                                                      {{2, QStringLiteral("12")}},
                                                      {{3, QString()}},
                                                      {{0, QString()}},
                                                      {{1, QStringLiteral("3")}},
                                                      {{1, QStringLiteral("3")}}};
        // Makes new cluster objects on each call, so the two engines and the successive requests
        // share documents but no clusters.
        const auto clustersOf = [&](const QList<QList<QPair<int, QString>>> &list) {
            QList<QSharedPointer<CitationCluster>> clusters;
            for (const QList<QPair<int, QString>> &cites : list) {
                QList<CitationCluster::Citation> citations;
                for (const QPair<int, QString> &cite : cites) {
                    CitationCluster::Citation citation;
                    citation.document = documents.at(cite.first);
                    // A cite with an empty page gets neither a locator nor a locator type.
                    if (!cite.second.isEmpty()) {
                        citation.locatorType = CslEquivalents::PageLocator;
                        citation.locator = cite.second;
                    }
                    citations << citation;
                }
                clusters << QSharedPointer<CitationCluster>::create(citations, Account());
                // Notes are numbered by position in the list, so a cluster inserted in the middle
                // raises the number of each note after it.
                if (notes)
                    clusters.last()->setNoteIndex(clusters.size());
            }
            return clusters;
        };
        QList<QList<QPair<int, QString>>> final = base;
        // The change cites one document with page 7. In IEEE, documents 0 to 3 have the numbers 1
        // to 4 in base. Document 4 inserted at position 3 takes number 4 and moves document 3 to
        // 5. Document 3 inserted at position 1 takes number 2 and moves documents 1 and 2 to 3 and
        // 4.
        const QList<QPair<int, QString>> change {{changedDocument, QStringLiteral("7")}};
        if (added)
            final.insert(changedPosition, change);
        else
            final[changedPosition] = change;

        CslEngine onePass(nullptr);
        CslEngine byCluster(nullptr);
        QVERIFY(waitUntilSettled(onePass));
        QVERIFY(waitUntilSettled(byCluster));
        for (CslEngine *engine : {&onePass, &byCluster}) {
            engine->loadStyle(style(styleName));
            engine->setLocaleCode(QStringLiteral("en-US"));
        }
        // The whole changed document goes through a fresh processor at once, which gives the texts
        // the other way has to arrive at.
        const QStringList expected = onePass.formattedCitationsAndBibliography(
                clustersOf(final), CslEngine::FreshProcessor);
        QVERIFY2(expected.size() == final.size() + 1, qPrintable(onePass.errorMessage()));
        // contains on a list compares whole elements, so one citation has to equal the shown text
        // and not merely include it.
        QVERIFY2(expected.contains(shown), qPrintable(expected.join(QLatin1Char('\n'))));

        // The document as it is written: one cluster more with each request,
        // the processor kept, then the change.
        for (int count = 1; count <= base.size(); ++count) {
            const QStringList step = byCluster.formattedCitationsAndBibliography(
                    clustersOf(base.mid(0, count)), {});
            // Each request returns the texts of the whole list so far plus the bibliography, and
            // not just that of the cluster added last.
            QCOMPARE(step.size(), count + 1);
        }
        // The processor kept by this engine knows the eight clusters of base and is now asked for
        // a list that differs from them in one place.
        const QStringList result
                = byCluster.formattedCitationsAndBibliography(clustersOf(final), {});
        QCOMPARE(result.size(), expected.size());
        // Compared one by one, so a failure stops at the first text that differs and prints it.
        for (int i = 0; i < expected.size(); ++i)
            QCOMPARE(result.at(i), expected.at(i));
    }

    // The page hands the processor names without empty particles and a
    // sort comparison of its own: the texts are those the processor gives
    // for the request's names and with its own comparison, for citations
    // and bibliographies in styles and locales that sort, abbreviate
    // journals, initialise and demote particles each in their own way.
    void processorInputFormsKeepTheTexts_data()
    {
        QTest::addColumn<QString>("styleName");
        QTest::addColumn<QString>("locale");
        QTest::addColumn<bool>("notes");
        QTest::newRow("APA") << "apa"
                             << "en-US" << false;
        QTest::newRow("IEEE") << "ieee"
                              << "en-US" << false;
        QTest::newRow("Chicago notes de") << "chicago-note-bibliography"
                                          << "de-DE" << true;
        QTest::newRow("Chicago author-date tr") << "chicago-author-date"
                                                << "tr-TR" << false;
        QTest::newRow("MLA fr") << "modern-language-association"
                                << "fr-FR" << false;
        QTest::newRow("DIN") << "din-1505-2"
                             << "de-DE" << false;
    }

    void processorInputFormsKeepTheTexts()
    {
        QFETCH(QString, styleName);
        QFETCH(QString, locale);
        QFETCH(bool, notes);

        // Declared before the engines, which receive a pointer to its store, so that it is
        // destroyed after them.
        JournalAbbreviations lists;
        AbbreviationsStore &abbreviations = lists.store;
        // Checks the list itself first. Without an abbreviation both engines would print the full
        // journal name and agree without the abbreviation having been used.
        QCOMPARE(abbreviations.abbreviation(QStringLiteral("Marine Geology")),
                 QStringLiteral("Mar Geol"));

        // The overrides replace functions of the shipped script, so they have to come after it.
        GlueFolder ownForms(shippedPageScript() + processorOwnInputForms);
        CslEngine engine(&abbreviations);
        CslEngine reference(&abbreviations, nullptr, ownForms.path());
        QVERIFY(waitUntilSettled(engine));
        QVERIFY(waitUntilSettled(reference));
        for (CslEngine *each : {&engine, &reference}) {
            each->loadStyle(style(styleName));
            each->setLocaleCode(locale);
        }

        const QList<Document::Pointer> documents = inputFormDocuments();
        QList<QSharedPointer<CitationCluster>> clusters;
        for (int i = 0; i < documents.size(); ++i) {
            // Odd documents are cited with their index as the page, even ones without a page.
            clusters << clusterOf(documents.at(i), i % 2 ? QString::number(i) : QString());
            // Every third document is also cited together with its mirror image in the list: 0
            // with 13, 3 with 10, 6 with 7, 9 with 4 and 12 with 1. Cites sharing a cluster let
            // the order within a citation take part in the comparison. This makes 19 clusters of
            // the 14 documents.
            if (i % 3 == 0)
                clusters << QSharedPointer<CitationCluster>::create(
                        QList<Document::Pointer> {documents.at(i),
                                                  documents.at(documents.size() - 1 - i)},
                        Account());
        }
        // With notes false the loop ends before its first pass, and the clusters keep no note
        // number.
        for (int i = 0; notes && i < clusters.size(); ++i)
            clusters.at(i)->setNoteIndex(i + 1);

        // First citations with the bibliography, then the bibliography alone. The single flag is
        // converted explicitly because the elements of the list must have one type, and the
        // combination of two flags is already an OutputOptions.
        for (const CslEngine::OutputOptions options :
             {CslEngine::OutputOptions(CslEngine::FreshProcessor),
              CslEngine::FreshProcessor | CslEngine::BibliographyOnly}) {
            const QStringList expected
                    = reference.formattedCitationsAndBibliography(clusters, options);
            const QStringList result = engine.formattedCitationsAndBibliography(clusters, options);
            // Checked before the comparison, since two failed requests would give two equal empty
            // lists.
            QVERIFY2(!expected.isEmpty(), qPrintable(reference.errorMessage()));
            QCOMPARE(result.size(), expected.size());
            for (int i = 0; i < expected.size(); ++i)
                QCOMPARE(result.at(i), expected.at(i));
            // The particles and the journal's abbreviation reach the texts.
            QVERIFY2(result.last().contains(QLatin1String("Berg")), qPrintable(result.last()));
            if (styleName == QLatin1String("ieee"))
                QVERIFY2(result.last().contains(QLatin1String("Mar Geol")),
                         qPrintable(result.last()));
        }
    }

    // A court's or a country's item names its jurisdiction: the processor
    // looks its abbreviations up in lists of their own, which the page's
    // system makes, and the journal's abbreviation still reaches the text.
    void itemWithAJurisdiction_data()
    {
        QTest::addColumn<QString>("styleName");
        QTest::newRow("APA") << "apa";
        QTest::newRow("IEEE") << "ieee";
    }

    void itemWithAJurisdiction()
    {
        QFETCH(QString, styleName);
        // Provides the current list with the journal's abbreviation, and is declared before the
        // engine that is given its store.
        JournalAbbreviations lists;
        AbbreviationsStore &abbreviations = lists.store;

        // The library has no jurisdiction field: the page gives each item one.
        GlueFolder glue(shippedPageScript() + R"(
var corvantaShippedProcessCitations = processCitations;
processCitations = function (style, locale, clusters, items, keep, invalidate, format, request) {
    for (var id in items)
        items[id].jurisdiction = "us";
    corvantaShippedProcessCitations(style, locale, clusters, items, keep, invalidate, format, request);
};
)");
        // The wrapper adds the jurisdiction to each item in the page, just before the shipped
        // function runs, so the engine's side of the request is the same as for an ordinary
        // article.
        CslEngine engine(&abbreviations, nullptr, glue.path());
        QVERIFY(waitUntilSettled(engine));
        engine.loadStyle(style(styleName));
        engine.setLocaleCode(QStringLiteral("en-US"));
        const QStringList texts = engine.formattedCitationsAndBibliography(
                {clusterOf(journalArticle(QStringLiteral("Vents"), {{"Ana", "Lopes"}}, 2019))},
                CslEngine::FreshProcessor);
        QCOMPARE(texts.size(), 2);
        QVERIFY2(!texts.first().isEmpty(), qPrintable(engine.errorMessage()));
        QVERIFY2(texts.last().contains(QLatin1String("Lopes")), qPrintable(texts.last()));
        if (styleName == QLatin1String("ieee"))
            QVERIFY2(texts.last().contains(QLatin1String("Mar Geol")), qPrintable(texts.last()));
    }

    // Ends the shared engine and its page after the last test instead of leaving that to the
    // destruction of the test object.
    void cleanupTestCase() { m_engine.reset(); }

private:
    // The engine the tests share, made once, with a style and locale loaded.
    bool loadSharedEngine(const QString &styleName, const QString &locale)
    {
        // Made on first use, so a run of tests that do not share it starts no extra page.
        if (!m_engine) {
            m_engine = std::make_unique<CslEngine>(nullptr);
            // False means that the engine is still loading after the limit. One that has failed
            // counts as settled and returns true; the failure then shows in the caller's check of
            // the result, with the engine's message.
            if (!waitUntilSettled(*m_engine))
                return false;
        }
        // Set on each call, because the previous test or row may have left another style and
        // locale behind.
        m_engine->loadStyle(style(styleName));
        m_engine->setLocaleCode(locale);
        return true;
    }

    // Null until loadSharedEngine has run for the first time and again after cleanupTestCase, so a
    // test calls loadSharedEngine before it uses this.
    std::unique_ptr<CslEngine> m_engine;
};

// A class with Q_OBJECT that is defined in a .cpp file needs the output of moc included in that
// same file, which the line after this does.
CORVANTA_TEST_CLASS(CslEngineTest)
#include "tst_CslEngine.moc"
