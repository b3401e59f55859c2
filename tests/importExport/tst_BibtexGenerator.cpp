/*
 * Pins the exact text BibtexGenerator puts out for entries, page ranges, month names, name lists
 * and a header sent through its stream. Static helpers build an entry and run a generator over a
 * byte buffer; the tests then compare the result with literals or read it back with
 * readBibtexEntries(). Where accents are involved, the expected text comes from LatexCommandParser
 * itself, so these tests fix where encoding happens and not how an accent is spelled. Tests that
 * use a generator object open an OpenLibrary first, because the escape setting is read from the
 * open library.
 */
#include "common/TestRegistry.h"
#include "importExport/BibtexGenerator.h"
#include "importExport/BibtexReading.h"
#include "importExport/LatexCommandParser.h"
#include "importExport/OpenLibrary.h"

#include <QBuffer>
#include <QtTest>

// QTest::addColumn() and QFETCH() carry values in a QVariant, so Entry has to be declared as a
// metatype before the layout table uses it as a column.
Q_DECLARE_METATYPE(BibtexParser::Entry)

// The writer's exact bytes for entries and fields, with the special
// characters escaped (the escape setting on).
class BibtexGeneratorTest : public QObject
{
    Q_OBJECT

    static BibtexParser::Entry entry(const QString &type, const QString &key,
                                     const QList<QPair<QString, QString>> &fields)
    {
        // The order of the list does not reach the output: the first layout row gives title before
        // author and expects author first.
        BibtexParser::Entry result;
        result.type = type;
        result.key = key;
        for (const auto &field : fields)
            result.fields.insert(field.first, field.second);
        return result;
    }

    static QByteArray written(const QList<BibtexParser::Entry> &entries)
    {
        // Returns the raw bytes without decoding them, so a byte-order mark or a stray line end
        // would show up in a comparison.
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        {
            // The inner block destroys the generator before the bytes are returned, so anything it
            // holds back until then is in the result.
            BibtexGenerator generator(&buffer);
            for (const BibtexParser::Entry &one : entries)
                generator.writeEntry(one);
        }
        return bytes;
    }

