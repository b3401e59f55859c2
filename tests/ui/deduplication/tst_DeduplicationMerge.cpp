/*
 * Checks the merging of duplicate documents through clicks on the panel, the tree and the editor,
 * through direct calls on the view, and through DocumentMergeCommand pushed on a bare undo stack.
 * A typical test adds documents with the fixture, forms a set with search() or showSet(), changes
 * the preview document or ticks boxes, merges, and then looks at the documents, the undo stack and
 * the library file. The preview, the set's record behind Qt::UserRole + 2 and the undo stack carry
 * the state from one step to the next. What was stored is read by SQL or after a reopen, so that
 * those checks do not rest on objects still in memory. A reopen needs the undo stack cleared and
 * the view detached from its store first.
 */
#include "common/FileWebService.h"
#include "common/TestRegistry.h"
#include "ui/DeduplicationViewFixture.h"
#include "ui/delegates/DeduplicationItemActionDelegate.h"

#include "data/AnnotationService.h"
#include "data/DocumentMapper.h"
#include "data/DocumentMergeCommand.h"
#include "data/Folder.h"
#include "data/NameSpellings.h"
#include "data/ZoteroApiMapper.h"
#include "localData/PdfHighlight.h"
#include "localData/PdfNote.h"
#include "shared/account/Account.h"
#include "shared/sqlite/SqliteWriteFaults.h"
#include "shared/utils/Singleton.h"
#include "remote/OAuth2Authentication.h"

#include <QFontMetrics>
#include <QJsonDocument>
#include <QImage>
#include <QScopeGuard>
#include <QSet>
#include <QLabel>
#include <QPushButton>

namespace {

using MergeFieldValues = QList<QVariant>;

// The merge as the user reaches it: the panel's confirmation button.
void mergeByPanel(DeduplicationViewFixture &fixture)
{
    // The button is looked up by its object name, so renaming it in the panel breaks these tests.
    // The click is delivered before this returns, but a merge that has files to download finishes
    // later, and callers have to wait for it.
    auto *confirmation = fixture.panel.findChild<QPushButton *>(QStringLiteral("confirmation"));
    QTest::mouseClick(confirmation, Qt::LeftButton);
}

// The label shows which step the panel is at: "Merge Documents" on a document's row, "Confirm
// Merge" on the set's row, "Cancel Merge" while files are downloading.
QString mergeTestConfirmationText(DeduplicationViewFixture &fixture)
{
    return fixture.panel.findChild<QPushButton *>(QStringLiteral("confirmation"))->text();
}

// What the library file holds of one document, read through a connection
// of its own.
struct MergeTestStored
{
    // Notes as "note:" and their text, then highlights as "highlight:" and the hash of their file.
    QStringList annotations;
    // One string per file, made of hash, unlinked flag and remote uuid, so that a change in any of
    // the three shows as a difference.
    QStringList files;
    QStringList folders;
    // QCOMPARE needs this operator. The lists are compared in order, which works because
    // mergeTestColumn() sorts what it reads.
    bool operator==(const MergeTestStored &other) const
    {
        return annotations == other.annotations && files == other.files
                && folders == other.folders;
    }
};

// Gives the first column of the result as sorted text; further columns are ignored, and a result
// without rows gives an empty list.
QStringList mergeTestColumn(const SqliteDatabase::Pointer &database, const QString &sql)
{
    QStringList values;
    SqlQuery query(database, nullptr);
    query.prepare(sql);
    query.exec();
    while (query.next())
        values.append(query.value(0).toString());
    // The queries have no ORDER BY, so the database promises no order; without the sort two equal
    // states could compare as different. The order is that of text, with "10" before "9".
    values.sort();
    return values;
}

// Takes the document's id in the database, not its uuid. The id is an int, so it can be joined
// into the SQL without quoting.
MergeTestStored mergeTestStored(const TestLibraryStore &library, int documentId)
{
    const SqliteDatabase::Pointer database = library.connection();
    const QString id = QString::number(documentId);
    MergeTestStored stored;
    // Each of the two parts is sorted by itself and the notes come first, so an expected list has
    // to name notes before highlights although "highlight:" sorts before "note:".
    stored.annotations
            = mergeTestColumn(database, "SELECT 'note:' || note FROM FileNotes WHERE documentId="
                                                + id)
            + mergeTestColumn(database,
                              "SELECT 'highlight:' || fileHash FROM FileHighlights WHERE "
                              "documentId="
                                      + id);
    stored.files = mergeTestColumn(
            database,
            "SELECT hash || ':' || unlinked || ':' || remoteFileUuid FROM DocumentFiles WHERE "
            "documentId="
                    + id);
    stored.folders = mergeTestColumn(
            database, "SELECT folderId FROM DocumentFolders WHERE documentId=" + id);
    return stored;
}

} // namespace

Q_DECLARE_METATYPE(MergeFieldValues)

class DeduplicationMergeTest : public QObject
{
    Q_OBJECT

private slots:
    // Runs once, ahead of the first test, so that the Document class is set up before any fixture
    // creates documents.
    void initTestCase() { Document::initClass(); }
    // Runs after each test and each data row. The authentication object is a singleton shared by
    // the tests, so a request still running would reach into the next one; the wait gives up after
    // ten seconds and fails the test.
    void cleanup()
    {
        QVERIFY(TestTime::waitFor(
                [] { return !Singleton<OAuth2Authentication>::instance()->isRunning(); }, 10000));
    }

    // A blank title is refused by every document: the empty cases are
    // shown on the publication, another text field.
    void settledFieldOfASet_data()
    {
        // The checked column is the state expected of the field's box on the set's row. An empty
        // value beside two equal ones does not unsettle the field. The order counts too: empty, B,
        // C is expected ticked, while A, B, empty is not.
        QTest::addColumn<int>("field");
        QTest::addColumn<QStringList>("values");
        QTest::addColumn<bool>("checked");
        QTest::newRow("titles A, A, B") << int(Document::TitleField) << QStringList {"A", "A", "B"}
                                        << false;
        QTest::newRow("publications A, empty, A")
                << int(Document::PublicationField) << QStringList {"A", "", "A"} << true;
        QTest::newRow("publications empty, B, C")
                << int(Document::PublicationField) << QStringList {"", "B", "C"} << true;
        QTest::newRow("publications A, B, empty")
                << int(Document::PublicationField) << QStringList {"A", "B", ""} << false;
    }

