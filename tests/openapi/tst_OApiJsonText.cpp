/*
 * Checks that a page of user documents read in one pass by JsonStreamReader gives what reading it
 * through parsed JSON gives. Hand-written pages, randomly damaged pages and stored fuzz seeds all
 * go through userDocumentsPageDifferences, which returns an empty text when both ways agree. The
 * helper streams() then tells whether the one pass managed the page by itself, so the tests can
 * also notice when it gives up too readily. A last test compares single numbers with
 * QJsonDocument, in value and in stored type.
 */
#include "common/FuzzCorpus.h"
#include "common/SameVariant.h"
#include "common/TestRegistry.h"

#include "libCorvanta/JsonStreamReader.h"
#include "openapi/OApiCodec.h"
#include "openapi/OApiUserDocuments.h"

#include "UserDocumentsFuzzInput.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QRandomGenerator>
#include <QtTest>

namespace {

// Whether the one pass takes the page by itself.
bool streams(const QByteArray &page)
{
    // The records are discarded here, as only acceptance matters.
    JsonStreamReader stream(page);
    bool ok = false;
    OApiUserDocuments::fromJsonStream(stream, &ok);
    // Both halves are needed. In "[{"id": "a"}] x" the array reads well and only atEnd() shows the
    // text left over, while blanks after the page are allowed.
    return ok && stream.atEnd();
}

QByteArray page(const char *record)
{
    return QByteArray(R"([{"id": "a", )") + record + "}]";
}

// A page with a value of every kind a document holds.
const QByteArray fullPage
        = "[\n"
          " {\"id\": \"d1\", \"title\": \"Caf\\u00e9 \\\"quoted\\\" \\\\ \\/ \\b\\f\\n\\r\\t "
          "end\", \"year\": 1999,\n"
          "  \"month\": 3, \"day\": 31, \"type\": \"book_section\", \"confirmed\": true, \"read\": "
          "false,\n"
          "  \"abstract\": \"Plain UTF-8: café, 日本, 😀, and an escaped pair \\ud83d\\ude00\",\n"
          "  \"authors\": [{\"first_name\": \"Ann\", \"last_name\": \"Lee\"}, {\"last_name\": "
          "\"Berg\"}],\n"
          "  \"editors\": [], \"translators\": [{\"first_name\": null, \"last_name\": \"Diaz\"}],\n"
          "  \"identifiers\": {\"doi\": \"10.1000/1\", \"pmid\": \"20000001\", \"unknown\": [1, "
          "{\"x\": null}]},\n"
          "  \"keywords\": [\"a\", \"\", \"b\"], \"tags\": [], \"websites\": "
          "[\"https:\\/\\/example.org\\/p\"],\n"
          "  \"client_data\": \"{\\\"dorazer_id\\\": \\\"6f1c2a4e\\\"}\", \"extra\": {\"deep\": "
          "[[[true]]]}},\n"
          " {\"id\": \"d2\"}\n"
          "]\n";

} // namespace

