/*
 * Runs WordProcessorFormatter on a fixture library and checks the ways a run can go: stopped by
 * the first checks, waiting for an import, duplicate, trash or style decision, failed, or complete
 * with citation texts and a bibliography file. A run begins with setCitationStyle() and
 * startFormatting(); the test answers what is asked, usually waits in run.finished(), and then
 * reads the complete and failed spies and run.results(). The answerer for the modal deduplicate
 * dialog must exist before the run starts, whereas the import question is answered after it. User
 * styles, the download time limit and the private folder outlive a test, so cleanup() resets them.
 */
#include "common/LogCapture.h"
#include "common/TestHttpServer.h"
#include "common/TestRegistry.h"
#include "common/Watchdog.h"

#include "FormatterFixture.h"
#include "citationFormat/StyleFixtures.h"
#include "wordProcessorIntegration/ImportReferencesDialog.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QElapsedTimer>
#include <QPushButton>
#include <QRadioButton>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <csignal>

#include <sys/resource.h>
#include <unistd.h>

namespace {

// The ids look like addresses but name styles that must already be available. initTestCase()
// checks this for the first one, and its failure skips the whole class.
const QString formatterTestApaId = QStringLiteral("http://www.zotero.org/styles/apa");
const QString formatterTestIeeeId = QStringLiteral("http://www.zotero.org/styles/ieee");

// The folder where a bibliography is expected whatever folder was requested. The name has to match
// the one the formatter uses, or the folder checks fail.
QString formatterTestPrivateFolder()
{
    return QDir(QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation))
            .filePath(QStringLiteral("corvanta-bibliographies"));
}

