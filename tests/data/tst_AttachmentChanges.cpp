/*
 * Asks the store whether attachment work is pending, for the whole library, the personal library
 * or one shared group. Test rows describe a document's files as a list of kinds; attachments()
 * turns that list into DocumentFile values, addDocument() stores them, and the answer is read from
 * library.store. Group 0 stands for the personal library and 7 for a shared group. The files are
 * made through the same SyncedFilesLibrary that receives the document, so the library has to exist
 * first.
 */
#include "common/ApiTestEnvironment.h"
#include "common/TestRegistry.h"
#include "data/SyncedFilesLibrary.h"

#include <QtTest>

namespace {

// What a test document's attachment is, as the sync sees it.
enum AttachmentKind {
    PresentNotUploaded, // local file there, never uploaded
    MissingNotUploaded, // local file gone, never uploaded
    PresentUploaded, // local file there, on the server
    RemoteOnly, // no local file, on the server
    UnlinkedUploaded, // removed by the user, still on the server
};

} // namespace

// Whether the library still has attachments to send to the server or to
// delete there, as the group settings page asks it.
class AttachmentChangesTest : public QObject
{
    Q_OBJECT

private:
    // The kinds arrive as int because the test table carries them in a QList<int> column; the cast
    // in the switch turns them back. The result keeps the order of the list, and a number outside
    // the enum adds no file.
    static QList<DocumentFile> attachments(SyncedFilesLibrary &library, const QList<int> &kinds)
    {
        QList<DocumentFile> files;
        int n = 0;
        for (int kind : kinds) {
            // The counter makes the contents differ within one call: two kinds give "attachment 1"
            // and "attachment 2". It starts again with each call, so the first files of two
            // documents have the same bytes.
            const QByteArray bytes = "%PDF-1.4 attachment " + QByteArray::number(++n);
            // Made afresh for each file, but handed on only for the kinds that are on the server;
            // the two never-uploaded kinds go without it.
            const QString uuid
                    = Corvanta::Uuid::createUuid().toString(Corvanta::Uuid::WithoutCurlyBrackets);
            switch (AttachmentKind(kind)) {
            case PresentNotUploaded:
                files.append(library.presentFile(bytes));
                break;
            case MissingNotUploaded:
                files.append(library.missingFile(bytes));
                break;
            case PresentUploaded:
                files.append(library.presentFile(bytes, uuid));
                break;
            case RemoteOnly:
                files.append(SyncedFilesLibrary::remoteOnlyFile(bytes, uuid));
                break;
            case UnlinkedUploaded: {
                // The flag has to be set before the append, since the list takes its own copy of
                // the file.
                DocumentFile file = library.presentFile(bytes, uuid);
                file.setUnlinked(true);
                files.append(file);
                break;
            }
            }
        }
        return files;
    }

private slots:
    void pendingAttachments_data()
    {
        QTest::addColumn<int>("groupId");
        QTest::addColumn<bool>("groupUploads");
        QTest::addColumn<QList<int>>("kinds");
        QTest::addColumn<bool>("changes");

        QTest::newRow("nothing pending") << 0 << true << QList<int> {PresentUploaded} << false;
        QTest::newRow("a file to upload") << 0 << true << QList<int> {PresentNotUploaded} << true;
        // A missing file cannot be sent, so two pending uploads without local files count as no
        // change.
        QTest::newRow("only broken local links to upload")
                << 0 << true << QList<int> {MissingNotUploaded, MissingNotUploaded} << false;
        // The same kind of broken link gives the opposite answer once a remote-only file belongs
        // to the document, so the result depends on the mix of files and not on the broken link
        // alone.
        QTest::newRow("a broken link beside a remote-only file")
                << 0 << true << QList<int> {MissingNotUploaded, RemoteOnly} << true;
        // With uploads off for the group, a file waiting to be sent does not count, but the next
        // row shows that a deletion still does. The last row repeats the upload with the setting
        // on and expects true.
        QTest::newRow("a file to upload where the group uploads nothing")
                << 7 << false << QList<int> {PresentNotUploaded} << false;
        QTest::newRow("an unlink where the group uploads nothing")
                << 7 << false << QList<int> {UnlinkedUploaded} << true;
        QTest::newRow("a file to upload in the shared group")
                << 7 << true << QList<int> {PresentNotUploaded} << true;
    }

    void pendingAttachments()
    {
        QFETCH(int, groupId);
        QFETCH(bool, groupUploads);
        QFETCH(QList<int>, kinds);
        QFETCH(bool, changes);

        SyncedFilesLibrary library(groupUploads);
        // A document id of 0 would mean that nothing was stored; a row expecting false could then
        // pass for the wrong reason.
        QVERIFY(library.addDocument(QStringLiteral("Paper"), attachments(library, kinds), groupId,
                                    QStringLiteral("rdoc-1"))
                != 0);
        library.reopen();
        QCOMPARE(library.store->libraryHasAttachmentChanges(), changes);
    }

