/*
 * Saves highlights and notes through AnnotationMapper into a test database and checks what comes
 * back, either through the mapper or by plain SQL on its tables. Each test creates its own
 * database and mapper, so none depends on rows left by another. A document is added before any
 * annotation, since annotation rows refer to one by its id. There are two ways of reading, the
 * bulk fetchAll methods that fill hashes by uuid and the ForFile methods for a single file hash,
 * and several tests hold them against each other.
 */
#include "common/LogCapture.h"
#include "common/TestRegistry.h"
#include "data/LibraryTestDatabase.h"

#include "data/AnnotationMapper.h"

#include <QtTest>

namespace {

// Shared by all annotations here, so the queries for one file find each of them.
const QString fileHash(40, QLatin1Char('f'));
// Whole seconds in UTC, so a stored and reloaded time compares equal whatever the local time zone
// is.
const QDateTime created(QDate(2020, 5, 6), QTime(7, 8, 9), Qt::UTC);

// The uuid is the identity in the database: a second object made with the same uuid stands for a
// changed version of the same highlight, not for another one.
PdfHighlight::Pointer highlight(const QString &uuid, const QList<PdfRect> &region)
{
    return PdfHighlight::create(region, fileHash, QStringLiteral("Author"), created,
                                Annotation::Linked, uuid, QColor(QStringLiteral("#112233")));
}

// The modification time is a minute after the creation time, so a mix-up of the two columns would
// show. The coordinates are exact in binary and can be compared without a tolerance.
PdfNote::Pointer note(const QString &uuid, const QString &text)
{
    return PdfNote::create(PdfPoint(2, QPointF(10.5, 20.25)), fileHash, QStringLiteral("Author"),
                           created, created.addSecs(60), uuid, text,
                           QColor(QStringLiteral("#445566")), Annotation::Linked);
}

// The region crosses from page 1 to page 2 and no coordinate occurs twice, so a lost, swapped or
// reordered rectangle makes the comparison fail.
const QList<PdfRect> threeRects
        = {PdfRect(1, QPointF(1, 2), QPointF(3, 4)), PdfRect(1, QPointF(5, 6), QPointF(7, 8)),
           PdfRect(2, QPointF(9, 10), QPointF(11, 12))};

// Starts with empty hashes, so the region is read from the database and not taken from an object
// loaded earlier. A uuid that is not stored gives an empty list.
QList<PdfRect> loadedRegion(AnnotationMapper &mapper, const QString &uuid)
{
    QHash<QString, int> ids;
    QHash<QString, PdfHighlight::Pointer> highlights;
    mapper.fetchAllHighlights(&ids, &highlights);
    return highlights.value(uuid) ? highlights.value(uuid)->region() : QList<PdfRect>();
}

} // namespace

class AnnotationMapperTest : public QObject
{
    Q_OBJECT

private:
    // Stores an otherwise empty document and returns its row id, which the annotation tables need
    // as a foreign key.
    int addDocument(const LibraryTestDatabase &library)
    {
        DocumentMapper documents(library.db, nullptr);
        return int(documents.saveNewDocument(Document::create()));
    }

private slots:
    // Must run before addDocument creates the first Document.
    void initTestCase() { Document::initClass(); }

    void regionKeepsItsOrderAcrossSaves()
    {
        LibraryTestDatabase library;
        AnnotationMapper mapper(library.db, nullptr);
        const int documentId = addDocument(library);
        mapper.save(highlight(QStringLiteral("h"), threeRects), documentId);
        QCOMPARE(loadedRegion(mapper, QStringLiteral("h")), threeRects);

        // Saving what was loaded stores the same order again.
        mapper.save(highlight(QStringLiteral("h"), loadedRegion(mapper, QStringLiteral("h"))),
                    documentId);
        QCOMPARE(loadedRegion(mapper, QStringLiteral("h")), threeRects);
        // Three rows and not six: the second save replaced the rectangles of the first.
        QCOMPARE(library.count(QStringLiteral("FileHighlightRects")), 3);
        // The query for one file has to keep the order as well as the bulk one.
        const QList<Annotation::Pointer> forFile = mapper.fetchHighlightsForFile(fileHash);
        QCOMPARE(forFile.size(), 1);
        QCOMPARE(forFile.first()->region(), threeRects);
    }

