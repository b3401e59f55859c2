#include "common/HostileStyleNotes.h"
#include "common/NestedTableNotes.h"
#include "common/StyledNote.h"
#include "common/TestRegistry.h"
#include "common/TestSeed.h"

#include "shared/text/SafeTextDocument.h"

#include <QAbstractTextDocumentLayout>
#include <QElapsedTimer>
#include <QGlyphRun>
#include <QRawFont>
#include <QRegularExpression>
#include <QTextBlock>
#include <QTextLayout>
#include <QTextCursor>
#include <QTextOption>
#include <QtTest>

namespace {

// What Qt's HTML parser does with style elements, for markup without the
// elements it places by rule (paragraphs, items, tables): the text of a
// style element while it is the last node, read as a sheet at every end
// tag, and the declarations the styler then copies for every element opened
// after a reading, from the rules that match it or one of its ancestors.
// A rule counts as matching every element of its selector's name, and every
// element when the selector names none.
struct StyleReading
{
    int sheets = 0;
    qint64 sheetCharacters = 0;
    qint64 selectors = 0;
    qint64 copiedDeclarations = 0;
};

StyleReading readStylesAsTheParser(const QString &html)
{
    StyleReading reading;
    // The declarations of the selectors read, by the name they match.
    QHash<QString, qint64> declarations;
    QStringList open;
    bool styleLast = false;
    QString styleText;
    int pos = 0;
    const auto readWord = [&] {
        const int start = pos;
        while (pos < html.size() && !QStringLiteral("<>= \t\n/").contains(html.at(pos)))
            ++pos;
        return SafeTextDocument::decodeCharacterReferences(html.mid(start, pos - start)).toLower();
    };
    const auto readSheet = [&] {
        ++reading.sheets;
        reading.sheetCharacters += styleText.size();
        static const QRegularExpression rule(QStringLiteral("([^{}]*)\\{([^{}]*)\\}"));
        QRegularExpressionMatchIterator it = rule.globalMatch(styleText);
        while (it.hasNext()) {
            const QRegularExpressionMatch match = it.next();
            for (const QString &selector : match.captured(1).split(QLatin1Char(','))) {
                static const QRegularExpression name(QStringLiteral("^\\s*([A-Za-z0-9]*)"));
                declarations[name.match(selector).captured(1).toLower()]
                        += match.captured(2).count(QLatin1Char(':'));
                ++reading.selectors;
            }
        }
    };
    while (pos < html.size()) {
        const QChar c = html.at(pos++);
        if (c != QLatin1Char('<')) {
            if (styleLast)
                styleText += c;
            continue;
        }
        if (html.midRef(pos).startsWith(QLatin1String("!-"))) {
            const int end = html.indexOf(QLatin1String("-->"), pos);
            pos = end < 0 ? html.size() : end + 3;
            continue;
        }
        if (html.at(pos) == QLatin1Char('/')) {
            if (styleLast)
                readSheet();
            ++pos;
            const QString name = readWord();
            pos = html.indexOf(QLatin1Char('>'), pos) + 1;
            const int at = open.lastIndexOf(name);
            if (at >= 0) {
                open.erase(open.begin() + at, open.end());
                styleLast = false;
            }
            if (pos == 0)
                break;
            continue;
        }
        const QString name = readWord();
        const int end = html.indexOf(QLatin1Char('>'), pos);
        const bool selfClosed = end > 0 && html.at(end - 1) == QLatin1Char('/');
        pos = end < 0 ? html.size() : end + 1;
        open.append(name);
        for (const QString &element : qAsConst(open))
            reading.copiedDeclarations
                    += declarations.value(QString()) + declarations.value(element);
        styleLast = !selfClosed && name == QLatin1String("style");
        styleText.clear();
        if (selfClosed || QStringList {"br", "img", "hr", "meta"}.contains(name))
            open.removeLast();
    }
    return reading;
}

// Per character of the document, whether it is italic ('i') or not ('-').
QByteArray italicCharacters(const QTextDocument &document)
{
    QByteArray italic;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            italic += QByteArray(fragment.length(), fragment.charFormat().fontItalic() ? 'i' : '-');
        }
        italic += '\n';
    }
    return italic;
}

// What the document shows, laid out 300 pixels wide: per run of glyphs of
// one face, the face (its name table, size, weight and slant) and the
// glyphs. Runs of the same face one after the other count as one.
struct ShownRun
{
    QByteArray face;
    QVector<quint32> glyphs;
    bool operator==(const ShownRun &other) const
    {
        return face == other.face && glyphs == other.glyphs;
    }
};

QByteArray faceOf(const QRawFont &font)
{
    // An oblique face asked for in italic says either.
    return font.fontTable("name") + QByteArray::number(font.pixelSize()) + ' '
            + QByteArray::number(font.weight())
            + (font.style() == QFont::StyleNormal ? " upright" : " slanted");
}

QVector<ShownRun> shownRuns(QTextDocument &document)
{
    document.setPageSize(QSizeF(300, -1));
    document.documentLayout()->documentSize();
    QVector<ShownRun> runs;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        const QTextLayout *layout = block.layout();
        for (int i = 0; i < layout->lineCount(); ++i) {
            for (const QGlyphRun &run : layout->lineAt(i).glyphRuns()) {
                const QByteArray face = faceOf(run.rawFont());
                if (!runs.isEmpty() && runs.constLast().face == face)
                    runs.last().glyphs += run.glyphIndexes();
                else
                    runs.append({face, run.glyphIndexes()});
            }
        }
    }
    return runs;
}

// The family of the face Qt shows the character from, when that is not the
// font's own face and has a glyph for it.
QString fallbackFamily(const QString &character, const QFont &font)
{
    QTextLayout layout(character, font);
    layout.beginLayout();
    const QTextLine line = layout.createLine();
    layout.endLayout();
    const QList<QGlyphRun> runs = line.glyphRuns();
    if (runs.size() == 1 && runs.first().glyphIndexes().value(0) != 0
        && faceOf(runs.first().rawFont()) != faceOf(QRawFont::fromFont(font)))
        return runs.first().rawFont().familyName();
    return QString();
}

