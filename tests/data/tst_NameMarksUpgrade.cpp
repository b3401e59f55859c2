/*
 * Checks the schema upgrade from version 86, which removes the quote marks a citation conversion
 * left in stored names. Both tests take the same path: add documents through an open store, close
 * it, set the database back to 86 with plain SQL, reopen the library so that the upgrade runs,
 * then read the results. The first test compares the names and shows that the importer field
 * decides whether they are touched. The second reads the sync tables, where a rewritten document
 * has to count as a local edit. The SQL belongs between close() and reopen(), since opening starts
 * the upgrade.
 */
#include "common/LogCapture.h"
#include "common/TestRegistry.h"
#include "data/TestLibraryStore.h"

#include "data/DataCleaner.h"
#include "data/Document.h"
#include "data/Group.h"

#include <QtTest>

// Names read from word-processor citations were stored with the citation
// conversion's double quotes around a part and an empty given name "\"\"";
// the upgrade to the next schema stores them as they read.
class NameMarksUpgradeTest : public QObject
{
    Q_OBJECT

private slots:
    // QtTest runs this once before the first test, so the class-wide setup of Document is done
    // before a document is created.
    void initTestCase() { Document::initClass(); }

    void marksAreRemovedFromCitationNamesOnly()
    {
        TestLibraryStore library;
        // Hands back the uuid and not the document, because the store is closed before the result
        // is checked; the uuid finds the document again in the reopened library.
        const auto add = [&library](DocumentEnums::Importer importer,
                                    const QList<QStringList> &authors,
                                    const QList<QStringList> &editors = {}) {
            Document::Pointer document = Document::create();
            document->setFieldValue(DocumentEnums::TitleField, QStringLiteral("Fables"));
            document->setFieldValue(DocumentEnums::ImporterField, QVariant::fromValue(importer));
            document->setFieldValue(DocumentEnums::AuthorsField, authors);
            document->setFieldValue(DocumentEnums::EditorsField, editors);
            library->groupFromId(0)->addDocuments({document});
            return document->fieldValue<QString>(DocumentEnums::UuidField);
        };
        const QString cited = add(DocumentEnums::WordProcessorImporter,
                                  {{"Jean de", "La \"Fontaine\" III"},
                                   {"\"\"", "\"van Gogh\""},
                                   {"\"Walter\" De", "Mare"},
                                   {"\"\" van", "Gogh"},
                                   {"Pierre", "\"Roe\", abb\u00e9"},
                                   {"John", "\"Doe\" Esq."},
                                   {"Charles", "d\u2019\"Artagnan\""},
                                   // Quotes of a name's own.
                                   {"\"The Group\" of Ten"},
                                   {"Robert \"Bob\"", "Smith"}},
                                  {{"Ed", "\"Poe III\""}});
        // The same kinds of quotes under another importer. "Doe" Esq. from a citation loses its
        // marks, while "Doe" here has to keep them: the importer tells a conversion mark from
        // quotes that belong to the name.
        const QList<QStringList> imported {{"John \"Jack\"", "Smith"}, {"Ann", "\"Doe\""}};
        const QString other = add(DocumentEnums::BibTeXImporter, imported);

        // The library as the last version left it; the program's store
        // keeps a sync row of each document, which this one does not write.
        library.close();
        {
            // The pointer lives in a block of its own, so it is gone before reopen() opens the
            // library again.
            SqliteDatabase::Pointer database = library.connection();
            QVERIFY(SqliteUtils::exec(
                    database,
                    QStringLiteral("INSERT INTO RemoteDocuments (documentId, remoteUuid, groupId, "
                                   "status, inTrash) SELECT id, NULL, 0, 'ObjectCreated', 0 FROM "
                                   "Documents")));
            // Setting the number back makes the next open run the upgrade; with the current
            // version stored, the names would stay as they were added. The tables keep their
            // present shape and just hold old-style names.
            QVERIFY(SqliteUtils::exec(database,
                                      QStringLiteral("UPDATE SchemaVersion SET value = 86 WHERE "
                                                     "key = 'schemaVersion'")));
        }
        // Has to exist before reopen() to catch what the upgrade logs; the end of that text is
        // printed if the document cannot be found.
        LogCapture log;
        library.reopen();
        // Compared with the client's own version and not with a fixed number, so the check still
        // holds when further schema steps follow.
        QCOMPARE(library.one(QStringLiteral(
                                     "SELECT value FROM SchemaVersion WHERE key = 'schemaVersion'"))
                         .toInt(),
                 DataCleaner().clientSchemaVersion());

        const Document::Pointer citedDocument = library->documentFromUuid(cited);
        QVERIFY2(citedDocument, qPrintable(log.text().right(3000)));
        // An empty given name drops out, so "" with "van Gogh" leaves a single part. "Walter" De
        // opens with its quotes and loses them; in Robert "Bob" they follow another word of the
        // given name and stay. The one-part name keeps its quotes as well.
        QCOMPARE(citedDocument->fieldValue<QList<QStringList>>(DocumentEnums::AuthorsField),
                 (QList<QStringList> {{"Jean", "de", "La Fontaine III"},
                                      {"van Gogh"},
                                      {"Walter", "De", "Mare"},
                                      {"van", "Gogh"},
                                      {"Pierre", "Roe, abb\u00e9"},
                                      {"John", "Doe Esq."},
                                      {"Charles", "d\u2019Artagnan"},
                                      {"\"The Group\" of Ten"},
                                      {"Robert", "\"Bob\"", "Smith"}}));
        QCOMPARE(citedDocument->fieldValue<QList<QStringList>>(DocumentEnums::EditorsField),
                 (QList<QStringList> {{"Ed", "Poe III"}}));
        const Document::Pointer otherDocument = library->documentFromUuid(other);
        QVERIFY(otherDocument);
        // John "Jack" comes back in separate parts here too, in a document the step leaves alone,
        // so that split is not the upgrade's work.
        QCOMPARE(otherDocument->fieldValue<QList<QStringList>>(DocumentEnums::AuthorsField),
                 (QList<QStringList> {{"John", "\"Jack\"", "Smith"}, {"Ann", "\"Doe\""}}));
    }

