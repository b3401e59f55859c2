/*
 * Follows library search in both directions: search text is parsed into SearchParameters, one per
 * OR alternative, and these are turned into a full-text string or a field query, while document
 * fields are turned into the named texts of an index entry. The early tests check the pieces on
 * their own: parameter sets, field names, parsing and its inverse. The middle ones compare queries
 * and index texts with tables of expected values. The last test joins the two directions in an
 * SQLite index file, where a query finds a document only if both sides use the same field names.
 */
#include "common/TestRegistry.h"

#include "data/Document.h"
#include "data/DocumentSearchParser.h"
#include "data/DocumentSearchUtils.h"
#include "data/search/SearchParameters.h"
#include "libCorvanta/Uuid.h"
#include "shared/sqlite/SqlDatabaseKey.h"
#include "textExtraction/SqliteSearchIndex.h"

#include <QTemporaryDir>
#include <QUrl>
#include <QtTest>

#include <memory>

namespace {

using Field = DocumentEnums::Field;

// The terms of a query as "field:value" or "-field:value", in order, one
// alternative per list entry.
QStringList documentSearchShow(const SearchParser::OrQuery &query)
{
    QStringList alternatives;
    for (const SearchParser::AndQuery &alternative : query)
        alternatives.append(alternative.toString());
    return alternatives;
}

// The index text of each field, by index field name.
QHash<QString, QString> documentSearchIndexed(const QHash<Field, QVariant> &fields)
{
    SqliteSearchIndex::IndexDocument indexDocument;
    DocumentSearchUtils::addFields(&indexDocument, fields);
    QHash<QString, QString> texts;
    for (const SqliteSearchIndex::Field &field : indexDocument.fields) {
        // The hash keeps only the later value of a repeated name, so this warning is the only
        // trace of a duplicate in the result.
        if (texts.contains(field.name))
            qWarning("field %s added twice", qPrintable(field.name));
        texts.insert(field.name, field.value);
    }
    return texts;
}

} // namespace