    // As the writer encodes with the escape setting on; a library must be
    // open, as the parser reads the setting from it.
    static QString encoded(const QString &text)
    {
        // Uses the same parser and mappings as expected for the writer, so a row built with this
        // stays right if the spelling of an accent changes.
        LatexCommandParser parser;
        parser.addStandardMappings(LatexCommandParser::AlwaysEscape);
        return parser.encode(text);
    }

private slots:
    // A comma stands before each field and none after the last, so an entry without fields is only
    // a head and a closing brace.
    void layout_data()
    {
        QTest::addColumn<BibtexParser::Entry>("entry");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("escape");
        // Rows below call encoded() while the table is being built, so a library must already be
        // open here. It closes when this function returns, and layout() opens its own.
        OpenLibrary library(true);

        QTest::newRow("head, fields, closing brace")
                << entry("article", "Smith2010",
                         {{"title", "Quantum dots"}, {"author", "Smith, John"}})
                << "@article{Smith2010,\nauthor = {Smith, John},\ntitle = {{Quantum dots}}\n}\n"
                << true;
        QTest::newRow("no fields") << entry("misc", "k", {}) << "@misc{k\n}\n" << true;
        // An empty value is left out together with its comma, so two empty fields give the same
        // text as no fields.
        QTest::newRow("only empty fields")
                << entry("misc", "k", {{"title", ""}, {"note", ""}}) << "@misc{k\n}\n"
                << true;
        QTest::newRow("empty key")
                << entry("misc", "", {{"note", "x"}}) << "@misc{,\nnote = {x}\n}\n"
                << true;
        // Only an empty value is dropped. Two spaces are kept as they are, so the writer must not
        // trim before deciding.
        QTest::newRow("spaces are a value")
                << entry("misc", "k", {{"note", "  "}}) << "@misc{k,\nnote = {  }\n}\n"
                << true;
        // Names sort by code unit, not by alphabet: Z (0x5A) comes before a (0x61), and
        // archivePrefix before arxivId because c comes before x.
        QTest::newRow("code-unit order")
                << entry("misc", "k",
                         {{"arxivId", "1"}, {"archivePrefix", "2"}, {"Zeta", "3"}, {"alpha", "4"}})
                << "@misc{k,\nZeta = {3},\nalpha = {4},\narchivePrefix = {2},\narxivId = {1}\n}\n"
                << true;
        QTest::newRow("type and key as held")
                << entry("InProceedings", " Key ", {}) << "@InProceedings{ Key \n}\n"
                << true;
        QTest::newRow("small title") << entry("misc", "k", {{"title", "quantum dots 2"}})
                                     << "@misc{k,\ntitle = {quantum dots 2}\n}\n"
                                     << true;
        // A title with a capital gets a second pair of braces, which stops BibTeX styles from
        // lowering its case. The capital must be found in the plain text, since the encoded accent
        // may start with a backslash.
        QTest::newRow("capital accented title")
                << entry("misc", "k", {{"title", "Électrons"}})
                << "@misc{k,\ntitle = {{" + encoded("Électrons") + "}}\n}\n"
                << true;
        QTest::newRow("small accented title")
                << entry("misc", "k", {{"title", "électrons"}})
                << "@misc{k,\ntitle = {" + encoded("électrons") + "}\n}\n"
                << true;
        // Field names are matched by case. Title gets one pair of braces although its value has a
        // capital, title gets two, and T sorts before t.
        QTest::newRow("Title is not title")
                << entry("misc", "k", {{"Title", "Über & Co"}, {"title", "Über"}})
                << "@misc{k,\nTitle = {" + encoded("Über") + " \\& Co},\ntitle = {{" + encoded("Über")
                        + "}}\n}\n"
                << true;
        // Links are read as written: they are written so.
        QTest::newRow("url as it is, escaped")
                << entry("misc", "k", {{"url", "https://example.org/~ann/a_b%20c"}})
                << "@misc{k,\nurl = {https://example.org/~ann/a_b%20c}\n}\n"
                << true;
        QTest::newRow("url keeps its tilde, not escaped")
                << entry("misc", "k", {{"url", "https://example.org/~ann/a_b"}})
                << "@misc{k,\nurl = {https://example.org/~ann/a_b}\n}\n"
                << false;
        QTest::newRow("tilde elsewhere encoded")
                << entry("misc", "k", {{"note", "~ann"}})
                << "@misc{k,\nnote = {{\\textasciitilde}ann}\n}\n"
                << true;
        // With the setting on, braces of the text are escaped, and the value
        // still balances as BibTeX counts braces; off, the value goes as it
        // is, balanced all the same.
        QTest::newRow("open brace escaped and balanced")
                << entry("misc", "k", {{"note", "{abc"}}) << "@misc{k,\nnote = {\\{abc}}\n}\n"
                << true;
        // The added brace goes in front here. BibTeX counts the escaped brace as a close, so
        // {abc\} has one open and one close inside the field's own pair.
        QTest::newRow("close brace escaped and balanced")
                << entry("misc", "k", {{"note", "abc}"}}) << "@misc{k,\nnote = {{abc\\}}\n}\n"
                << true;
        QTest::newRow("open brace as it is and balanced, not escaped")
                << entry("misc", "k", {{"note", "{abc"}}) << "@misc{k,\nnote = {{abc}}\n}\n"
                << false;
        QTest::newRow("month not balanced")
                << entry("misc", "k", {{"month", "{mar"}}) << "@misc{k,\nmonth = {\\{mar}\n}\n"
                << true;
        // With the setting off one character still changes: the tilde comes out as \sim, while
        // percent, ampersand, dollar, hash and underscore stay.
        QTest::newRow("specials as they are with the setting off")
                << entry("misc", "k", {{"note", "50% & $5 #1 a_b \\ $x^2$ \\emph{kept} ~^<>"}})
                << "@misc{k,\nnote = {50% & $5 #1 a_b \\ $x^2$ \\emph{kept} \\sim^<>}\n}\n"
                << false;
        // The lone dollar before 5 is escaped but the pair around x^2 is kept as math. \emph loses
        // its meaning as a command while \foo keeps it.
        QTest::newRow("specials escaped with the setting on, commands the reader keeps kept")
                << entry("misc", "k", {{"note", "50% & $5 #1 a_b \\ $x^2$ \\emph{x} \\foo{y}"}})
                << "@misc{k,\nnote = {50\\% \\& \\$5 \\#1 a\\_b \\textbackslash{} $x^2$ "
                   "\\textbackslash{}emph\\{x\\} \\foo{y}}\n}\n"
                << true;
        QTest::newRow("specials escaped with the setting on")
                << entry("misc", "k", {{"note", "~^<>"}})
                << "@misc{k,\nnote = {{\\textasciitilde}{\\textasciicircum}{\\textless}"
                   "{\\textgreater}}\n}\n"
                << true;
        // A DOI is balanced by adding a brace, but its underscore stays unescaped, so the
        // identifier is not altered by TeX spelling.
        QTest::newRow("doi balanced, not encoded") << entry("misc", "k", {{"doi", "10.1000/a_{b"}})
                                                   << "@misc{k,\ndoi = {10.1000/a_{b}}\n}\n"
                                                   << true;
        QTest::newRow("doi closing brace") << entry("misc", "k", {{"doi", "10.1000/a}b_c"}})
                                           << "@misc{k,\ndoi = {{10.1000/a}b_c}\n}\n"
                                           << true;
        // Unlike the DOI, an abstract is both escaped and balanced: the underscore and the brace
        // get a backslash, then one closing brace is added.
        QTest::newRow("abstract balanced")
                << entry("misc", "k", {{"abstract", "a_{b"}})
                << "@misc{k,\nabstract = {a\\_\\{b}}\n}\n"
                << true;
        // Author text is expected to be BibTeX already, as formatNames() makes it. Encoding it
        // again would spoil the accent command.
        QTest::newRow("names taken as given")
                << entry("misc", "k", {{"author", "M{\\\"u}ller, Hans & Co"}})
                << "@misc{k,\nauthor = {M{\\\"u}ller, Hans & Co}\n}\n"
                << true;
        QTest::newRow("field name sanitised")
                << entry("misc", "k", {{"my field", "v"}}) << "@misc{k,\nmyfield = {v}\n}\n"
                << true;
    }

