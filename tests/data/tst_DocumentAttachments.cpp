/*
 * Checks how a Document keeps its file attachments and how DocumentFileInfo picks among them. Each
 * test builds DocumentFile values over a temporary folder, stores them with setFiles() and reads
 * them back through files() or DocumentFileInfo. A RecordingDocumentObserver counts the announced
 * changes and a LogCapture collects the messages about lost synced files. Both are set up after
 * the starting list is stored, so that the counts cover the step under test and not the
 * preparation.
 */
#include "common/TestRegistry.h"

#include "common/LogCapture.h"
#include "common/RecordingDocumentObserver.h"
#include "data/Document.h"
#include "data/DocumentFileInfo.h"

#include <QtTest>

#include <limits>

namespace {

// Attachments over real files in a temporary folder.
class AttachmentFixture
{
public:
    AttachmentFixture() { QVERIFY(m_dir.isValid()); }

    QString path(const QString &name) const { return m_dir.filePath(name); }

    // Creates the file on disk with its own name as content, then describes it exactly as
    // missing() does. The two differ just in whether the path can be found, so a test can turn one
    // case into the other by deleting the file.
    DocumentFile existing(const QString &name, const QString &remoteUuid = QString()) const
    {
        QFile file(path(name));
        if (file.open(QIODevice::WriteOnly))
            file.write(name.toUtf8());
        file.close();
        return missing(name, remoteUuid);
    }

    // Builds an attachment without touching the disk. The hash is the name padded with zeros to 40
    // characters, so "a" gives "a" and 39 zeros. It does not depend on the content, and two
    // attachments made with the same name share both hash and path.
    DocumentFile missing(const QString &name, const QString &remoteUuid = QString()) const
    {
        DocumentFile attachment(QString(name).leftJustified(40, QLatin1Char('0')),
                                QUrl::fromLocalFile(path(name)));
        attachment.setRemoteFileUuid(remoteUuid);
        return attachment;
    }

private:
    QTemporaryDir m_dir;
};

// Counts the complete message for one uuid. The text goes on after the uuid, so a search for "r1"
// does not also count a line about a longer id such as "r10".
int removedSyncedFileLines(const QString &log, const QString &uuid)
{
    return log.count(QStringLiteral("Removed synced file attachment %1 use unsetSyncedFileId() to "
                                    "mark an attachment as unsynced.")
                             .arg(uuid));
}

} // namespace

class DocumentAttachmentsTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void setFilesRefreshesTheStatus();
    void setFilesWithTheStoredListAnnouncesNothing();
    void setFilesEmptyRemovesTheFieldAndLogsSyncedFiles();
    // Qt Test pairs this slot with the one of the same name without "_data" and runs that one once
    // for each row added here.
    void replacingASyncedFile_data();
    void replacingASyncedFile();
    void unsetSyncedFileIdBypassesTheRules();
    void cloneDropsRemoteLinks();
    void generateHash();

    void primaryLocalFile();
    void primaryRemoteFileAndHasFiles();
    void hasLocalFilesOfAList();
    void hasLocalFilesOfManyDocumentsWithoutFilesIsCheap();
};

void DocumentAttachmentsTest::initTestCase()
{
    Document::initClass();
}

void DocumentAttachmentsTest::setFilesRefreshesTheStatus()
{
    AttachmentFixture fixture;
    const Document::Pointer document = Document::create(QString());
    // The state of each attachment is worked out from the disk while the list is stored: "a"
    // exists and becomes Set, "b" does not and becomes Broken.
    document->setFiles(
            {fixture.existing(QStringLiteral("a")), fixture.missing(QStringLiteral("b"))});
    QList<DocumentFile> files = document->files();
    QCOMPARE(files.size(), 2);
    QCOMPARE(files.at(0).localFileState(), DocumentFile::Set);
    QCOMPARE(files.at(1).localFileState(), DocumentFile::Broken);

    RecordingDocumentObserver observer;
    document->addObserver(&observer);
    // Deleting the file does not change the document by itself. The new state shows up once
    // updateFilesStatus() looks at the disk again.
    QVERIFY(QFile::remove(fixture.path(QStringLiteral("a"))));
    document->updateFilesStatus();
    QCOMPARE(document->files().at(0).localFileState(), DocumentFile::Broken);
    // A refresh that changes a state is announced with two events, the same number as for a
    // changed list in setFilesEmptyRemovesTheFieldAndLogsSyncedFiles().
    QCOMPARE(observer.events().size(), 2);
}