// Qt Test runs each private slot as a test function, and a slot with a twin named with _data runs
// once per row of that twin. The tests share no members: each builds its own parser and
// parameters, so one can be changed or run alone. As the Q_OBJECT class is defined in a .cpp file,
// its moc output has to be included at the end.
class DocumentSearchTest : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls this slot by its name before the first test, so the later calls of
    // Document::create() find the class initialised.
    void initTestCase() { Document::initClass(); }

    void searchParametersKeepNoEmptyLists()
    {
        // Naming a field with two empty lists leaves no entry behind, which is why the result
        // equals default-constructed parameters.
        const SearchParameters none(DocumentEnums::TitleField, {}, {});
        QVERIFY(none.mustContainFields().isEmpty());
        QVERIFY(none.mustNotContainFields().isEmpty());
        QVERIFY(none.mustContain(DocumentEnums::TitleField).isEmpty());
        QVERIFY(none == SearchParameters());

        SearchParameters parameters;
        parameters.setMustContain(DocumentEnums::TitleField, {QStringLiteral("a")});
        parameters.setMustNotContain(DocumentEnums::TagsField, {QStringLiteral("b")});
        QCOMPARE(parameters.mustContainFields(), QList<Field> {DocumentEnums::TitleField});
        QCOMPARE(parameters.allMustNotContainTerms(), QStringList {QStringLiteral("b")});
        QVERIFY(parameters != SearchParameters());
        // Setting an empty list has to take the field out again. If it stayed with no terms,
        // mustContainFields() would still name it and parameters with the same meaning would
        // compare unequal.
        parameters.setMustContain(DocumentEnums::TitleField, {});
        parameters.setMustNotContain(DocumentEnums::TagsField, {});
        QVERIFY(parameters.mustContainFields().isEmpty());
        QVERIFY(parameters == SearchParameters());
    }

    void searchParametersAppendFieldByField()
    {
        SearchParameters p(DocumentEnums::TitleField, {QStringLiteral("a")}, {QStringLiteral("x")});
        const SearchParameters q(DocumentEnums::TitleField, {QStringLiteral("b")}, {});
        // Appending joins the lists of the same field, with the terms of the left side first:
        // title goes from a to a, b, and its exclusion x stays although q has none. A field new to
        // p, such as year below, is added with both of its lists.
        p += q;
        p += SearchParameters(DocumentEnums::YearField, {QStringLiteral("2001")},
                              {QStringLiteral("1999")});
        QCOMPARE(p.mustContain(DocumentEnums::TitleField),
                 (QStringList {QStringLiteral("a"), QStringLiteral("b")}));
        QCOMPARE(p.mustNotContain(DocumentEnums::TitleField), QStringList {QStringLiteral("x")});
        QCOMPARE(p.mustContain(DocumentEnums::YearField), QStringList {QStringLiteral("2001")});
        QCOMPARE(p.mustNotContain(DocumentEnums::YearField), QStringList {QStringLiteral("1999")});
        // The included terms of all fields are a, b and 2001. The exclusions x and 1999 do not
        // count here.
        QCOMPARE(p.allMustContainTerms().size(), 3);
        // The other side is a copy: it does not change.
        QCOMPARE(q.mustContain(DocumentEnums::TitleField), QStringList {QStringLiteral("b")});
        QVERIFY(!q.mustContainFields().contains(DocumentEnums::YearField));
    }

    void searchFieldNames_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("field");
        // The field is stored as an int, and QFETCH has to ask for exactly the type of the column,
        // so the test function fetches an int too.
        const auto row = [](const char *name, Field field) {
            QTest::newRow(name) << QString::fromLatin1(name) << int(field);
        };
        // Several names may lead to one field, but nameForField() gives back a single one: for
        // authors, author, name and by that is authors.
        row("authors", DocumentEnums::AuthorsField);
        row("author", DocumentEnums::AuthorsField);
        row("name", DocumentEnums::AuthorsField);
        row("by", DocumentEnums::AuthorsField);
        row("contributor", DocumentEnums::AuthorsField);
        row("published_in", DocumentEnums::PublicationField);
        row("series", DocumentEnums::SeriesField);
        row("pages", DocumentEnums::PagesField);
        row("tag", DocumentEnums::TagsField);
        row("url", DocumentEnums::UrlsField);
        row("editor", DocumentEnums::EditorsField);
        row("hidefromcorvantawebindex", DocumentEnums::HideFromCorvantaWebIndexField);
        row("year", DocumentEnums::YearField);
        row("", DocumentEnums::NullField);
        row("foo", DocumentEnums::NullField);
        // This lookup is case sensitive. The parser still accepts "Author:smith" in a query, as
        // the parsing test below shows.
        row("Author", DocumentEnums::NullField);
        // Fields without a search name.
        row("type", DocumentEnums::NullField);
        row("uuid", DocumentEnums::NullField);
        row("null", DocumentEnums::NullField);
    }

    void searchFieldNames()
    {
        QFETCH(QString, name);
        QFETCH(int, field);
        QCOMPARE(int(DocumentSearchParser::documentField(name)), field);
        DocumentSearchParser parser;
        // Both functions must agree on what a field name is: valid exactly when the lookup gives
        // something other than NullField.
        QCOMPARE(parser.isValidFieldName(name), field != DocumentEnums::NullField);
    }

    void everySearchableFieldHasAName()
    {
        QSet<QString> names;
        // The loop takes the enum values from AbstractField to YearField as one unbroken run. A
        // value added between them needs a lower-case search name and the same name in the index,
        // or the checks below fail.
        for (int value = DocumentEnums::AbstractField; value <= DocumentEnums::YearField; ++value) {
            const auto field = static_cast<Field>(value);
            const QString name = DocumentSearchParser::nameForField(field);
            QVERIFY2(!name.isEmpty() && name == name.toLower(), qPrintable(name));
            QCOMPARE(int(DocumentSearchParser::documentField(name)), value);
            QCOMPARE(DocumentSearchUtils::indexFieldName(field), name);
            QCOMPARE(int(DocumentSearchUtils::documentField(name)), value);
            names.insert(name);
        }
        // The set drops duplicates, so this size also proves that no two fields share a name. It
        // has to change whenever a field is added to or removed from the range.
        QCOMPARE(names.size(), 72);
        QCOMPARE(DocumentSearchParser::nameForField(DocumentEnums::EditableSeparatorField),
                 QStringLiteral("editableseparator"));
        QVERIFY(DocumentSearchUtils::indexFieldName(DocumentEnums::TypeField).isEmpty());
        QVERIFY(DocumentSearchUtils::indexFieldName(DocumentEnums::LastField).isEmpty());
        // Unlike the search names, an unknown index name is not NullField.
        QCOMPARE(DocumentSearchUtils::documentField(QStringLiteral("foo")),
                 DocumentEnums::AddedFieldShort);
        // Aliases work only in search text. The index knows the field as authors, so author counts
        // as unknown here.
        QCOMPARE(DocumentSearchUtils::documentField(QStringLiteral("author")),
                 DocumentEnums::AddedFieldShort);
    }

    void parseGivesOneParameterSetPerAlternative()
    {
        DocumentSearchParser parser;
        const QList<SearchParameters> parsed = parser.parse(
                QStringLiteral("Author:smith -tag:old heart -mouse author:jones OR lung"));
        QCOMPARE(parsed.size(), 2);
        const SearchParameters &first = parsed.at(0);
        // "Author:smith" and "author:jones" end up in one list in the order typed, although other
        // terms stand between them.
        QCOMPARE(first.mustContain(DocumentEnums::AuthorsField),
                 (QStringList {QStringLiteral("smith"), QStringLiteral("jones")}));
        QCOMPARE(first.mustNotContain(DocumentEnums::TagsField),
                 QStringList {QStringLiteral("old")});
        // NullField collects the terms typed without a field, both included and excluded ones.
        QCOMPARE(first.mustContain(DocumentEnums::NullField),
                 QStringList {QStringLiteral("heart")});
        QCOMPARE(first.mustNotContain(DocumentEnums::NullField),
                 QStringList {QStringLiteral("mouse")});
        // OR starts a fresh set: nothing of the first alternative, such as its excluded tag,
        // carries over to lung.
        QCOMPARE(parsed.at(1),
                 SearchParameters(DocumentEnums::NullField, {QStringLiteral("lung")}, {}));

        // A word before a colon that names no field is searched as it stands.
        const QList<SearchParameters> unknown = parser.parse(QStringLiteral("foo:bar"));
        QCOMPARE(unknown.size(), 1);
        // AddedFieldShort is what the index name lookup answers for an unknown name. The parser
        // must not let it through, or the term would be tied to a field nobody typed.
        QVERIFY(!unknown.at(0).mustContainFields().contains(DocumentEnums::AddedFieldShort));
        QCOMPARE(unknown.at(0).mustContainFields(), QList<Field> {DocumentEnums::NullField});
    }

    void everyTermCanBeSearched()
    {
        DocumentSearchParser parser;
        QCOMPARE(parser.parse(QStringLiteral("a \"b\" -c")).size(), 1);
        QCOMPARE(int(parser.errorType()), int(ParseException::NoError));
        QVERIFY(parser.firstInvalidTerm(parser.parseQuery(QStringLiteral("x \"\""))).isEmpty());
    }

    void unparsableTextGivesNothing()
    {
        DocumentSearchParser parser;
        // The OR without a right side makes the whole parse fail: the result is empty, and the
        // valid word heart is not kept.
        QVERIFY(parser.parse(QStringLiteral("heart OR")).isEmpty());
        QCOMPARE(int(parser.errorType()), int(ParseException::UnexpectedInput));
        QVERIFY(parser.parse(QStringLiteral("   ")).isEmpty());
    }

    void fromSearchParametersInvertsParsing()
    {
        DocumentSearchParser parser;
        const QList<SearchParameters> parsed
                = parser.parse(QStringLiteral("year:2001 by:smith heart -title:mouse OR lung"));
        const SearchParser::OrQuery query = DocumentSearchParser::fromSearchParameters(parsed);
        // Fields in enum order, names without their aliases, exclusions last.
        QCOMPARE(documentSearchShow(query),
                 (QStringList {QStringLiteral("heart authors:smith year:2001 -title:mouse"),
                               QStringLiteral("lung")}));
        // The way back is exact for the parameters, not for the text: by:smith returns as
        // authors:smith and heart moves to the front, yet both forms give equal sets.
        QCOMPARE(DocumentSearchParser::toSearchParameters(query), parsed);
    }

    void fullTextQueryFromSearchBox_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("fullText");
        const auto row = [](const char *text, const char *fullText) {
            QTest::newRow(text) << QString::fromUtf8(text) << QString::fromUtf8(fullText);
        };
        // With smart prefix search on, the last term typed gets a star and so matches longer words
        // too. A quoted phrase in that place stays as it is.
        row("heart attack", "heart attack*");
        row("heart AND attack", "heart attack*");
        row("heart -mouse", "heart NOT mouse*");
        row("heart OR lung", "heart OR lung*");
        row("author:smith heart", "heart*");
        row("\"heart attack\"", "\"heart attack\"");
        // Field terms are left out of the full-text string, so a search made only of them gives an
        // empty one.
        row("title:cancer", "");
        row("-mouse", "NOT mouse*");
        row("-mouse -rat", "NOT mouse NOT rat*");
        // An alternative with field terms only adds nothing, and no lone " OR ".
        row("title:cancer OR lung", "lung*");
        // The last term typed is cancer, so the star belongs to it and vanishes with the field
        // term. That is why lung has none here but has one in the row above.
        row("lung OR title:cancer", "lung");
    }

    void fullTextQueryFromSearchBox()
    {
        QFETCH(QString, text);
        QFETCH(QString, fullText);
        DocumentSearchParser parser;
        // The star is added during parsing, so this has to be set before parse() is called.
        parser.setSmartPrefixSearch(true);
        const QList<SearchParameters> parsed = parser.parse(text);
        // Without this check a failed parse could pass for the empty query expected of
        // title:cancer.
        QVERIFY(!parsed.isEmpty());
        QCOMPARE(DocumentSearchUtils::toSqliteFullTextQuery(parsed), fullText);
    }

    void fieldQueryKeepsTheFieldTerms()
    {
        DocumentSearchParser parser;
        parser.setSmartPrefixSearch(true);
        const SearchParser::OrQuery query = DocumentSearchUtils::toSqliteSearchQuery(
                parser.parse(QStringLiteral("author:smith heart -tag:old")));
        QCOMPARE(query.size(), 1);
        // Splitting at spaces works because none of the three terms contains one.
        QStringList terms = documentSearchShow(query).first().split(QLatin1Char(' '));
        // Included terms first, in the parameters' field order.
        QCOMPARE(terms.takeLast(), QStringLiteral("-tags:old*"));
        // Sorting leaves the order of the two included terms open; only the place of the exclusion
        // at the end is checked.
        terms.sort();
        QCOMPARE(terms, (QStringList {QStringLiteral("authors:smith"), QStringLiteral("heart")}));

        // Parameters built by hand never went through a parser with prefix search, so nature gets
        // no star.
        QCOMPARE(documentSearchShow(DocumentSearchUtils::toSqliteSearchQuery({SearchParameters(
                         DocumentEnums::PublicationField, {QStringLiteral("nature")}, {})})),
                 QStringList {QStringLiteral("publication:nature")});
        QVERIFY(DocumentSearchUtils::toSqliteSearchQuery({}).isEmpty());
    }

    void indexTexts_data()
    {
        QTest::addColumn<int>("field");
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QString>("text");
        const auto row
                = [](const char *name, Field field, const QVariant &value, const QString &text) {
                      QTest::newRow(name) << int(field) << value << text;
                  };
        row("title", DocumentEnums::TitleField, QStringLiteral("Deep nets"),
            QStringLiteral("Deep nets"));
        // An empty string still gives an entry with empty text, whereas the null string in
        // indexLeavesFieldsOut gives none. QCOMPARE treats null and empty strings as equal, so
        // QString() serves as the expected text.
        row("empty title is kept", DocumentEnums::TitleField, QVariant(QStringLiteral("")),
            QString());
        row("note without markup", DocumentEnums::NoteField,
            QStringLiteral("a <b>bold</b> <i>note</i>"), QStringLiteral("a bold note"));
        row("year", DocumentEnums::YearField, 2004, QStringLiteral("2004"));
        // This number does not fit into 32 bits, so it has to stay a qint64 all the way to the
        // text.
        row("pmid", DocumentEnums::PmidField, QVariant(qint64(12345678901LL)),
            QStringLiteral("12345678901"));
        // An empty tag keeps its place between the separators, unlike the empty person below,
        // which leaves no leading comma.
        row("tags", DocumentEnums::TagsField,
            QStringList {QStringLiteral("a"), QString(), QStringLiteral("b")},
            QStringLiteral("a, , b"));
        row("authors", DocumentEnums::AuthorsField,
            QVariant::fromValue(QList<QStringList> {
                    {QStringLiteral("Ada"), QStringLiteral("B."), QStringLiteral("Lovelace")},
                    {QStringLiteral("Alan"), QStringLiteral("Turing")}}),
            QStringLiteral("Ada B. Lovelace, Alan Turing"));
        row("first person empty", DocumentEnums::EditorsField,
            QVariant::fromValue(
                    QList<QStringList> {{}, {QStringLiteral("Alan"), QStringLiteral("Turing")}}),
            QStringLiteral("Alan Turing"));
        row("urls", DocumentEnums::UrlsField,
            QVariant::fromValue(QList<QUrl> {QUrl(QStringLiteral("http://a.org/x?y=1")),
                                             QUrl(QStringLiteral("https://b.org"))}),
            QStringLiteral("http://a.org/x?y=1, https://b.org"));
        // Boolean and privacy values add their field name to the index but no text.
        row("boolean", DocumentEnums::HideFromCorvantaWebIndexField, true, QString());
        row("privacy", DocumentEnums::PrivacyField,
            QVariant::fromValue(DocumentEnums::PublishedDocument), QString());
    }

    void indexTexts()
    {
        QFETCH(int, field);
        QFETCH(QVariant, value);
        QFETCH(QString, text);
        const QHash<QString, QString> indexed
                = documentSearchIndexed({{static_cast<Field>(field), value}});
        const QString name = DocumentSearchUtils::indexFieldName(static_cast<Field>(field));
        // The name needs its own check: value() also returns an empty string for a missing field,
        // which would look right in the rows that expect no text.
        QCOMPARE(indexed.keys(), QStringList {name});
        QCOMPARE(indexed.value(name), text);
    }

    void indexLeavesFieldsOut()
    {
        const QHash<QString, QString> indexed = documentSearchIndexed(
                {{DocumentEnums::TitleField, QVariant(QString())},
                 {DocumentEnums::AbstractField, QVariant()},
                 {DocumentEnums::AddedField, QDateTime::currentDateTimeUtc()},
                 {DocumentEnums::ModifiedField, QDateTime::currentDateTimeUtc()},
                 {DocumentEnums::TypeField, QVariant::fromValue(DocumentEnums::Book)},
                 {DocumentEnums::UuidField, QStringLiteral("{u}")},
                 {DocumentEnums::CitationField, QStringLiteral("x")},
                 {DocumentEnums::CityField, QStringLiteral("Oslo")}});
        // The null title and the invalid abstract drop out for want of a value; the others have
        // one and are left out because of their field. City shows that the call does write
        // ordinary fields.
        QCOMPARE(indexed.keys(), QStringList {QStringLiteral("city")});
    }

    void indexDocumentOfALibraryDocument()
    {
        const Document::Pointer document = Document::create();
        document->setFieldValue(DocumentEnums::TitleField, QStringLiteral("Deep nets"));
        document->setFieldValue(DocumentEnums::YearField, 2004);
        // With a modified time set, the absence of modified below comes from leaving out the
        // field, not from a missing value.
        document->updateModifiedTime();
        const SqliteSearchIndex::IndexDocument indexDocument
                = DocumentSearchUtils::createIndexDocument(document);
        // The document's uuid becomes the id of the entry rather than one of its texts. Search
        // matches carry this id, which is how a hit leads back to its document.
        QCOMPARE(indexDocument.id, document->fieldValue<QString>(DocumentEnums::UuidField));
        QVERIFY(!indexDocument.id.isEmpty());
        QHash<QString, QString> texts;
        for (const SqliteSearchIndex::Field &field : indexDocument.fields)
            texts.insert(field.name, field.value);
        QCOMPARE(texts.value(QStringLiteral("title")), QStringLiteral("Deep nets"));
        QCOMPARE(texts.value(QStringLiteral("year")), QStringLiteral("2004"));
        QVERIFY(!texts.contains(QStringLiteral("modified")));
        QVERIFY(!texts.contains(QStringLiteral("added")));
    }

    // The names written into the index are the names the field query asks
    // for: a field term finds the document only through that field.
    void fieldSearchFindsIndexedDocuments()
    {
        // Declared before the index, so it is destroyed after it: the database is closed before
        // its directory is removed.
        QTemporaryDir dir;
        SqliteSearchIndex index(dir.filePath(QStringLiteral("search-index.sqlite")),
                                SqlDatabaseKey(Corvanta::Uuid::createUuid()));
        // Smith is an author in one document and a title word in the other, so only the field of a
        // term can tell the two apart.
        const Document::Pointer byAuthor = Document::create();
        byAuthor->setFieldValue(DocumentEnums::TitleField, QStringLiteral("Heart studies"));
        byAuthor->setFieldValue(
                DocumentEnums::AuthorsField,
                QList<QStringList> {{QStringLiteral("Jo"), QStringLiteral("Smith")}});
        const Document::Pointer byTitle = Document::create();
        byTitle->setFieldValue(DocumentEnums::TitleField, QStringLiteral("Smith on hearts"));
        index.index(DocumentSearchUtils::createIndexDocument(byAuthor));
        index.index(DocumentSearchUtils::createIndexDocument(byTitle));

        const auto found = [&index](const QString &text) {
            DocumentSearchParser parser;
            // The caller owns the iterator that search() returns. Held here, it is gone before the
            // index it reads from.
            std::unique_ptr<SqliteSearchIndex::SearchIterator> iterator(
                    index.search(DocumentSearchUtils::toSqliteSearchQuery(parser.parse(text))));
            QStringList ids;
            for (const SqliteSearchIndex::DocumentMatch &match : iterator->getResults(100))
                ids.append(match.id);
            return ids;
        };
        const QString authorId = byAuthor->fieldValue<QString>(DocumentEnums::UuidField);
        const QString titleId = byTitle->fieldValue<QString>(DocumentEnums::UuidField);
        // The query is in lower case and the indexed name is Smith, so this match also relies on
        // case being ignored.
        QCOMPARE(found(QStringLiteral("author:smith")), QStringList {authorId});
        QCOMPARE(found(QStringLiteral("title:smith")), QStringList {titleId});
        // Both documents contain smith. The exclusion uses by, an alias of authors, and so rules
        // out the first document but not the one with Smith in its title.
        QCOMPARE(found(QStringLiteral("smith -by:smith")), QStringList {titleId});
    }
};

CORVANTA_TEST_CLASS(DocumentSearchTest)
#include "tst_DocumentSearch.moc"