    void invalidHighlightKeepsTheStoredOne()
    {
        LibraryTestDatabase library;
        AnnotationMapper mapper(library.db, nullptr);
        const int documentId = addDocument(library);
        mapper.save(highlight(QStringLiteral("h"), threeRects), documentId);
        // Created after the valid save, so the captured text covers only the calls that are meant
        // to be rejected.
        LogCapture log;
        // A highlight without rectangles is invalid. The save has to stop before it touches the
        // rows, or the three stored rectangles would be lost.
        mapper.save(highlight(QStringLiteral("h"), {}), documentId);
        QVERIFY(log.text().contains(QStringLiteral("ASSERT: (highlight->isValid())")));
        QCOMPARE(loadedRegion(mapper, QStringLiteral("h")), threeRects);

        // A null annotation is caught by a check of its own, told apart by the text of its
        // assertion.
        mapper.save(Annotation::Pointer(), documentId);
        QVERIFY(log.text().contains(QStringLiteral("ASSERT: (annotation.data() != 0)")));
    }

    void failedSaveRestoresTheOldRows()
    {
        LibraryTestDatabase library;
        // Handed to the mapper in this test only, to count the errors it reports. The other tests
        // pass a null handler.
        CountingSqlErrorHandler handler;
        AnnotationMapper mapper(library.db, &handler);
        const int documentId = addDocument(library);
        mapper.save(highlight(QStringLiteral("h"), threeRects), documentId);
        // Moving it to a document that does not exist fails on the foreign key.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^SQL Error:")));
        // Only one document exists, so an id 100 higher matches none. This version has one
        // rectangle instead of three, so a save that was only partly undone would show in the
        // region as well as in the document id.
        mapper.save(highlight(QStringLiteral("h"), threeRects.mid(0, 1)), documentId + 100);
        // The failure is reported once, not again for each statement of the abandoned save.
        QCOMPARE(handler.errors, 1);
        QCOMPARE(library.one(QStringLiteral(
                                     "SELECT documentId FROM FileHighlights WHERE uuid = 'h'"))
                         .toInt(),
                 documentId);
        QCOMPARE(loadedRegion(mapper, QStringLiteral("h")), threeRects);
    }

    void saveMovesAnAnnotationToAnotherDocument()
    {
        LibraryTestDatabase library;
        AnnotationMapper mapper(library.db, nullptr);
        const int first = addDocument(library);
        const int second = addDocument(library);
        mapper.save(note(QStringLiteral("n"), QStringLiteral("text")), first);
        // Gives the note a sync row before the move, to see whether that row survives it.
        mapper.saveNewSyncInfo(note(QStringLiteral("n"), QString()), RemoteEnums::ObjectCreated);
        // Same uuid, other document, and a null text. The typeof query below tells NULL from
        // empty: joining NULL with anything gives NULL in SQL, so "text:" appears only if an empty
        // string was stored.
        mapper.save(note(QStringLiteral("n"), QString()), second);
        QCOMPARE(library.count(QStringLiteral("FileNotes")), 1);
        QCOMPARE(library.one(QStringLiteral("SELECT documentId FROM FileNotes")).toInt(), second);
        // A null text is stored empty.
        QCOMPARE(library.one(QStringLiteral("SELECT typeof(note) || ':' || note FROM FileNotes"))
                         .toString(),
                 QStringLiteral("text:"));
        // The move must keep the sync row, or the note would lose its record of what was synced.
        QCOMPARE(library.count(QStringLiteral("RemoteFileNotes")), 1);
        // Both lookups have to find the note after the move, by its new document and by its
        // unchanged file.
        QCOMPARE(mapper.annotationIdsForDocument(second), QSet<QString> {QStringLiteral("n")});
        QCOMPARE(mapper.annotationIdsForFile(fileHash), QSet<QString> {QStringLiteral("n")});
    }

