/*
 * Checks how NoteFormatter turns notes into a small markup of b, i, u and br elements, and how it
 * classifies, converts, decodes and compares them. The first tests build a QTextDocument from
 * styled runs; the later ones start from a string. Table-driven tests pair a _data slot, which
 * declares columns and rows, with the slot of the same name, which Qt Test runs once per row and
 * which fetches those columns by name and type. Two tests make up random notes and use the
 * document parsed from the same note as the reference for the formatted result.
 */
#include "common/TestFifo.h"
#include "common/TestRegistry.h"
#include "common/TestSeed.h"

#include "shared/text/NoteFormatter.h"
#include "shared/text/SafeTextDocument.h"

#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTextCursor>
#include <QTextDocument>
#include <QtTest>

namespace {

// Each style is a separate bit, so styles combine with | and are tested with &: Bold | Underline
// is 1 | 4 = 5. Plain is 0 and sets no bit.
enum NoteFormatterTestStyle { Plain = 0, Bold = 1, Italic = 2, Underline = 4 };

QTextCharFormat noteFormatterTestFormat(int style)
{
    // A property that is not asked for stays unset in the format rather than being set to false or
    // to normal weight.
    QTextCharFormat format;
    if (style & Bold)
        format.setFontWeight(QFont::Bold);
    if (style & Italic)
        format.setFontItalic(true);
    if (style & Underline)
        format.setFontUnderline(true);
    return format;
}

// Builds a document from runs; a run of "\n" starts a new paragraph.
struct NoteFormatterTestRun
{
    QString text;
    // An int and not the enum, because combining two enumerators with | gives an int.
    int style;
};

void noteFormatterTestFill(QTextDocument *document, const QList<NoteFormatterTestRun> &runs)
{
    // A new QTextDocument already holds one empty paragraph, and the cursor starts in it. A
    // leading "\n" run therefore leaves that first paragraph empty and puts the following text in
    // the second.
    QTextCursor cursor(document);
    for (const NoteFormatterTestRun &run : runs) {
        // Only a run that is exactly "\n" takes this branch. Its style becomes the character
        // format of the new paragraph, so a break can be bold or plain independently of the text
        // around it.
        if (run.text == QLatin1String("\n"))
            cursor.insertBlock(QTextBlockFormat(), noteFormatterTestFormat(run.style));
        else
            cursor.insertText(run.text, noteFormatterTestFormat(run.style));
    }
}

} // namespace

// Qt Test runs the private slots as tests, so formatRuns() stands in a plain private section to
// stay a helper. A _data slot must keep the name of its test plus the suffix, or the test runs
// without its rows.
class NoteFormatterTest : public QObject
{
    Q_OBJECT

private:
    static QString formatRuns(const QList<NoteFormatterTestRun> &runs)
    {
        QTextDocument document;
        noteFormatterTestFill(&document, runs);
        return NoteFormatter::format(&document);
    }

private slots:
    void boldParagraphThenPlainText()
    {
        // The run that starts the second paragraph is bold too, so the break belongs inside the
        // bold element, and </b> comes after <br/>.
        QCOMPARE(formatRuns({{"Title", Bold}, {"\n", Bold}, {"text", Plain}}),
                 QStringLiteral("<b>Title<br/></b>text"));
    }

    void startingTogetherOpensBoldFirst()
    {
        // All three styles start at the same character, so position alone can't order them. The
        // expected order is b, i, u, and the end tags mirror it to keep the elements properly
        // nested.
        QCOMPARE(formatRuns({{"x", Bold | Italic | Underline}, {"y", Plain}}),
                 QStringLiteral("<b><i><u>x</u></i></b>y"));
    }

    void nestedRuns()
    {
        QCOMPARE(formatRuns({{"a", Bold}, {"b", Bold | Italic}, {"c", Bold}}),
                 QStringLiteral("<b>a<i>b</i>c</b>"));
    }