void DocumentAttachmentsTest::setFilesWithTheStoredListAnnouncesNothing()
{
    AttachmentFixture fixture;
    const Document::Pointer document = Document::create(QString());
    const QList<DocumentFile> files = {fixture.existing(QStringLiteral("a"), QStringLiteral("r1"))};
    document->setFiles(files);
    RecordingDocumentObserver observer;
    document->addObserver(&observer);
    // Neither the list nor the disk has changed since the first call, so storing the list again
    // and refreshing it must both stay silent. An announcement here would report a change to
    // observers where there is none.
    document->setFiles(files);
    document->updateFilesStatus();
    QVERIFY(observer.events().isEmpty());
}

void DocumentAttachmentsTest::setFilesEmptyRemovesTheFieldAndLogsSyncedFiles()
{
    AttachmentFixture fixture;
    const Document::Pointer document = Document::create(QString());
    // Two of the three attachments carry a remote uuid. Removing all three must log r1 and r3 and
    // pass over "b", which has no remote copy to lose.
    document->setFiles({fixture.existing(QStringLiteral("a"), QStringLiteral("r1")),
                        fixture.existing(QStringLiteral("b")),
                        fixture.existing(QStringLiteral("c"), QStringLiteral("r3"))});
    RecordingDocumentObserver observer;
    document->addObserver(&observer);

    LogCapture log;
    document->setFiles({});
    // An empty list given to setFiles() takes the field away altogether, unlike
    // unsetSyncedFileId(), which leaves an empty list behind.
    QVERIFY(!document->fieldHasValue(DocumentEnums::FilesField));
    QCOMPARE(observer.events().size(), 2);
    QCOMPARE(observer.events().last(), QStringLiteral("modified FilesField "));
    const QString text = log.text();
    QCOMPARE(removedSyncedFileLines(text, QStringLiteral("r1")), 1);
    QCOMPARE(removedSyncedFileLines(text, QStringLiteral("r3")), 1);
    // Counting the common start of the message as well shows that there is no third line, for
    // instance one with an empty uuid for "b".
    QCOMPARE(text.count(QStringLiteral("Removed synced file attachment")), 2);
    QVERIFY2(text.contains(QStringLiteral("validateFilesUpdate")), qPrintable(text));
}

// Each row replaces one synced attachment, "a" with uuid r1, by another and says whether the loss
// of r1 is logged. It is not logged when the new list still holds r1, or when it holds the same
// file in the same state without a uuid.
void DocumentAttachmentsTest::replacingASyncedFile_data()
{
    QTest::addColumn<QString>("replacement");
    QTest::addColumn<bool>("logged");

    QTest::newRow("same remote uuid, other path") << QStringLiteral("moved") << false;
    QTest::newRow("unsynced file at the same path") << QStringLiteral("unsynced") << false;
    QTest::newRow("unsynced file at the same path, now missing")
            << QStringLiteral("unsyncedMissing") << true;
    QTest::newRow("another remote uuid at the same path") << QStringLiteral("otherUuid") << true;
    QTest::newRow("unsynced file elsewhere") << QStringLiteral("elsewhere") << true;
}

void DocumentAttachmentsTest::replacingASyncedFile()
{
    QFETCH(QString, replacement);
    QFETCH(bool, logged);

    AttachmentFixture fixture;
    const Document::Pointer document = Document::create(QString());
    const DocumentFile synced = fixture.existing(QStringLiteral("a"), QStringLiteral("r1"));
    document->setFiles({synced});

    DocumentFile next;
    if (replacement == QLatin1String("moved")) {
        next = fixture.existing(QStringLiteral("b"), QStringLiteral("r1"));
    } else if (replacement == QLatin1String("unsynced")) {
        // Same name, so same path and hash as the synced file, and the file is still on disk. Only
        // the uuid is gone, which passes as marking the attachment unsynced.
        next = fixture.existing(QStringLiteral("a"));
    } else if (replacement == QLatin1String("unsyncedMissing")) {
        // The list is stored with its status refreshed: the old file counts
        // as Set, the new one as Broken.
        QVERIFY(QFile::remove(fixture.path(QStringLiteral("a"))));
        next = fixture.missing(QStringLiteral("a"));
    } else if (replacement == QLatin1String("otherUuid")) {
        // The path is unchanged but the attachment now belongs to r2, so r1 counts as removed.
        next = fixture.existing(QStringLiteral("a"), QStringLiteral("r2"));
    } else {
        next = fixture.existing(QStringLiteral("c"));
    }

    // Capturing starts after the first setFiles(), which leaves in the log just what the
    // replacement causes.
    LogCapture log;
    document->setFiles({next});
    QCOMPARE(document->files().size(), 1); // never refused
    QCOMPARE(removedSyncedFileLines(log.text(), QStringLiteral("r1")), logged ? 1 : 0);
}