// Characters of a few blocks that the font has no glyph for and that Qt
// shows from another face, the same upright and in italic, or from other
// families then (where Qt's order of the fallback families differs); the
// families they show from go to *families.
QString fallbackCharacters(const QFont &font, bool sameInItalic, QStringList *families)
{
    const QRawFont own = QRawFont::fromFont(font);
    QFont italic = font;
    italic.setItalic(true);
    QString found;
    for (const uint code : {0x02ef, 0x2312, 0x27c2, 0x2a03, 0xa72c, 0x6f22, 0x5b57}) {
        if (own.supportsCharacter(code))
            continue;
        const QString character = QString::fromUcs4(&code, 1);
        const QString family = fallbackFamily(character, font);
        const QString italicFamily = fallbackFamily(character, italic);
        if (family.isEmpty() || italicFamily.isEmpty() || (family == italicFamily) != sameInItalic)
            continue;
        found += character;
        families->append(family);
    }
    return found;
}

// Characters of a few blocks, one beyond the first plane, that no font
// has a glyph for.
QString glyphlessCharacters(const QFont &font)
{
    QString found;
    for (const uint code : {0x6f22, 0x5b57, 0xa980, 0x11013}) {
        const QString character = QString::fromUcs4(&code, 1);
        QTextLayout layout(character, font);
        layout.beginLayout();
        const QTextLine line = layout.createLine();
        layout.endLayout();
        const QList<QGlyphRun> runs = line.glyphRuns();
        if (runs.size() == 1 && runs.first().glyphIndexes() == QVector<quint32> {0})
            found += character;
    }
    return found;
}

} // namespace

class SafeTextDocumentTest : public QObject
{
    Q_OBJECT

private slots:
    // The depth counted is the depth Qt's HTML parser builds from the same
    // markup: every deep row here is markup the parser nests (and reads in
    // time growing with the square of its length), every shallow row
    // markup it keeps flat.
    void nestingDepthFollowsTheParser_data()
    {
        QTest::addColumn<QString>("markup");
        QTest::addColumn<int>("depth");
        const int past = SafeTextDocument::MaxHtmlDepth + 1;
        const auto times = [](const char *unit, int count) {
            return QString::fromUtf8(unit).repeated(count);
        };
        QTest::newRow("end tags that close nothing") << times("<b></x>", 20000) << past;
        QTest::newRow("end tag of an element not open") << times("<b>x</i>", 100) << past;
        QTest::newRow("closed elements") << times("<b>x</b>", 1000) << 1;
        QTest::newRow("end tag in another case") << times("<B>x</b>", 1000) << 1;
        QTest::newRow("end tag closing the elements inside")
                << times("<div><b><i>x</div>", 1000) << 3;
        QTest::newRow("unclosed paragraphs") << times("<p>x", 1000) << 1;
        QTest::newRow("paragraph ending an open bold") << times("<p><b>x", 1000) << 2;
        QTest::newRow("unclosed items") << "<ul>" + times("<li>x", 500) << 2;
        QTest::newRow("unclosed cells") << "<table><tr>" + times("<td>x", 1000) << 3;
        QTest::newRow("unclosed rows") << "<table>" + times("<tr><td>x", 1000) << 3;
        QTest::newRow("cells without a table") << times("<td>x", 1000) << 3;
        QTest::newRow("breaks, images, rules") << times("<br><img><hr><meta>", 100) << 0;
        QTest::newRow("self-closed") << times("<b/><i a=1/>", 1000) + "x" << 0;
        // What the parser nests although HTML would not.
        QTest::newRow("item inside bold inside item") << "<ul>" + times("<li><b>x", 100) << past;
        QTest::newRow("paragraph inside a division") << times("<div><p>x", 100) << past;
        QTest::newRow("options") << times("<option>x", 100) << past;
        QTest::newRow("inputs") << times("<input>", 100) << past;
        QTest::newRow("slash inside a value") << times("<b a=1/b>", 100) << past;
        // Tags read the parser's way.
        QTest::newRow("end tag inside a quoted value") << times("<b title=\"></b>\">", 100) << past;
        QTest::newRow("escaped single quote") << times("<b a='x\\'></b>'>", 100) << past;
        QTest::newRow("space before the name") << times("< b>", 100) << past;
        QTest::newRow("end tag inside a comment") << times("<b><!--</b>-->", 100) << past;
        QTest::newRow("comment opened by one dash") << times("<b><!-</b>-->", 100) << past;
        QTest::newRow("name beginning like a break") << times("<br-x>", 100) << past;
        QTest::newRow("character reference in a name") << times("<b><&#98;></b>", 100) << past;
        QTest::newRow("space after the slash") << times("<b>x</ b>", 100) << past;
        // A self-closed paragraph or cell still ends the inline elements of
        // the one open, as an open one would.
        QTest::newRow("self-closed paragraph") << times("<p><b>x<p/><i>", 100) << past;
        QTest::newRow("self-closed cell") << "<table><tr>" + times("<td><b>x<td/><i>", 100) << 4;
    }

    void nestingDepthFollowsTheParser()
    {
        QFETCH(QString, markup);
        QFETCH(int, depth);
        QCOMPARE(SafeTextDocument::nestingDepth(markup), depth);
    }