    // Ending bold under an open italic element must not end the italics.
    void outerElementEndsBeforeInner()
    {
        // Bold covers "ab" and italic covers "abcd". Closing only the bold would give overlapping
        // tags, so the italic element is closed with it and opened again for "cd".
        QCOMPARE(formatRuns({{"ab", Bold | Italic}, {"cd", Italic}, {"e", Plain}}),
                 QStringLiteral("<b><i>ab</i></b><i>cd</i>e"));
        // The same split with underline, where the reopened style lasts to the end of the document
        // and must still get its end tag.
        QCOMPARE(formatRuns({{"ab", Bold | Underline}, {"cd", Underline}}),
                 QStringLiteral("<b><u>ab</u></b><u>cd</u>"));
    }

    void onlyWeight75IsBold()
    {
        QTextDocument document;
        QTextCursor cursor(&document);
        QTextCharFormat demiBold;
        demiBold.setFontWeight(QFont::DemiBold);
        // DemiBold is heavier than normal text but lighter than QFont::Bold. A check for "heavier
        // than normal" would wrap this x in a bold element and fail here.
        cursor.insertText(QStringLiteral("x"), demiBold);
        QCOMPARE(NoteFormatter::format(&document), QStringLiteral("x"));
    }

    void emptyParagraphsAndBlanksTrimmed()
    {
        // The document has four paragraphs: empty, "  a", empty and empty. Empty ones at either
        // end give no break, and the blanks before the first text go as well.
        QCOMPARE(formatRuns({{"\n", Plain}, {"  a", Plain}, {"\n", Plain}, {"\n", Plain}}),
                 QStringLiteral("a"));
        // Nothing but empty paragraphs gives an empty string. QCOMPARE treats a null and an empty
        // QString as equal, so either one passes.
        QCOMPARE(formatRuns({{"\n", Plain}, {"\n", Plain}}), QString());
        // Trimming stops at the text: an empty paragraph between two others is kept, and a, empty,
        // b gives two breaks in a row.
        QCOMPARE(formatRuns({{"a", Plain}, {"\n", Plain}, {"\n", Plain}, {"b", Plain}}),
                 QStringLiteral("a<br/><br/>b"));
    }

    void textIsEscaped()
    {
        // The "<b>" here is text typed by the user, so it must come out as character references
        // and not as a bold element. Quotation marks are escaped too.
        QCOMPARE(formatRuns({{"a & <b> \"q\"", Plain}}),
                 QStringLiteral("a &amp; &lt;b&gt; &quot;q&quot;"));
    }