    void layout()
    {
        // The fetched variable hides the static entry() helper inside this function.
        QFETCH(BibtexParser::Entry, entry);
        QFETCH(QString, text);
        QFETCH(bool, escape);
        OpenLibrary library(escape);
        QCOMPARE(QString::fromUtf8(written({entry})), text);
    }

    void entriesFollowEachOther()
    {
        // One generator writes both entries, with no blank line between them.
        OpenLibrary library(true);
        QCOMPARE(written({entry("misc", "a", {}), entry("book", "b", {{"note", "n"}})}),
                 QByteArray("@misc{a\n}\n@book{b,\nnote = {n}\n}\n"));
    }

    void braceInDoiLeavesLaterEntriesIntact()
    {
        // The first DOI lacks a closing brace and the second an opening one. Written unbalanced,
        // they would shift the brace count and the reader could swallow the entries that follow.
        OpenLibrary library(true);
        const QByteArray text = written({entry("misc", "a", {{"doi", "10.1/x{y"}}),
                                         entry("misc", "b", {{"doi", "10.1/x}y"}}),
                                         entry("article", "c", {{"note", "after"}})});
        const QList<BibtexParser::Entry> entries = readBibtexEntries(text);
        QCOMPARE(entries.size(), 3);
        QCOMPARE(entries.at(1).key, QStringLiteral("b"));
        QCOMPARE(entries.at(2).key, QStringLiteral("c"));
        QCOMPARE(entries.at(2).fields.value(QStringLiteral("note")), QStringLiteral("after"));
    }