    // Past these counts the parser's time grows with their square.
    void limits_data()
    {
        QTest::addColumn<QString>("markup");
        QTest::addColumn<bool>("within");
        const int items = SafeTextDocument::MaxHtmlListItems;
        const int images = SafeTextDocument::MaxHtmlImages;
        const auto list = [](int count) {
            return QStringLiteral("<ul>") + QStringLiteral("<li>x</li>").repeated(count)
                    + QStringLiteral("</ul>");
        };
        QTest::newRow("items at the limit") << list(items) << true;
        QTest::newRow("items past the limit") << list(items + 1) << false;
        QTest::newRow("images at the limit") << QStringLiteral("<img>").repeated(images) << true;
        QTest::newRow("images past the limit")
                << QStringLiteral("<img src=a>").repeated(images + 1) << false;
        QTest::newRow("120 kB of end tags closing nothing")
                << QStringLiteral("<b></x>").repeated(20000) << false;
        QTest::newRow("1,000 unclosed paragraphs") << QStringLiteral("<p>x").repeated(1000) << true;
        // Tables as the layout pays for them: a note's own tables are read
        // as HTML, nested ones only while their layout stays short.
        QString rows;
        for (int i = 0; i < 1000; ++i)
            rows += QStringLiteral("<tr><td>a</td><td>b</td></tr>");
        const QString table = QStringLiteral("<table>") + rows + QStringLiteral("</table>");
        QTest::newRow("a table of 1,000 rows") << table << true;
        QTest::newRow("a table of 1,000 rows in another") << nestedTableNote(1, table) << true;
        QTest::newRow("3 nested tables around a page of text")
                << nestedTableNote(3, QStringLiteral("word ").repeated(2000)) << true;
        QTest::newRow("7 nested tables") << nestedTableNote(7) << true;
        for (const QPair<QString, QString> &note : nestedTableNotes())
            QTest::newRow(qPrintable(note.first)) << note.second << false;
        QTest::newRow("21 nested tables, their rows left open")
                << QStringLiteral("<table><tr><td>").repeated(21) + QStringLiteral("x") << false;
    }