    void formatNote_data()
    {
        // The column names and types must match the QFETCH lines in formatNote(), since Qt Test
        // looks the values up by name at run time.
        QTest::addColumn<QString>("note");
        QTest::addColumn<QString>("expected");
        QTest::newRow("plain words trimmed") << "  plain words "
                                             << "plain words";
        // A note already in the stored form must come back character for character; the &amp; must
        // not be escaped again to &amp;amp;.
        QTest::newRow("current markup unchanged") << "<b>x</b> and<br/><i>y</i> &amp; z"
                                                  << "<b>x</b> and<br/><i>y</i> &amp; z";
        QTest::newRow("legacy") << "<m:note><m:bold>x</m:bold><m:br/>y</m:note>"
                                << "<b>x</b><br/>y";
        // The first break sits inside the bold element and stays there, while the second follows
        // it. The two must not be merged or moved across the end tag.
        QTest::newRow("legacy without container")
                << "<m:bold>x<m:linebreak/></m:bold><m:linebreak/>y"
                << "<b>x<br/></b><br/>y";
        // Notes whose only legacy markup is line breaks, and the others
        // next to them that the same breaks do not make such a note.
        QTest::newRow("legacy breaks alone, both spellings")
                << "one<m:linebreak/>two & three<m:br/>four"
                << "one<br/>two &amp; three<br/>four";
        QTest::newRow("legacy breaks at both ends") << "<m:br/>a<m:linebreak/>"
                                                    << "a";
        QTest::newRow("legacy breaks and a legacy style")
                << "a<m:br/>b<m:bold>c</m:bold>"
                << "a<br/>b<b>c</b>";
        // The start form already made the break, so the stray end tag is dropped without making a
        // second one.
        QTest::newRow("legacy breaks and a closed break")
                << "a<m:linebreak/>b</m:linebreak>c"
                << "a<br/>bc";
        // The first "m:" has no "<" before it and is text. Finding it must not stop the search for
        // the real tag further on.
        QTest::newRow("legacy break and the prefix as text first")
                << "m:x<m:br/>y"
                << "m:x<br/>y";
        // "Program:brief" and "Item:bridge" both contain the letters "m:br". Matching the name
        // without its opening "<" would cut these words apart.
        QTest::newRow("legacy markup beside words holding a break's name")
                << "<m:bold>Program:brief</m:bold><m:br/>Item:bridge"
                << "<b>Program:brief</b><br/>Item:bridge";
        QTest::newRow("legacy break written without its slash")
                << "a<m:linebreak>b<m:br/>c"
                << "a<br/>b<br/>c";
        // The end of a paragraph counts as a break only when another paragraph follows, so there
        // is one break and none after "Two".
        QTest::newRow("paragraphs") << "<p>One</p><p>Two</p>"
                                    << "One<br/>Two";
        // The div and the colour have no counterpart in the stored markup and vanish, but their
        // text, the blank between the elements and the underline remain.
        QTest::newRow("other html keeps only styles")
                << "<div><span style=\"color:red\">a</span> <u>c</u></div>"
                << "a <u>c</u>";
        // HTML would treat the line feed as a blank, so in plain text it has to become an explicit
        // break to survive.
        QTest::newRow("plain text with line feed") << "line1\nline2"
                                                   << "line1<br/>line2";
        QTest::newRow("plain text with ampersand") << "Smith & Jones"
                                                   << "Smith &amp; Jones";
        QTest::newRow("empty") << ""
                               << "";
    }

    void formatNote()
    {
        QFETCH(QString, note);
        QFETCH(QString, expected);
        // The result is kept because it is also the input of the second check: formatting must be
        // idempotent, or a note would change each time it was stored.
        const QString formatted = NoteFormatter::format(note);
        QCOMPARE(formatted, expected);
        // The stored form reads back into the same document.
        QCOMPARE(NoteFormatter::format(formatted), formatted);
    }