// A listing page read straight from its text comes to what the parsed JSON
// reader makes of it: the same records, or the same failure and text.
class OApiJsonTextTest : public QObject
{
    Q_OBJECT

private slots:
    void pagesReadAlikeFromTextAndParsedJson_data()
    {
        // Columns have to be declared before the first row is added, and each row must then supply
        // its values in this order and of these types.
        QTest::addColumn<QByteArray>("page");
        // Whether the one pass takes it alone; else the parsed JSON decides.
        QTest::addColumn<bool>("streamed");

        QTest::newRow("every kind of value") << fullPage << true;
        QTest::newRow("empty page") << QByteArray(" [ ] ") << true;
        QTest::newRow("whitespace everywhere")
                << QByteArray("\r\n\t[ {\t\"id\" :\n\"a\" , \"year\" : 2001 } ]\n") << true;

        // Strings.
        QTest::newRow("lone surrogate escapes")
                << page(R"("title": "\ud83d x \ude00", "notes": "\uDBFF")") << true;
        // The tab, the line end and the 0x01 byte stand unescaped inside the strings, and the one
        // pass is expected to take them.
        QTest::newRow("nul escape and raw control characters")
                << page("\"title\": \"a\\u0000b\", \"notes\": \"tab\tline\nend\x01\"") << true;
        // The bytes are U+FFFE and U+FFFF, which are well-formed UTF-8 although they are not
        // characters.
        QTest::newRow("noncharacters") << page("\"title\": \"\xef\xbf\xbe\xef\xbf\xbf\"") << true;
        QTest::newRow("escaped key") << page(R"("ti\u0074le": "T", "\u0079ear": 5)") << true;
        QTest::newRow("empty strings") << page(R"("title": "", "tags": ["", ""])") << true;
        QTest::newRow("unknown escape") << page(R"("title": "a\qb")") << false;
        // Skipped content is checked as well: a bad escape in a key no field uses still stops the
        // one pass.
        QTest::newRow("unknown escape in an unknown key") << page(R"("x\q": 1)") << false;
        QTest::newRow("short unicode escape") << page(R"("title": "\u12")") << false;
        // The byte 0xc3 opens a two-byte sequence, but 0x28 cannot continue one. The next rows are
        // sequences complete in length yet forbidden in value: U+D800, a two-byte zero, and
        // U+110000.
        QTest::newRow("invalid UTF-8") << page("\"title\": \"\xc3\x28\"") << false;
        QTest::newRow("encoded surrogate") << page("\"notes\": \"\xed\xa0\x80\"") << false;
        QTest::newRow("overlong UTF-8") << page("\"notes\": \"\xc0\x80\"") << false;
        QTest::newRow("above U+10FFFF") << page("\"notes\": \"\xf4\x90\x80\x80\"") << false;
        QTest::newRow("invalid UTF-8 in an unknown value")
                << page("\"other\": [\"\xff\"]") << false;

        // Numbers as QJsonDocument reads them.
        QTest::newRow("integers") << page(R"("year": -0, "month": 12, "day": 7)") << true;
        QTest::newRow("integral fractions and exponents")
                << page(R"("year": 1.0, "month": 1e1, "day": 2.5e0)") << true;
        // The first two are the limits of a signed 64-bit integer, and the third is one above the
        // upper limit, so it can no longer be kept as an integer.
        QTest::newRow("large integers")
                << page(R"("year": 9223372036854775807, "month": -9223372036854775808,)"
                        R"( "day": 9223372036854775808)")
                << true;
        QTest::newRow("past 64 bits and exponents")
                << page(R"("year": 123456789012345678901234567890, "month": 1e19,)"
                        R"( "day": -1.5e-3)")
                << true;
        QTest::newRow("numbers in text fields") << page(R"("title": 1.5, "notes": 7)") << true;
        QTest::newRow("texts in number fields")
                << page(R"("year": "1999", "month": "x", "confirmed": "false")") << true;
        QTest::newRow("numbers in unknown keys") << page(R"("n": [0, -1, 1.5e+10, 2E-2])") << true;
        QTest::newRow("leading zero") << page(R"("year": 01)") << false;
        QTest::newRow("bare fraction") << page(R"("year": .5)") << false;
        QTest::newRow("trailing point") << page(R"("year": 1.)") << false;
        QTest::newRow("exponent without digits") << page(R"("year": 1e)") << false;
        // The spelling is valid, but the value exceeds the largest double, about 1.8e308.
        QTest::newRow("out of range") << page(R"("year": 1e400)") << false;
        QTest::newRow("plus sign") << page(R"("year": +1)") << false;

        // Nulls, booleans and wrong kinds for every kind of field.
        QTest::newRow("null text, number, flag and type")
                << page(R"("title": null, "year": null, "read": null, "type": null)") << false;
        // The row above without its null type. This one is taken, which shows that the type alone
        // made the other fail.
        QTest::newRow("null scalars but the type")
                << page(R"("title": null, "year": null, "read": null)") << true;
        QTest::newRow("flags in text and number fields")
                << page(R"("title": true, "year": false, "hidden": 1)") << true;
        QTest::newRow("null person list") << page(R"("authors": null)") << false;
        QTest::newRow("null identifiers") << page(R"("identifiers": null)") << false;
        QTest::newRow("null keyword") << page(R"("keywords": ["k", null])") << false;
        // Scalars are accepted as list entries, unlike the null and the nested list in the rows
        // around this one.
        QTest::newRow("number and flag keywords") << page(R"("keywords": [1, true])") << true;
        QTest::newRow("list keyword") << page(R"("keywords": [[]])") << false;
        QTest::newRow("object title") << page(R"("title": {"a": 1})") << false;
        QTest::newRow("array title") << page(R"("title": ["a"])") << false;
        QTest::newRow("identifiers a list") << page(R"("identifiers": ["10.1/x"])") << false;
        QTest::newRow("authors an object") << page(R"("authors": {"last_name": "L"})") << false;
        QTest::newRow("websites a text") << page("\"websites\": \"https://a.org\"") << false;
        QTest::newRow("unknown type") << page(R"("type": "poem")") << false;
        QTest::newRow("type as a number") << page(R"("type": 3)") << false;
        QTest::newRow("person without last name")
                << page(R"("editors": [{"first_name": "F"}])") << false;
        QTest::newRow("no id") << QByteArray(R"([{"title": "t"}])") << false;
        QTest::newRow("null record") << QByteArray(R"([{"id": "a"}, null])") << false;
        // This is well-formed JSON, so false does not mean a broken page. It says only that the
        // one pass leaves the decision to the parsed JSON.
        QTest::newRow("repeated key") << page(R"("title": "one", "title": "two")") << false;
        // The text has the bad authors first, but a reader that goes by its own field order may
        // meet the type first. The reported failure must not depend on that difference.
        QTest::newRow("two bad fields, key order against field order")
                << page(R"("authors": [null], "type": "poem")") << false;

        // Text that is no JSON, or not the JSON of a page.
        QTest::newRow("empty body") << QByteArray() << false;
        QTest::newRow("a scalar") << QByteArray("7") << false;
        QTest::newRow("an object") << QByteArray(R"({"id": "a"})") << false;
        QTest::newRow("byte order mark") << QByteArray("\xef\xbb\xbf[{\"id\": \"a\"}]") << false;
        // The cut at 60 bytes falls inside the first title, among its escapes.
        QTest::newRow("truncated in a string") << fullPage.left(60) << false;
        // What remains ends after the comma behind the first record, so another record is due but
        // never comes.
        QTest::newRow("truncated after a record")
                << fullPage.left(fullPage.indexOf("{\"id\": \"d2\"")) << false;
        QTest::newRow("no closing bracket") << QByteArray(R"([{"id": "a"})") << false;
        QTest::newRow("trailing comma in a list") << QByteArray(R"([{"id": "a"},])") << false;
        QTest::newRow("trailing comma in a record") << page(R"("year": 1,)") << false;
        QTest::newRow("missing colon") << page(R"("year" 1)") << false;
        QTest::newRow("missing comma") << page(R"("year": 1 "month": 2)") << false;
        QTest::newRow("garbage after the page") << QByteArray(R"([{"id": "a"}] x)") << false;
        QTest::newRow("second page after the first") << QByteArray(R"([{"id": "a"}] [])") << false;
        QTest::newRow("misspelt literal") << page(R"("read": tru)") << false;
        QTest::newRow("single quotes") << QByteArray("[{'id': 'a'}]") << false;
        // 600 levels are within QJsonDocument's nesting limit of 1024, so the page is valid JSON
        // that the one pass declines. The next row's 1100 levels are beyond that limit.
        QTest::newRow("deep unknown value") << page(
                (QByteArray("\"x\": ") + QByteArray(600, '[') + QByteArray(600, ']')).constData())
                                            << false;
        QTest::newRow("too deep for JSON") << page(
                (QByteArray("\"x\": ") + QByteArray(1100, '[') + QByteArray(1100, ']')).constData())
                                           << false;
    }