    // Builds one document per value, in the order of the row, and reads the boxes that the editor
    // shows for the set.
    void settledFieldOfASet()
    {
        QFETCH(int, field);
        QFETCH(QStringList, values);
        QFETCH(bool, checked);
        DeduplicationViewFixture fixture;
        QVERIFY(fixture.show());
        QVERIFY(fixture.startReview());
        QList<Document::Pointer> set;
        for (const QString &value : values) {
            set.append(fixture.add({{Document::TitleField, "River deltas"},
                                    {Document::TypeField,
                                     QVariant::fromValue(Document::JournalArticle)},
                                    {Document::YearField, 2019}}));
            // Set after the document was added, so in the title row it replaces the shared "River
            // deltas", while in the publication rows the titles stay equal.
            set.last()->setFieldValue(Document::Field(field), value);
        }
        fixture.showSet(set);
        // Showing the set puts the preview document into the editor without a click.
        QCOMPARE(fixture.editor->document(), fixture.preview());
        QCheckBox *box = fixture.box(Document::Field(field));
        QVERIFY(box);
        QCOMPARE(box->isChecked(), checked);
        // The year, equal in all, is settled in any case.
        QVERIFY(fixture.box(Document::YearField)->isChecked());
        // On the set's row the tooltip has the same text for a ticked and an unticked box; a
        // document's row words it differently.
        QCOMPARE(box->toolTip(), QStringLiteral("This field is the same in all documents"));
    }

    void commonValuesFillThePreview_data()
    {
        // The three documents hold the common value, the preview is given its own, and expected is
        // what the preview has after the update. A common volume of 12 fills an empty preview, but
        // leaves a typed 13 alone.
        QTest::addColumn<int>("field");
        QTest::addColumn<QVariant>("common");
        QTest::addColumn<QVariant>("preview");
        QTest::addColumn<QVariant>("expected");
        QTest::newRow("empty in the preview") << int(Document::VolumeField) << QVariant("12")
                                              << QVariant() << QVariant("12");
        QTest::newRow("typed into the preview") << int(Document::VolumeField) << QVariant("12")
                                                << QVariant("13") << QVariant("13");
        // The documents agree on true, yet the preview stays at false: agreement is not enough to
        // carry this field over.
        QTest::newRow("confirmed is never common") << int(Document::ConfirmedField)
                                                   << QVariant(true) << QVariant(false)
                                                   << QVariant(false);
        QTest::newRow("importer is never taken")
                << int(Document::ImporterField) << QVariant(int(Document::BibTeXImporter))
                << QVariant(int(Document::RisImporter)) << QVariant(int(Document::RisImporter));
    }

    // Sets the preview's field by hand and then runs the update directly, which separates the
    // filling of common values from the clicks that normally surround it.
    void commonValuesFillThePreview()
    {
        QFETCH(int, field);
        QFETCH(QVariant, common);
        QFETCH(QVariant, preview);
        QFETCH(QVariant, expected);
        DeduplicationViewFixture fixture;
        QVERIFY(fixture.show());
        QVERIFY(fixture.startReview());
        QList<Document::Pointer> set;
        for (int i = 0; i < 3; ++i)
            set.append(fixture.add({{Document::TitleField, "River deltas"},
                                    {Document::Field(field), common}}));
        fixture.showSet(set);
        // The order matters: the set is shown first, then the row's value replaces whatever the
        // preview holds, and the explicit update starts from exactly that state.
        const Document::Pointer merged = fixture.preview();
        merged->setFieldValue(Document::Field(field), preview);
        fixture.view.updateParentCheckboxes(fixture.modelSet());
        // Compared as text, so that variants of different types with the same content, such as a
        // number and its digits, count as equal.
        QCOMPARE(merged->fieldValue<QVariant>(Document::Field(field)).toString(),
                 expected.toString());
        // Settled all the same: no document disagrees.
        const auto record = fixture.modelSet()
                                    .data(Qt::UserRole + 2)
                                    .value<DeduplicationItem::Information>();
        QVERIFY(record.mergedFields.value(Document::Field(field)).settled);
    }