    // Random notes of words, spaces, line feeds, breaks and the odd special
    // character, plain text and legacy markup: each formats exactly as the
    // document the parser builds from it does, whichever way it is formatted.
    void formatNoteAsItsDocument()
    {
        TestSeed seed;
        // The pieces are joined without separators, so neighbours form new cases, such as an
        // accent combining with the letter before it, "&" running into "&amp;", or blanks of
        // different kinds side by side.
        const QStringList pieces {
                QStringLiteral("word"),      QStringLiteral("Zo\u00eb"),
                QStringLiteral("\u4e2d\u6587"), QStringLiteral("3.5"),
                QStringLiteral(" "),         QStringLiteral("  "),
                QStringLiteral("\n"),        QStringLiteral("<br/>"),
                QStringLiteral("<br>"),      QStringLiteral("<m:linebreak/>"),
                QStringLiteral("<m:bold>b</m:bold>"), QStringLiteral("&amp;"),
                QStringLiteral("&"),         QStringLiteral("'"),
                QStringLiteral("\t"),        QStringLiteral("\u00a0"),
                QStringLiteral("\u2028"),    QStringLiteral("(x)"),
                QStringLiteral("\u0301"),    QStringLiteral("\"")};
        for (int round = 0; round < 2000; ++round) {
            QString note;
            // bounded(8) gives 0 to 7, so a note has one to eight pieces and is never without a
            // piece.
            const int count = 1 + seed.random()->bounded(8);
            for (int i = 0; i < count; ++i)
                note += pieces.at(seed.random()->bounded(pieces.size()));
            // The reference document is prepared in a copy, because the untouched note is what
            // format() gets below and what the failure message prints.
            QString html = note;
            if (NoteFormatter::classifyMarkup(html) == NoteFormatter::LegacyMarkup)
                html = NoteFormatter::legacyMarkupToHtml(html);
            // The parser would collapse a line feed into a blank. Writing it as a break first
            // gives the document the line structure that the note has.
            html.replace(QLatin1Char('\n'), QLatin1String("<br/>"));
            SafeTextDocument document;
            document.setHtml(SafeTextDocument::withBoundedStyles(html));
            // Text with nothing the markup treats specially is kept as it is.
            static const QRegularExpression special(QStringLiteral("[\t\n\r\"&<>]"));
            // The parser would also collapse runs of blanks, so it can't be the reference for text
            // without special characters: "word  3.5" is expected to keep both blanks. trimmed()
            // removes white space at the ends, including U+00A0 and U+2028.
            const QString expected = note.contains(special) ? NoteFormatter::format(&document)
                                                            : note.trimmed();
            // QVERIFY2 leaves the function at the first mismatch, so the message carries the note,
            // the result and the expected text needed to reproduce that round.
            QVERIFY2(NoteFormatter::format(note) == expected,
                     qPrintable(QStringLiteral("%1 -> %2, expected %3")
                                        .arg(note, NoteFormatter::format(note), expected)));
        }
    }

    // The plain-text notes the tagged-line readers make (lines joined from
    // wrapped ones, tabs) are stored without building a document, and as
    // the document would give them.
    void plainTextNoteTakesNoParse_data()
    {
        QTest::addColumn<QString>("text");
        // This row has both a doubled blank and a line feed, so the shortcut must agree with the
        // document on blanks within a line as well as on the break.
        QTest::newRow("two blanks where a line was wrapped")
                << "Author address: Dept of X, London,  UK.\nAuthor ID: ORCID: 0000-0002";
        QTest::newRow("a tab") << "Author address: Dept of X\tLondon\nPMCID: PMC1";
        // The blanks lie on both sides of the line feed, next to the break and not at the ends of
        // the note, so trimming the whole string does not cover them.
        QTest::newRow("blanks at a line's start and before its end")
                << "Author address: Dept of X  \n   Author address: Oslo";
        QTest::newRow("blanks around an ampersand")
                << "Author address: Obstetrics  &  Gynecology, King's College";
    }

    void plainTextNoteTakesNoParse()
    {
        QFETCH(QString, text);
        // The text first goes through the import step, and the resulting note, not the raw text,
        // is given both to the shortcut and to the document.
        const QString note = NoteFormatter::fromImportedText(text);
        QString stored;
        // The return value tells whether the shortcut handled the note at all. It is checked
        // before stored is compared, so a refusal is reported as such and not as a wrong result.
        QVERIFY2(NoteFormatter::formatWithoutParser(note, stored), qPrintable(note));
        SafeTextDocument document;
        document.setHtml(note);
        QCOMPARE(stored, NoteFormatter::format(&document));
    }

