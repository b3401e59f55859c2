/*
 * Exercises DocumentMapper against real SQLite tables: adding the columns of Documents, writing
 * documents whole or one field at a time, loading them back, and removing them. Each test builds
 * its own LibraryTestDatabase and hands its connection to a mapper, so no rows pass from one test
 * to the next. A typical case writes through the mapper, looks at the raw row with plain SQL, then
 * reloads through the mapper and compares, so that a writer and a reader that are wrong in the
 * same way can't hide each other. Other cases insert rows by SQL to reach stored forms that the
 * mapper reads. Failures are observed through captured log text or a counting error handler.
 */
#include "common/LogCapture.h"
#include "common/TestRegistry.h"
#include "data/LibraryTestDatabase.h"

#include "data/FieldDescriptor.h"
#include "data/NameSpellings.h"
#include "shared/sqlite/SqliteQuery.h"

#include <QtTest>

#include <sqlite3.h>

namespace {

// A fixed UTC moment with a millisecond part: in epoch milliseconds it is 1614834367890. The 890
// would be lost if the value were stored in whole seconds, and a local time zone would make the
// number depend on the machine.
const QDateTime sampleTime = QDateTime(QDate(2021, 3, 4), QTime(5, 6, 7, 890), Qt::UTC);

// Returns one "name TYPE" string for each column of Documents, in table order. It reads the
// declared type from the schema, which says nothing about the type of the values stored in the
// rows.
QStringList documentsColumns(SqliteDatabase::Pointer db)
{
    QStringList columns;
    SqliteQuery query(db);
    query.exec(QStringLiteral("PRAGMA table_info(Documents)"));
    // Each row of table_info describes one column: index 0 is its position, 1 its name and 2 its
    // declared type, so a row for id gives "id INTEGER".
    while (query.next())
        columns.append(query.value(1).toString() + QLatin1Char(' ') + query.value(2).toString());
    return columns;
}

// Loads every document through the mapper and picks out the one with the given id. The result
// comes from the database and not from the object a test saved, which is what makes the round
// trips meaningful. An id that isn't there gives a default-constructed pointer, so tests check the
// pointer or count on the row being present.
Document::Pointer loadedDocument(DocumentMapper &mapper, qint64 id)
{
    const QHash<int, Document::Pointer> documents = [&mapper] {
        QHash<int, Document::Pointer> byId;
        for (const Document::Pointer &document : mapper.fetchAllDocuments())
            byId.insert(document->id(), document);
        return byId;
    }();
    // Document ids are int while saveNewDocument returns qint64, hence the narrowing here and the
    // int() casts in the tests. Ids in these small databases stay far below the limit.
    return documents.value(static_cast<int>(id));
}

} // namespace