    void noteRoundTrip()
    {
        LibraryTestDatabase library;
        AnnotationMapper mapper(library.db, nullptr);
        const int documentId = addDocument(library);
        PdfNote::Pointer saved = note(QStringLiteral("n"), QStringLiteral("remember"));
        saved->setProfileUuid(QStringLiteral("p-1"));
        // Saved before the profile row exists: a note may name a profile that the Profiles table
        // does not have yet.
        mapper.save(saved, documentId);
        QVERIFY(library.exec(QStringLiteral("INSERT INTO Profiles (uuid, firstName, lastName, "
                                            "isSelf) VALUES ('p-1', 'A', 'B', 0)")));

        QHash<QString, int> ids;
        QHash<QString, PdfNote::Pointer> notes;
        // The result is keyed by document id and file hash together, while the two hashes passed
        // in are filled by uuid, with the document id and the note object.
        const auto byFile = mapper.fetchAllNotes(&ids, &notes);
        QCOMPARE(ids.value(QStringLiteral("n")), documentId);
        const PdfNote::Pointer loaded = byFile.value(qMakePair(documentId, fileHash));
        QVERIFY(loaded);
        QCOMPARE(loaded->note(), QStringLiteral("remember"));
        QCOMPARE(loaded->position().pageNumber(), quint16(2));
        QCOMPARE(loaded->position().point(), QPointF(10.5, 20.25));
        QCOMPARE(loaded->creationTime(), created);
        QCOMPARE(loaded->modificationTime(), created.addSecs(60));
        QCOMPARE(loaded->color(false), QColor(QStringLiteral("#445566")));
        QCOMPARE(loaded->profileUuid(), QStringLiteral("p-1"));
        // The stored author wins, although the profile "p-1" has a name too.
        QCOMPARE(loaded->author(), QStringLiteral("Author"));

        // An object already known is reused, the document id still recorded.
        QHash<QString, int> moreIds;
        // The filled notes hash is passed in again, but a new hash for the ids. The comparison
        // below is of pointers, so an equal copy would not do.
        const auto again = mapper.fetchAllNotes(&moreIds, &notes);
        QVERIFY(again.value(qMakePair(documentId, fileHash)) == loaded);
        QCOMPARE(moreIds.value(QStringLiteral("n")), documentId);
    }

    // Each row gives the author stored with the annotation, the profile it names, and the author
    // expected from the bulk and from the one-file methods. The profile is looked at only when the
    // stored author is empty.
    void authorRule_data()
    {
        QTest::addColumn<QString>("author");
        QTest::addColumn<QString>("profile"); // "none", "self", "named", "empty"
        QTest::addColumn<QString>("bulk");
        QTest::addColumn<QString>("oneFile");

        QTest::newRow("stored author") << "Stored"
                                       << "named"
                                       << "Stored"
                                       << "Stored";
        // No profile with the uuid "none" is ever inserted, so the annotation points at a missing
        // row and gets the placeholder name.
        QTest::newRow("no profile row") << ""
                                        << "none"
                                        << "Deleted User"
                                        << "Deleted User";
        // The one case in which the two ways of reading differ: for the user's own profile the
        // bulk methods leave the author empty, while the one-file methods give "Me Myself".
        QTest::newRow("own profile") << ""
                                     << "self"
                                     << ""
                                     << "Me Myself";
        QTest::newRow("other profile") << ""
                                       << "named"
                                       << "Ann Other"
                                       << "Ann Other";
        // The profile row exists but has no names, so the author stays empty. The placeholder is
        // for a missing row, not for an empty name.
        QTest::newRow("empty names") << ""
                                     << "empty"
                                     << ""
                                     << "";
    }

    void authorRule()
    {
        QFETCH(QString, author);
        QFETCH(QString, profile);
        QFETCH(QString, bulk);
        QFETCH(QString, oneFile);

        LibraryTestDatabase library;
        AnnotationMapper mapper(library.db, nullptr);
        const int documentId = addDocument(library);
        // The "empty" profile has an empty first name and a NULL last name, so both kinds of
        // missing name are covered.
        QVERIFY(library.exec(
                QStringLiteral("INSERT INTO Profiles (uuid, firstName, lastName, isSelf) VALUES "
                               "('self', 'Me', 'Myself', 1), ('named', 'Ann', 'Other', 0), "
                               "('empty', '', NULL, 0)")));
        PdfHighlight::Pointer stored
                = PdfHighlight::create(threeRects, fileHash, author, created, Annotation::Linked,
                                       QStringLiteral("h"), QColor());
        stored->setProfileUuid(profile);
        mapper.save(stored, documentId);
        // Highlights and notes are kept in separate tables with separate queries, so the rule is
        // checked for both.
        PdfNote::Pointer storedNote = PdfNote::create(
                PdfPoint(1, QPointF()), fileHash, author, created, created, QStringLiteral("n"),
                QStringLiteral("x"), QColor(), Annotation::Linked);
        storedNote->setProfileUuid(profile);
        mapper.save(storedNote, documentId);

        QHash<QString, int> ids;
        QHash<QString, PdfHighlight::Pointer> highlights;
        mapper.fetchAllHighlights(&ids, &highlights);
        QHash<QString, PdfNote::Pointer> notes;
        // Adds to the ids filled by the highlights; the uuids "h" and "n" do not collide.
        mapper.fetchAllNotes(&ids, &notes);
        QCOMPARE(highlights.value(QStringLiteral("h"))->author(), bulk);
        QCOMPARE(notes.value(QStringLiteral("n"))->author(), bulk);
        QCOMPARE(mapper.fetchHighlightsForFile(fileHash).first()->author(), oneFile);
        QCOMPARE(mapper.fetchNotesForFile(fileHash).first()->author(), oneFile);
    }