    // Random stored markup, elements nested and not, closed and not: each
    // formats exactly as the document the parser builds from it.
    void storedMarkupFormatsAsItsDocument()
    {
        TestSeed seed;
        QRandomGenerator *random = seed.random();
        const QStringList pieces {QStringLiteral("w"),     QStringLiteral("ord"),
                                  QStringLiteral(" "),     QStringLiteral("&amp;"),
                                  QStringLiteral("&lt;"),  QStringLiteral("&quot;"),
                                  QStringLiteral("<br/>"), QString::fromUtf8("\u5b57"),
                                  QStringLiteral("<b>"),   QStringLiteral("<i>"),
                                  QStringLiteral("<u>"),   QStringLiteral("</b>"),
                                  QStringLiteral("</i>"),  QStringLiteral("</u>")};
        for (int round = 0; round < 2000; ++round) {
            QString note;
            // Holds the letter of every start tag in order, used as a stack. End tags drawn at
            // random do not remove letters, so "<b>w</b>" still leaves "b" and may get a second
            // </b>, which is one of the unbalanced cases wanted here.
            QString open;
            const int count = 1 + random->bounded(16);
            for (int i = 0; i < count; ++i) {
                const QString piece = pieces.at(random->bounded(pieces.size()));
                note += piece;
                // Of the pieces, only <b>, <i> and <u> are three characters long and start with
                // "<"; the end tags have four and <br/> has five. The character at index 1 is then
                // the element's letter.
                if (piece.size() == 3 && piece.startsWith(QLatin1Char('<')))
                    open += piece.at(1);
            }
            // Most close what they opened, innermost first.
            if (random->bounded(4) != 0) {
                // Taking letters from the back closes the innermost element first: "bi" appends
                // </i></b>. This is skipped in about one round of four, leaving elements open at
                // the end of the note.
                while (!open.isEmpty()) {
                    note += QStringLiteral("</%1>").arg(open.back());
                    open.chop(1);
                }
            }
            // The note goes to the parser unchanged, since none of the pieces is a line feed or
            // legacy markup that would have to be converted first.
            SafeTextDocument document;
            document.setHtml(note);
            // Text with nothing the markup treats specially is kept as it is.
            const QString expected = note.contains(QLatin1Char('<')) || note.contains(QLatin1Char('&'))
                    ? NoteFormatter::format(&document)
                    : note.trimmed();
            QVERIFY2(NoteFormatter::format(note) == expected,
                     qPrintable(QStringLiteral("%1 -> %2, expected %3")
                                        .arg(note, NoteFormatter::format(note), expected)));
        }
    }

    void classifyMarkup_data()
    {
        QTest::addColumn<QString>("note");
        // The kind is stored as an int, which Qt Test can already hold in a column and print, so
        // the enum needs no registration as a metatype.
        QTest::addColumn<int>("kind");
        QTest::newRow("legacy") << "<m:note><m:bold>x</m:bold></m:note>"
                                << int(NoteFormatter::LegacyMarkup);
        QTest::newRow("legacy break") << "a<m:br>b" << int(NoteFormatter::LegacyMarkup);
        QTest::newRow("self-closing legacy break")
                << "a<m:linebreak/>b" << int(NoteFormatter::LegacyMarkup);
        QTest::newRow("legacy bold without container")
                << "<m:bold>x</m:bold>" << int(NoteFormatter::LegacyMarkup);
        // Tag names are matched without regard to case, and a start tag counts even though nothing
        // closes it.
        QTest::newRow("upper-case paragraph") << "a<P>b" << int(NoteFormatter::HtmlMarkup);
        // An end tag on its own is enough to make the note HTML.
        QTest::newRow("closing cell") << "a</TD>" << int(NoteFormatter::HtmlMarkup);
        // A break occurs in otherwise plain notes, so it does not by itself make the note HTML.
        QTest::newRow("self-closing break") << "a<br/>b" << int(NoteFormatter::PlainTextMarkup);
        QTest::newRow("link with attributes")
                << "<a href=\"x\">y" << int(NoteFormatter::PlainTextMarkup);
        QTest::newRow("text") << "plain" << int(NoteFormatter::PlainTextMarkup);
    }

    void classifyMarkup()
    {
        QFETCH(QString, note);
        QFETCH(int, kind);
        QCOMPARE(int(NoteFormatter::classifyMarkup(note)), kind);
    }