void DocumentAttachmentsTest::unsetSyncedFileIdBypassesTheRules()
{
    AttachmentFixture fixture;
    const Document::Pointer document = Document::create(QString());
    // Two attachments share r1, so the call has to clear each match and not stop at the first,
    // while r2 stays as it is.
    document->setFiles({fixture.existing(QStringLiteral("a"), QStringLiteral("r1")),
                        fixture.existing(QStringLiteral("b"), QStringLiteral("r1")),
                        fixture.existing(QStringLiteral("c"), QStringLiteral("r2"))});
    // A second field is filled to show that writing the files directly leaves the other fields
    // alone.
    QVERIFY(document->setFieldValue(DocumentEnums::CitationField, QStringLiteral("cite")));
    RecordingDocumentObserver observer;
    document->addObserver(&observer);

    LogCapture log;
    document->unsetSyncedFileId(QStringLiteral("r1"));
    const QList<DocumentFile> files = document->files();
    QVERIFY(files.at(0).remoteFileUuid().isEmpty());
    QVERIFY(files.at(1).remoteFileUuid().isEmpty());
    QCOMPARE(files.at(2).remoteFileUuid(), QStringLiteral("r2"));
    // One event is expected here where setFiles() gives two, and no message about a removed file,
    // since this is the call that the message itself recommends.
    QCOMPARE(observer.events().size(), 1);
    QVERIFY(observer.events().first().startsWith(QStringLiteral("modified FilesField")));
    QVERIFY(document->fieldHasValue(DocumentEnums::CitationField));
    QVERIFY(!log.text().contains(QStringLiteral("Removed synced file attachment")));

    observer.clear();
    // An id that no attachment carries still leads to a write, and so to one event.
    document->unsetSyncedFileId(QStringLiteral("unknown"));
    QCOMPARE(observer.events().size(), 1);

    // Written directly, an empty list stays in the map.
    const Document::Pointer empty = Document::create(QString());
    empty->unsetSyncedFileId(QStringLiteral("r1"));
    QVERIFY(empty->fieldHasValue(DocumentEnums::FilesField));
    QVERIFY(empty->files().isEmpty());
}

void DocumentAttachmentsTest::cloneDropsRemoteLinks()
{
    AttachmentFixture fixture;
    const Document::Pointer document = Document::create(QString());
    document->setFiles({fixture.existing(QStringLiteral("a"), QStringLiteral("r1")),
                        fixture.existing(QStringLiteral("b")),
                        fixture.existing(QStringLiteral("c"), QStringLiteral("r3"))});
    // The copy keeps the three attachments but none of their remote uuids. The source is checked
    // afterwards because clearing the copy must not reach back into the original list.
    const Document::Pointer copy = document->clone();
    const QList<DocumentFile> files = copy->files();
    QCOMPARE(files.size(), 3);
    for (const DocumentFile &file : files)
        QVERIFY(file.remoteFileUuid().isEmpty());
    QCOMPARE(document->files().at(0).remoteFileUuid(), QStringLiteral("r1"));
}

void DocumentAttachmentsTest::generateHash()
{
    QBuffer buffer;
    // "abc" is the usual test input for SHA-1, and the expected text is its digest in lower-case
    // hexadecimal. The buffer has to be open for reading before it is hashed.
    buffer.setData("abc");
    QVERIFY(buffer.open(QIODevice::ReadOnly));
    QCOMPARE(Document::generateHash(&buffer),
             QStringLiteral("a9993e364706816aba3e25717850c26c9cd0d89d"));
}