    void limits()
    {
        QFETCH(QString, markup);
        QFETCH(bool, within);
        if (!within)
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("plain text")));
        QCOMPARE(SafeTextDocument::isWithinLimits(markup), within);
    }

    // The 131 kB note of 4,000 rules over 8,000 elements the styler would
    // match against each other (a minute of work): its rules are dropped, as
    // they are past what the editor shows, and it converts at once.
    void styleSheetsAreBounded_data()
    {
        QTest::addColumn<QString>("rule");
        QTest::newRow("class and descendant") << QStringLiteral(".q%1 i{color:red}");
        QTest::newRow("universal") << QStringLiteral("* .q%1 *{color:red}");
        QTest::newRow("universal alone") << QStringLiteral("*{color:red}");
    }

    void styleSheetsAreBounded()
    {
        QFETCH(QString, rule);
        int ruleCount = 0;
        const QString note = styledNote(rule, &ruleCount);
        QVERIFY(ruleCount >= 3000);

        QElapsedTimer timer;
        timer.start();
        SafeTextDocument document;
        QVERIFY(document.setBoundedHtml(note));
        QVERIFY2(timer.elapsed() < 5000, QByteArray::number(timer.elapsed()).constData());
        const QTextCursor italic = document.find(QStringLiteral("x"));
        QVERIFY(!italic.isNull());
        QVERIFY(italic.charFormat().fontItalic());
        QVERIFY(italic.charFormat().foreground().color() != QColor(Qt::red));
    }

    // Each note's style elements reach the parser as at most one sheet each,
    // of at most the rules kept, whose declarations the styler copies within
    // the bound over all the note's elements: as the parser reads the
    // markup the filter passes on, not as the filter reads it.
    void stylesAreBoundedAsTheParserReadsThem_data()
    {
        QTest::addColumn<QString>("markup");
        for (const QPair<QString, QString> &note : hostileStyleNotes())
            QTest::newRow(qPrintable(note.first)) << note.second;
    }

    void stylesAreBoundedAsTheParserReadsThem()
    {
        QFETCH(QString, markup);
        QVERIFY(SafeTextDocument::isWithinLimits(markup));
        const StyleReading reading
                = readStylesAsTheParser(SafeTextDocument::withBoundedStyles(markup));
        QVERIFY2(reading.sheets <= SafeTextDocument::MaxStyleRules,
                 QByteArray::number(reading.sheets).constData());
        QVERIFY2(reading.selectors
                         <= SafeTextDocument::MaxStyleRules * SafeTextDocument::MaxStyleSelectors,
                 QByteArray::number(reading.selectors).constData());
        QVERIFY2(reading.sheetCharacters <= SafeTextDocument::MaxStyleRules
                                 * (SafeTextDocument::MaxStyleAttributeLength + 100),
                 QByteArray::number(reading.sheetCharacters).constData());
        QVERIFY2(reading.copiedDeclarations <= SafeTextDocument::MaxStyleCost,
                 QByteArray::number(reading.copiedDeclarations).constData());
    }

    // Trying a rule on an element walks the chain of its ancestors: one rule
    // over thousands of runs deep in divisions costs each run its chain, and
    // is dropped where a shallow note of the same runs keeps it.
    void aRuleCostsEachElementItsAncestors_data()
    {
        QTest::addColumn<int>("depth");
        QTest::addColumn<bool>("kept");
        QTest::newRow("runs at the top") << 0 << true;
        QTest::newRow("runs in 60 nested divisions") << 60 << false;
    }

    void aRuleCostsEachElementItsAncestors()
    {
        QFETCH(int, depth);
        QFETCH(bool, kept);
        const QString markup = QStringLiteral("<style>i{color:red}</style>")
                + QStringLiteral("<div>").repeated(depth)
                + QStringLiteral("<i>x</i> ").repeated(5000) + QStringLiteral("</div>").repeated(depth);
        QVERIFY(SafeTextDocument::isWithinLimits(markup));
        const QString bounded = SafeTextDocument::withBoundedStyles(markup);
        QCOMPARE(bounded.contains(QLatin1String("color:red")), kept);
        QTextDocument raw;
        raw.setHtml(markup);
        QTextDocument filtered;
        filtered.setHtml(bounded);
        QCOMPARE(filtered.toPlainText(), raw.toPlainText());
        QCOMPARE(italicCharacters(filtered), italicCharacters(raw));
    }

    // The style elements are cut, the rest of the markup reads as before:
    // the same text shows, the same runs are italic.
    void boundingStylesKeepsTheText_data()
    {
        QTest::addColumn<QString>("markup");
        QTest::newRow("end tags closing nothing")
                << "<style>i{color:red}</x></x></style><p>a <i>b</i></p>";
        QTest::newRow("text after them") << "<style>i{color:red}</x>b{}</x></style><i>b</i> c";
        QTest::newRow("never closed") << "<style>i{color:red}</x>b{}<b>hidden</b></style>shown";
        QTest::newRow("never closed, rules dropped") << "<style>* i{}</x>x<i>hidden</i>";
        QTest::newRow("closed by its division") << "<div><style>i{color:red}</x></div><i>a</i> b";
        QTest::newRow("dropped, closed by its division")
                << "<div><style>div i{color:red}</x></div><i>a</i> b";
        QTest::newRow("dropped, closed itself") << "a<style>* {color:red}</x></style><i>b</i>";
        QTest::newRow("comments") << "<style>i{color:red}<!--</style>--></x></style><i>a</i>";
        QTest::newRow("name by reference") << "<st&#121;le>i{}</x></style><i>a</i>";
        QTest::newRow("style attribute on the style")
                << "<style style=\"color:red\">* {}</style><i>a</i>";
        QTest::newRow("several") << "<style>i{}</style>a<style>b{}</x></style><b>c</b>";
        QTest::newRow("empty, inside another, closed with their parent")
                << "<i><style><style></i>shown";
    }

    void boundingStylesKeepsTheText()
    {
        QFETCH(QString, markup);
        QTextDocument raw;
        raw.setHtml(markup);
        QTextDocument bounded;
        bounded.setHtml(SafeTextDocument::withBoundedStyles(markup));
        QCOMPARE(bounded.toPlainText(), raw.toPlainText());
        QCOMPARE(italicCharacters(bounded), italicCharacters(raw));
    }

    // Random markup of style elements, end tags that close nothing,
    // comments, rules and text: what reaches the parser stays within the
    // bounds, and the text and its italic runs read as without the filter.
    void randomStyleMarkupIsBoundedAndKeepsItsText()
    {
        TestSeed seed;
        // Outside style elements, and inside them before they end.
        const QStringList pieces {
                QStringLiteral("<style>"),  QStringLiteral("</style>"),
                QStringLiteral("</x>"),     QStringLiteral("<div>"),
                QStringLiteral("</div>"),   QStringLiteral("<i>"),
                QStringLiteral("</i>"),     QStringLiteral("<b>"),
                QStringLiteral("</b>"),     QStringLiteral("<br>"),
                QStringLiteral("<!--c-->"), QStringLiteral("<style/>"),
                QStringLiteral("word "),    QStringLiteral("<i>x</i>").repeated(20)};
        const QStringList inside {QStringLiteral("</x>"),
                                  QStringLiteral("</i>"),
                                  QStringLiteral("</div>"),
                                  QStringLiteral("</style>"),
                                  QStringLiteral("<!--c-->"),
                                  QStringLiteral("i{color:red}"),
                                  QStringLiteral("div,b{color:blue}"),
                                  QStringLiteral("div i{color:red}"),
                                  QStringLiteral("*{color:red}"),
                                  QStringLiteral("word "),
                                  QStringLiteral("i&#123;color:green&#125;")};
        const auto pick = [&](const QStringList &from) {
            return from.at(seed.random()->bounded(from.size()));
        };
        for (int round = 0; round < 100; ++round) {
            QString markup;
            const int runs = 1 + seed.random()->bounded(20);
            for (int run = 0; run < runs; ++run) {
                const bool style = seed.random()->bounded(2) == 0;
                if (style)
                    markup += QStringLiteral("<style>");
                const int length = seed.random()->bounded(100);
                for (int i = 0; i < length; ++i)
                    markup += pick(style ? inside : pieces);
            }
            const QString bounded = SafeTextDocument::withBoundedStyles(markup);
            const StyleReading reading = readStylesAsTheParser(bounded);
            QVERIFY2(reading.sheets <= SafeTextDocument::MaxStyleRules, qPrintable(markup));
            QVERIFY2(reading.copiedDeclarations <= SafeTextDocument::MaxStyleCost,
                     qPrintable(markup));
            QTextDocument raw;
            raw.setHtml(markup);
            QTextDocument filtered;
            filtered.setHtml(bounded);
            QCOMPARE(filtered.toPlainText(), raw.toPlainText());
            QVERIFY2(italicCharacters(filtered) == italicCharacters(raw), qPrintable(markup));
        }
    }

    // What the editor shows of styles is kept: simple rules up to the
    // bound, short style attributes, styles that only look like elements.
    void stylesWithinTheBoundsAreKept_data()
    {
        QTest::addColumn<QString>("markup");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("color");
        QString rules;
        QString spans;
        for (int i = 0; i <= SafeTextDocument::MaxStyleRules; ++i) {
            rules += QStringLiteral(".k%1{color:green}").arg(i);
            spans += QStringLiteral("<span class=\"k%1\">k%1</span> ").arg(i);
        }
        const QString many = "<style>" + rules + "</style>" + spans;
        const QString last = QStringLiteral("k%1").arg(SafeTextDocument::MaxStyleRules);
        QTest::newRow("element rule") << "<style>b{color:blue}</style><b>x</b>"
                                      << "x"
                                      << "#0000ff";
        QTest::newRow("class rule, comments")
                << "<style>/* c */ .k , p.j{color:green}<!-- x --></style><span class=k>y</span>"
                << "y"
                << "#008000";
        QTest::newRow("first of many rules") << many << "k0"
                                             << "#008000";
        QTest::newRow("one rule too many") << many << last << "#000000";
        QTest::newRow("descendant rule") << "<style>div b{color:blue}</style><div><b>x</b></div>"
                                         << "x"
                                         << "#000000";
        QTest::newRow("at-rule") << "<style>@media all{b{color:blue}}</style><b>x</b>"
                                 << "x"
                                 << "#000000";
        QTest::newRow("name by character reference")
                << "<st&#121;le>b i{color:blue}</style><b><i>x</i></b>"
                << "x"
                << "#000000";
        QTest::newRow("short style attribute") << "<span style=\"color:blue\">x</span>"
                                               << "x"
                                               << "#0000ff";
        QTest::newRow("long style attribute")
                << "<span style=\"color:blue;" + QString(2000, QLatin1Char(' ')) + "\">x</span>"
                << "x"
                << "#000000";
        QTest::newRow("style inside an attribute")
                << "<b title=\"<style>\">x</b><style>i{color:blue}</style><i>y</i>"
                << "x"
                << "#000000";
        // The parser reads the text after an end tag that closes nothing.
        QTest::newRow("rule after an end tag closing nothing")
                << "<style></x>b{color:blue}</style><b>x</b>"
                << "x"
                << "#0000ff";
        QTest::newRow("dropped rule after an end tag closing nothing")
                << "<style></x>div b{color:blue}</style><div><b>x</b></div>"
                << "x"
                << "#000000";
        QTest::newRow("universal rule after an end tag closing nothing")
                << "<style>i{}</x>*{color:blue}</style><b>x</b>"
                << "x"
                << "#000000";
        QTest::newRow("rule of a second style element")
                << "<style>i{color:green}</style><style>b{color:blue}</style><b>x</b>"
                << "x"
                << "#0000ff";
        QTest::newRow("style never closed") << "<style>b{color:blue}</x><p>a</p></style><b>x</b>"
                                            << "x"
                                            << "#0000ff";
        // As a word processor writes a note copied from it.
        QTest::newRow("word processor's styles")
                << "<html><head><style>p.MsoNormal, li.MsoNormal, div.MsoNormal "
                   "{margin:0cm; font-size:11.0pt; font-family:\"Calibri\",sans-serif;} "
                   "span.Emph {color:#C00000; font-style:italic;} @page WordSection1 "
                   "{size:612.0pt 792.0pt;}</style></head><body><div class=WordSection1>"
                        + QStringLiteral("<p class=MsoNormal>Some <span class=Emph>notes</span> "
                                         "about it</p>")
                                  .repeated(400)
                        + "</div></body></html>"
                << "notes"
                << "#c00000";
    }

    void stylesWithinTheBoundsAreKept()
    {
        QFETCH(QString, markup);
        QFETCH(QString, text);
        QFETCH(QString, color);
        SafeTextDocument document;
        QVERIFY(document.setBoundedHtml(markup));
        const QTextCursor found = document.find(text);
        QVERIFY2(!found.isNull(), qPrintable(document.toPlainText()));
        const QTextCharFormat format = found.charFormat();
        const QColor shown = format.hasProperty(QTextFormat::ForegroundBrush)
                ? format.foreground().color()
                : QColor(Qt::black);
        QCOMPARE(shown.name(), color);
    }

    void plainText_data()
    {
        QTest::addColumn<QString>("markup");
        QTest::addColumn<QString>("text");
        QTest::newRow("unclosed items") << "<ul><li>item 0<li>item 1<li>item 2</ul>"
                                        << "item 0\nitem 1\nitem 2";
        QTest::newRow("unclosed paragraphs") << "<p>a<p>b<P class=x>c"
                                             << "a\nb\nc";
        QTest::newRow("paragraphs apart") << "<p>a</p>\n  <p>b</p>"
                                          << "a\nb";
        QTest::newRow("text before a paragraph") << "<b>deep</b><p>x"
                                                 << "deep\nx";
        QTest::newRow("rows and cells") << "<table><tr><td>a<td>b<tr><td>c</table>d"
                                        << "a\nb\nc\nd";
        QTest::newRow("breaks") << "a<br>b<br/>c<BR />d"
                                << "a\nb\nc\nd";
        QTest::newRow("break after a paragraph") << "<p>a</p><br>b"
                                                 << "a\n\nb";
        QTest::newRow("heading") << "<h1>T</h1>text"
                                 << "T\ntext";
        QTest::newRow("inline tags and references") << "<p>x <b>&amp;</b> y</p>"
                                                    << "x & y";
    }

    void plainText()
    {
        QFETCH(QString, markup);
        QFETCH(QString, text);
        QCOMPARE(SafeTextDocument::plainTextOf(markup), text);
    }

    // Wrapping at word boundaries looks again from each line of a word too
    // long for one line: a document whose words make that too costly wraps
    // anywhere, however its text came in, and at word boundaries again once
    // its text is cheap; ordinary long notes keep word wrapping.
    void wrapModeFollowsTheCostOfTheText_data()
    {
        QTest::addColumn<QString>("markup");
        QTest::addColumn<bool>("anywhere");
        QTest::newRow("words") << QStringLiteral("plain words ").repeated(10000) << false;
        QTest::newRow("a word of 20,000 letters") << QString(20000, QLatin1Char('x')) << true;
        QTest::newRow("italic runs in one word")
                << "<div>" + QStringLiteral("<i>x</i>y").repeated(8000) + "</div>" << true;
        QTest::newRow("words of 2,000 letters")
                << (QString(2000, QLatin1Char('y')) + QLatin1Char(' ')).repeated(40) << true;
        QTest::newRow("a word of 3,000 letters among words")
                << QStringLiteral("some words ").repeated(500) + QString(3000, QLatin1Char('z'))
                        + QStringLiteral(" more words").repeated(500)
                << false;
        QTest::newRow("ten paragraphs of 1,000 letters")
                << (QString(1000, QLatin1Char('p')) + QStringLiteral("<br/>")).repeated(10)
                << false;
        QTest::newRow("a hundred paragraphs of 1,000 letters")
                << (QString(1000, QLatin1Char('p')) + QStringLiteral("<br/>")).repeated(100)
                << true;
        QTest::newRow("an address of many parts")
                << QStringLiteral("https://example.org/") + QStringLiteral("part/").repeated(20000)
                << false;
        QTest::newRow("ideographs") << QString::fromUtf8("漢字").repeated(30000) << false;
    }

    void wrapModeFollowsTheCostOfTheText()
    {
        QFETCH(QString, markup);
        QFETCH(bool, anywhere);
        const QTextOption::WrapMode expected
                = anywhere ? QTextOption::WrapAnywhere : QTextOption::WrapAtWordBoundaryOrAnywhere;
        // Laid out, as in a view.
        SafeTextDocument document;
        document.setPageSize(QSizeF(200, -1));
        document.documentLayout();
        QVERIFY(document.setBoundedHtml(markup));
        QCOMPARE(document.defaultTextOption().wrapMode(), expected);

        // Typed or pasted, and then replaced by a short note.
        SafeTextDocument typed;
        typed.setPageSize(QSizeF(200, -1));
        typed.documentLayout();
        QTextCursor cursor(&typed);
        cursor.insertText(QStringLiteral("a note "));
        QCOMPARE(typed.defaultTextOption().wrapMode(), QTextOption::WrapAtWordBoundaryOrAnywhere);
        cursor.insertText(document.toPlainText());
        QCOMPARE(typed.defaultTextOption().wrapMode(), expected);
        cursor.select(QTextCursor::Document);
        cursor.insertText(QStringLiteral("short"));
        QCOMPARE(typed.defaultTextOption().wrapMode(), QTextOption::WrapAtWordBoundaryOrAnywhere);
        QVERIFY(document.setBoundedHtml(QStringLiteral("<i>short</i> note")));
        QCOMPARE(document.defaultTextOption().wrapMode(),
                 QTextOption::WrapAtWordBoundaryOrAnywhere);

        // Set before anything asked for the layout.
        SafeTextDocument unshown;
        QVERIFY(unshown.setBoundedHtml(markup));
        unshown.setPageSize(QSizeF(200, -1));
        unshown.documentLayout();
        QCOMPARE(unshown.defaultTextOption().wrapMode(), expected);
    }

    void wrapModeIsChosenBeforeAnInsertion_data() { wrapModeFollowsTheCostOfTheText_data(); }

    // Told of an insertion before it is made (a paste), the document wraps
    // as the text it will hold needs before that text comes in, and the
    // text does not change the mode again; it goes back to word boundaries
    // only once a cheap text is in.
    void wrapModeIsChosenBeforeAnInsertion()
    {
        QFETCH(QString, markup);
        QFETCH(bool, anywhere);
        const QTextOption::WrapMode expected
                = anywhere ? QTextOption::WrapAnywhere : QTextOption::WrapAtWordBoundaryOrAnywhere;
        const QString text = SafeTextDocument::plainTextOf(markup);
        SafeTextDocument document;
        document.setPageSize(QSizeF(200, -1));
        document.documentLayout();
        QTextCursor cursor(&document);
        cursor.insertText(QStringLiteral("a note "));
        document.prepareForInsertion(cursor.position(), 0, text);
        QCOMPARE(document.defaultTextOption().wrapMode(), expected);
        cursor.insertText(text);
        QCOMPARE(document.defaultTextOption().wrapMode(), expected);

        // Over all of it, a short text: words again once it is in.
        cursor.select(QTextCursor::Document);
        document.prepareForInsertion(0, document.characterCount() - 1, QStringLiteral("short"));
        QCOMPARE(document.defaultTextOption().wrapMode(), expected);
        cursor.insertText(QStringLiteral("short"));
        QCOMPARE(document.defaultTextOption().wrapMode(),
                 QTextOption::WrapAtWordBoundaryOrAnywhere);
    }

    // A word the insertion lengthens counts whole: the text that joins it
    // decides the mode with it.
    void insertionJoinsTheWordItTouches()
    {
        SafeTextDocument document;
        document.documentLayout();
        const QString half(3000, QLatin1Char('x'));
        QTextCursor cursor(&document);
        cursor.insertText(QStringLiteral("a note ") + half);
        QCOMPARE(document.defaultTextOption().wrapMode(),
                 QTextOption::WrapAtWordBoundaryOrAnywhere);
        document.prepareForInsertion(cursor.position(), 0, half);
        QCOMPARE(document.defaultTextOption().wrapMode(), QTextOption::WrapAnywhere);
    }

    // A mode the owner chose (a view that wraps at words only, or not at
    // all) is kept whatever the text.
    void wrapModeTheOwnerChoseIsKept()
    {
        for (const QTextOption::WrapMode mode : {QTextOption::WordWrap, QTextOption::NoWrap}) {
            SafeTextDocument document;
            document.documentLayout();
            QTextOption option = document.defaultTextOption();
            option.setWrapMode(mode);
            document.setDefaultTextOption(option);
            QVERIFY(document.setBoundedHtml(QString(20000, QLatin1Char('x'))));
            QCOMPARE(document.defaultTextOption().wrapMode(), mode);
            QVERIFY(document.setBoundedHtml(QStringLiteral("short")));
            QCOMPARE(document.defaultTextOption().wrapMode(), mode);
        }
        // Chosen while the document wraps anywhere.
        SafeTextDocument document;
        document.documentLayout();
        QVERIFY(document.setBoundedHtml(QString(20000, QLatin1Char('x'))));
        QCOMPARE(document.defaultTextOption().wrapMode(), QTextOption::WrapAnywhere);
        QTextOption option = document.defaultTextOption();
        option.setWrapMode(QTextOption::WordWrap);
        document.setDefaultTextOption(option);
        QVERIFY(document.setBoundedHtml(QStringLiteral("short")));
        QCOMPARE(document.defaultTextOption().wrapMode(), QTextOption::WordWrap);
    }

    // Stored note markup reads into the document the parser would build of
    // it: the same text, blocks and formats; markup the parser reads
    // otherwise goes to it.
    void noteMarkupReadsAsTheParserReadsIt_data()
    {
        QTest::addColumn<QString>("markup");
        // Whether the stored form is read directly, without the parser.
        QTest::addColumn<bool>("direct");
        const QStringList directRows = {
                QString(),
                QStringLiteral("plain words"),
                QStringLiteral("<b>Title<br/></b>text"),
                QStringLiteral("<b><i>both</i></b> <u>under</u> &amp; &lt;tag&gt; &quot;q&quot;"),
                QStringLiteral("a<br/><br/>b<br/><i>c<br/>d</i>"),
                QStringLiteral("<b>x</b><i>y</i>").repeated(50),
                QString::fromUtf8("漢字 ünï <u>cödé</u>"),
                // A space before a break stays; the stored form has one
                // where a line ended in one.
                QStringLiteral("a <br/>b"),
                QStringLiteral("<i>line </i><br/>next"),
                // Blanks and tabs collapsed as the parser collapses them.
                QStringLiteral("two  spaces"),
                QStringLiteral(" leading"),
                QStringLiteral("a<br/> b"),
                QStringLiteral("a <b> b</b>"),
                QStringLiteral("tab\there"),
        };
        const QStringList parsedRows = {
                // Read by the parser: white space, other references and
                // tags, elements that do not nest, unclosed elements.
                QStringLiteral("trailing "),
                QString::fromUtf8("no\u00a0break"),
                QStringLiteral("&nbsp;&#65;&copy;"),
                QStringLiteral("&amp"),
                QStringLiteral("<p>para</p>"),
                QStringLiteral("<b>a<i>b</b>c</i>"),
                QStringLiteral("<b>open"),
                QStringLiteral("</b>close"),
                QStringLiteral("<b><b>twice</b></b>"),
                QStringLiteral("a < b"),
        };
        for (const QString &row : directRows)
            QTest::newRow(qPrintable(row.left(40))) << row << true;
        for (const QString &row : parsedRows)
            QTest::newRow(qPrintable(row.left(40))) << row << false;
    }

    void noteMarkupReadsAsTheParserReadsIt()
    {
        QFETCH(QString, markup);
        QFETCH(bool, direct);
        // What the direct reader takes it must read as the parser does; a
        // refusal would still read right, through the parser, but slowly.
        QVector<SafeTextDocument::NoteMarkupRun> runs;
        QCOMPARE(SafeTextDocument::readNoteMarkupRuns(markup, runs), direct);
        const QString old = QStringLiteral("<h1 style=\"color:red\">old</h1><table><tr><td>x</td></tr></table>");
        SafeTextDocument parsed;
        parsed.setHtml(old);
        // A view's cursor, inside the text there before, ends where it
        // would after the parser.
        QTextCursor parsedCursor(&parsed);
        parsedCursor.setPosition(2);
        parsed.setHtml(markup);
        // Read as note markup, and as HTML within the limits.
        for (const bool asNoteMarkup : {true, false}) {
            SafeTextDocument read;
            // Whatever was there before goes, formats and all.
            read.setHtml(old);
            QTextCursor readCursor(&read);
            readCursor.setPosition(2);
            if (asNoteMarkup)
                read.setNoteMarkup(markup);
            else
                QVERIFY(read.setBoundedHtml(markup));
            QCOMPARE(describe(read), describe(parsed));
            QCOMPARE(readCursor.position(), parsedCursor.position());
            QCOMPARE(readCursor.charFormat(), parsedCursor.charFormat());
            QVERIFY(!read.isUndoAvailable());
        }
    }

    // A default style sheet applies to stored note markup read as HTML as
    // the parser applies it.
    void defaultStyleSheetAppliesToNoteMarkup()
    {
        const QString sheet = QStringLiteral("b { color: #ff0000 } body { font-style: italic }");
        const QString markup = QStringLiteral("plain <b>bold</b><br/>line");
        QTextDocument parsed;
        parsed.setDefaultStyleSheet(sheet);
        parsed.setHtml(markup);
        SafeTextDocument read;
        read.setDefaultStyleSheet(sheet);
        QVERIFY(read.setBoundedHtml(markup));
        QCOMPARE(describe(read), describe(parsed));
        QTextCursor bold(&read);
        bold.setPosition(8);
        QCOMPARE(bold.charFormat().foreground().color(), QColor(Qt::red));
    }

    // Random markup of the stored form, each run's seed printed.
    void randomNoteMarkupReadsAsTheParserReadsIt()
    {
        TestSeed seed;
        QRandomGenerator *random = seed.random();
        const QStringList pieces = {QStringLiteral("w"),    QStringLiteral("ord"),
                                    QStringLiteral(" "),    QStringLiteral("&amp;"),
                                    QStringLiteral("&lt;"), QStringLiteral("<br/>"),
                                    QStringLiteral("<b>"),  QStringLiteral("<i>"),
                                    QStringLiteral("<u>"),  QString::fromUtf8("字")};
        for (int round = 0; round < 300; ++round) {
            QString markup;
            QString open;
            const int length = random->bounded(1, 30);
            for (int i = 0; i < length; ++i) {
                const QString piece = pieces.at(random->bounded(pieces.size()));
                if (piece.size() == 3 && piece.startsWith(QLatin1Char('<'))) {
                    if (open.contains(piece.at(1)))
                        continue;
                    open += piece.at(1);
                } else if (!open.isEmpty() && random->bounded(4) == 0) {
                    markup += QStringLiteral("</%1>").arg(open.back());
                    open.chop(1);
                }
                markup += piece;
            }
            while (!open.isEmpty()) {
                markup += QStringLiteral("</%1>").arg(open.back());
                open.chop(1);
            }
            SafeTextDocument parsed;
            parsed.setHtml(markup);
            SafeTextDocument read;
            read.setNoteMarkup(markup);
            QVERIFY2(describe(read) == describe(parsed), qPrintable(markup));
            SafeTextDocument bounded;
            bounded.setBoundedHtml(markup);
            QVERIFY2(describe(bounded) == describe(parsed), qPrintable(markup));
        }
    }

    // Characters the default font lacks show from the faces Qt falls back
    // to, as in a document of Qt's own; those faces' families follow the
    // default font's own, so that each layout finds them at once instead of
    // looking in every font of the system before them, character by
    // character.
    void fallbackFamiliesShowTheSameFaces_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<bool>("sameInItalic");
        for (const char *how : {"note markup", "HTML", "plain text", "typed", "owner's font"})
            QTest::newRow(how) << QString::fromLatin1(how) << true;
        // No one order of the families shows those: Qt's own search stays.
        QTest::newRow("other families in italic") << QStringLiteral("note markup") << false;
    }

    // Where no font has a glyph for any character the default font lacks,
    // the document's font looks for none: the text shows the same. A
    // character some face has brings the search back.
    void glyphlessCharactersShowTheSame_data()
    {
        QTest::addColumn<bool>("withAFace");
        QTest::newRow("none has a face") << false;
        QTest::newRow("then one with a face") << true;
    }

    void glyphlessCharactersShowTheSame()
    {
        QFETCH(bool, withAFace);
        const QFont font = QTextDocument().defaultFont();
        const QString glyphless = glyphlessCharacters(font);
        QStringList families;
        const QString withFaces = fallbackCharacters(font, true, &families);
        if (glyphless.isEmpty() || (withAFace && withFaces.isEmpty()))
            QSKIP("no such characters with the fonts here");
        const QString note
                = (QStringLiteral("a <b>note</b> ") + glyphless + QStringLiteral(" <i>in italic ")
                   + glyphless + QStringLiteral("</i> é "))
                          .repeated(20);

        SafeTextDocument document;
        document.documentLayout();
        QVERIFY(document.setNoteMarkup(note));
        QTextDocument expected;
        expected.setHtml(note);
        QVERIFY(shownRuns(document) == shownRuns(expected));
        QVERIFY(document.defaultFont().styleStrategy() & QFont::NoFontMerging);
        if (withAFace) {
            QTextCursor cursor(&document);
            cursor.movePosition(QTextCursor::End);
            cursor.insertText(withFaces);
            QTextCursor expectedCursor(&expected);
            expectedCursor.movePosition(QTextCursor::End);
            expectedCursor.insertText(withFaces);
            QVERIFY(shownRuns(document) == shownRuns(expected));
            QVERIFY(!(document.defaultFont().styleStrategy() & QFont::NoFontMerging));
            for (const QString &family : qAsConst(families))
                QVERIFY(document.defaultFont().families().contains(family));
        }
    }

    void fallbackFamiliesShowTheSameFaces()
    {
        QFETCH(QString, how);
        QFETCH(bool, sameInItalic);
        QFont font = QTextDocument().defaultFont();
        if (how == QLatin1String("owner's font"))
            font.setPointSizeF(font.pointSizeF() * 2);
        QStringList families;
        const QString characters = fallbackCharacters(font, sameInItalic, &families);
        if (characters.isEmpty())
            QSKIP("no font has such glyphs the default font lacks");
        const QString note = (QStringLiteral("a <b>note</b> ") + characters
                              + QStringLiteral(" <i>in italic ") + characters
                              + QStringLiteral("</i> ")).repeated(20);

        SafeTextDocument document;
        document.documentLayout();
        if (how == QLatin1String("owner's font")) {
            // Chosen with the font there first, then the owner's own.
            document.setNoteMarkup(note);
            document.setDefaultFont(font);
        }
        QTextDocument expected;
        expected.setDefaultFont(font);
        if (how == QLatin1String("plain text")) {
            document.setPlainText(note);
            expected.setPlainText(note);
        } else if (how == QLatin1String("typed")) {
            QTextCursor cursor(&document);
            cursor.insertText(QStringLiteral("a note "));
            for (const QChar c : note)
                cursor.insertText(c);
            expected.setPlainText(QStringLiteral("a note ") + note);
        } else if (how == QLatin1String("HTML")) {
            QVERIFY(document.setBoundedHtml(QStringLiteral("<p>") + note + QStringLiteral("</p>")));
            expected.setHtml(QStringLiteral("<p>") + note + QStringLiteral("</p>"));
        } else {
            QVERIFY(document.setNoteMarkup(note));
            expected.setHtml(note);
        }
        QCOMPARE(document.toPlainText(), expected.toPlainText());
        QVERIFY(shownRuns(document) == shownRuns(expected));
        const QStringList named = document.defaultFont().families();
        for (const QString &family : qAsConst(families)) {
            if (sameInItalic)
                QVERIFY2(named.contains(family), qPrintable(family + " not in " + named.join(", ")));
        }
        // The font stays the owner's in all else.
        QFont unnamed = document.defaultFont();
        unnamed.setFamilies({});
        QFont owners = font;
        owners.setFamilies({});
        QCOMPARE(unnamed.pointSizeF(), owners.pointSizeF());
        QCOMPARE(unnamed.weight(), owners.weight());
        QCOMPARE(unnamed.italic(), owners.italic());
    }

private:
    // The document's frame, blocks and fragments with their formats.
    static QString describe(const QTextDocument &document)
    {
        QString text;
        QDebug out(&text);
        out << document.rootFrame()->frameFormat().properties();
        for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
            out << "\nblock" << block.blockFormat().properties() << block.charFormat().properties();
            for (auto it = block.begin(); !it.atEnd(); ++it)
                out << "\n  " << it.fragment().text() << it.fragment().charFormat().properties();
        }
        return text;
    }
};

CORVANTA_TEST_CLASS(SafeTextDocumentTest)
#include "tst_SafeTextDocument.moc"