    void legacyMarkup_data()
    {
        QTest::addColumn<QString>("note");
        QTest::addColumn<QString>("expected");
        QTest::newRow("note") << "<m:note><m:bold>x</m:bold><m:br/>y</m:note>"
                              << "<b>x</b><br/>y";
        // Alignment has no counterpart and only its tags go. No break takes their place, so the
        // two texts end up side by side.
        QTest::newRow("alignment") << "<m:center>a</m:center><m:left>b</m:left>"
                                   << "ab";
        // The slash of an empty element is carried over, so <m:bold/> becomes <b/> and not a start
        // tag that would make the following text bold.
        QTest::newRow("styles") << "<m:italic>i</m:italic><m:underline>u</m:underline><m:bold/>"
                                << "<i>i</i><u>u</u><b/>";
        // Four spellings appear, and each gives exactly one break, including the start and end
        // pair, which must not count twice.
        QTest::newRow("breaks") << "a<m:linebreak>b<m:linebreak/>c<m:br></m:br>d"
                                << "a<br/>b<br/>c<br/>d";
        // "m:linebreak/" stands directly before the "<" of the end tag, but no "<" precedes it, so
        // it stays as text while the container around it is removed.
        QTest::newRow("words holding a break's name")
                << "<m:note>Program:brief<m:br/>Item:bridge, m:linebreak/</m:note>"
                << "Program:brief<br/>Item:bridge, m:linebreak/";
    }

    void legacyMarkup()
    {
        QFETCH(QString, note);
        QFETCH(QString, expected);
        QCOMPARE(NoteFormatter::legacyMarkupToHtml(note), expected);
    }

    void plainText_data()
    {
        QTest::addColumn<QString>("note");
        QTest::addColumn<QString>("expected");
        QTest::newRow("break") << "a<br/>b"
                               << "a\nb";
        QTest::newRow("upper-case break") << "a<BR/>b"
                                          << "a\nb";
        // Stored notes are escaped; exports must show the characters.
        QTest::newRow("entities decoded") << "<b>x</b> &amp; y"
                                          << "x & y";
        // Decimal 233 and hexadecimal E9 are the same character, é, whose UTF-8 bytes are C3 A9,
        // hence the pair repeated in the expected text.
        QTest::newRow("all escapes") << "&lt;a&gt; &quot;q&quot; &apos;s&apos; &#233;&#xE9;"
                                     << QString::fromUtf8("<a> \"q\" 's' \xc3\xa9\xc3\xa9");
        // Decoding must be a single pass. Decoding the result again, or replacing &amp; before the
        // other references, would turn this into "<".
        QTest::newRow("decoded once") << "&amp;lt;"
                                      << "&lt;";
        // A reference that is not decoded stays exactly as written, so nothing of the note is
        // lost.
        QTest::newRow("unknown entity kept") << "&nbsp;&#0;"
                                             << "&nbsp;&#0;";
        // Only the start tag carries attributes, so it remains while the bare </a> is removed.
        QTest::newRow("tags with attributes stay") << "<a href=\"u\">l</a>"
                                                   << "<a href=\"u\">l";
    }

    void plainText()
    {
        QFETCH(QString, note);
        QFETCH(QString, expected);
        QCOMPARE(NoteFormatter::noteToPlainText(note), expected);
    }

    void emptiness_data()
    {
        QTest::addColumn<QString>("note");
        QTest::addColumn<bool>("empty");
        QTest::newRow("nothing") << "" << true;
        QTest::newRow("break only") << "<br/>" << true;
        // Formatting and breaks around nothing but blanks do not count as content.
        QTest::newRow("blank bold") << "<b> </b><br/> " << true;
        QTest::newRow("text") << "<b>x</b>" << false;
    }

    void emptiness()
    {
        QFETCH(QString, note);
        QFETCH(bool, empty);
        QCOMPARE(NoteFormatter::isEmpty(note), empty);
    }