// A file that cannot be opened reads as empty, so a missing bibliography shows up as a failed text
// comparison.
QByteArray formatterTestRead(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

// One formatting run of a word-processor document, as the citation route
// starts it, from the reference checks to the bibliography file.
class WordProcessorFormatterTest : public QObject
{
    Q_OBJECT

private:
    // Answers the import question once the dialog is up: OK with the
    // library (or, without groups, the shared-group choice that names no
    // collection), or Cancel.
    static void answerImport(FormatterFixture &run, bool accept, bool noCollection = false)
    {
        // The dialog pointer can be null until the question comes, so it is tested before
        // isVisible(). On a timeout the macro returns from this helper alone: the test is marked
        // as failed, but the caller still goes on to its next step.
        QTRY_VERIFY(run.server->importDialog() && run.server->importDialog()->isVisible());
        ImportReferencesDialog *dialog = run.server->importDialog();
        if (noCollection) {
            auto *radio = dialog->findChild<QRadioButton *>(QStringLiteral("sharedGroupRadio"));
            QTest::mouseClick(radio, Qt::LeftButton, {}, QPoint(8, radio->height() / 2));
        }
        auto *buttons = dialog->findChild<QDialogButtonBox *>(QStringLiteral("buttonBox"));
        QTest::mouseClick(buttons->button(accept ? QDialogButtonBox::Ok : QDialogButtonBox::Cancel),
                          Qt::LeftButton);
    }

    // Presses OK on the deduplicate dialog when it comes, keeping the
    // choices it offers.
    static std::unique_ptr<PluginServerModalAnswerer<DeduplicateDialog>> keepOfferedChoices()
    {
        // Keep the returned object until the run has finished. Its answered count tells how many
        // deduplicate dialogs came.
        return std::make_unique<PluginServerModalAnswerer<DeduplicateDialog>>(
                [](DeduplicateDialog *dialog) {
                    auto *buttons
                            = dialog->findChild<QDialogButtonBox *>(QStringLiteral("buttonBox"));
                    QTest::mouseClick(buttons->button(QDialogButtonBox::Ok), Qt::LeftButton);
                });
    }

private slots:
    // Runs once before all tests. User styles are cleared first, so that the availability check
    // cannot be met by a leftover, and the schema warning gets an empty prompt so that it shows
    // nothing to wait for.
    void initTestCase()
    {
        Document::initClass();
        StyleFixtures::clearUserStyles();
        QVERIFY(CslStyles::instance()->isAvailable(formatterTestApaId));
        CitationCluster::setSchemaWarningPrompt([](const QString &) { });
    }

    void cleanup()
    {
        // Runs after every test and data row, failed ones included, so the low limit set by
        // missingStyleWaitsForAnother() does not reach the next test.
        WordProcessorFormatter::setStyleDownloadTimeLimit(60000);
        StyleFixtures::clearUserStyles();
        // Deletes a plain file that takenPrivateFolderGivesAFreshOne() may leave under the
        // folder's name if it stops early. A real folder is not removed by this call, and mkpath()
        // succeeds whether or not the folder exists.
        QFile::remove(formatterTestPrivateFolder());
        QDir().mkpath(formatterTestPrivateFolder());
    }

    // missing has one entry per cluster: 0 makes a cluster that cites a library document, a larger
    // number one with that many unknown references. An index listed in broken wins over both. The
    // rows show where runs stop: one incomplete cluster of three is refused while one of five goes
    // on, and ten unknown references still leave the choice to format while 21 do not.
    void startChecks_data()
    {
        QTest::addColumn<QList<int>>("missing"); // uuid-only missing documents per cluster
        QTest::addColumn<QList<int>>("broken"); // clusters whose field cannot be read
        QTest::addColumn<int>("failedIndex"); // -2: the run completes
        QTest::addColumn<int>("unknown"); // -1: no tooManyUnknownReferences
        QTest::addColumn<bool>("allowFormat");

        QTest::newRow("parse error in cluster 2, another in 3")
                << QList<int> {0, 0, 0, 0, 11} << QList<int> {2, 3} << 2 << -1 << false;
        QTest::newRow("one of three clusters incomplete")
                << QList<int> {0, 1, 0} << QList<int>() << -1 << 1 << true;
        QList<int> hundred;
        for (int i = 0; i < 100; ++i)
            hundred.append(0);
        // Only one cluster in a hundred is incomplete here, a far smaller share than the one in
        // five that goes on below. So it must be the number of references that stops the run.
        hundred[40] = 10;
        QTest::newRow("ten in one cluster of a hundred")
                << hundred << QList<int>() << -1 << 10 << true;
        hundred[40] = 21;
        QTest::newRow("21 in one cluster of a hundred")
                << hundred << QList<int>() << -1 << 21 << false;
        QTest::newRow("one of five clusters incomplete goes on")
                << QList<int> {0, 0, 1, 0, 0} << QList<int>() << -2 << -1 << false;
    }

    void startChecks()
    {
        QFETCH(QList<int>, missing);
        QFETCH(QList<int>, broken);
        QFETCH(int, failedIndex);
        QFETCH(int, unknown);
        QFETCH(bool, allowFormat);
        FormatterFixture run;
        const Document::Pointer cited
                = run.addToLibrary(QStringLiteral("Tidal flats"), 2001, QStringLiteral("Lee"));
        QList<CitationCluster::Pointer> clusters;
        for (int i = 0; i < missing.size(); ++i) {
            if (broken.contains(i))
                clusters.append(run.brokenCluster());
            else if (missing.at(i) > 0)
                clusters.append(run.uuidOnlyCluster(missing.at(i)));
            else
                clusters.append(run.cluster({FormatterFixture::cite(cited)}));
        }
        run.formatter->setCitationStyle(formatterTestApaId);
        LogCapture log;
        run.formatter->startFormatting(clusters);
        QVERIFY(run.finished());
        // Waits a little beyond the end so that a second signal or a late error box is counted
        // too.
        QTest::qWait(50);

        if (failedIndex == -2) {
            QCOMPARE(run.complete->count(), 1);
            QCOMPARE(run.failed->count(), 0);
            QCOMPARE(run.results().size(), missing.size());
            QVERIFY(run.handler->errors.isEmpty());
            return;
        }
        QCOMPARE(run.complete->count(), 0);
        QCOMPARE(run.failed->count(), 1);
        // The index is that of the unreadable cluster, counted from 0, or -1 when the failure
        // concerns the document as a whole.
        QCOMPARE(run.failed->first().at(0).toInt(), failedIndex);
        if (unknown >= 0) {
            QCOMPARE(run.tooMany->count(), 1);
            QCOMPARE(run.tooMany->first().at(0).toInt(), unknown);
            QCOMPARE(run.tooMany->first().at(1).toBool(), allowFormat);
            QCOMPARE(run.failed->first().at(1).toString(),
                     QStringLiteral("Too many unknown references"));
            // No box: the route offers its own choice.
            QVERIFY(run.handler->errors.isEmpty());
            QVERIFY(run.server->importPrompts.isEmpty());
        } else {
            QCOMPARE(run.tooMany->count(), 0);
            // Reported once, for the first broken cluster only: the later
            // clusters (a broken one, one with eleven unknown references)
            // are not looked at.
            QCOMPARE(run.handler->errors.size(), 1);
            QCOMPARE(run.handler->errors.first().first, failedIndex);
            QCOMPARE(run.handler->errors.first().second, clusters.at(failedIndex)->lastError());
            QCOMPARE(run.failed->first().at(1).toString(), clusters.at(failedIndex)->lastError());
            const QString logged = log.text();
            QVERIFY2(logged.contains(QStringLiteral("Error in citation:")), qPrintable(logged));
            // The log counts citations from one and the signal from zero, so failed index 2
            // appears as #3.
            QVERIFY(logged.contains(QStringLiteral("Problem formatting citation #3: ")));
        }
    }

    // Each field carries its own copy of the reference, so the two documents are different objects
    // at first. The import question must list the first alone, and the second cluster is turned to
    // that record while it keeps its own locator, prefix and URIs.
    void sameReferenceInTwoClustersIsOfferedOnce()
    {
        FormatterFixture run(false);
        const CitationCluster::Pointer first = run.itemDataCluster(QStringLiteral("Dune flow"), 1998);
        const CitationCluster::Pointer second = run.itemDataCluster(
                QStringLiteral("Dune flow"), 1998,
                {{"locator", "12"}, {"label", "page"}, {"prefix", "see "}});
        const Document::Pointer firstRecord = first->documents().first();
        // Read before the run, because afterwards the second cluster no longer cites its own copy
        // and could not be asked for that copy's URIs.
        const QStringList secondUris = second->uris(second->documents().first());
        QVERIFY(second->documents().first() != firstRecord);
        run.formatter->setCitationStyle(formatterTestApaId);
        QSignalSpy imports(run.server.get(), &PluginServerBase::importDocuments);

        run.formatter->startFormatting({first, second});
        QCOMPARE(run.server->importPrompts.size(), 1);
        QCOMPARE(run.server->importPrompts.first(), QList<Document::Pointer> {firstRecord});
        answerImport(run, true, true);
        QVERIFY(run.finished());

        QCOMPARE(run.complete->count(), 1);
        QCOMPARE(second->documents(), QList<Document::Pointer> {firstRecord});
        const CitationCluster::Citation merged = second->citations().first();
        QCOMPARE(merged.locator, QStringLiteral("12"));
        QCOMPARE(merged.prefix, QStringLiteral("see "));
        for (const QString &uri : secondUris)
            QVERIFY(second->uris(firstRecord).contains(uri));
        // No collection: nothing is imported, the data in the fields is used.
        QCOMPARE(imports.count(), 0);
        QVERIFY(!run.server->importDialog()->isVisible());
    }

    // When startFormatting() returns, neither signal has come yet: the run is waiting for the
    // import answer. Cancel then fails it as a whole, with index -1, and the server's connection
    // must be free again.
    void refusedImportFailsTheRun()
    {
        FormatterFixture run;
        run.formatter->setCitationStyle(formatterTestApaId);
        run.formatter->startFormatting({run.itemDataCluster(QStringLiteral("Dune flow"), 1998)});
        QCOMPARE(run.complete->count() + run.failed->count(), 0);
        answerImport(run, false);
        QVERIFY(run.finished());
        QCOMPARE(run.failed->count(), 1);
        QCOMPARE(run.failed->first().at(0).toInt(), -1);
        QCOMPARE(run.failed->first().at(1).toString(),
                 QStringLiteral("Import of cited documents into Corvanta canceled"));
        QCOMPARE(run.complete->count(), 0);
        QCOMPARE(run.server->activeConnectionId(), -1);
    }

    // The titles are equal and the years differ, so the similarity equals the title weight: 0.99 x
    // 1 + 0.01 x 0 = 0.99, which needs a confirmation. The other row is so close to 1 that the
    // match counts as certain.
    void matchesReplaceCitedReferences_data()
    {
        QTest::addColumn<float>("titleWeight");
        QTest::addColumn<bool>("asked");
        QTest::newRow("0.9999995 replaces without asking") << 0.9999995f << false;
        QTest::newRow("0.99 is asked") << 0.99f << true;
    }

    // The swap to the library document changes the document alone. Page, prefix, suffix and author
    // suppression belong to the citation and must survive it, whether the user was asked or not.
    void matchesReplaceCitedReferences()
    {
        QFETCH(float, titleWeight);
        QFETCH(bool, asked);
        FormatterFixture run(true,
                             FormatterFixture::titleAndYearFinder(titleWeight, 1.0f - titleWeight));
        const Document::Pointer existing
                = run.addToLibrary(QStringLiteral("Coastal erosion rates"), 2002,
                                   QStringLiteral("Lee"));
        const CitationCluster::Pointer cluster = run.itemDataCluster(
                QStringLiteral("Coastal erosion rates"), 2001,
                {{"locator", "7"},
                 {"label", "page"},
                 {"prefix", "cf. "},
                 {"suffix", " (fig. 2)"},
                 {"suppress-author", true}});
        const Document::Pointer cited = cluster->documents().first();
        run.formatter->setCitationStyle(formatterTestApaId);
        QSignalSpy imports(run.server.get(), &PluginServerBase::importDocuments);
        const auto answerer = keepOfferedChoices();

        run.formatter->startFormatting({cluster});
        // The import question comes first; accepting it leads on to the duplicate search. A
        // deduplicate dialog that follows is left to the answerer created above.
        answerImport(run, true);
        QVERIFY(run.finished());
        QCOMPARE(run.complete->count(), 1);

        // The server is called in both rows. A certain match is kept out of the list, so the call
        // then carries no pairs and shows no dialog.
        QCOMPARE(run.server->confirmCalls.size(), 1);
        QCOMPARE(run.server->confirmGroupNames, QStringList {QStringLiteral("My Library")});
        QCOMPARE(answerer->answered, asked ? 1 : 0);
        if (asked) {
            QCOMPARE(run.server->confirmCalls.first().size(), 1);
            const DuplicateDocumentPair pair = run.server->confirmCalls.first().first();
            QCOMPARE(pair.existingDocument, existing);
            QCOMPARE(pair.importedDocument, cited);
            // Compared with a tolerance, since both weights are rounded floats and the computed
            // similarity may differ from 0.99f in the last digits.
            QVERIFY(qAbs(pair.similarity - 0.99f) < 1e-5f);
        } else {
            QVERIFY(run.server->confirmCalls.first().isEmpty());
        }
        QCOMPARE(cluster->documents(), QList<Document::Pointer> {existing});
        const CitationCluster::Citation kept = cluster->citations().first();
        QCOMPARE(kept.locator, QStringLiteral("7"));
        QCOMPARE(kept.locatorType, CslEquivalents::PageLocator);
        QCOMPARE(kept.prefix, QStringLiteral("cf. "));
        QCOMPARE(kept.suffix, QStringLiteral(" (fig. 2)"));
        QVERIFY(kept.suppressAuthor);
        // The replaced reference is not imported.
        QCOMPARE(imports.count(), 0);
        QVERIFY(!run.server->importDialog()->isVisible());
    }

    void candidatesAtTheThreshold_data()
    {
        QTest::addColumn<bool>("paired");
        // Equal titles, other years: title and year weigh one each, 0.5.
        QTest::newRow("exactly 0.5") << true;
        // Linked to the library document only through another cited one:
        // (0.75 + 0) / 2 = 0.375 against it.
        QTest::newRow("below") << false;
    }

    // In the second row the library title shares three of its four words with the cited ones, a
    // title similarity of 0.75. The cited 2002 reference also has the right year, (0.75 + 1) / 2 =
    // 0.875, and pairs. The cited 2001 one reaches 0.5 against its cited twin but just 0.375
    // against the library, so being linked through the twin must not give it a pair.
    void candidatesAtTheThreshold()
    {
        QFETCH(bool, paired);
        FormatterFixture run(true, FormatterFixture::titleAndYearFinder(1.0f, 1.0f));
        const Document::Pointer existing = run.addToLibrary(
                paired ? QStringLiteral("Alpha beta gamma") : QStringLiteral("Alpha beta gamma delta"),
                2002, QStringLiteral("Lee"));
        QList<CitationCluster::Pointer> clusters {
                run.itemDataCluster(QStringLiteral("Alpha beta gamma"), 2001)};
        if (!paired)
            clusters.append(run.itemDataCluster(QStringLiteral("Alpha beta gamma"), 2002));
        const Document::Pointer cited = clusters.first()->documents().first();
        // With a single cluster first() and last() are the same, so otherCited differs from cited
        // only in the second row, where it is used.
        const Document::Pointer otherCited = clusters.last()->documents().first();
        run.formatter->setCitationStyle(formatterTestApaId);
        const auto answerer = keepOfferedChoices();

        run.formatter->startFormatting(clusters);
        answerImport(run, true);
        QVERIFY(run.finished());
        QCOMPARE(run.complete->count(), 1);
        QCOMPARE(run.server->confirmCalls.size(), 1);
        const QList<DuplicateDocumentPair> pairs = run.server->confirmCalls.first();
        const auto pairOfCited = std::find_if(pairs.cbegin(), pairs.cend(),
                                              [&cited](const DuplicateDocumentPair &pair) {
                                                  return pair.importedDocument == cited;
                                              });
        // A mismatch returns here, so the iterator is dereferenced below only when a pair was
        // really found.
        QCOMPARE(pairOfCited != pairs.cend(), paired);
        if (paired) {
            QCOMPARE(pairOfCited->existingDocument, existing);
            // An exact comparison works because (1 + 0) / 2 = 0.5 has an exact binary form. The
            // limit itself must count as a match.
            QCOMPARE(pairOfCited->similarity, 0.5f);
        } else {
            // The other cited reference is close enough and pairs.
            QCOMPARE(pairs.size(), 1);
            QCOMPARE(pairs.first().importedDocument, otherCited);
            QCOMPARE(pairs.first().existingDocument, existing);
        }
    }

    // The cited document is in the library but marked for deletion, so the run asks about
    // restoring it and not about an import. Keeping the offered choice clears the mark and leaves
    // the citation on the same document.
    void trashedDocumentIsRestored()
    {
        FormatterFixture run;
        run.addToLibrary(QStringLiteral("Unrelated glaciers"), 1990, QStringLiteral("Kim"));
        const Document::Pointer trashed = run.addToLibrary(QStringLiteral("Peat bog carbon"),
                                                           2011, QStringLiteral("Lee"));
        trashed->setFieldValue(DocumentEnums::DeletionPendingField, true);
        const CitationCluster::Pointer cluster = run.cluster({FormatterFixture::cite(trashed)});
        run.formatter->setCitationStyle(formatterTestApaId);
        const auto answerer = keepOfferedChoices();

        run.formatter->startFormatting({cluster});
        QVERIFY(run.finished());
        QCOMPARE(run.complete->count(), 1);
        QCOMPARE(answerer->answered, 1);
        QCOMPARE(run.server->restoreCalls.size(), 1);
        QCOMPARE(run.server->restoreCalls.first().size(), 1);
        const DuplicateDocumentPair offered = run.server->restoreCalls.first().first();
        // There is no second document in a trash question: the cited one stands in
        // importedDocument, the existing one is null and the similarity is 1.
        QVERIFY(!offered.existingDocument);
        QCOMPARE(offered.importedDocument, trashed);
        QCOMPARE(offered.similarity, 1.0f);
        QVERIFY(!trashed->fieldValue<bool>(DocumentEnums::DeletionPendingField));
        QCOMPARE(cluster->documents(), QList<Document::Pointer> {trashed});
    }

    // The style id is the address it is served from, so the run can fetch an unknown style by its
    // id, add it and format with it without asking. The fixed citation text shows that the output
    // really came from the served style.
    void downloadedStyleIsAddedAndUsed()
    {
        TestHttpServer http;
        StyleFixtures::Style served(http.url(QStringLiteral("/styles/served")).toString(),
                                    QStringLiteral("Served"));
        served.citationText = QStringLiteral("SERVED-MARK");
        http.setHandler([&served](const TestHttpServer::Request &) {
            return TestHttpServer::text(200, StyleFixtures::styleXml(served), "text/xml");
        });
        FormatterFixture run;
        const Document::Pointer cited
                = run.addToLibrary(QStringLiteral("Tidal flats"), 2001, QStringLiteral("Lee"));
        run.formatter->setCitationStyle(served.id);
        QVERIFY(!CslStyles::instance()->getRecentlyUsedStyleIds().contains(served.id));

        run.formatter->startFormatting({run.cluster({FormatterFixture::cite(cited)})});
        QVERIFY(run.finished());
        QCOMPARE(run.complete->count(), 1);
        QCOMPARE(run.complete->first().at(0).toString(), served.id);
        QCOMPARE(run.results().first().formattedText, QStringLiteral("SERVED-MARK"));
        QCOMPARE(http.requestsTo("/styles/served").size(), 1);
        QVERIFY(CslStyles::instance()->isAvailable(served.id));
        // The list of recently used styles has its newest entry last. The id was not in it before
        // the run, so the run itself must have added it.
        QCOMPARE(CslStyles::instance()->getRecentlyUsedStyleIds().last(), served.id);
        QVERIFY(run.handler->missingStyles.isEmpty());
    }

    void missingStyleWaitsForAnother_data()
    {
        QTest::addColumn<bool>("hang");
        QTest::newRow("not found") << false;
        QTest::newRow("never answers") << true;
    }

    // A 404 and a server that never answers must end the same way: the style is reported missing,
    // another one is requested, and the run stays open with neither complete nor failed. The
    // lowered time limit keeps the hanging row short.
    void missingStyleWaitsForAnother()
    {
        QFETCH(bool, hang);
        TestHttpServer http;
        http.setHandler([hang](const TestHttpServer::Request &) {
            TestHttpServer::Response response = TestHttpServer::text(404, "Not here");
            response.hang = hang;
            return response;
        });
        WordProcessorFormatter::setStyleDownloadTimeLimit(400);
        const QString missing = http.url(QStringLiteral("/styles/missing")).toString();
        FormatterFixture run;
        const Document::Pointer cited
                = run.addToLibrary(QStringLiteral("Tidal flats"), 2001, QStringLiteral("Lee"));
        run.formatter->setCitationStyle(missing);
        const CitationCluster::Pointer cluster = run.cluster({FormatterFixture::cite(cited)});
        QSignalSpy requested(run.server.get(), &PluginServerBase::requestCitationStyle);

        QElapsedTimer clock;
        clock.start();
        {
            // Without a limit a silent server would hold the run for good.
            Watchdog watchdog("style download", 15000);
            // startFormatting() returns once the download has been given up, and the run then
            // waits for a style. That is why run.finished() is not called here.
            run.formatter->startFormatting({cluster});
        }
        QVERIFY(clock.elapsed() < TestTime::scaled(10000));
        QCOMPARE(run.handler->missingStyles, QStringList {missing});
        QCOMPARE(requested.count(), 1);
        QCOMPARE(requested.first().first().toString(), missing);
        // Leaves time for a wrongly sent signal to arrive before both counts are checked.
        QTest::qWait(200);
        QCOMPARE(run.complete->count() + run.failed->count(), 0);

        // The user picks another style; the route resumes the run.
        run.server->setCitationStyle(formatterTestIeeeId);
        // The server call answers the open question. The formatter is given the new style as well
        // before it is resumed, because the second half of the run formats with the style set on
        // it.
        run.formatter->setCitationStyle(formatterTestIeeeId);
        run.formatter->finishFormattingCitationsAndBibliography();
        QCOMPARE(run.complete->count(), 1);
        QCOMPARE(run.complete->first().at(0).toString(), formatterTestIeeeId);
        // Compares with the style engine's direct output for the same cluster. value(0) is an
        // empty string if that gave nothing, so the check after it rules out two empty texts
        // passing as equal.
        QCOMPARE(run.results().first().formattedText,
                 CslStyles::instance()
                         ->formatCitationsAndBibliographyWithStyle({cluster}, formatterTestIeeeId,
                                                                   CslEngine::Rtf)
                         .value(0));
        QVERIFY(!run.results().first().formattedText.isEmpty());
        QCOMPARE(run.failed->count(), 0);
    }

    // For three clusters the style engine returns four texts: one per citation and the
    // bibliography last. The run must hand out the citations in cluster order and write the fourth
    // text to the file. The middle cluster was edited by hand and the edit is kept, so its result
    // is an empty text while its neighbours stay in their places.
    void finishGivesOneTextPerCluster()
    {
        FormatterFixture run;
        const Document::Pointer lee
                = run.addToLibrary(QStringLiteral("Tidal flats"), 2001, QStringLiteral("Lee"));
        const Document::Pointer kim
                = run.addToLibrary(QStringLiteral("Salt marsh growth"), 1999, QStringLiteral("Kim"));
        const QString link = QStringLiteral("http://unknownServer/documents/?uuid=%1")
                                     .arg(CitationCluster::stripUuidBrackets(
                                             kim->fieldValue<QString>(DocumentEnums::UuidField)));
        // Formatted "(Kim, 1999)" last time; the user typed something else.
        const CitationCluster::Pointer edited = CitationCluster::Pointer::create(
                QVariantMap {{"corvanta", QVariantMap {{"formattedCitation", "(Kim, 1999)"}}},
                             {"citationItems", QVariantList {QVariantMap {{"uris", QStringList {link}}}}}},
                QStringLiteral("Kim's marsh paper"), run.lib.model.get(), run.lib.library.account(),
                0);
        QCOMPARE(edited->citationType(), 2);
        const QList<CitationCluster::Pointer> clusters {
                run.cluster({FormatterFixture::cite(lee)}), edited,
                run.cluster({FormatterFixture::cite(lee), FormatterFixture::cite(kim)})};
        const QStringList direct = CslStyles::instance()->formatCitationsAndBibliographyWithStyle(
                clusters, formatterTestApaId, CslEngine::Rtf);
        QCOMPARE(direct.size(), 4);
        // The handler's answer to the question about the edited citation has to be set before the
        // run asks it.
        run.handler->keepManualEdit = true;
        run.formatter->setCitationStyle(formatterTestApaId);
        QTemporaryDir folder;
        run.formatter->setBibliographyDirectoryPath(folder.path());

        run.formatter->startFormatting(clusters);
        QVERIFY(run.finished());
        QCOMPARE(run.complete->count(), 1);
        const QVector<WordProcessorFormatter::FormattedCitation> results = run.results();
        QCOMPARE(results.size(), 3);
        QCOMPARE(results.at(0).formattedText, direct.at(0));
        QCOMPARE(results.at(1).formattedText, QString());
        QCOMPARE(results.at(2).formattedText, direct.at(2));
        QCOMPARE(results.at(0).fieldCode.toMap(), clusters.at(0)->jsonData());
        QCOMPARE(run.handler->manualEdits.size(), 1);
        QCOMPARE(run.handler->manualEdits.first().first, QStringLiteral("Kim's marsh paper"));
        QCOMPARE(run.handler->manualEdits.first().second, QStringLiteral("(Kim, 1999)"));
        QCOMPARE(edited->manualFormatting(), QStringLiteral("Kim's marsh paper"));

        // The folder the plug-in names never takes the file.
        const QString path = run.bibliographyPath();
        QCOMPARE(QFileInfo(path).absolutePath(),
                 QFileInfo(formatterTestPrivateFolder()).canonicalFilePath());
        QVERIFY(QDir(folder.path()).isEmpty());
        QVERIFY(QFileInfo(path).fileName().endsWith(QLatin1String(".rtf")));
        // Ten characters leave six for the changing part of the name, plus four for the ending.
        QCOMPARE(QFileInfo(path).fileName().size(), 10);
        QCOMPARE(QString::fromUtf8(formatterTestRead(path)), direct.last());
        // Qt reports the current user's rights twice, as Owner and as User. With the User bits
        // masked out, exactly owner read and write must remain, mode 0600, with nothing for group
        // or others.
        QCOMPARE(QFile::permissions(path) & ~(QFile::ReadUser | QFile::WriteUser),
                 QFile::ReadOwner | QFile::WriteOwner);
        QCOMPARE(run.lib.log.count(), 1);
    }

    // A document without citations is no failure: the run completes and still writes a file, with
    // a hint in place of the bibliography.
    void noClustersGiveTheHint()
    {
        FormatterFixture run;
        run.formatter->setCitationStyle(formatterTestApaId);
        run.formatter->startFormatting({});
        QVERIFY(run.finished());
        QCOMPARE(run.complete->count(), 1);
        QVERIFY(run.results().isEmpty());
        QCOMPARE(formatterTestRead(run.bibliographyPath()),
                 QByteArray("{\\rtf\n\\par Use the \"Insert Citation\" button to add citations to "
                            "this document.\n}"));
    }

    void bibliographyFolder_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("inRequestedFolder");
        // Any local client names the folder: even one of the user's own
        // (~/.config/autostart, say) must not take a file that way.
        QTest::newRow("own folder") << "own" << false;
        QTest::newRow("no folder given") << "none" << false;
        QTest::newRow("folder that does not exist") << "absent" << false;
        QTest::newRow("a file, not a folder") << "file" << false;
        QTest::newRow("folder of another user") << "foreign" << false;
    }

    // Turns the row's kind into a requested path; "own" keeps the scratch folder as it is. Even
    // that existing, writable folder must be passed over in favour of the private one.
    void bibliographyFolder()
    {
        QFETCH(QString, kind);
        QFETCH(bool, inRequestedFolder);
        QTemporaryDir scratch;
        QString requested = scratch.path();
        if (kind == QLatin1String("none")) {
            requested.clear();
        } else if (kind == QLatin1String("absent")) {
            requested = scratch.filePath(QStringLiteral("absent"));
        } else if (kind == QLatin1String("file")) {
            requested = scratch.filePath(QStringLiteral("plain.txt"));
            QFile plain(requested);
            QVERIFY(plain.open(QIODevice::WriteOnly));
        } else if (kind == QLatin1String("foreign")) {
            // Only root may give a folder to another user. An ordinary user asks for /usr instead,
            // which normally belongs to root.
            if (::getuid() == 0) {
                QCOMPARE(::chown(QFile::encodeName(requested).constData(), 65534, 65534), 0);
            } else {
                requested = QStringLiteral("/usr");
            }
        }
        FormatterFixture run;
        run.formatter->setCitationStyle(formatterTestApaId);
        run.formatter->setBibliographyDirectoryPath(requested);
        run.formatter->startFormatting({});
        QVERIFY(run.finished());
        QCOMPARE(run.complete->count(), 1);
        const QString folder = QFileInfo(run.bibliographyPath()).absolutePath();
        if (inRequestedFolder) {
            QCOMPARE(folder, QFileInfo(requested).canonicalFilePath());
        } else {
            QCOMPARE(folder, QFileInfo(formatterTestPrivateFolder()).canonicalFilePath());
            // A folder also needs the execute right to be entered, so the expected mode is 0700
            // here.
            QCOMPARE(QFile::permissions(folder) & ~(QFile::ReadUser | QFile::WriteUser | QFile::ExeUser),
                     QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        }
    }

    void failedWriteFailsTheRun()
    {
        // No file may grow (as on a full disk), whoever runs the test.
        FormatterFixture run;
        run.formatter->setCitationStyle(formatterTestApaId);
        struct rlimit saved = {};
        QCOMPARE(::getrlimit(RLIMIT_FSIZE, &saved), 0);
        // Writing past RLIMIT_FSIZE raises SIGXFSZ, which by default ends the process. With the
        // signal ignored the write just fails, and the formatter can report it. Only the soft
        // limit is lowered, so it can be raised again without special rights.
        const sighandler_t previous = ::signal(SIGXFSZ, SIG_IGN);
        struct rlimit limited = saved;
        limited.rlim_cur = 0;
        QCOMPARE(::setrlimit(RLIMIT_FSIZE, &limited), 0);
        run.formatter->startFormatting({});
        // Stored and checked later: a failing QVERIFY here would return before the limit and the
        // signal handler are restored, and both apply to the whole process.
        const bool finished = run.finished();
        ::setrlimit(RLIMIT_FSIZE, &saved);
        ::signal(SIGXFSZ, previous);
        QVERIFY(finished);
        QCOMPARE(run.complete->count(), 0);
        QCOMPARE(run.failed->count(), 1);
        QCOMPARE(run.failed->first().at(0).toInt(), -1);
        QCOMPARE(run.handler->errors.size(), 1);
    }

    // The private folder's name taken by something not ours: a fresh
    // private folder takes the file.
    void takenPrivateFolderGivesAFreshOne()
    {
        // The folder has to go before a file can take its name; the call also succeeds if the
        // folder is not there.
        QVERIFY(QDir(formatterTestPrivateFolder()).removeRecursively());
        QFile blocker(formatterTestPrivateFolder());
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        FormatterFixture run;
        run.formatter->setCitationStyle(formatterTestApaId);
        run.formatter->startFormatting({});
        QVERIFY(run.finished());
        QCOMPARE(run.complete->count(), 1);
        const QString folder = QFileInfo(run.bibliographyPath()).absolutePath();
        // With the usual name blocked, the folder is made in the temporary directory, under the
        // same base name with an added ending. It must be just as private, mode 0700.
        QVERIFY(folder.startsWith(QDir::tempPath() + "/corvanta-bibliographies-"));
        QCOMPARE(QFile::permissions(folder)
                         & ~(QFile::ReadUser | QFile::WriteUser | QFile::ExeUser),
                 QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        // QFile::remove() deletes a file but not a folder, so success also shows that the
        // formatter left the blocker in place.
        QVERIFY(QFile::remove(formatterTestPrivateFolder()));
    }

    // A formatter looks after the last file it wrote: its next run deletes that file and writes
    // one under a new name. A file written by another formatter is left alone.
    void nextRunDeletesTheLastFile()
    {
        FormatterFixture run;
        run.formatter->setCitationStyle(formatterTestApaId);
        run.formatter->startFormatting({});
        QVERIFY(run.finished());
        const QString first = run.bibliographyPath();
        QVERIFY(QFile::exists(first));
        // Drops the first run's signal, so that it cannot pass for the second run's.
        run.complete->clear();
        run.formatter->startFormatting({});
        QVERIFY(run.finished());
        QVERIFY(!QFile::exists(first));
        QVERIFY(QFile::exists(run.bibliographyPath()));
        QVERIFY(run.bibliographyPath() != first);

        // Another formatter keeps the file of this one.
        const QString kept = run.bibliographyPath();
        // The path was saved first because run.formatter is a new object from here on, and the
        // next run reports its own file.
        run.makeFormatter();
        run.formatter->setCitationStyle(formatterTestApaId);
        run.formatter->startFormatting({});
        QVERIFY(run.finished());
        QVERIFY(QFile::exists(kept));
    }
};

// The .moc include comes last because moc's output needs the complete class above it.
CORVANTA_TEST_CLASS(WordProcessorFormatterTest)
#include "tst_WordProcessorFormatter.moc"