    // Follows one document of a set whose year and publication differ from the others: what its
    // row shows, what ticking a box does to the merged record, and how a typed value is told apart
    // from a picked one.
    void documentRowsOfferTheirValues()
    {
        DeduplicationViewFixture fixture;
        QVERIFY(fixture.show());
        QVERIFY(fixture.startReview());
        const QList<Document::Pointer> set
                = {fixture.add({{Document::TitleField, "River deltas"},
                                {Document::YearField, 2019},
                                {Document::PublicationField, "Deltas"}}),
                   fixture.add({{Document::TitleField, "River deltas"},
                                {Document::YearField, 2019},
                                {Document::PublicationField, "Deltas"}}),
                   fixture.add({{Document::TitleField, "River deltas"},
                                {Document::YearField, 2021},
                                {Document::PublicationField, "Journal of Deltas"}})};
        fixture.showSet(set);
        const Document::Pointer merged = fixture.preview();
        // The years disagree: the merged record holds none of them yet.
        QVERIFY(merged->fieldValue<int>(Document::YearField) != 2021);

        // The tree need not list the documents in the order they were added, so the row of the
        // differing third document is searched for.
        int odd = -1;
        for (int row = 0; row < 3; ++row) {
            if (fixture.documentAt(fixture.documentRow(0, row)) == set.at(2))
                odd = row;
        }
        fixture.click(fixture.documentRow(0, odd, 3));
        // On a document's row the editor shows that document and no longer the preview, while
        // ticks and edits made there still go into the merged record.
        QCOMPARE(fixture.editor->document(), set.at(2));
        // The title is ticked because the documents share it. The year 2021 and the publication
        // are this document's own and have not been taken, so their boxes are open.
        QVERIFY(fixture.box(Document::TitleField)->isChecked());
        QVERIFY(!fixture.box(Document::YearField)->isChecked());
        QVERIFY(!fixture.box(Document::PublicationField)->isChecked());
        QCOMPARE(fixture.box(Document::YearField)->toolTip(),
                 QStringLiteral("Check and this value will be used for the merge"));

        // Ticking takes this document's year into the merged record.
        QTest::mouseClick(fixture.box(Document::YearField), Qt::LeftButton);
        QCOMPARE(merged->fieldValue<int>(Document::YearField), 2021);
        // This is a copy of the set's record, taken after the tick. It does not follow later
        // changes and has to be read again after the next one.
        auto record = fixture.modelSet().data(Qt::UserRole + 2).value<DeduplicationItem::Information>();
        QVERIFY(record.mergedFields.value(Document::YearField).settled);
        // The record also keeps where a value came from: a ticked box counts as a selection,
        // unlike the typed publication further down.
        QCOMPARE(record.fieldSources.value(Document::YearField).source,
                 Document::MergeSelectedSource);

        // An edit in the editor is the user's own value.
        QWidget *publication = fixture.editor->fieldEditor(Document::PublicationField);
        // The field needs the focus before the keys are sent, and the events are processed so that
        // the focus has arrived by then.
        publication->setFocus(Qt::MouseFocusReason);
        QCoreApplication::processEvents();
        // Selects the present text, so that the typed title replaces "Journal of Deltas" and is
        // not added to it.
        QTest::keyClick(publication, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(publication, QStringLiteral("Delta Letters"));
        // Leaving the field ends the edit. The merged value is awaited, as it may arrive only
        // through the event loop.
        fixture.editor->fieldEditor(Document::TitleField)->setFocus(Qt::MouseFocusReason);
        QTRY_COMPARE(merged->fieldValue<QString>(Document::PublicationField),
                     QStringLiteral("Delta Letters"));
        // Read anew, because the earlier copy still describes the state before the edit.
        record = fixture.modelSet().data(Qt::UserRole + 2).value<DeduplicationItem::Information>();
        QCOMPARE(record.fieldSources.value(Document::PublicationField).source,
                 Document::ManualSource);
        // The box that was open at the start is now ticked, because the merged record holds what
        // the editor shows.
        QVERIFY(fixture.box(Document::PublicationField)->isChecked());
    }

    // On a document's row the first press of the button merges nothing: it moves the selection to
    // the set's row, where the merged record can be seen. The second press does the merge.
    void mergeFromADocumentRowSelectsItsSetFirst()
    {
        DeduplicationViewFixture fixture;
        QVERIFY(fixture.show());
        QVERIFY(fixture.startReview());
        const QList<Document::Pointer> set
                = fixture.titled(2, QStringLiteral("Sediment transport in river deltas"));
        QVERIFY(fixture.search(set));
        fixture.click(fixture.documentRow(0, 1, 3));
        QCOMPARE(mergeTestConfirmationText(fixture), QStringLiteral("Merge Documents"));
        mergeByPanel(fixture);
        // The undo stack is the measure of whether a merge took place; after the first press it
        // has to be empty and the documents unmarked.
        QCOMPARE(fixture.undoStack.count(), 0);
        QCOMPARE(fixture.view.currentIndex(), fixture.setRow(0));
        QCOMPARE(mergeTestConfirmationText(fixture), QStringLiteral("Confirm Merge"));
        QVERIFY(!set.at(0)->fieldValue<bool>(Document::DeletionPendingField));

        mergeByPanel(fixture);
        QCOMPARE(fixture.undoStack.count(), 1);
        // Merging does not remove the duplicates at once but marks them as pending deletion, which
        // is what lets undo give them back.
        QVERIFY(set.at(0)->fieldValue<bool>(Document::DeletionPendingField));
        QVERIFY(set.at(1)->fieldValue<bool>(Document::DeletionPendingField));
        // The merged set leaves the tree, and as it was the one set there, the view reports that
        // no duplicates are left.
        QCOMPARE(fixture.proxy()->rowCount(), 0);
        QCOMPARE(fixture.view.statusMessage(), QStringLiteral("No duplicates found."));
    }

    // A PDF whose title was not found but whose DOI was, and the BibTeX
    // record of the same work: the search offers them as a set, the opened
    // set has its Merge button in its own row, and the merged record keeps
    // the citation key the preview shows.
    void mergeButtonOfAnOpenedSet()
    {
        DeduplicationViewFixture fixture;
        QVERIFY(fixture.show());
        QVERIFY(fixture.startReview());
        // Read, the PDF weighs more than the BibTeX record; its empty key
        // is no key to choose.
        const Document::Pointer pdf
                = fixture.add({{Document::DoiField, QStringLiteral("10.1038/nature04514")},
                               {Document::CitationKeyField, QStringLiteral("")},
                               {Document::ReadField, true},
                               {Document::ImporterField,
                                QVariant::fromValue(Document::PdfImporter)}});
        const Document::Pointer bibtex = fixture.add(
                {{Document::TitleField, QStringLiteral("Temperature sensitivity of soil carbon")},
                 {Document::AuthorsField,
                  QVariant::fromValue(QList<QStringList> {{"Eric", "A.", "Davidson"}})},
                 {Document::YearField, 2006},
                 {Document::CitationKeyField, QStringLiteral("Davidson2006")},
                 {Document::DoiField, QStringLiteral("10.1038/nature04514")},
                 {Document::ImporterField, QVariant::fromValue(Document::BibTeXImporter)}});
        QVERIFY(fixture.search({pdf, bibtex}));
        // The untitled PDF cannot match by title, so the shared DOI has to bring the two together.
        QCOMPARE(fixture.sets().size(), 1);
        QCOMPARE(fixture.sets().at(0).size(), 2);
        // The search leaves the set open, which is the state in which the button has to show and
        // work.
        QVERIFY(fixture.view.isExpanded(fixture.setRow(0)));

        // The set's row is where the merged record shows.
        fixture.click(fixture.proxy()->index(0, DeduplicationTreeModel::TitleColumn));
        const Document::Pointer merged = fixture.preview();
        QCOMPARE(fixture.editor->document(), merged);
        // Kept for the end of the test, where the key read from the reopened library has to equal
        // the one that was on display.
        const QString shownKey = merged->fieldValue<QString>(Document::CitationKeyField);
        QCOMPARE(shownKey, QStringLiteral("Davidson2006"));
        // The untitled PDF's placeholder is no title to choose.
        QCOMPARE(merged->fieldValue<QString>(Document::TitleField),
                 QStringLiteral("Temperature sensitivity of soil carbon"));
        // The merge button is no widget; a delegate paints it inside the confidence cell. The test
        // therefore works out its rectangle from the same function the delegate offers.
        const QModelIndex confidence
                = fixture.proxy()->index(0, DeduplicationTreeModel::ConfidenceColumn);
        // The cell is in viewport coordinates and mergeButtonRect() gets only the cell's size, so
        // its result is moved by the cell's corner. A cell at (300, 40) with a button at (5, 3)
        // inside it gives (305, 43). The metrics have to be those of the view's font.
        const QRect cell = fixture.view.visualRect(confidence);
        const QRect button = DeduplicationItemActionDelegate::mergeButtonRect(
                                     cell.size(), QFontMetrics(fixture.view.font()))
                                     .translated(cell.topLeft());
        // An empty or tiny rectangle would make the look at the pixels and the click below
        // meaningless.
        QVERIFY(button.width() > 10);
        // The button is drawn where it takes the click: more than the row's
        // one background colour.
        const QImage shown = fixture.view.viewport()->grab().toImage();
        // The picture is saved only when the variable names a directory; the test's result does
        // not depend on it.
        if (qEnvironmentVariableIsSet("CORVANTA_TEST_PICTURES"))
            shown.save(qEnvironmentVariable("CORVANTA_TEST_PICTURES") + "/duplicates-merge.png");
        QSet<QRgb> colours;
        // The grabbed image is in device pixels, the button in logical ones. At a ratio of 2 a
        // button at (300, 4) of 80 by 20 is read from (600, 8) as 160 by 40.
        const QRect inImage(button.topLeft() * shown.devicePixelRatio(),
                            button.size() * shown.devicePixelRatio());
        // QRect's bottom() and right() still lie inside the rectangle, hence the comparison with
        // <= here and in the inner loop.
        for (int y = inImage.top(); y <= inImage.bottom(); ++y) {
            for (int x = inImage.left(); x <= inImage.right(); ++x)
                colours.insert(shown.pixel(x, y));
        }
        // Two colours could come from a flat block on the row's background; text and edges bring
        // more. A failure prints the number found.
        QVERIFY2(colours.size() > 2, qPrintable(QString::number(colours.size())));
        // Item views take their mouse events on the viewport, and the button's centre is in its
        // coordinates.
        QTest::mouseClick(fixture.view.viewport(), Qt::LeftButton, Qt::NoModifier,
                          button.center());
        // Awaited, since the merge may start only after the click has been handled.
        QTRY_COMPARE(fixture.undoStack.count(), 1);
        QVERIFY(pdf->fieldValue<bool>(Document::DeletionPendingField));
        QVERIFY(bibtex->fieldValue<bool>(Document::DeletionPendingField));
        QCOMPARE(fixture.proxy()->rowCount(), 0);

        // The merged object belongs to the library as it is open now; after the reopen the
        // document is found again by this uuid.
        const QString uuid = DeduplicationViewFixture::uuid(merged);
        // The order counts: the commands on the stack and the view both refer to the present
        // store, so both let go of it before it is closed and opened again.
        fixture.undoStack.clear();
        fixture.view.setLocalDataStore(nullptr);
        fixture.library.reopen();
        const Document::Pointer stored = fixture.library->documentFromUuid(uuid);
        QVERIFY(stored);
        QCOMPARE(stored->fieldValue<QString>(Document::CitationKeyField), shownKey);
        QCOMPARE(stored->fieldValue<QString>(Document::DoiField),
                 QStringLiteral("10.1038/nature04514"));
        QCOMPARE(stored->fieldValue<QString>(Document::TitleField),
                 QStringLiteral("Temperature sensitivity of soil carbon"));
    }

    // A file that exists only in the preview, with no duplicate holding it and nothing at its
    // local path, is dropped when the preview's files are updated. The file held by the duplicates
    // stays.
    void unreadablePreviewFileNoDocumentHoldsLeaves()
    {
        DeduplicationViewFixture fixture;
        QVERIFY(fixture.show());
        const QList<Document::Pointer> set
                = fixture.titled(2, QStringLiteral("Sediment transport in river deltas"));
        const DocumentFile kept = fixture.attach(set.at(0), "a file both hold");
        // Both documents now hold the same file, which counts once in the preview.
        set.at(1)->setFiles({kept});
        QVERIFY(fixture.search(set));
        const Document::Pointer merged = fixture.preview();
        // Nothing is written to this path in the test, so the file looks as if it had been deleted
        // after it was added to the preview.
        DocumentFile gone(FetcherTesting::hashOf("deleted meanwhile"),
                          QUrl::fromLocalFile(fixture.files.filePath("deleted.pdf")));
        merged->setFiles(merged->files() << gone);
        fixture.view.updateParentDocumentFiles(fixture.modelSet());
        QCOMPARE(merged->files().size(), 1);
        QCOMPARE(merged->files().first().hash(), kept.hash());
        // The remaining file keeps its local path, so the update took out one entry and left the
        // other usable.
        QVERIFY(!merged->files().first().localFilePath().isEmpty());
    }

    // When the duplicates' file is held by the web service alone, pressing the button starts a
    // download, and the merge is pushed only after the file has arrived.
    void filesOnlyTheServiceHoldsAreFetchedFirst()
    {
        // Declared before the fixture, so it is destroyed after it and can answer requests for as
        // long as the view exists.
        FetcherTesting::FileService web;
        web.files.insert(QStringLiteral("fi-1"), "%PDF-1.4 shared by both\n%%EOF\n");
        DeduplicationViewFixture fixture;
        QVERIFY(fixture.show());
        fixture.view.setCorvantaWebAccount(Account());
        const QList<Document::Pointer> set
                = fixture.titled(2, QStringLiteral("Sediment transport in river deltas"));
        // Made from the same bytes the service hands out, so that the downloaded content fits the
        // file the documents name.
        const DocumentFile remote
                = FetcherTesting::remoteOnly("%PDF-1.4 shared by both\n%%EOF\n", "fi-1");
        set.at(0)->setFiles({remote});
        set.at(1)->setFiles({remote});
        QVERIFY(fixture.search(set));
        const Document::Pointer merged = fixture.preview();
        // Each pair names a file and a document that holds it. Two documents share this file, yet
        // it is listed once, with the first of them.
        const auto pairs = fixture.view.filesToDownload(merged, set);
        QCOMPARE(pairs.size(), 1);
        QCOMPARE(pairs.first().second, set.first());

        mergeByPanel(fixture);
        // Read directly after the click, before the event loop can finish the download: the button
        // now offers to cancel, and the view is locked against changes to the set.
        QCOMPARE(mergeTestConfirmationText(fixture), QStringLiteral("Cancel Merge"));
        QVERIFY(!fixture.view.isEnabled());
        QTRY_COMPARE(fixture.undoStack.count(), 1);
        // The shared file was asked for once, not once per document.
        QCOMPARE(web.fileRequests(), 1);
        QVERIFY(fixture.view.isEnabled());
        QVERIFY(!merged->files().isEmpty());
        QCOMPARE(merged->files().first().hash(), remote.hash());
    }

    // A download that fails ends the merge without a command on the stack and without marking the
    // documents. The set stays usable, and a second attempt succeeds once the service has the
    // file.
    void failedDownloadPushesNothingUntilARetry()
    {
        FetcherTesting::FileService web;
        // The service answers a request for this uuid with the given error.
        web.failing.insert(QStringLiteral("fi-9"), QStringLiteral("Not here"));
        DeduplicationViewFixture fixture;
        QVERIFY(fixture.show());
        fixture.view.setCorvantaWebAccount(Account());
        const QList<Document::Pointer> set
                = fixture.titled(2, QStringLiteral("Sediment transport in river deltas"));
        const QByteArray content = "%PDF-1.4 failing first\n%%EOF\n";
        set.at(1)->setFiles({FetcherTesting::remoteOnly(content, "fi-9")});
        QVERIFY(fixture.search(set));

        mergeByPanel(fixture);
        // The label and the end of the merge are awaited separately, since the message need not
        // appear at the same moment as the merging state ends.
        auto *title = fixture.panel.findChild<QLabel *>(QStringLiteral("titleLabel"));
        QTRY_COMPARE(title->text(), QStringLiteral("Download Failed"));
        QTRY_VERIFY(!fixture.view.isMerging());
        QCOMPARE(fixture.undoStack.count(), 0);
        QVERIFY(fixture.view.isEnabled());
        QVERIFY(!set.at(0)->fieldValue<bool>(Document::DeletionPendingField));

        // From here on the service delivers the file, so the retry meets other conditions than the
        // first attempt.
        web.failing.clear();
        web.files.insert(QStringLiteral("fi-9"), content);
        // Selects the set's row again, so that the next press of the button confirms the merge and
        // does not merely change the selection.
        fixture.click(fixture.setRow(0).siblingAtColumn(3));
        mergeByPanel(fixture);
        QTRY_COMPARE(fixture.undoStack.count(), 1);
        // One request failed and one was served; the retry did ask the service again.
        QCOMPARE(web.fileRequests(), 2);
    }

    // A second call to mergeDocuments() while files are being fetched means cancel: it ends the
    // merge at once and leaves documents and undo stack untouched.
    void mergeDuringDownloadsCancelsThem()
    {
        FetcherTesting::FileService web;
        web.files.insert(QStringLiteral("fi-5"), "%PDF-1.4 slow\n%%EOF\n");
        // The answer is held back for 1500 ms, which keeps the download open while the test looks
        // at the running merge and cancels it.
        web.delays.insert(QStringLiteral("fi-5"), 1500);
        DeduplicationViewFixture fixture;
        QVERIFY(fixture.show());
        fixture.view.setCorvantaWebAccount(Account());
        const QList<Document::Pointer> set
                = fixture.titled(2, QStringLiteral("Sediment transport in river deltas"));
        set.at(0)->setFiles({FetcherTesting::remoteOnly("%PDF-1.4 slow\n%%EOF\n", "fi-5")});
        QVERIFY(fixture.search(set));

        mergeByPanel(fixture);
        QVERIFY(fixture.view.isMerging());
        QVERIFY(!fixture.view.isEnabled());
        // The panel's button sits outside the disabled view.
        fixture.view.mergeDocuments();
        // Checked without waiting: the cancel takes effect within the call, unlocks the view and
        // gives the button its former label back.
        QVERIFY(!fixture.view.isMerging());
        QVERIFY(fixture.view.isEnabled());
        QCOMPARE(mergeTestConfirmationText(fixture), QStringLiteral("Confirm Merge"));
        // Lets the event loop run for a while, so that anything still queued by the cancelled
        // download would show as a pushed command or a marked document.
        QTest::qWait(300);
        QCOMPARE(fixture.undoStack.count(), 0);
        QVERIFY(!set.at(0)->fieldValue<bool>(Document::DeletionPendingField));
    }

    // A file whose download is restricted must not block the merge. It is left out of the
    // downloads, the panel says so, and the merged document still gets the entry.
    void restrictedFilesAreNotFetched()
    {
        DeduplicationViewFixture fixture;
        QVERIFY(fixture.show());
        QVERIFY(fixture.startReview());
        const QList<Document::Pointer> set
                = fixture.titled(2, QStringLiteral("Sediment transport in river deltas"));
        DocumentFile restricted = FetcherTesting::remoteOnly("%PDF-1.4 restricted\n", "fi-7");
        // Set before the file goes to the document, so that the document's list already carries
        // the restriction.
        restricted.setDownloadRestricted(true);
        set.at(0)->setFiles({restricted});
        QVERIFY(fixture.search(set));
        QVERIFY(fixture.view.filesToDownload(fixture.preview(), set).isEmpty());
        fixture.click(fixture.setRow(0).siblingAtColumn(3));
        auto *details = fixture.panel.findChild<QLabel *>(QStringLiteral("detailsLabel"));
        QVERIFY(details->text().contains(QStringLiteral(
                "Some files cannot be merged because they are not available for download.")));

        // The merge goes on with the file as the service has it.
        mergeByPanel(fixture);
        // Not awaited, unlike the merges with a download: with nothing to fetch, the command is
        // pushed within the click.
        QCOMPARE(fixture.undoStack.count(), 1);
        // The cast relies on the stack holding nothing but the merge just made. The command gives
        // access to the document it created.
        const Document::Pointer merged
                = static_cast<const DocumentMergeCommand *>(fixture.undoStack.command(0))
                          ->newDocument();
        QCOMPARE(merged->files().size(), 1);
        // The merged document has no local copy of the file, so the remote uuid is what still
        // connects it to the content.
        QCOMPARE(merged->files().first().remoteFileUuid(), QStringLiteral("fi-7"));
    }

    // Spreads folders, files, annotations, dates and Zotero data over two duplicates, so that a
    // merge copying from just one of them would lose something visible. Snapshots of the stored
    // rows then follow the merge through undo, repeated redo and a reopen.
    void nothingIsLostOnRedoAndUndo()
    {
        DeduplicationViewFixture fixture;
        QVERIFY(fixture.show());
        Group *group = fixture.library->groupFromId(0);
        auto *first = new Folder(QStringLiteral("Deltas"), nullptr, group, nullptr, false);
        auto *second = new Folder(QStringLiteral("Rivers"), nullptr, group, nullptr, false);
        group->addFolders({first, second});
        const QList<Document::Pointer> set
                = fixture.titled(2, QStringLiteral("Sediment transport in river deltas"));
        const Document::Pointer older = set.at(1);
        // The first duplicate is from 2012 and the second from 2010. The merged document has to
        // take the earlier date, which is not that of the first in the set.
        set.at(0)->setFieldValue(Document::AddedField,
                                 QDateTime(QDate(2012, 5, 1), QTime(9, 0), Qt::UTC));
        older->setFieldValue(Document::AddedField,
                             QDateTime(QDate(2010, 1, 1), QTime(9, 0), Qt::UTC));
        first->accept({set.at(0)});
        second->accept({older});
        // Different contents give different hashes, so the merged document has to end up with two
        // files.
        const DocumentFile firstFile = fixture.attach(set.at(0), "%PDF-1.4 first");
        const DocumentFile olderFile = fixture.attach(older, "%PDF-1.4 older");
        AnnotationService *annotations = fixture.library->annotationService();
        annotations->addAnnotation(
                set.at(0), Annotation::Pointer(
                                   PdfNote::create(PdfPoint(1, QPointF(72, 700)), firstFile.hash(),
                                                   QStringLiteral("Ann"), QDateTime(), QDateTime(),
                                                   QString(), QStringLiteral("Check this"),
                                                   QColor(), Annotation::Linked)
                                           .data()));
        annotations->addAnnotation(
                older, Annotation::Pointer(PdfHighlight::create({PdfRect(1, QPointF(72, 600), QSizeF(100, 12))},
                                                                olderFile.hash(), QString(),
                                                                QDateTime(), Annotation::Linked,
                                                                QString(), QColor())
                                                   .data()));
        // The Zotero data is split on purpose: the first duplicate has the numeric id 77, the
        // second an API key. They lie in different tables, and the merged document has to receive
        // both.
        set.at(0)->setFieldValue(Document::ImporterField,
                                 QVariant::fromValue(Document::ZoteroImporter));
        fixture.library->insertZoteroDocumentInformation(DeduplicationViewFixture::uuid(set.at(0)),
                                                        77, QDateTime(QDate(2020, 1, 2),
                                                                      QTime(3, 4), Qt::UTC));
        fixture.library->zoteroItemApiMapper()->insertOrUpdateDocumentInformation(
                fixture.library->idFromDocument(older), QStringLiteral("OLDERKEY"), 5);
        // Taken before the merge, as the measure for the duplicates' rows afterwards.
        const MergeTestStored firstBefore
                = mergeTestStored(fixture.library, fixture.library->idFromDocument(set.at(0)));
        const MergeTestStored olderBefore
                = mergeTestStored(fixture.library, fixture.library->idFromDocument(older));
        EventLog *log = fixture.library->eventLog();
        // The setup may have recorded events of its own, so the later count starts from this
        // position.
        const int eventsBefore = log->count();

        QVERIFY(fixture.search(set));
        fixture.click(fixture.setRow(0).siblingAtColumn(3));
        mergeByPanel(fixture);
        QCOMPARE(fixture.undoStack.count(), 1);
        // The undo stack owns the command, and clearing the stack deletes it. The merged document
        // and its id are therefore taken out now.
        const auto *command
                = static_cast<const DocumentMergeCommand *>(fixture.undoStack.command(0));
        const Document::Pointer merged = command->newDocument();
        const int mergedId = fixture.library->idFromDocument(merged);
        QVERIFY(mergedId > 0);

        // The merged document takes the place of both.
        QVERIFY(group->documents().contains(merged));
        QVERIFY(merged->folders().contains(first));
        QVERIFY(merged->folders().contains(second));
        // The earlier of the two dates, taken from the second duplicate.
        QCOMPARE(merged->fieldValue<QDateTime>(Document::AddedField),
                 QDateTime(QDate(2010, 1, 1), QTime(9, 0), Qt::UTC));
        for (const Document::Pointer &duplicate : set) {
            QVERIFY(duplicate->fieldValue<bool>(Document::DeletionPendingField));
            QVERIFY(duplicate->fieldValue<bool>(Document::DeduplicatedField));
        }
        // The duplicates' own rows are the same as before: the merge copies annotations, files and
        // folders and does not move them, so an undo has nothing to carry back.
        QCOMPARE(mergeTestStored(fixture.library, fixture.library->idFromDocument(set.at(0))),
                 firstBefore);
        QCOMPARE(mergeTestStored(fixture.library, fixture.library->idFromDocument(older)),
                 olderBefore);
        const MergeTestStored afterRedo = mergeTestStored(fixture.library, mergedId);
        // The note's copy names its author in front of the text: "Check this" by Ann becomes
        // "(Comment from Ann) Check this". The duplicate's note keeps its wording, as the
        // comparison above shows. The highlight still points to the second duplicate's file.
        QCOMPARE(afterRedo.annotations,
                 (QStringList {"note:(Comment from Ann) Check this", "highlight:" + olderFile.hash()}));
        QCOMPARE(afterRedo.folders.size(), 2);
        QCOMPARE(afterRedo.files.size(), 2);
        QCOMPARE(fixture.library.one("SELECT zoteroId FROM DocumentZotero WHERE documentId="
                                     + QString::number(mergedId))
                         .toInt(),
                 77);
        QCOMPARE(fixture.library.one("SELECT zoteroKey FROM ZoteroNotesApi WHERE documentId="
                                     + QString::number(mergedId))
                         .toString(),
                 QStringLiteral("OLDERKEY"));
        // Each comparison adds 0 or 1, so the sum is the number of merge events recorded since the
        // setup. There has to be exactly one for the whole set.
        int merges = 0;
        for (int i = eventsBefore; i < log->count(); ++i)
            merges += log->fetchEvent(i).type() == Event::DocumentsMerge;
        QCOMPARE(merges, 1);

        // Undo gives the duplicates back and shows the set again.
        fixture.undoStack.undo();
        for (const Document::Pointer &duplicate : set) {
            QVERIFY(!duplicate->fieldValue<bool>(Document::DeletionPendingField));
            QVERIFY(!duplicate->fieldValue<bool>(Document::DeduplicatedField));
        }
        // Undo does not erase the merged document; it marks it as pending deletion, the same way a
        // merge treats the duplicates.
        QVERIFY(merged->fieldValue<bool>(Document::DeletionPendingField));
        QCOMPARE(fixture.proxy()->rowCount(), 1);
        QCOMPARE(log->fetchEvent(log->count() - 1).type(), Event::DocumentsUndoMerge);
        // The state after the first undo, against which the further rounds are measured.
        const MergeTestStored afterUndo = mergeTestStored(fixture.library, mergedId);

        // Each redo and undo leaves what the first did.
        for (int round = 0; round < 2; ++round) {
            // Comparing with the first snapshots shows whether a redo copies annotations, files or
            // folders a second time, or an undo takes away more than before.
            fixture.undoStack.redo();
            QCOMPARE(mergeTestStored(fixture.library, mergedId), afterRedo);
            QVERIFY(!merged->fieldValue<bool>(Document::DeletionPendingField));
            fixture.undoStack.undo();
            QCOMPARE(mergeTestStored(fixture.library, mergedId), afterUndo);
        }
        // Leaves the merge done, so that the reopened library is checked in the merged state.
        fixture.undoStack.redo();
        // The ids are read while the documents still belong to an open library; afterwards the
        // rows are found by id alone.
        const int firstId = fixture.library->idFromDocument(set.at(0));
        const int olderId = fixture.library->idFromDocument(older);
        fixture.undoStack.clear();
        fixture.view.setLocalDataStore(nullptr);
        fixture.library.reopen();
        // What the first redo left has to be in the file too, not just in the running library.
        QCOMPARE(mergeTestStored(fixture.library, mergedId), afterRedo);
        QCOMPARE(mergeTestStored(fixture.library, firstId), firstBefore);
        QCOMPARE(mergeTestStored(fixture.library, olderId), olderBefore);
        QCOMPARE(fixture.library->annotationService()->annotationsForDocument(mergedId).size(), 2);
    }

    // A name one of the documents spelled part by part keeps its parts in
    // the merged document, and in the library file.
    void mergedDocumentKeepsTheSpellingsOfItsNames()
    {
        DeduplicationViewFixture fixture;
        QVERIFY(fixture.show());
        const QList<Document::Pointer> set
                = fixture.titled(2, QStringLiteral("Sediment transport in river deltas"));
        // The surname "van Gogh" is one text here; its division into particle and family name
        // lives apart from it, in the spellings.
        const QList<QStringList> authors {{"Vincent", "van Gogh"}, {"Ann", "Lee"}};
        for (const Document::Pointer &document : set)
            document->setFieldValue(Document::AuthorsField, QVariant::fromValue(authors));
        const QVariantMap parts {{"given", "Vincent"},
                                 {"family", "Gogh"},
                                 {"non-dropping-particle", "van"}};
        NameSpellings spellings;
        // Only the second document gets parts, and only for the author at index 0. The merge has
        // to find them although the first document has the same names without any.
        spellings.set(Document::AuthorsField, 0, QStringLiteral("Vincent"),
                      QStringLiteral("van Gogh"), parts);
        set.at(1)->setNameSpellings(spellings);

        QVERIFY(fixture.search(set));
        fixture.click(fixture.setRow(0).siblingAtColumn(3));
        mergeByPanel(fixture);
        QCOMPARE(fixture.undoStack.count(), 1);
        const Document::Pointer merged
                = static_cast<const DocumentMergeCommand *>(fixture.undoStack.command(0))
                          ->newDocument();
        // The plain names stay as they were; the parts are kept beside them and change no text.
        QCOMPARE(merged->fieldValue<QList<QStringList>>(Document::AuthorsField), authors);
        const QVector<QVariantMap> spelled
                = merged->nameSpellings().partsOfList(Document::AuthorsField, authors);
        // The parts are listed by the position of the name: the first author has the full map, the
        // second none.
        QCOMPARE(spelled.value(0), parts);
        QVERIFY(spelled.value(1).isEmpty());
        const QString id = QString::number(fixture.library->idFromDocument(merged));
        // The lastName column holds the undivided "van Gogh", which is why the row can be found by
        // it, while the parts are stored as JSON in nameParts.
        const QVariant stored = fixture.library.one(
                "SELECT nameParts FROM DocumentContributors WHERE documentId=" + id
                + " AND lastName='van Gogh'");
        QCOMPARE(QJsonDocument::fromJson(stored.toString().toUtf8()).toVariant().toMap(), parts);
        // A name without parts is stored as NULL, not as an empty JSON object.
        QVERIFY(fixture.library
                        .one("SELECT nameParts FROM DocumentContributors WHERE documentId=" + id
                             + " AND lastName='Lee'")
                        .isNull());
    }

    // Two duplicates name the same person in each role with other parts:
    // the merged document's names have the parts of the document each
    // list was picked from, in the record and in the library file.
    void eachListKeepsThePartsOfTheDocumentItWasTakenFrom_data()
    {
        // The lists picked from one duplicate; the others are proposed from
        // both, and keep the parts of one of them.
        QTest::addColumn<QList<int>>("picked");
        QTest::newRow("authors from the second") << QList<int> {Document::AuthorsField};
        QTest::newRow("editors from the second") << QList<int> {Document::EditorsField};
        QTest::newRow("translators from the second")
                << QList<int> {Document::TranslatorsField};
        QTest::newRow("every role from the second")
                << QList<int> {Document::AuthorsField, Document::EditorsField,
                               Document::TranslatorsField};
    }

    // The duplicates have equal names in three roles and differ only in the parts, so the text
    // cannot tell which document a list came from. The test picks lists from one duplicate's row
    // and checks that its parts come along.
    void eachListKeepsThePartsOfTheDocumentItWasTakenFrom()
    {
        QFETCH(QList<int>, picked);
        const QList<Document::Field> roles {Document::AuthorsField, Document::EditorsField,
                                            Document::TranslatorsField};
        DeduplicationViewFixture fixture;
        QVERIFY(fixture.show());
        QVERIFY(fixture.startReview());
        const QList<QStringList> people {{"Jean", "La Fontaine"}, {"Ann", "Lee"}};
        // The first duplicate reads "La" as a particle, the second keeps
        // the family name whole.
        const QVariantMap particle {{"given", "Jean"},
                                    {"family", "Fontaine"},
                                    {"non-dropping-particle", "La"}};
        const QVariantMap whole {{"given", "Jean"}, {"family", "La Fontaine"},
                                 {"parse-names", false}};
        QList<Document::Pointer> set;
        // The first document created gets the particle version, the second the whole name; the
        // choice of takenParts below depends on this order.
        for (const QVariantMap &spelled : {particle, whole}) {
            NameSpellings spellings;
            // The list of parts has one entry, so it covers Jean La Fontaine alone and Ann Lee
            // stays without parts.
            for (const Document::Field role : roles)
                spellings.setList(role, people, {spelled});
            // Built by hand, so that the spellings and names are in place before the document
            // enters the library.
            const Document::Pointer document = Document::create();
            document->setType(Document::Book);
            document->setFieldValue(Document::TitleField,
                                    QStringLiteral("Sediment transport in river deltas"));
            document->setNameSpellings(spellings);
            for (const Document::Field role : roles)
                document->setFieldValue(role, QVariant::fromValue(people));
            fixture.library->groupFromId(0)->addDocuments({document});
            set.append(document);
        }
        QVERIFY(fixture.search(set));
        fixture.click(fixture.setRow(0));
        // The duplicate the merge lists second: the first one's parts are
        // what a merge that goes by the text alone finds first.
        const QList<Document::Pointer> listed = fixture.documentsOfSet();
        QCOMPARE(listed.size(), 2);
        const Document::Pointer taken = listed.at(1);
        // The set may list the documents in another order than they were created, so the expected
        // parts follow from which document was really taken.
        const QVariantMap takenParts = taken == set.at(0) ? particle : whole;
        // The row in the tree is searched for separately, since its order need not be that of the
        // listed documents.
        int second = -1;
        for (int row = 0; row < 2; ++row) {
            if (fixture.documentAt(fixture.documentRow(0, row)) == taken)
                second = row;
        }
        QVERIFY(second >= 0);
        fixture.click(fixture.documentRow(0, second, 3));
        QCOMPARE(fixture.editor->document(), taken);
        for (const int field : qAsConst(picked)) {
            QCheckBox *box = fixture.box(Document::Field(field));
            QVERIFY(box);
            // Equal names can leave the box ticked from the start. It is then opened and ticked
            // again, because only a fresh tick makes this document the source of the list.
            if (box->isChecked())
                QTest::mouseClick(box, Qt::LeftButton);
            QTest::mouseClick(box, Qt::LeftButton);
            QVERIFY(box->isChecked());
        }
        mergeByPanel(fixture);
        // From a document's row the first press may only select the set. A second press follows if
        // nothing was pushed, and an already finished merge is left alone.
        if (fixture.undoStack.count() == 0)
            mergeByPanel(fixture);
        QCOMPARE(fixture.undoStack.count(), 1);
        const Document::Pointer merged
                = static_cast<const DocumentMergeCommand *>(fixture.undoStack.command(0))
                          ->newDocument();
        const QString id = QString::number(fixture.library->idFromDocument(merged));
        // Translates the role into the text of the contribution column, as the same person appears
        // once for each role. A field without an entry gives an empty text, which matches none of
        // the roles looked for.
        const auto contribution = [](Document::Field field) {
            for (const DocumentMapper::ContributorField &entry : DocumentMapper::contributorFields())
                if (entry.field == field)
                    return QString::fromLatin1(entry.contribution);
            return QString();
        };
        for (const Document::Field role : roles) {
            QCOMPARE(merged->fieldValue<QList<QStringList>>(role), people);
            const QVariantMap spelled
                    = merged->nameSpellings().partsOfList(role, people).value(0);
            const QVariant stored = fixture.library.one(
                    "SELECT nameParts FROM DocumentContributors WHERE documentId=" + id
                    + " AND lastName='La Fontaine' AND contribution='" + contribution(role) + "'");
            // The file and the document in memory have to agree, whichever duplicate the parts
            // came from.
            QCOMPARE(QJsonDocument::fromJson(stored.toString().toUtf8()).toVariant().toMap(),
                     spelled);
            // A picked list must have the parts of the document it was ticked on. The others may
            // follow either duplicate, but the map has to be one of the two as a whole and not a
            // mixture.
            if (picked.contains(role))
                QCOMPARE(spelled, takenParts);
            else
                QVERIFY(spelled == whole || spelled == particle);
        }
    }

    // A merge whose commit fails (a failing device) is not taken for done:
    // the duplicates stay in the library as they were, the merged document
    // leaves it, nothing is left to undo, and the next start finds the
    // library as before. Each commit of the merge fails in turn, counted by
    // a run where none does.
    void aMergeWhoseCommitFailedLeavesTheDuplicates()
    {
        // The faults are injected below the library, in SQLite's writing, and have to be installed
        // before a library of this test is opened.
        QVERIFY(SqliteWriteFaults::install());
        // A failed check returns from the test early; the guard still clears the fault, which
        // would otherwise hit the tests that follow.
        const auto disarm = qScopeGuard([] { SqliteWriteFaults::clear(); });
        const QString title = QStringLiteral("Longshore drift on shingle beaches");
        // Arms the fault directly before the push, so that commits from setting up the documents
        // are not counted. The push runs the command's redo at once, which is where the merge
        // writes. With nth at 0 no commit fails.
        const auto merge = [&title](DeduplicationViewFixture &fixture, QUndoStack &stack,
                                    const QList<Document::Pointer> &set, int nth) {
            const Document::Pointer merged = Document::create();
            merged->setFieldValue(Document::TitleField, title);
            SqliteWriteFaults::failTransaction(fixture.library.path(), nth,
                                               SqliteWriteFaults::Error::IoError, false);
            stack.push(new DocumentMergeCommand(merged, set, nullptr, {},
                                                fixture.library.store.data(), {}, false));
            return merged;
        };
        int commits = 0;
        {
            DeduplicationViewFixture fixture;
            // Declared after the fixture and so destroyed before it: the commands go while the
            // library they point to still exists.
            QUndoStack stack;
            merge(fixture, stack, fixture.titled(2, title), 0);
            // Read before clear(), while the counters still describe the merge just made.
            commits = SqliteWriteFaults::transactionsWritten();
            SqliteWriteFaults::clear();
            QCOMPARE(stack.count(), 1);
        }
        // With no commit counted, the loop below would run through without testing anything.
        QVERIFY2(commits >= 1, qPrintable(QString::number(commits)));

        // Each round has a fresh library, so one failure cannot colour the next. With three
        // commits counted, the rounds fail the first, the second and the third.
        for (int nth = 1; nth <= commits; ++nth) {
            const QString at = QStringLiteral("commit %1 of %2").arg(nth).arg(commits);
            DeduplicationViewFixture fixture;
            QUndoStack stack;
            const QList<Document::Pointer> set = fixture.titled(2, title);
            const Document::Pointer merged = merge(fixture, stack, set, nth);
            // The merge made fewer commits this time than in the counting run, so the fault never
            // struck and there is no failure to look at.
            if (SqliteWriteFaults::transactionsFailed() == 0)
                continue;
            // The stack drops the command whose merge failed, so the user is offered no undo for
            // something that did not happen.
            QVERIFY2(stack.count() == 0, qPrintable(at));
            for (const Document::Pointer &duplicate : set)
                QVERIFY2(!duplicate->fieldValue<bool>(Document::DeletionPendingField),
                         qPrintable(at));
            QVERIFY2(!fixture.library->groupFromId(0)->documents().contains(merged),
                     qPrintable(at));
            // The file is examined only once the library reports no kept changes, since writes
            // still outstanding could alter the counts below.
            QTRY_VERIFY_WITH_TIMEOUT(!fixture.library->hasKeptChanges(), 20000);

            // What the next start reads.
            const auto count = [&fixture](const QString &where) {
                return fixture.library.one(QStringLiteral("SELECT count(*) FROM Documents") + where)
                        .toInt();
            };
            // The column's name comes from the mapper, so the query follows the table's
            // definition. The clause starts with a space because it is appended to the SELECT.
            const auto set1 = [](DocumentEnums::Field field) {
                return QStringLiteral(" WHERE %1 = 1").arg(DocumentMapper::fieldColumnName(field));
            };
            // Exactly the two duplicates: a third row would be the merged document left behind,
            // and fewer would mean a duplicate was lost.
            QVERIFY2(count(QString()) == 2,
                     qPrintable(at + QStringLiteral(": %1 held").arg(count(QString()))));
            QVERIFY2(count(set1(DocumentEnums::DeletionPendingField)) == 0, qPrintable(at));
            QVERIFY2(count(set1(DocumentEnums::DeduplicatedField)) == 0, qPrintable(at));
        }
    }

    void commandWithoutStoreOrModel_data()
    {
        QTest::addColumn<bool>("withStore");
        QTest::newRow("no store") << false;
        QTest::newRow("model gone") << true;
    }

    // The command has to mark the duplicates and add the merged document even without a store, and
    // to survive undo and redo after the model it was given has been deleted.
    void commandWithoutStoreOrModel()
    {
        QFETCH(bool, withStore);
        DeduplicationViewFixture fixture;
        const QList<Document::Pointer> set
                = fixture.titled(2, QStringLiteral("Sediment transport in river deltas"));
        const DocumentFile file = fixture.attach(set.at(0), "%PDF-1.4 noted");
        fixture.library->annotationService()->addAnnotation(
                set.at(0), Annotation::Pointer(
                                   PdfNote::create(PdfPoint(1, QPointF(72, 700)), file.hash(),
                                                   QStringLiteral("Ann"), QDateTime(), QDateTime(),
                                                   QString(), QStringLiteral("Kept"), QColor(),
                                                   Annotation::Linked)
                                           .data()));
        // Created with new and without a parent, because one of the cases deletes it in the middle
        // of the test.
        auto *model = new DeduplicationTreeModel;
        model->setLocalDataStore(fixture.library.store.data());
        // Connected before the push, since that already runs the first redo and gives the signal.
        QSignalSpy redone(model, &DeduplicationTreeModel::redoTriggered);
        const Document::Pointer merged = Document::create();
        merged->setFieldValue(Document::TitleField, QStringLiteral("Merged"));
        merged->setFiles({file});
        QUndoStack stack;
        stack.push(new DocumentMergeCommand(merged, set, model, {},
                                            withStore ? fixture.library.store.data() : nullptr,
                                            {}, false));
        EventLog *log = fixture.library->eventLog();
        // Counted after the push, so the event of the first merge is not part of the difference.
        const int events = log->count();
        if (withStore) {
            QCOMPARE(redone.count(), 1);
            // From here on the command must not touch the model: undo and redo run with it gone.
            delete model;
            stack.undo();
            stack.redo();
        } else {
            QCOMPARE(redone.count(), 1);
        }
        for (const Document::Pointer &duplicate : set)
            QVERIFY(duplicate->fieldValue<bool>(Document::DeletionPendingField));
        QVERIFY(fixture.library->groupFromId(0)->documents().contains(merged));
        // The merged document gets an id in the library only if it was stored; without one there
        // is nothing to ask the annotation service for.
        const int annotations = fixture.library->idFromDocument(merged) > 0
                ? fixture.library->annotationService()->annotationsForDocument(merged).size()
                : 0;
        if (withStore) {
            // Undo and redo were recorded, and the copies made only once.
            QCOMPARE(log->count() - events, 2);
            // The note was copied by the first merge, and the redo after the undo did not add a
            // second copy.
            QCOMPARE(annotations, 1);
        } else {
            // Without a store the command records no events and copies no annotations; its effect
            // is limited to the documents themselves.
            QCOMPARE(log->count(), events);
            QCOMPARE(annotations, 0);
            // The other case deleted the model before its undo, so it is freed here for this case
            // alone.
            delete model;
        }
    }
};

// Registers the class with the test runner. As the class is defined in a source file and uses
// Q_OBJECT, the code moc generates for it has to be included below.
CORVANTA_TEST_CLASS(DeduplicationMergeTest)
#include "tst_DeduplicationMerge.moc"