    // Markup names style sheets to load; a note loads none of them, as an
    // import or as stored text. The sheet here would make the text bold; the
    // FIFO would hold a reader until a writer came.
    void markupLoadsNothingItNames_data()
    {
        QTest::addColumn<QString>("note");
        QTest::addColumn<bool>("imported");
        QTest::addColumn<bool>("fifo");
        // %1 is filled in by the test itself, because the temporary directory and its path do not
        // exist until a row runs.
        const QString link = QStringLiteral(
                "<link rel=\"stylesheet\" type=\"text/css\" href=\"%1\"/><p>a</p>");
        const QString import = QStringLiteral("<style>@import url(\"%1\");</style><p>a</p>");
        for (const bool fifo : {false, true}) {
            const char *target = fifo ? "FIFO" : "sheet";
            QTest::addRow("imported, linked %s", target) << link << true << fifo;
            QTest::addRow("imported, @import of a %s", target) << import << true << fifo;
            QTest::addRow("stored, linked %s", target) << link << false << fifo;
            QTest::addRow("stored, @import of a %s", target) << import << false << fifo;
        }
    }

    void markupLoadsNothingItNames()
    {
        QFETCH(QString, note);
        QFETCH(bool, imported);
        QFETCH(bool, fifo);
        // Declared before the file and the FIFO, so it is destroyed after them, when its contents
        // are no longer in use.
        QTemporaryDir dir;
        QFile sheet(dir.filePath(QStringLiteral("bold.css")));
        QVERIFY(sheet.open(QIODevice::WriteOnly));
        sheet.write("p { font-weight: bold; }");
        // Closing writes the buffered rule to disk. Otherwise a loader could find an empty sheet,
        // and the test would pass although the sheet was read.
        sheet.close();
        TestFifo pipe(dir.filePath(QStringLiteral("pipe.css")), 500);
        QVERIFY(pipe.isMade());
        const QString markup
                = note.arg(QUrl::fromLocalFile(fifo ? pipe.path() : sheet.fileName()).toString());
        // Had the sheet been applied, the result would be "<b>a</b>". The FIFO rows can't show a
        // read this way, since no style comes out of the pipe, so they depend on the check that
        // follows.
        QCOMPARE(imported ? NoteFormatter::fromImportedText(markup) : NoteFormatter::format(markup),
                 QStringLiteral("a"));
        QVERIFY(!pipe.wasWaitedOn());
    }