// Qt Test calls the private slots one by one. A slot whose name ends in _data fills a table first,
// and the slot without that ending then runs once for each row, so the names given to QFETCH must
// match those given to addColumn.
class DocumentMapperTest : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs this slot once before the other tests, so the class-wide setup of Document is
    // done before the first document is created.
    void initTestCase() { Document::initClass(); }

    // Starts from the bare two-column table, lets the mapper add its columns, and then repeats the
    // call to show that it can run on each opening of a library.
    void documentsColumnsAreAddedOnce()
    {
        // Passing false leaves Documents with just id and uuid, as the next check confirms. Tests
        // that omit the argument get a table with the scalar columns in place.
        LibraryTestDatabase library(false);
        QCOMPARE(documentsColumns(library.db), (QStringList {"id INTEGER", "uuid VARCHAR"}));

        DocumentMapper::populateDocumentsTable(library.db);
        // The comparison is ordered, and SQLite appends added columns at the end of the table, so
        // this list pins the order in which the mapper adds columns as well as their names and
        // declared types.
        const QStringList expected = {"id INTEGER",
                                      "uuid VARCHAR",
                                      "confirmed INT",
                                      "deduplicated INT",
                                      "deletionPending INT",
                                      "favourite INT",
                                      "read INT",
                                      "type VARCHAR",
                                      "abstract VARCHAR",
                                      "added INT",
                                      "modified INT",
                                      "importer VARCHAR",
                                      "note VARCHAR",
                                      "privacy VARCHAR",
                                      "title VARCHAR",
                                      "advisor VARCHAR",
                                      "articleColumn VARCHAR",
                                      "applicationNumber VARCHAR",
                                      "arxivId VARCHAR",
                                      "chapter VARCHAR",
                                      "citationKey VARCHAR",
                                      "city VARCHAR",
                                      "code VARCHAR",
                                      "codeNumber VARCHAR",
                                      "codeSection VARCHAR",
                                      "codeVolume VARCHAR",
                                      "committee VARCHAR",
                                      "counsel VARCHAR",
                                      "country VARCHAR",
                                      "dateAccessed VARCHAR",
                                      "day INT",
                                      "department VARCHAR",
                                      "doi VARCHAR",
                                      "edition VARCHAR",
                                      "genre VARCHAR",
                                      "hideFromCorvantaWebIndex INT",
                                      "institution VARCHAR",
                                      "internationalAuthor VARCHAR",
                                      "internationalNumber VARCHAR",
                                      "internationalTitle VARCHAR",
                                      "internationalUserType VARCHAR",
                                      "isbn VARCHAR",
                                      "issn VARCHAR",
                                      "issue VARCHAR",
                                      "language VARCHAR",
                                      "lastUpdate VARCHAR",
                                      "legalStatus VARCHAR",
                                      "length VARCHAR",
                                      "medium VARCHAR",
                                      "month INT",
                                      "originalPublication VARCHAR",
                                      "owner VARCHAR",
                                      "pages VARCHAR",
                                      "pmid BIGINT",
                                      "publication VARCHAR",
                                      "publicLawNumber VARCHAR",
                                      "publisher VARCHAR",
                                      "reprintEdition VARCHAR",
                                      "reviewedArticle VARCHAR",
                                      "revisionNumber VARCHAR",
                                      "sections VARCHAR",
                                      "seriesEditor VARCHAR",
                                      "series VARCHAR",
                                      "seriesNumber VARCHAR",
                                      "session VARCHAR",
                                      "shortTitle VARCHAR",
                                      "sourceType VARCHAR",
                                      "userType VARCHAR",
                                      "volume VARCHAR",
                                      "year INT"};
        QCOMPARE(documentsColumns(library.db), expected);
        // The list has 70 entries; without id and uuid, which the bare table already had, 68
        // remain for the mapper to add. A new scalar column needs its entry above at the place
        // where it is added, and the totals here and in existingColumnKeepsItsType change with it.
        QCOMPARE(expected.size() - 2, 68);
        QCOMPARE(DocumentMapper::scalarFields().size(), 69);
        QCOMPARE(DocumentMapper::fieldColumnName(DocumentEnums::DeletionPendingField),
                 QStringLiteral("deletionPending"));
        // Authors have no column in Documents, since people are rows of DocumentContributors. The
        // null string is how fieldColumnName reports a field without a column.
        QVERIFY(DocumentMapper::fieldColumnName(DocumentEnums::AuthorsField).isNull());

        // A second open adds nothing.
        const int changesBefore = sqlite3_total_changes(library.db->sqliteDatabaseHandle());
        // sqlite3_total_changes counts rows inserted, updated and deleted since the connection was
        // opened. An equal count after this call shows that no row was touched, which the column
        // list alone couldn't tell.
        DocumentMapper::populateDocumentsTable(library.db);
        QCOMPARE(documentsColumns(library.db), expected);
        QCOMPARE(sqlite3_total_changes(library.db->sqliteDatabaseHandle()), changesBefore);
    }

    // A column that already exists is recognised by its name, and a different declared type
    // doesn't cause it to be replaced or added again.
    void existingColumnKeepsItsType()
    {
        LibraryTestDatabase library(false);
        QVERIFY(library.exec(QStringLiteral("ALTER TABLE Documents ADD year VARCHAR")));
        DocumentMapper::populateDocumentsTable(library.db);
        const QStringList columns = documentsColumns(library.db);
        QVERIFY(columns.contains(QStringLiteral("year VARCHAR")));
        QVERIFY(!columns.contains(QStringLiteral("year INT")));
        // The total stays at 70: id, uuid, the year column added by hand, and the 67 others. A
        // second year column or a skipped neighbour would change it.
        QCOMPARE(columns.size(), 70);
    }

    // Each value goes through both writers (insert and single-field update)
    // and must be stored in the same form and load back as it was.
    void scalarRoundTrip_data()
    {
        QTest::addColumn<DocumentEnums::Field>("field");
        QTest::addColumn<QVariant>("value");
        // Holds the name that SQLite's typeof() gives for the stored value. This can differ from
        // the column's declared type, because SQLite types each value and the declaration only
        // sets a preferred conversion.
        QTest::addColumn<QString>("storedType");
        QTest::addColumn<QVariant>("stored");

        // The favourite column is declared INT, yet the value is stored as the text "true". INT
        // affinity converts only text that looks like a number, so the word stays text.
        QTest::newRow("bool true")
                << DocumentEnums::FavouriteField << QVariant(true) << "text" << QVariant("true");
        QTest::newRow("bool false")
                << DocumentEnums::ReadField << QVariant(false) << "text" << QVariant("false");
        // Date-times are stored as integer milliseconds since the epoch, so the millisecond part
        // of sampleTime has to survive both writers.
        QTest::newRow("date-time") << DocumentEnums::AddedField << QVariant(sampleTime) << "integer"
                                   << QVariant(sampleTime.toMSecsSinceEpoch());
        // Enum values are stored by name and not by number, so renumbering the enum leaves stored
        // rows readable while renaming a value would not. The importer and privacy rows below
        // follow the same rule.
        QTest::newRow("type") << DocumentEnums::TypeField
                              << QVariant::fromValue(DocumentEnums::JournalArticle) << "text"
                              << QVariant("JournalArticle");
        QTest::newRow("importer") << DocumentEnums::ImporterField
                                  << QVariant::fromValue(DocumentEnums::PdfImporter) << "text"
                                  << QVariant("PdfImporter");
        QTest::newRow("privacy") << DocumentEnums::PrivacyField
                                 << QVariant::fromValue(DocumentEnums::PublishedDocument) << "text"
                                 << QVariant("PublishedDocument");
        QTest::newRow("int") << DocumentEnums::YearField << QVariant(2019) << "integer"
                             << QVariant(2019);
        // This number is far above 2147483647, the largest 32-bit signed value, so a conversion
        // through int anywhere on the way in or out would show up as a different number.
        QTest::newRow("int64") << DocumentEnums::PmidField << QVariant(qint64(12345678901234))
                               << "integer" << QVariant(qint64(12345678901234));
        QTest::newRow("string") << DocumentEnums::DoiField << QVariant("10.1000/xyz") << "text"
                                << QVariant("10.1000/xyz");
    }

    // Writes the same value into two documents, once as part of a whole insert and once through
    // saveField, and then puts both rows through identical checks.
    void scalarRoundTrip()
    {
        QFETCH(DocumentEnums::Field, field);
        QFETCH(QVariant, value);
        QFETCH(QString, storedType);
        QFETCH(QVariant, stored);

        // A new database for each data row keeps the two documents below the only ones in the
        // table.
        LibraryTestDatabase library;
        DocumentMapper mapper(library.db, nullptr);
        const QString column = DocumentMapper::fieldColumnName(field);

        Document::Pointer inserted = Document::create();
        // The value is set before the save, so it travels through the insert statement with all
        // the other columns of the document.
        inserted->setFieldValue(field, value);
        const qint64 insertedId = mapper.saveNewDocument(inserted);
        QVERIFY(insertedId > 0);

        // The second document is saved blank first because saveField updates an existing row and
        // needs its id. It takes a list of id and value pairs, so one call can update several
        // documents.
        const qint64 updatedId = mapper.saveNewDocument(Document::create());
        mapper.saveField(field, {qMakePair(int(updatedId), value)});

        for (const qint64 id : {insertedId, updatedId}) {
            const QString where = QStringLiteral(" FROM Documents WHERE id = %1").arg(id);
            // The type is compared separately from the value, since a QVariant comparison may
            // convert between types and let a number stored as text pass for the number itself.
            QCOMPARE(
                    library.one(QStringLiteral("SELECT typeof(%1)").arg(column) + where).toString(),
                    storedType);
            QCOMPARE(library.one(QStringLiteral("SELECT %1").arg(column) + where), stored);
            const Document::Pointer loaded = loadedDocument(mapper, id);
            QVERIFY(loaded);
            QCOMPARE(loaded->fieldValue<QVariant>(field), value);
        }
    }

    // Lists stored forms that the mapper must accept when loading although some differ from what
    // it writes: numeric booleans, enum names in another letter case, and names that match no enum
    // value.
    void storedFormsLoad_data()
    {
        QTest::addColumn<QString>("column");
        // This is an SQL literal that goes into the statement as it stands. Text therefore carries
        // its own single quotes, while 0 and 1 are left bare and arrive as integers.
        QTest::addColumn<QString>("stored");
        QTest::addColumn<DocumentEnums::Field>("field");
        QTest::addColumn<QVariant>("expected");
        // Text that the log must contain after loading. An empty string means the log is not
        // checked for that row; it doesn't claim that nothing was logged.
        QTest::addColumn<QString>("logged");

        QTest::newRow("bool 0") << "favourite"
                                << "0" << DocumentEnums::FavouriteField << QVariant(false) << "";
        QTest::newRow("bool 1") << "favourite"
                                << "1" << DocumentEnums::FavouriteField << QVariant(true) << "";
        QTest::newRow("importer in lower case")
                << "importer"
                << "'pdfimporter'" << DocumentEnums::ImporterField
                << QVariant::fromValue(DocumentEnums::PdfImporter) << "";
        // A name that matches no enum value falls back to a default and the document still loads:
        // UnknownImporter here, Generic for a type and NormalDocument for privacy. Only the
        // privacy row also requires a log message.
        QTest::newRow("unknown importer")
                << "importer"
                << "'FaxImporter'" << DocumentEnums::ImporterField
                << QVariant::fromValue(DocumentEnums::UnknownImporter) << "";
        QTest::newRow("unknown type") << "type"
                                      << "'Scroll'" << DocumentEnums::TypeField
                                      << QVariant::fromValue(DocumentEnums::Generic) << "";
        QTest::newRow("privacy in lower case")
                << "privacy"
                << "'publisheddocument'" << DocumentEnums::PrivacyField
                << QVariant::fromValue(DocumentEnums::PublishedDocument) << "";
        QTest::newRow("unknown privacy")
                << "privacy"
                << "'Secret'" << DocumentEnums::PrivacyField
                << QVariant::fromValue(DocumentEnums::NormalDocument) << "Unknown privacy Secret";
    }

    void storedFormsLoad()
    {
        QFETCH(QString, column);
        QFETCH(QString, stored);
        QFETCH(DocumentEnums::Field, field);
        QFETCH(QVariant, expected);
        QFETCH(QString, logged);

        LibraryTestDatabase library;
        // The row is written by SQL and not by the mapper, which would store just its own forms.
        // Column name and literal are filled in by a single arg() call, so for the first data row
        // the statement ends in (uuid, title, favourite) VALUES ('{u}', 'Stored', 0).
        QVERIFY(library.exec(
                QStringLiteral(
                        "INSERT INTO Documents (uuid, title, %1) VALUES ('{u}', 'Stored', %2)")
                        .arg(column, stored)));
        DocumentMapper mapper(library.db, nullptr);
        // The capture has to exist before the documents are fetched, because the message about an
        // unknown value is logged during loading.
        LogCapture log;
        const QList<Document::Pointer> documents = mapper.fetchAllDocuments();
        QCOMPARE(documents.size(), 1);
        QCOMPARE(documents.first()->fieldValue<QVariant>(field), expected);
        QCOMPARE(documents.first()->fieldValue<QString>(DocumentEnums::UuidField),
                 QStringLiteral("{u}"));
        if (!logged.isEmpty())
            QVERIFY2(log.text().contains(logged), qPrintable(log.text()));
    }

    // Saves a document with nothing set and checks what the insert writes for each kind of value,
    // then shows that saveField treats an unset date-time differently.
    void insertConvertsByDataType()
    {
        LibraryTestDatabase library;
        DocumentMapper mapper(library.db, nullptr);
        // A new document has no added or modified time and no year.
        const qint64 id = mapper.saveNewDocument(Document::create());
        // On insert, an unset date-time becomes the integer 0, whereas the unset year below
        // becomes NULL. Queries on added must therefore be ready for both 0 and NULL, as the
        // saveField step at the end of this test leaves NULL in the same column.
        QCOMPARE(library.one(QStringLiteral("SELECT added FROM Documents WHERE id = %1").arg(id)),
                 QVariant(qint64(0)));
        QCOMPARE(library.one(QStringLiteral("SELECT typeof(year) FROM Documents WHERE id = %1")
                                     .arg(id))
                         .toString(),
                 QStringLiteral("null"));
        QCOMPARE(library.one(QStringLiteral("SELECT importer FROM Documents WHERE id = %1").arg(id))
                         .toString(),
                 QStringLiteral("UnknownImporter"));
        QCOMPARE(library.one(QStringLiteral("SELECT type FROM Documents WHERE id = %1").arg(id))
                         .toString(),
                 QStringLiteral("Generic"));
        // The id returned by saveNewDocument must be that of the row just written, which in a
        // table with a single insert is the largest one.
        QCOMPARE(library.one(QStringLiteral("SELECT max(id) FROM Documents")).toLongLong(), id);
        // Empty lists produce no rows at all in the detail tables, not a row with empty text.
        for (const char *table :
             {"DocumentKeywords", "DocumentTags", "DocumentUrls", "DocumentContributors"})
            QCOMPARE(library.count(QString::fromLatin1(table)), 0);

        // An unset value written through saveField is NULL.
        mapper.saveField(DocumentEnums::AddedField, {qMakePair(int(id), QVariant())});
        QCOMPARE(library.one(QStringLiteral("SELECT typeof(added) FROM Documents WHERE id = %1")
                                     .arg(id))
                         .toString(),
                 QStringLiteral("null"));
    }

    // Follows people from lists of name parts into DocumentContributors rows and back, including
    // rows written by SQL that the mapper's own writer wouldn't produce.
    void peopleRoundTrip()
    {
        LibraryTestDatabase library;
        DocumentMapper mapper(library.db, nullptr);
        Document::Pointer document = Document::create();
        // The last element of each list is the last name, and those before it are the first names.
        // {"Anna", "Maria", "Smith"} is stored as "Anna Maria" and "Smith"; {"Jones"} has only a
        // last name; {"Lee", ""} has an empty last name and is skipped with a log message.
        const QList<QStringList> authors = {{"Anna", "Maria", "Smith"}, {"Jones"}, {"Lee", ""}};
        document->setFieldValue(DocumentEnums::AuthorsField, authors);
        document->setFieldValue(DocumentEnums::EditorsField, QList<QStringList> {{"Ed", "Itor"}});
        LogCapture log;
        const qint64 id = mapper.saveNewDocument(document);

        // The person without a last name is not written.
        QVERIFY(log.text().contains(
                QStringLiteral("trying to save a contributor with an empty last name.")));
        QCOMPARE(library.one(QStringLiteral("SELECT firstNames FROM DocumentContributors WHERE "
                                            "lastName = 'Smith'"))
                         .toString(),
                 QStringLiteral("Anna Maria"));
        // The two blanks between the first names must not produce an empty name part: the row
        // loads as {"Two", "Blanks", "Between"}.
        QVERIFY(library.exec(
                QStringLiteral(
                        "INSERT INTO DocumentContributors (documentId, contribution, firstNames, "
                        "lastName) VALUES (%1, 'DocumentTranslator', 'Two  Blanks', 'Between')")
                        .arg(id)));
        // The reviewer row must not leak into the authors, translators or editors, so the loader
        // has to tell contributions apart and pass over this one.
        QVERIFY(library.exec(
                QStringLiteral(
                        "INSERT INTO DocumentContributors (documentId, contribution, firstNames, "
                        "lastName) VALUES (%1, 'DocumentReviewer', 'Not', 'Loaded')")
                        .arg(id)));

        const Document::Pointer loaded = loadedDocument(mapper, id);
        QCOMPARE(loaded->fieldValue<QList<QStringList>>(DocumentEnums::AuthorsField),
                 (QList<QStringList> {{"Anna", "Maria", "Smith"}, {"Jones"}}));
        QCOMPARE(loaded->fieldValue<QList<QStringList>>(DocumentEnums::TranslatorsField),
                 (QList<QStringList> {{"Two", "Blanks", "Between"}}));
        QCOMPARE(loaded->fieldValue<QList<QStringList>>(DocumentEnums::EditorsField),
                 (QList<QStringList> {{"Ed", "Itor"}}));

        // Replacing the authors leaves the other contributions alone.
        mapper.saveField(
                DocumentEnums::AuthorsField,
                {qMakePair(int(id), QVariant::fromValue(QList<QStringList> {{"New", "Author"}}))});
        const Document::Pointer reloaded = loadedDocument(mapper, id);
        QCOMPARE(reloaded->fieldValue<QList<QStringList>>(DocumentEnums::AuthorsField),
                 (QList<QStringList> {{"New", "Author"}}));
        QCOMPARE(reloaded->fieldValue<QList<QStringList>>(DocumentEnums::EditorsField),
                 (QList<QStringList> {{"Ed", "Itor"}}));
        QCOMPARE(reloaded->fieldValue<QList<QStringList>>(DocumentEnums::TranslatorsField).size(),
                 1);
    }

    // A name's spelling goes beside its row; every other name's column is
    // NULL, and an empty text (what an earlier version wrote for none) is
    // no spelling either: read back, it neither costs a parse nor forgets
    // the spelling another row of the same name in the record gave.
    void nameSpellingsOnlyWhereGiven()
    {
        // Two authors are saved, of whom only one has a spelling, and an editor row with the same
        // name and an empty nameParts text is added by SQL. The three lookups at the end must not
        // influence each other.
        LibraryTestDatabase library;
        DocumentMapper mapper(library.db, nullptr);
        // The particle is kept apart from the family name here, while the author list and the last
        // name column hold the two together as "De La Fontaine". That split can't be recovered
        // from the plain name, which is why the parts are stored.
        const QVariantMap parts {
                {"family", "Fontaine"}, {"given", "Jean"}, {"non-dropping-particle", "De La"}};
        NameSpellings spellings;
        // The 0 isn't the person's place in the author list: Jean De La Fontaine is the second
        // author there, yet the spelling is set and later looked up with 0.
        spellings.set(DocumentEnums::AuthorsField, 0, QStringLiteral("Jean"),
                      QStringLiteral("De La Fontaine"), parts);
        Document::Pointer document = Document::create();
        document->setFieldValue(DocumentEnums::AuthorsField,
                                QList<QStringList> {{"Ann", "Lee"}, {"Jean", "De La Fontaine"}});
        document->setNameSpellings(spellings);
        const qint64 id = mapper.saveNewDocument(document);

        // Ann Lee has no spelling, so her column must be NULL. An empty text would not satisfy
        // this condition, as SQLite keeps the two apart.
        QCOMPARE(library.one(QStringLiteral("SELECT count(*) FROM DocumentContributors WHERE "
                                            "lastName = 'Lee' AND nameParts IS NULL"))
                         .toInt(),
                 1);
        QVERIFY(!library.one(QStringLiteral("SELECT nameParts FROM DocumentContributors WHERE "
                                            "lastName = 'De La Fontaine'"))
                         .toString()
                         .isEmpty());
        // This row repeats the author's name under another contribution. With the empty text it
        // must load as an ordinary editor.
        QVERIFY(library.exec(
                QStringLiteral(
                        "INSERT INTO DocumentContributors (documentId, contribution, firstNames, "
                        "lastName, nameParts) VALUES (%1, 'DocumentEditor', 'Jean', "
                        "'De La Fontaine', '')")
                        .arg(id)));

        const Document::Pointer loaded = loadedDocument(mapper, id);
        QCOMPARE(loaded->fieldValue<QList<QStringList>>(DocumentEnums::EditorsField),
                 (QList<QStringList> {{"Jean", "De La Fontaine"}}));
        const NameSpellings back = loaded->nameSpellings();
        // The author's parts must come back complete although the editor row of the same name had
        // none. The editor's own lookup below stays empty, so spellings are held per field and
        // aren't shared by name alone.
        QCOMPARE(back.partsOf(DocumentEnums::AuthorsField, 0, QStringLiteral("Jean"),
                              QStringLiteral("De La Fontaine")),
                 parts);
        QVERIFY(back.partsOf(DocumentEnums::EditorsField, 0, QStringLiteral("Jean"),
                             QStringLiteral("De La Fontaine"))
                        .isEmpty());
        QVERIFY(back.partsOf(DocumentEnums::AuthorsField, 0, QStringLiteral("Ann"),
                             QStringLiteral("Lee"))
                        .isEmpty());
    }

    // Saves two documents with the same lists, replaces the lists of the second through saveField,
    // and checks that the first keeps what it had.
    void listsRoundTrip()
    {
        LibraryTestDatabase library;
        DocumentMapper mapper(library.db, nullptr);
        // Blanks and non-ASCII letters in the path and query test that the stored text of a URL
        // parses back to an equal QUrl, in the insert here and in the update with the next list.
        const QList<QUrl> insertedUrls = {QUrl(QStringLiteral("https://example.org/a b?q=ä")),
                                          QUrl(QStringLiteral("http://example.com/second"))};
        const QList<QUrl> updatedUrls = {QUrl(QStringLiteral("https://example.net/ü/x y")),
                                         QUrl(QStringLiteral("ftp://example.com/f"))};
        Document::Pointer document = Document::create();
        document->setUrls(insertedUrls);
        document->setKeywords({"alpha", "beta"});
        document->setTags({"t1"});
        const qint64 insertedId = mapper.saveNewDocument(document);
        // The clone is stored as a second document. Saving the same object again would fail on the
        // unique uuid, as failedInsertWritesNoDetailRow shows.
        const qint64 updatedId = mapper.saveNewDocument(document->clone());

        mapper.saveField(DocumentEnums::UrlsField,
                         {qMakePair(int(updatedId), QVariant::fromValue(updatedUrls))});
        // Keywords shrink from two to one and tags grow from one to two, so a writer that only
        // appended, or only overwrote existing rows, would leave the wrong number of entries.
        mapper.saveField(DocumentEnums::KeywordsField,
                         {qMakePair(int(updatedId), QVariant(QStringList {"gamma"}))});
        mapper.saveField(DocumentEnums::TagsField,
                         {qMakePair(int(updatedId), QVariant(QStringList {"t2", "t3"}))});

        // The clone already had two URL rows. Positions "0,1" after the update mean that the old
        // rows are gone and numbering began again at 0; appending would have left four rows.
        QCOMPARE(library.one(QStringLiteral("SELECT group_concat(position) FROM DocumentUrls WHERE "
                                            "documentId = %1")
                                     .arg(updatedId))
                         .toString(),
                 QStringLiteral("0,1"));
        const Document::Pointer inserted = loadedDocument(mapper, insertedId);
        const Document::Pointer updated = loadedDocument(mapper, updatedId);
        QCOMPARE(inserted->urls(), insertedUrls);
        QCOMPARE(updated->urls(), updatedUrls);
        QCOMPARE(inserted->keywords(), (QStringList {"alpha", "beta"}));
        QCOMPARE(updated->keywords(), QStringList {"gamma"});
        QCOMPARE(updated->tags(), (QStringList {"t2", "t3"}));
    }

    // Saving files or a citation through saveField must leave the database untouched. The change
    // counter covers all tables of the connection, so a write to an unexpected table would be
    // noticed as well.
    void saveFieldWritesNothingForFilesAndViewFields()
    {
        LibraryTestDatabase library;
        DocumentMapper mapper(library.db, nullptr);
        const qint64 id = mapper.saveNewDocument(Document::create());
        const int before = sqlite3_total_changes(library.db->sqliteDatabaseHandle());
        mapper.saveField(DocumentEnums::FilesField,
                         {qMakePair(int(id),
                                    QVariant::fromValue(QList<DocumentFile> {
                                            DocumentFile(QStringLiteral("ab"))}))});
        mapper.saveField(DocumentEnums::CitationField, {qMakePair(int(id), QVariant("x"))});
        QCOMPARE(sqlite3_total_changes(library.db->sqliteDatabaseHandle()), before);
    }

    // The pairs are handled in list order, and an id of 0 ends the call. The pair before it stays
    // written and the one after it is never reached, so callers can be left with a partly applied
    // update.
    void saveFieldStopsAtAnUnsavedId()
    {
        LibraryTestDatabase library;
        DocumentMapper mapper(library.db, nullptr);
        const qint64 first = mapper.saveNewDocument(Document::create());
        const qint64 second = mapper.saveNewDocument(Document::create());
        LogCapture log;
        mapper.saveField(DocumentEnums::DoiField,
                         {qMakePair(int(first), QVariant("10.1/a")),
                          qMakePair(0, QVariant("10.1/b")),
                          qMakePair(int(second), QVariant("10.1/c"))});
        // The failed check is reported in the log and the program goes on, which is why the test
        // can still read the rows afterwards.
        QVERIFY(log.text().contains(QStringLiteral("ASSERT: (index > 0)")));
        QCOMPARE(library.one(QStringLiteral("SELECT doi FROM Documents WHERE id = %1").arg(first))
                         .toString(),
                 QStringLiteral("10.1/a"));
        QVERIFY(library.one(QStringLiteral("SELECT doi FROM Documents WHERE id = %1").arg(second))
                        .isNull());
    }

    // An attachment is put together from two tables joined by hash: Files holds the location of
    // the local copy, and DocumentFiles holds the flags and the remote id for this document.
    void filesAreLoadedWithTheirFlags()
    {
        LibraryTestDatabase library;
        DocumentMapper mapper(library.db, nullptr);
        const qint64 id = mapper.saveNewDocument(Document::create());
        const QString hash(40, QLatin1Char('a'));
        // arg() replaces the lowest-numbered marker, so %1 receives the hash and the %20 in the
        // URL is left alone. A second arg() call on this string would take %20 for a marker and
        // damage the URL.
        QVERIFY(library.exec(QStringLiteral("INSERT INTO Files (hash, localUrl) VALUES ('%1', "
                                            "'file:///tmp/a%20b.pdf')")
                                     .arg(hash)));
        // The two flags are stored in different forms, the text 'true' and the integer 1, and both
        // must load as set.
        QVERIFY(library.exec(
                QStringLiteral(
                        "INSERT INTO DocumentFiles (documentId, hash, unlinked, "
                        "downloadRestricted, remoteFileUuid) VALUES (%1, '%2', 'true', 1, 'r-1')")
                        .arg(id)
                        .arg(hash)));
        // Without a Files row the attachment is not loaded.
        QVERIFY(library.exec(QStringLiteral("INSERT INTO DocumentFiles (documentId, hash, "
                                            "unlinked) VALUES (%1, 'orphan', 'false')")
                                     .arg(id)));

        const QList<DocumentFile> files = loadedDocument(mapper, id)->files();
        QCOMPARE(files.size(), 1);
        QCOMPARE(files.first().hash(), hash);
        // The column holds a URL but localFilePath() gives a plain path, so %20 has been decoded
        // to a blank.
        QCOMPARE(files.first().localFilePath(), QStringLiteral("/tmp/a b.pdf"));
        QVERIFY(files.first().isUnlinked());
        QVERIFY(files.first().isDownloadRestricted());
        QCOMPARE(files.first().remoteFileUuid(), QStringLiteral("r-1"));
    }

    // Gives two documents the same set of dependent rows, removes one, and checks table by table
    // that its rows are gone while those of the other remain.
    void removeDocumentRemovesEverything()
    {
        LibraryTestDatabase library;
        DocumentMapper mapper(library.db, nullptr);
        Document::Pointer document = Document::create();
        // One keyword, tag, URL and author each, so that every detail table written by the mapper
        // holds exactly one row per document, as the count at the end expects.
        document->setKeywords({"k"});
        document->setTags({"t"});
        document->setUrls({QUrl(QStringLiteral("http://example.com"))});
        document->setFieldValue(DocumentEnums::AuthorsField, QList<QStringList> {{"A", "B"}});
        const qint64 id = mapper.saveNewDocument(document);
        const qint64 other = mapper.saveNewDocument(document->clone());
        for (const qint64 owner : {id, other}) {
            // These tables aren't filled by the save above, so their rows come from SQL. arg()
            // replaces every occurrence of %1, which gives each row both its owner and, where
            // needed, a key of its own: 'n1' for document 1 and 'n2' for document 2.
            const QStringList rows = {"INSERT INTO DocumentNotes (uuid, text, documentId, "
                                      "unlinked) VALUES ('n%1', 'note', %1, 'false')",
                                      "INSERT INTO LastReadStates (documentId, hash, page, "
                                      "verticalPosition) VALUES (%1, 'h', 1, 0.5)",
                                      "INSERT INTO DocumentFiles (documentId, hash, unlinked) "
                                      "VALUES (%1, 'h', 'false')",
                                      "INSERT INTO DocumentFolders (documentId, folderId, status) "
                                      "VALUES (%1, 3, 'ObjectCreated')",
                                      "INSERT INTO DocumentZotero (documentId, zoteroID, "
                                      "lastSyncTime) VALUES (%1, 7, 0)",
                                      "INSERT INTO ZoteroDocumentsApi (documentId, zoteroKey, "
                                      "zoteroVersion) VALUES (%1, 'd%1', 1)",
                                      "INSERT INTO ZoteroNotesApi (documentId, zoteroKey, "
                                      "zoteroVersion) VALUES (%1, 'n%1', 1)",
                                      "INSERT INTO ZoteroFilesApi (documentId, zoteroKey, "
                                      "zoteroVersion) VALUES (%1, 'f%1', 1)"};
            for (const QString &row : rows)
                QVERIFY2(library.exec(row.arg(owner)), qPrintable(row));
        }
        // Names all 13 tables to be checked: Documents, the four that the save fills, and the
        // eight filled by SQL. A name listed here without a row above would fail the count of 1
        // for the other document.
        const QStringList tables = {"Documents",           "DocumentNotes",   "LastReadStates",
                                    "DocumentFiles",       "DocumentFolders", "DocumentZotero",
                                    "ZoteroDocumentsApi",  "ZoteroNotesApi",  "ZoteroFilesApi",
                                    "DocumentKeywords",    "DocumentTags",    "DocumentUrls",
                                    "DocumentContributors"};

        CountingSqlErrorHandler handler;
        // A second mapper on the same connection carries the counting handler, so only errors
        // raised during the removal are counted.
        DocumentMapper handled(library.db, &handler);
        QVERIFY(handled.removeDocument(int(id)));
        QCOMPARE(handler.errors, 0);
        for (const QString &table : tables) {
            const QString idColumn = table == QLatin1String("Documents")
                    ? QStringLiteral("id")
                    : QStringLiteral("documentId");
            // The first arg() call fills %1 and %2 together; %3 is then the lowest marker left and
            // takes the id.
            QCOMPARE(library.one(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2 = %3")
                                         .arg(table, idColumn)
                                         .arg(id))
                             .toInt(),
                     0);
            QCOMPARE(library.one(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2 = %3")
                                         .arg(table, idColumn)
                                         .arg(other))
                             .toInt(),
                     1);
        }
    }

    // Removal is all or nothing: when the database refuses to delete the document, its notes,
    // keywords and contributors must still be there.
    void refusedRemovalKeepsTheWholeDocument()
    {
        LibraryTestDatabase library;
        Document::Pointer document = Document::create();
        document->setKeywords({"k"});
        document->setFieldValue(DocumentEnums::AuthorsField, QList<QStringList> {{"A", "B"}});
        CountingSqlErrorHandler handler;
        DocumentMapper mapper(library.db, &handler);
        const qint64 id = mapper.saveNewDocument(document);
        QVERIFY(library.exec(QStringLiteral("INSERT INTO DocumentNotes (uuid, text, documentId, "
                                            "unlinked) VALUES ('n', 'note', %1, 'false')")
                                     .arg(id)));
        // A highlight still refers to the document: its delete is refused.
        QVERIFY(library.exec(
                QStringLiteral("INSERT INTO FileHighlights (uuid, documentId, fileHash, "
                               "createdTime, unlinked) VALUES ('h', %1, 'f', 't', 'false')")
                        .arg(id)));

        // This does more than silence the expected warning: Qt Test also fails the test if no
        // message matching the pattern arrives.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^SQL Error:")));
        QVERIFY(!mapper.removeDocument(int(id)));
        // A single error, raised by the delete on Documents itself, shows that the refusal came
        // from that statement and that no other statement failed along with it.
        QCOMPARE(handler.errors, 1);
        QVERIFY(handler.lastQuery.startsWith(QStringLiteral("DELETE FROM Documents")));
        // Each table held exactly one row before the attempt, so a count of 1 means that anything
        // deleted on the way was restored.
        for (const char *table :
             {"Documents", "DocumentNotes", "DocumentKeywords", "DocumentContributors"})
            QCOMPARE(library.count(QString::fromLatin1(table)), 1);
        QVERIFY(loadedDocument(mapper, id));
    }

    // When the document row can't be inserted, saveNewDocument returns 0 and must not go on to the
    // detail tables, where rows would belong to no document.
    void failedInsertWritesNoDetailRow()
    {
        LibraryTestDatabase library;
        CountingSqlErrorHandler handler;
        DocumentMapper mapper(library.db, &handler);
        Document::Pointer document = Document::create();
        // The first save has no keywords or authors, so the detail tables are still empty, and any
        // row found in them at the end must come from the failed second save.
        const qint64 first = mapper.saveNewDocument(document);
        QVERIFY(first > 0);

        // The same uuid again: the insert fails on the unique uuid.
        document->setKeywords({"lost"});
        document->setFieldValue(DocumentEnums::AuthorsField, QList<QStringList> {{"A", "B"}});
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^SQL Error:")));
        QCOMPARE(mapper.saveNewDocument(document), qint64(0));
        QCOMPARE(handler.errors, 1);
        QCOMPARE(library.count(QStringLiteral("Documents")), 1);
        QCOMPARE(library.count(QStringLiteral("DocumentKeywords")), 0);
        QCOMPARE(library.count(QStringLiteral("DocumentContributors")), 0);
    }

    // Places one document a day before sampleTime and one a day after, and asks for those modified
    // since then; only the later id may be returned.
    void documentsModifiedSince()
    {
        LibraryTestDatabase library;
        DocumentMapper mapper(library.db, nullptr);
        Document::Pointer old = Document::create();
        old->setFieldValue(DocumentEnums::ModifiedField, sampleTime.addDays(-1));
        Document::Pointer recent = Document::create();
        recent->setFieldValue(DocumentEnums::ModifiedField, sampleTime.addDays(1));
        mapper.saveNewDocument(old);
        const qint64 recentId = mapper.saveNewDocument(recent);

        QCOMPARE(mapper.documentsModifiedSince(sampleTime), QList<int> {int(recentId)});
        // A default-constructed QDateTime is invalid and acts as no lower limit, so both documents
        // are returned.
        QCOMPARE(mapper.documentsModifiedSince(QDateTime()).size(), 2);
    }
};

// The class with Q_OBJECT is declared in a source file and not in a header, so the moc output has
// to be included after it for its meta-object code to be compiled.
CORVANTA_TEST_CLASS(DocumentMapperTest)
#include "tst_DocumentMapper.moc"