    void pagesReadAlikeFromTextAndParsedJson()
    {
        // The fetched variable hides the helper function page() for the rest of this slot.
        QFETCH(QByteArray, page);
        QFETCH(bool, streamed);
        const QString found = userDocumentsPageDifferences(page);
        QVERIFY2(found.isEmpty(), qPrintable(found));
        // Agreement alone does not tell which way the page was read. This pins it, so a one pass
        // that begins to refuse good pages fails here.
        QCOMPARE(streams(page), streamed);
    }

    // Pages broken at random read alike both ways: the one pass never takes
    // text the parsed JSON refuses, nor reads it to other records.
    void brokenPagesReadAlike()
    {
        // The fixed seed gives the same 3000 pages on every run, so a failure can be repeated.
        // Adding, removing or reordering the random calls below changes all pages after that
        // point.
        QRandomGenerator random(90);
        // Mostly the marks that give JSON its structure, plus lone bytes of multi-byte UTF-8
        // sequences, so that edits break both the syntax and the encoding.
        const QByteArray pieces[] = {"{", "}", "[", "]", ",", ":",    "\"",   "\\",   "\\u",
                                     "0", "-", ".", "e", " ", "null", "\xc3", "\xa9", "\x80"};
        int streamed = 0;
        for (int round = 0; round < 3000; ++round) {
            QByteArray broken = fullPage;
            // bounded(3) gives 0 to 2, so each page gets one to three edits. At most 12 bytes are
            // removed, so the page never becomes empty and bounded(broken.size()) always has a
            // positive limit.
            const int edits = 1 + random.bounded(3);
            for (int i = 0; i < edits; ++i) {
                const int at = random.bounded(broken.size());
                switch (random.bounded(3)) {
                case 0:
                    broken.remove(at, 1 + random.bounded(4));
                    break;
                case 1:
                    broken.insert(at, pieces[random.bounded(int(std::size(pieces)))]);
                    break;
                default:
                    // Overwrites a single byte, so of a longer piece only the start is used:
                    // "null" puts in just an "n".
                    broken[at] = pieces[random.bounded(int(std::size(pieces)))].at(0);
                    break;
                }
            }
            const QString found = userDocumentsPageDifferences(broken);
            // The damaged page is printed with the difference, since a round has no row name to
            // find it by.
            QVERIFY2(found.isEmpty(),
                     qPrintable(QStringLiteral("%1\n%2").arg(found, QString::fromUtf8(broken))));
            if (streams(broken))
                ++streamed;
        }
        // Many edits land where the page stays JSON, and those the one pass
        // reads alone.
        QVERIFY(streamed > 100);
    }