    // Markup too large or too deep for the HTML parser to read in
    // proportionate time is kept as its text, with a warning; markup within
    // the limits keeps its formatting.
    void hugeOrDeepMarkupIsKeptAsText_data()
    {
        QTest::addColumn<QString>("note");
        QTest::addColumn<bool>("imported");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<bool>("keptAsText");
        // Each pair adds two levels, so 20 pairs nest 40 elements and 500 pairs nest 1000.
        const auto nested = [](int pairs) {
            return QStringLiteral("<b><i>").repeated(pairs) + QStringLiteral("deep")
                    + QStringLiteral("</i></b>").repeated(pairs);
        };
        // 5 MB of text with markup in it.
        const int words = 5 * 1024 * 1024 / 17;
        const QString large = QStringLiteral("<p>")
                + QStringLiteral("word <b>bold</b> ").repeated(words) + QStringLiteral("</p>");
        const QString largeText = QStringLiteral("word bold ").repeated(words).trimmed();
        for (const bool imported : {true, false}) {
            const char *kind = imported ? "imported" : "stored";
            QTest::addRow("%s, 50000 nested <b><i>", kind)
                    << nested(50000) << imported << "deep" << true;
            QTest::addRow("%s, 5 MB", kind) << large << imported << largeText << true;
            // Well within the limits, so the formatting survives, but bold inside bold adds
            // nothing, and the 20 pairs shrink to a single one.
            QTest::addRow("%s, 20 nested <b><i>", kind)
                    << nested(20) << imported << "<b><i>deep</i></b>" << false;
            // Dropping the styles must not run the lines together: paragraph ends and <br> still
            // give breaks, and the ampersand is still stored escaped.
            QTest::addRow("%s, breaks and references past the limit", kind)
                    << nested(500) + QStringLiteral("<p>x &amp; y</p><p>z<br>w</p>") << imported
                    << "deep<br/>x &amp; y<br/>z<br/>w" << true;
            // The items have no end tags, so each <li> has to start a new line by itself.
            QTest::addRow("%s, unclosed items past the limit", kind)
                    << nested(500) + QStringLiteral("<ul><li>item 0<li>item 1<li>item 2</ul>")
                    << imported << "deep<br/>item 0<br/>item 1<br/>item 2" << true;
            // 120 kB of end tags that close nothing leave every <b> open.
            QTest::addRow("%s, 15000 <b> each followed by </x>", kind)
                    << QStringLiteral("<b>x</x>").repeated(15000) << imported
                    << QStringLiteral("x").repeated(15000) << true;
            // Paragraphs the parser ends by itself are no nesting.
            QTest::addRow("%s, 200 unclosed paragraphs", kind)
                    << QStringLiteral("<p><b>a</b>").repeated(200) << imported
                    << "<b>" + QStringLiteral("a<br/>").repeated(199) + "a</b>" << false;
        }
        // The bullet is not bold, so every item gets a bold element of its own. The break after an
        // item falls inside its element, and the last item has none.
        QTest::newRow("imported, 200 unclosed items")
                << QStringLiteral("<ul>") + QStringLiteral("<li><b>a</b>").repeated(200) << true
                << QStringLiteral("\u2022 <b>a<br/></b>").repeated(199) + "\u2022 <b>a</b>"
                << false;
    }

    void hugeOrDeepMarkupIsKeptAsText()
    {
        QFETCH(QString, note);
        QFETCH(bool, imported);
        QFETCH(QString, expected);
        QFETCH(bool, keptAsText);
        // This has to come before the conversion that logs the warning. It also acts as a check,
        // because Qt Test fails the test if an expected message never arrives.
        if (keptAsText)
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("plain text")));
        const QString converted
                = imported ? NoteFormatter::fromImportedText(note) : NoteFormatter::format(note);
        // The result can run to millions of characters, so only its first 200 go into the failure
        // message.
        QVERIFY2(converted == expected, qPrintable(converted.left(200)));
    }

    void equality_data()
    {
        QTest::addColumn<QString>("a");
        QTest::addColumn<QString>("b");
        QTest::addColumn<bool>("equal");
        QTest::newRow("empty and break") << ""
                                         << "<br/>" << true;
        QTest::newRow("empty and text") << ""
                                        << "x" << false;
        QTest::newRow("bold and plain") << "<b>x</b>"
                                        << "x" << false;
        // Notes are compared by what they say once formatted, so different markup for the same
        // text and style counts as equal.
        QTest::newRow("legacy and current") << "<m:note><m:bold>x</m:bold></m:note>"
                                            << "<b>x</b>" << true;
        QTest::newRow("paragraph and text") << "<p>x</p>"
                                            << "x" << true;
        QTest::newRow("case matters") << "X"
                                      << "x" << false;
    }

    void equality()
    {
        QFETCH(QString, a);
        QFETCH(QString, b);
        QFETCH(bool, equal);
        QCOMPARE(NoteFormatter::isEqual(a, b), equal);
        // The rows give each pair in one order only, so the swapped call checks that the
        // comparison is symmetric.
        QCOMPARE(NoteFormatter::isEqual(b, a), equal);
    }
};

// The class with Q_OBJECT is defined in this .cpp and not in a header, so the moc output has to be
// included below, after the class definition.
CORVANTA_TEST_CLASS(NoteFormatterTest)
#include "tst_NoteFormatter.moc"
