/*
 * Checks the translation between a server's uuid for a file and the local pair of document id and
 * content hash. Each test puts files into a library, attaches them to a document, builds a
 * converter on the library's store and mapper, and looks files up. A lookup without a match gives
 * an empty option.
 */
#include "common/TestRegistry.h"
#include "data/SyncedFilesLibrary.h"
#include "data/sync/FileIdConverterImpl.h"

#include <QtTest>

// Attachments named by the server's file uuid and by the local document id
// and content hash, both ways, over a real synced library.
class FileIdConverterTest : public QObject
{
    Q_OBJECT

private:
    // Files take their server id as text without braces, while the converter deals in uuid values.
    static QString uuidText(const Corvanta::Uuid &uuid)
    {
        return uuid.toString(Corvanta::Uuid::WithoutCurlyBrackets);
    }

private slots:
    void convertsBothWays()
    {
        SyncedFilesLibrary library;
        const Corvanta::Uuid serverId = Corvanta::Uuid::createUuid();
        const DocumentFile uploaded = library.presentFile("%PDF-1.4 one", uuidText(serverId));
        // No server id is given, so this file stands for one that was never uploaded. Its content
        // differs, which gives it its own hash.
        const DocumentFile local = library.presentFile("%PDF-1.4 two");
        const int id = library.addDocument(QStringLiteral("Paper"), {uploaded, local}, 0,
                                           QStringLiteral("rdoc-1"));
        // Comes before the converter is built, which takes its store pointer from the reopened
        // library.
        library.reopen();
        FileIdConverterImpl converter(
                library.store.data(),
                SyncedFilesLibraryInternals::documentMapper(library.store.data()));

        const Option<DocumentFile::Id> found = converter.serverToLocalId(serverId);
        QVERIFY(found.hasValue());
        QCOMPARE(found.value(), DocumentFile::Id(id, uploaded.hash()));
        QVERIFY(!converter.serverToLocalId(Corvanta::Uuid::createUuid()).hasValue());

        const Option<Corvanta::Uuid> back
                = converter.localToServerId(DocumentFile::Id(id, uploaded.hash()));
        QVERIFY(back.hasValue());
        QCOMPARE(back.value(), serverId);
        // Never uploaded: the document and hash exist, the server id does not.
        QVERIFY(!converter.localToServerId(DocumentFile::Id(id, local.hash())).hasValue());
        // The right hash under an unknown document id must not match.
        QVERIFY(!converter.localToServerId(DocumentFile::Id(id + 100, uploaded.hash())).hasValue());
    }

    // Equal content gives both files one hash, so the local pair fits either. The first has no
    // server id; a search that stopped there would come back empty.
    void uploadedOneOfTwoWithOneHashAnswers()
    {
        SyncedFilesLibrary library;
        const Corvanta::Uuid serverId = Corvanta::Uuid::createUuid();
        const DocumentFile first = library.presentFile("%PDF-1.4 same");
        DocumentFile second = library.presentFile("%PDF-1.4 same", uuidText(serverId));
        QCOMPARE(first.hash(), second.hash());
        const int id = library.addDocument(QStringLiteral("Paper"), {first, second}, 0,
                                           QStringLiteral("rdoc-1"));
        FileIdConverterImpl converter(
                library.store.data(),
                SyncedFilesLibraryInternals::documentMapper(library.store.data()));

        const Option<Corvanta::Uuid> back
                = converter.localToServerId(DocumentFile::Id(id, first.hash()));
        QVERIFY(back.hasValue());
        QCOMPARE(back.value(), serverId);
    }
};

CORVANTA_TEST_CLASS(FileIdConverterTest)

#include "tst_FileIdConverter.moc"