void DocumentAttachmentsTest::primaryLocalFile()
{
    AttachmentFixture fixture;
    const Document::Pointer document = Document::create(QString());
    // The candidates stand in order of rejection: "a" exists but is unlinked, the second has no
    // URL, and "b" is not on disk. The fourth, "c", is the first that can be opened, so position
    // alone does not decide.
    DocumentFile unlinked = fixture.existing(QStringLiteral("a"));
    unlinked.setUnlinked(true);
    const DocumentFile withoutUrl(QStringLiteral("f").repeated(40));
    const DocumentFile broken = fixture.missing(QStringLiteral("b"));
    const DocumentFile present = fixture.existing(QStringLiteral("c"));
    document->setFiles({unlinked, withoutUrl, broken, present});

    const DocumentFileInfo info(document);
    QCOMPARE(info.document(), document);
    QCOMPARE(info.primaryLocalFile().hash(), present.hash());
    QCOMPARE(info.primaryLocalFilePath(), fixture.path(QStringLiteral("c")));
    QVERIFY(info.hasLocalFiles());

    // With "c" gone no candidate is left. The result is then an invalid attachment and an empty
    // path.
    document->setFiles({unlinked, broken});
    QVERIFY(!DocumentFileInfo(document).primaryLocalFile().isValid());
    QVERIFY(DocumentFileInfo(document).primaryLocalFilePath().isEmpty());
    QVERIFY(!DocumentFileInfo(document).hasLocalFiles());
}

void DocumentAttachmentsTest::primaryRemoteFileAndHasFiles()
{
    AttachmentFixture fixture;
    const Document::Pointer document = Document::create(QString());
    QVERIFY(!DocumentFileInfo(document).hasFiles());

    // An unlinked attachment does not count as remote even though it has a uuid. As its file is
    // missing too, the document has no files at all.
    DocumentFile unlinked = fixture.missing(QStringLiteral("a"), QStringLiteral("r1"));
    unlinked.setUnlinked(true);
    document->setFiles({unlinked});
    QVERIFY(!DocumentFileInfo(document).hasRemoteFiles());
    QVERIFY(!DocumentFileInfo(document).hasFiles());

    // A catalogue id without a remote uuid is enough to make an attachment remote. It comes second
    // in the list, so the search has to go past the unlinked one.
    DocumentFile catalog = fixture.missing(QStringLiteral("b"));
    catalog.setCatalogDocumentId(QStringLiteral("cat"));
    document->setFiles({unlinked, catalog});
    const DocumentFileInfo info(document);
    QCOMPARE(info.primaryRemoteFile().catalogDocumentId(), QStringLiteral("cat"));
    QVERIFY(info.hasRemoteFiles());
    QVERIFY(!info.hasLocalFiles());
    QVERIFY(info.hasFiles());
}

void DocumentAttachmentsTest::hasLocalFilesOfAList()
{
    AttachmentFixture fixture;
    const Document::Pointer none = Document::create(QString());
    const Document::Pointer local = Document::create(QString());
    local->setFiles({fixture.existing(QStringLiteral("a"))});
    QVERIFY(!DocumentFileInfo::hasLocalFiles(QList<Document::Pointer>()));
    QVERIFY(!DocumentFileInfo::hasLocalFiles({none}));
    // One document with a local file is enough, even when it follows one without files.
    QVERIFY(DocumentFileInfo::hasLocalFiles({none, local}));
    // A document whose only attachment is gone has none to open.
    const Document::Pointer broken = Document::create(QString());
    broken->setFiles({fixture.missing(QStringLiteral("gone"))});
    QVERIFY(!DocumentFileInfo::hasLocalFiles({none, broken}));
}

// The window asks it of every selected document at each change of the
// selection: 20,000 documents without files took 18 ms a time, building an
// empty path for each.
void DocumentAttachmentsTest::hasLocalFilesOfManyDocumentsWithoutFilesIsCheap()
{
    QList<Document::Pointer> selected;
    for (int i = 0; i < 20000; ++i)
        selected.append(Document::create(QString()));
    // The fastest of five runs is compared, because other load on the machine can make a run
    // slower but not faster than the code itself allows.
    qint64 fastest = std::numeric_limits<qint64>::max();
    for (int run = 0; run < 5; ++run) {
        QElapsedTimer timer;
        timer.start();
        QVERIFY(!DocumentFileInfo::hasLocalFiles(selected));
        fastest = qMin(fastest, timer.nsecsElapsed());
    }
    // The limit is 8 ms in nanoseconds, under half of the 18 ms named above.
    QVERIFY2(fastest < 8 * 1000 * 1000, qPrintable(QStringLiteral("%1 ns").arg(fastest)));
}

// The class is declared with Q_OBJECT in a .cpp file, so the generated .moc file has to be
// included after it.
CORVANTA_TEST_CLASS(DocumentAttachmentsTest)
#include "tst_DocumentAttachments.moc"
