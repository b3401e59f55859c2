/*
 * Stores canonical documents under their uuid and links local documents to them, against a test
 * database. save() returns the numeric row id that saveCanonicalLink() needs, while the fetch
 * methods work with the uuid or the document id. A canonical document may have several local
 * documents, but a local document has at most one link.
 */
#include "common/TestRegistry.h"
#include "data/LibraryTestDatabase.h"

#include "data/CanonicalDocumentMapper.h"

#include <QtTest>

namespace {

// The download URL follows from the uuid, so two records with one uuid and different catalog
// addresses differ in the catalog URL alone.
CanonicalDocument record(const QString &uuid, const QString &catalog)
{
    CanonicalDocument document(uuid);
    document.setCatalogUrl(QUrl(catalog));
    document.setDownloadUrl(QUrl(QStringLiteral("https://example.org/download/") + uuid));
    document.setLastModified(Q_UINT64_C(1600000000000));
    return document;
}

} // namespace

class CanonicalDocumentMapperTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { Document::initClass(); }

    void saveUpdatesTheRowOfAKnownUuid()
    {
        LibraryTestDatabase library;
        CanonicalDocumentMapper mapper(library.db, nullptr);
        const int first = mapper.save(
                record(QStringLiteral("c-1"), QStringLiteral("https://example.org/a")));
        const int second = mapper.save(
                record(QStringLiteral("c-2"), QStringLiteral("https://example.org/b")));
        QVERIFY(first > 0);
        QVERIFY(second != first);
        // Saving a known uuid again must return the old id and leave the count at two; a new id
        // would cut off links made with the first one.
        QCOMPARE(mapper.save(
                         record(QStringLiteral("c-1"), QStringLiteral("https://example.org/new"))),
                 first);
        QCOMPARE(library.count(QStringLiteral("CanonicalDocuments")), 2);

        const CanonicalDocument fetched = mapper.fetch(QStringLiteral("c-1"));
        QCOMPARE(fetched.id(), QStringLiteral("c-1"));
        QCOMPARE(fetched.catalogUrl(), QUrl(QStringLiteral("https://example.org/new")));
        QCOMPARE(fetched.downloadUrl(), QUrl(QStringLiteral("https://example.org/download/c-1")));
        QCOMPARE(fetched.lastModified(), Q_UINT64_C(1600000000000));
        // An unknown or null uuid yields a document with an empty id, which is how a caller
        // recognises a miss.
        QVERIFY(mapper.fetch(QStringLiteral("unknown")).id().isEmpty());
        QVERIFY(mapper.fetch(QString()).id().isEmpty());
    }

    void uuidIsBoundNotPasted()
    {
        LibraryTestDatabase library;
        CanonicalDocumentMapper mapper(library.db, nullptr);
        // Pasted between quotes, this value would turn the condition into one that is true for
        // each row, and the lookup below would find c-1 instead of returning 0.
        const QString quoted = QStringLiteral("x' OR '1'='1");
        mapper.save(record(QStringLiteral("c-1"), QStringLiteral("https://example.org/a")));
        QCOMPARE(mapper.canonicalDocumentMapperUuidId(quoted), 0);
        const int id = mapper.save(record(quoted, QStringLiteral("https://example.org/q")));
        QVERIFY(id > 0);
        QCOMPARE(mapper.canonicalDocumentMapperUuidId(quoted), id);
        QCOMPARE(mapper.fetch(quoted).catalogUrl(), QUrl(QStringLiteral("https://example.org/q")));
    }

    void linksOfDocuments()
    {
        LibraryTestDatabase library;
        DocumentMapper documents(library.db, nullptr);
        Document::Pointer pending = Document::create();
        pending->setFieldValue(DocumentEnums::DeletionPendingField, true);
        const int kept = int(documents.saveNewDocument(Document::create()));
        const int deleted = int(documents.saveNewDocument(pending));

        CanonicalDocumentMapper mapper(library.db, nullptr);
        const int first = mapper.save(
                record(QStringLiteral("c-1"), QStringLiteral("https://example.org/a")));
        const int second = mapper.save(
                record(QStringLiteral("c-2"), QStringLiteral("https://example.org/b")));
        mapper.saveCanonicalLink(kept, first);
        mapper.saveCanonicalLink(deleted, first);
        // Both documents are linked to c-1, but the one with its deletion pending is left out.
        QCOMPARE(mapper.fetchDocumentIds(QStringLiteral("c-1")), QList<int> {kept});

        // Sets the link's time far back, so the check for a recent time below passes only if
        // linking again writes a new one.
        QVERIFY(library.exec(QStringLiteral("UPDATE DocumentCanonicalIds SET timestamp = 5")));
        mapper.saveCanonicalLink(kept, second);
        // The link to c-2 replaces the one to c-1 instead of adding a second row.
        QCOMPARE(library.one(QStringLiteral("SELECT COUNT(*) FROM DocumentCanonicalIds WHERE "
                                            "documentId = %1")
                                     .arg(kept))
                         .toInt(),
                 1);
        uint linked = 0;
        QCOMPARE(mapper.fetchCanonicalId(kept, &linked), QStringLiteral("c-2"));
        // The difference is taken in signed 64 bits, as it may fall on either side of zero.
        QVERIFY(qAbs(qint64(linked) - QDateTime::currentSecsSinceEpoch()) < 60);

        mapper.removeCanonicalLink(kept);
        // Without a link the output argument is not written, so a caller must test the returned
        // uuid before using the time.
        uint untouched = 42;
        QVERIFY(mapper.fetchCanonicalId(kept, &untouched).isNull());
        QCOMPARE(untouched, 42u);
    }
};

CORVANTA_TEST_CLASS(CanonicalDocumentMapperTest)
#include "tst_CanonicalDocumentMapper.moc"