    // A synced document whose names the step rewrites is sent as an edit of
    // its own: marked modified, with the list as the server has it kept as
    // the base to merge with. A synced document the step leaves alone stays
    // unchanged.
    void rewrittenNamesAreSentAsAnEdit()
    {
        TestLibraryStore library;
        // Returns the document's id, since the checks below query tables by documentId.
        const auto add = [&library](DocumentEnums::Importer importer,
                                    const QList<QStringList> &authors) {
            Document::Pointer document = Document::create();
            document->setFieldValue(DocumentEnums::TitleField, QStringLiteral("Fables"));
            document->setFieldValue(DocumentEnums::ImporterField, QVariant::fromValue(importer));
            document->setFieldValue(DocumentEnums::AuthorsField, authors);
            library->groupFromId(0)->addDocuments({document});
            return document->id();
        };
        // Ann Roe needs no change. She is there because the base must hold the whole list and not
        // just the name that was rewritten.
        const ObjectId cited = add(DocumentEnums::WordProcessorImporter,
                                   {{"Jean de", "La \"Fontaine\" III"}, {"Ann", "Roe"}});
        // Also from a citation, but with quotes of the name's own: the importer alone must not be
        // enough to mark a document as modified.
        const ObjectId untouched
                = add(DocumentEnums::WordProcessorImporter, {{"John \"Jack\"", "Smith"}});
        library.close();
        {
            SqliteDatabase::Pointer database = library.connection();
            // Both documents start out as synced, with a remote id built from their own id
            // ('remote-5' for id 5), so a different status afterwards is the upgrade's doing.
            QVERIFY(SqliteUtils::exec(
                    database,
                    QStringLiteral("INSERT INTO RemoteDocuments (documentId, remoteUuid, groupId, "
                                   "status, inTrash) SELECT id, 'remote-' || id, 0, "
                                   "'ObjectUnchanged', 0 FROM Documents")));
            QVERIFY(SqliteUtils::exec(database,
                                      QStringLiteral("UPDATE SchemaVersion SET value = 86 WHERE "
                                                     "key = 'schemaVersion'")));
        }
        library.reopen();
        const auto status = [&library](ObjectId id) {
            return library
                    .one(QStringLiteral("SELECT status FROM RemoteDocuments WHERE documentId = %1")
                                 .arg(id))
                    .toString();
        };
        QCOMPARE(status(cited), QStringLiteral("ObjectModified"));
        QCOMPARE(status(untouched), QStringLiteral("ObjectUnchanged"));
        // The base table refers to fields by fieldId; the join with DocumentFields lets the query
        // pick the authors by name.
        const QString base
                = library.one(QStringLiteral("SELECT originalValue FROM DocumentDetailsBase "
                                             "JOIN DocumentFields USING (fieldId) WHERE "
                                             "documentId = %1 AND name = 'AuthorsField'")
                                      .arg(cited))
                          .toString();
        // The marks are still in the base because it holds the value from before the rewrite. With
        // the new value as base, a three-way merge would find no local change.
        QVERIFY2(base.contains(QStringLiteral("La \"Fontaine\" III")), qPrintable(base));
        QVERIFY2(base.contains(QStringLiteral("Roe")), qPrintable(base));
        QCOMPARE(library.one(QStringLiteral("SELECT COUNT(*) FROM DocumentDetailsBase WHERE "
                                            "documentId = %1")
                                     .arg(untouched))
                         .toInt(),
                 0);
        const Document::Pointer document = library->documentFromId(cited);
        QVERIFY(document);
        QCOMPARE(document->fieldValue<QList<QStringList>>(DocumentEnums::AuthorsField),
                 (QList<QStringList> {{"Jean", "de", "La Fontaine III"}, {"Ann", "Roe"}}));
    }
};

// Q_OBJECT is used in a .cpp file here, so the moc output has to be included after the class.
CORVANTA_TEST_CLASS(NameMarksUpgradeTest)

#include "tst_NameMarksUpgrade.moc"