    void pageRange_data()
    {
        // A single hyphen is taken as a range sign and doubled only where no clearer sign is
        // present. In M-1–M-4 the en dash is the range, so the hyphens inside the page ids stay.
        QTest::addColumn<QString>("pages");
        QTest::addColumn<QString>("written");
        QTest::newRow("one page") << "7"
                                  << "7";
        QTest::newRow("hyphen") << "7-9"
                                << "7--9";
        QTest::newRow("en dash") << "7–9"
                                 << "7--9";
        QTest::newRow("em dash") << "7—9"
                                 << "7---9";
        QTest::newRow("double hyphen") << "7--9"
                                       << "7--9";
        QTest::newRow("triple hyphen") << "7---9"
                                       << "7---9";
        QTest::newRow("hyphens inside page ids") << "M-1--M-4"
                                                 << "M-1--M-4";
        QTest::newRow("en dash between page ids") << "M-1–M-4"
                                                  << "M-1--M-4";
        QTest::newRow("two ranges") << "7-9, 12–14"
                                    << "7--9, 12--14";
        QTest::newRow("empty") << ""
                               << "";
    }

    void pageRange()
    {
        // The fetched variable named written hides the static helper, and only the returned string
        // is checked. The buffer is there because the generator needs a device.
        QFETCH(QString, pages);
        QFETCH(QString, written);
        OpenLibrary library;
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        BibtexGenerator generator(&buffer);
        QCOMPARE(generator.formatPageRange(pages), written);
    }

    void monthNames_data()
    {
        // Months count from 1, so 0, 13 and -1 lie just outside the range and must give a name
        // instead of reading past a table.
        QTest::addColumn<int>("month");
        QTest::addColumn<QString>("name");
        QTest::newRow("0") << 0 << "unknown";
        QTest::newRow("13") << 13 << "unknown";
        QTest::newRow("-1") << -1 << "unknown";
        QTest::newRow("1") << 1 << "jan";
        QTest::newRow("3") << 3 << "mar";
        QTest::newRow("12") << 12 << "dec";
    }

    void monthNames()
    {
        QFETCH(int, month);
        QFETCH(QString, name);
        QCOMPARE(BibtexGenerator::monthVariableName(month), name);
    }

    void names_data()
    {
        // Each person is a list of name parts with the family name last: John, Paul, Smith becomes
        // "Smith, John Paul". A single part is written alone, with no comma.
        QTest::addColumn<QList<QStringList>>("people");
        QTest::addColumn<QString>("text");
        QTest::newRow("none") << QList<QStringList>() << "";
        QTest::newRow("two") << QList<QStringList>({{"John", "Paul", "Smith"}, {"Ann", "Lee"}})
                             << "Smith, John Paul and Lee, Ann";
        QTest::newRow("one part") << QList<QStringList>({{"UNESCO"}}) << "UNESCO";
        QTest::newRow("accent encoded")
                << QList<QStringList>({{"Hans", "Müller"}}) << encoded("Müller") + ", Hans";
    }

    void names()
    {
        QFETCH(QList<QStringList>, people);
        QFETCH(QString, text);
        OpenLibrary library(true);
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        BibtexGenerator generator(&buffer);
        QCOMPARE(generator.formatNames(people), text);
    }

    void headerThroughStream()
    {
        OpenLibrary library;
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        {
            // The header and the entry go through the same stream, which keeps them in order. The
            // generator is gone before the bytes are compared.
            BibtexGenerator generator(&buffer);
            generator.outputStream() << QStringLiteral("% Ünïcode header\n");
            generator.writeEntry(entry("misc", "k", {}));
        }
        // UTF-8 without a byte-order mark.
        QCOMPARE(bytes, QStringLiteral("% Ünïcode header\n@misc{k\n}\n").toUtf8());
    }
};

CORVANTA_TEST_CLASS(BibtexGeneratorTest)

#include "tst_BibtexGenerator.moc"