    // The page fuzz target's seeds, replayed through its check.
    void fuzzSeedsReadAlike_data()
    {
        QTest::addColumn<QString>("target");
        QTest::addColumn<QString>("path");
        // Adds the rows for both columns, of which the test itself fetches only path.
        addFuzzCorpusRows(QStringLiteral("user_documents_page"), 15);
    }

    void fuzzSeedsReadAlike()
    {
        QFETCH(QString, path);
        // Hands over the same comparison the other tests use, so a seed is judged by the same
        // rule.
        const QString failure = checkFuzzSeed(path, userDocumentsPageDifferences);
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
    }

    // Numbers come out as QJsonDocument holds them: an integer where it keeps
    // one, else a double, or not at all.
    void numbersAsParsedJsonHoldsThem_data()
    {
        QTest::addColumn<QByteArray>("number");
        // Several values sit on an edge. 9007199254740993 is 2^53 + 1, the first whole number a
        // double cannot hold, so losing its last digit would reveal a detour through double.
        // 5e-324 and 1.7976931348623157e308 are the smallest and largest positive doubles, and
        // 1e400 and 1e-400 lie beyond them. The number's own text serves as the row name.
        for (const char *number : {"0",
                                   "-0",
                                   "7",
                                   "-12",
                                   "1.0",
                                   "-0.0",
                                   "1.5",
                                   "1e2",
                                   "1E2",
                                   "1.5e1",
                                   "1e-2",
                                   "2.5e0",
                                   "123456789012345678",
                                   "1234567890123456789",
                                   "9223372036854775807",
                                   "9223372036854775808",
                                   "-9223372036854775808",
                                   "-9223372036854775809",
                                   "9007199254740993",
                                   "9007199254740993.0",
                                   "1e15",
                                   "1e19",
                                   "5e-324",
                                   "1.7976931348623157e308",
                                   "1e400",
                                   "1e-400",
                                   "0.1",
                                   "-1.25e+2"})
            QTest::newRow(number) << QByteArray(number);
    }

    void numbersAsParsedJsonHoldsThem()
    {
        QFETCH(QByteArray, number);
        QJsonParseError error;
        // The number is wrapped in an array because QJsonDocument accepts only an array or an
        // object at the top level. The stream gets the same text.
        const QJsonDocument document = QJsonDocument::fromJson('[' + number + ']', &error);

        JsonStreamReader stream('[' + number + ']');
        QJsonValue value;
        // The calls depend on each other in this order, and && stops at the first that fails,
        // leaving value unset.
        const bool read = stream.enterArray() && stream.nextElement() && stream.readScalar(&value);
        // Refusing is a result too: a number that QJsonDocument rejects must be rejected by the
        // stream.
        QCOMPARE(read, error.error == QJsonParseError::NoError);
        if (read) {
            const QVariant expected = document.array().at(0).toVariant();
            // The type is compared as well as the value, because an integer and a double can be
            // equal in value while a caller sees different variants.
            QCOMPARE(value.toVariant().userType(), expected.userType());
            QVERIFY(sameVariant(value.toVariant(), expected));
        }
    }
};

CORVANTA_TEST_CLASS(OApiJsonTextTest)
#include "tst_OApiJsonText.moc"