    void nullColourReadsAsTheDefault()
    {
        LibraryTestDatabase library;
        AnnotationMapper mapper(library.db, nullptr);
        const int documentId = addDocument(library);
        mapper.save(highlight(QStringLiteral("h"), threeRects), documentId);
        mapper.save(note(QStringLiteral("n"), QStringLiteral("t")), documentId);
        QVERIFY(library.exec(QStringLiteral("UPDATE FileHighlights SET color = NULL")));
        // The highlight gets NULL and the note a text that is no colour. Both have to end at the
        // default colour and not at an invalid one.
        QVERIFY(library.exec(QStringLiteral("UPDATE FileNotes SET color = 'not a colour'")));
        QCOMPARE(mapper.fetchHighlightsForFile(fileHash).first()->color(false),
                 Annotation::defaultColor());
        QCOMPARE(mapper.fetchNotesForFile(fileHash).first()->color(false),
                 Annotation::defaultColor());
    }

    void syncRows()
    {
        LibraryTestDatabase library;
        AnnotationMapper mapper(library.db, nullptr);
        const int documentId = addDocument(library);
        const PdfHighlight::Pointer saved = highlight(QStringLiteral("h"), threeRects);
        mapper.save(saved, documentId);
        // Creates the sync row that the calls of saveSyncInfo below then change.
        mapper.saveNewSyncInfo(saved, RemoteEnums::ObjectCreated);
        mapper.saveSyncInfo(QStringLiteral("h"), Annotation::HighlightType,
                            RemoteEnums::ObjectUnchanged, 17);
        // A revision of 0 leaves the stored one alone: the status becomes modified, the revision
        // stays 17. A local change can so be marked without losing the last known revision.
        mapper.saveSyncInfo(QStringLiteral("h"), Annotation::HighlightType,
                            RemoteEnums::ObjectModified, 0);

        QHash<QString, RemoteEnums::RemoteStatusType> statuses;
        QHash<QString, quint64> revisions;
        mapper.fetchSyncInfo(Annotation::HighlightType, &statuses, &revisions);
        QCOMPARE(statuses.value(QStringLiteral("h")), RemoteEnums::ObjectModified);
        QCOMPARE(revisions.value(QStringLiteral("h")), quint64(17));
        // The column holds the words "true" and "false", not 1 and 0.
        QCOMPARE(library.one(QStringLiteral("SELECT unlinked FROM FileHighlights")).toString(),
                 QStringLiteral("false"));

        // Marking an object as removed also sets unlinked on the highlight itself, which the
        // earlier statuses left at "false". The revision is kept here too.
        mapper.saveSyncInfo(QStringLiteral("h"), Annotation::HighlightType,
                            RemoteEnums::ObjectRemoved, 0);
        QCOMPARE(library.one(QStringLiteral("SELECT unlinked FROM FileHighlights")).toString(),
                 QStringLiteral("true"));
        QCOMPARE(library.one(QStringLiteral("SELECT revision FROM RemoteFileHighlights")).toInt(),
                 17);

        // Stored in lower case, it reads back.
        QVERIFY(library.exec(
                QStringLiteral("UPDATE RemoteFileHighlights SET status = 'objectcreated'")));
        // Emptied first, so the value checked below can only come from this fetch.
        statuses.clear();
        // The revisions are optional: a null pointer leaves them out.
        mapper.fetchSyncInfo(Annotation::HighlightType, &statuses, nullptr);
        QCOMPARE(statuses.value(QStringLiteral("h")), RemoteEnums::ObjectCreated);

        // Works by document and type and not by uuid, so it takes the sync rows of all highlights
        // of the document.
        mapper.removeSyncInfo(documentId, Annotation::HighlightType);
        QCOMPARE(library.count(QStringLiteral("RemoteFileHighlights")), 0);
    }