    // Group 7 has a pending upload while group 0 holds just an uploaded file, so the two questions
    // must differ: true for the whole library, false for the personal one.
    void personalLibraryAnswersForItselfOnly()
    {
        SyncedFilesLibrary library;
        QVERIFY(library.addDocument(QStringLiteral("Shared"),
                                    attachments(library, {PresentNotUploaded}), 7,
                                    QStringLiteral("rdoc-1"))
                != 0);
        QVERIFY(library.addDocument(QStringLiteral("Mine"), attachments(library, {PresentUploaded}),
                                    0, QStringLiteral("rdoc-2"))
                != 0);
        library.reopen();
        QVERIFY(library.store->libraryHasAttachmentChanges());
        QVERIFY(!library.store->personalLibraryHasAttachmentChanges());

        // An unlink in group 0 turns the personal answer to true, this time without reopening the
        // library in between.
        QVERIFY(library.addDocument(QStringLiteral("Mine too"),
                                    attachments(library, {UnlinkedUploaded}), 0,
                                    QStringLiteral("rdoc-3"))
                != 0);
        QVERIFY(library.store->personalLibraryHasAttachmentChanges());
    }

    // The group settings page names shared groups by their legacy number;
    // the store asks the server for the group's uuid.
    void sharedGroupAnswersThroughItsNumber()
    {
        // Declared before the library and so destroyed after it, as locals go in reverse order.
        ApiTestEnvironment api;
        // Builds a reply that maps a key to an object with the id, here {"g7": {"id": "g1"}}.
        const auto uuidOf = [](const QString &key, const QString &uuid) {
            return ApiTestEnvironment::json(
                    200, QVariantMap {{key, QVariantMap {{QStringLiteral("id"), uuid}}}});
        };
        // The replies stand in the order of the questions below: group 7 gets a uuid, group 8 an
        // empty object.
        api.server.script("/ids/",
                          {uuidOf(QStringLiteral("g7"), QStringLiteral("g1")),
                           ApiTestEnvironment::json(200, QVariantMap())});
        SyncedFilesLibrary library;
        QVERIFY(library.addDocument(QStringLiteral("Shared"),
                                    attachments(library, {PresentNotUploaded}), 7,
                                    QStringLiteral("rdoc-1"))
                != 0);
        QVERIFY(library.addDocument(QStringLiteral("Mine"),
                                    attachments(library, {PresentNotUploaded}), 0,
                                    QStringLiteral("rdoc-2"))
                != 0);
        library.reopen();
        QVERIFY(library.store->sharedGroupHasAttachmentChanges(7));
        // A number the server does not know is no group, not the personal
        // library (whose changes are pending here).
        QVERIFY(library.store->personalLibraryHasAttachmentChanges());
        QVERIFY(!library.store->sharedGroupHasAttachmentChanges(8));
    }

    void emptyLibraryHasNoChanges()
    {
        SyncedFilesLibrary library;
        QVERIFY(!library.store->libraryHasAttachmentChanges());
    }

    void rowWithoutLoadedDocumentIsPassedOver()
    {
        SyncedFilesLibrary library;
        // A pending upload whose document is in the tables but not in memory.
        QVERIFY(library.exec(QStringLiteral("PRAGMA foreign_keys = OFF")));
        QVERIFY(library.exec(QStringLiteral(
                "INSERT INTO RemoteDocuments (documentId, remoteUuid, groupId, status, inTrash) "
                "VALUES (999, 'rdoc-ghost', 0, 'ObjectUnchanged', 0)")));
        QVERIFY(library.exec(QStringLiteral(
                "INSERT INTO DocumentFiles (documentId, hash, unlinked, remoteFileUuid) VALUES "
                "(999, 'aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa', 0, '')")));
        library.store->commitAutoTransaction();
        QVERIFY(library.exec(QStringLiteral("PRAGMA foreign_keys = ON")));
        QVERIFY(!library.store->libraryHasAttachmentChanges());

        // A real pending document beside it still counts.
        QVERIFY(library.addDocument(QStringLiteral("Paper"), {library.presentFile("%PDF-1.4 new")},
                                    0, QStringLiteral("rdoc-1"))
                != 0);
        QVERIFY(library.store->libraryHasAttachmentChanges());
    }
};

CORVANTA_TEST_CLASS(AttachmentChangesTest)

#include "tst_AttachmentChanges.moc"