    void lastSyncedNote()
    {
        LibraryTestDatabase library;
        AnnotationMapper mapper(library.db, nullptr);
        const int documentId = addDocument(library);
        const PdfNote::Pointer saved = note(QStringLiteral("n"), QStringLiteral("t"));
        const PdfHighlight::Pointer marked = highlight(QStringLiteral("h"), threeRects);
        mapper.save(saved, documentId);
        mapper.save(marked, documentId);

        // Without a recorded text the result has no value. That holds for a highlight, for a note
        // that is stored but was never recorded, and for a note the database does not know.
        QVERIFY(!mapper.fetchLastSyncedNote(marked).hasValue());
        QVERIFY(!mapper.fetchLastSyncedNote(saved).hasValue());
        QVERIFY(!mapper.fetchLastSyncedNote(note(QStringLiteral("unknown"), QString())).hasValue());
        // An empty text is a real value and must stay apart from "never recorded". QCOMPARE treats
        // a null and an empty QString as equal, so hasValue() is what makes the difference
        // visible.
        mapper.saveLastSyncedNote(saved, QStringLiteral(""));
        QVERIFY(mapper.fetchLastSyncedNote(saved).hasValue());
        QCOMPARE(mapper.fetchLastSyncedNote(saved).value(), QString());
        // A second call replaces the recorded text.
        mapper.saveLastSyncedNote(saved, QStringLiteral("agreed"));
        QCOMPARE(mapper.fetchLastSyncedNote(saved).value(), QStringLiteral("agreed"));
    }

    void updatedHighlightKeepsItsNewRegion()
    {
        LibraryTestDatabase library;
        AnnotationMapper mapper(library.db, nullptr);
        const int documentId = addDocument(library);
        PdfHighlight::Pointer saved = highlight(QStringLiteral("h"), threeRects);
        mapper.save(saved, documentId);
        // One rectangle on another page replaces three, so rectangles left over from the old
        // region would show in the row count.
        const QList<PdfRect> changed = {PdfRect(3, QPointF(1, 1), QPointF(2, 2))};
        saved->setRegion(changed);
        saved->setColor(QColor(QStringLiteral("#abcdef")));
        // Takes no document id, as the row is already there and keeps its document. Despite the
        // name it stores highlights too, with region and colour.
        mapper.saveUpdatedNote(saved);
        QCOMPARE(loadedRegion(mapper, QStringLiteral("h")), changed);
        QCOMPARE(library.count(QStringLiteral("FileHighlightRects")), 1);
        QCOMPARE(library.one(QStringLiteral("SELECT color FROM FileHighlights")).toString(),
                 QStringLiteral("#abcdef"));

        // The same method on a note, where the text is what changes.
        PdfNote::Pointer edited = note(QStringLiteral("n"), QStringLiteral("before"));
        mapper.save(edited, documentId);
        edited->setNote(QStringLiteral("after"));
        mapper.saveUpdatedNote(edited);
        QCOMPARE(mapper.fetchNotesForFile(fileHash).first()->note(), QStringLiteral("after"));

        mapper.removeLocalData(QStringLiteral("h"));
        // An unknown uuid is accepted and removes nothing.
        mapper.removeLocalData(QStringLiteral("nowhere"));
        QCOMPARE(library.count(QStringLiteral("FileHighlights")), 0);
        // The rectangles go together with their highlight. The note in the same document and file
        // has another uuid and stays, as the last count shows.
        QCOMPARE(library.count(QStringLiteral("FileHighlightRects")), 0);
        QCOMPARE(library.count(QStringLiteral("FileNotes")), 1);
    }
};

CORVANTA_TEST_CLASS(AnnotationMapperTest)
#include "tst_AnnotationMapper.moc"
