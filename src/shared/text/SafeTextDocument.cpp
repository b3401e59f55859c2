#include "SafeTextDocument.h"

#include <QAbstractTextDocumentLayout>
#include <QDebug>
#include <QFontInfo>
#include <QGlyphRun>
#include <QHash>
#include <QRawFont>
#include <QRegularExpression>
#include <QSet>
#include <QTextBoundaryFinder>
#include <QTextCursor>
#include <QTextLayout>
#include <QTextOption>
#include <QUrl>
#include <QVariant>
#include <QVector>

#include <algorithm>
#include <limits>

#include "shared/xml/XmlUtils.h"

namespace {

// The elements Qt's HTML parser places by rule rather than by where their
// tags stand; every other name nests where it opens.
enum class SafeTextElementKind {
    Other,
    Paragraph,
    ListItem,
    TableCell,
    TableHeaderCell,
    TableRow,
    Table,
    TableSection,
    Caption,
    DefinitionData,
    DefinitionTerm,
    DefinitionList,
    Body,
    Head
};

struct SafeTextElement
{
    QString name;
    SafeTextElementKind kind;
    bool block;
    // A name with a reference we do not decode as the parser might: it may
    // compare equal to any name.
    bool referenced;
    // The element in SafeTextMarkupScanner::nodes().
    int node;
    // The tables open up to this element, itself included.
    int tables;
};

// The name the parser compares, lower case, with the character references
// decoded that the parser decodes alike (at most 8 characters between "&"
// and ";"). *exact is false when a reference is left that the parser may
// read otherwise (named ones, and those it maps to other characters).
QString safeTextDecodedName(const QStringRef &word, bool *exact)
{
    static const QRegularExpression reference(
            QStringLiteral("^&(amp|lt|gt|quot|apos|#[0-9]{1,7}|#[xX][0-9a-fA-F]{1,6});"));
    *exact = true;
    if (!word.contains(QLatin1Char('&')))
        return word.toString().toLower();
    QString name;
    for (int i = 0; i < word.size(); ++i) {
        if (word.at(i) != QLatin1Char('&')) {
            name += word.at(i);
            continue;
        }
        const QRegularExpressionMatch match = reference.match(word.mid(i, 10).toString());
        const QString decoded = match.hasMatch()
                ? SafeTextDocument::decodeCharacterReferences(match.captured(0))
                : QString();
        if (decoded.isEmpty() || decoded.contains(QLatin1Char('&'))
            || (decoded.at(0).unicode() >= 0x80 && decoded.at(0).unicode() < 0xa0)) {
            *exact = false;
            name += word.at(i);
            continue;
        }
        name += decoded;
        i += match.capturedLength() - 1;
    }
    return name.toLower();
}

SafeTextElementKind safeTextElementKindOf(const QString &name)
{
    static const QHash<QString, SafeTextElementKind> kinds {
            {QStringLiteral("p"), SafeTextElementKind::Paragraph},
            {QStringLiteral("li"), SafeTextElementKind::ListItem},
            {QStringLiteral("td"), SafeTextElementKind::TableCell},
            {QStringLiteral("th"), SafeTextElementKind::TableHeaderCell},
            {QStringLiteral("tr"), SafeTextElementKind::TableRow},
            {QStringLiteral("table"), SafeTextElementKind::Table},
            {QStringLiteral("thead"), SafeTextElementKind::TableSection},
            {QStringLiteral("tbody"), SafeTextElementKind::TableSection},
            {QStringLiteral("tfoot"), SafeTextElementKind::TableSection},
            {QStringLiteral("caption"), SafeTextElementKind::Caption},
            {QStringLiteral("dd"), SafeTextElementKind::DefinitionData},
            {QStringLiteral("dt"), SafeTextElementKind::DefinitionTerm},
            {QStringLiteral("dl"), SafeTextElementKind::DefinitionList},
            {QStringLiteral("body"), SafeTextElementKind::Body},
            {QStringLiteral("qt"), SafeTextElementKind::Body},
            {QStringLiteral("head"), SafeTextElementKind::Head}};
    return kinds.value(name, SafeTextElementKind::Other);
}

// The names the parser lays out as blocks of their own.
bool safeTextElementIsBlock(const QString &name)
{
    static const QSet<QString> blocks {
            QStringLiteral("blockquote"), QStringLiteral("body"), QStringLiteral("caption"),
            QStringLiteral("center"),     QStringLiteral("dd"),   QStringLiteral("div"),
            QStringLiteral("dl"),         QStringLiteral("dt"),   QStringLiteral("h1"),
            QStringLiteral("h2"),         QStringLiteral("h3"),   QStringLiteral("h4"),
            QStringLiteral("h5"),         QStringLiteral("h6"),   QStringLiteral("hr"),
            QStringLiteral("li"),         QStringLiteral("ol"),   QStringLiteral("p"),
            QStringLiteral("pre"),        QStringLiteral("qt"),   QStringLiteral("td"),
            QStringLiteral("th"),         QStringLiteral("ul")};
    return blocks.contains(name);
}

// Where the parser lets an element stand; it climbs past the others.
bool safeTextElementAllowedIn(SafeTextElementKind kind, SafeTextElementKind parent)
{
    using Kind = SafeTextElementKind;
    switch (kind) {
    case Kind::DefinitionData:
        return parent == Kind::DefinitionTerm || parent == Kind::DefinitionList;
    case Kind::DefinitionTerm:
        return parent == Kind::DefinitionList;
    case Kind::TableRow:
        return parent == Kind::Table || parent == Kind::TableSection;
    case Kind::TableCell:
    case Kind::TableHeaderCell:
        return parent == Kind::TableRow;
    case Kind::TableSection:
    case Kind::Caption:
        return parent == Kind::Table;
    case Kind::Body:
        return parent != Kind::Head;
    default:
        return true;
    }
}

// Whether the parser takes a tag or attribute name for "style" (it decodes
// character references in names).
bool safeTextIsStyleName(const QString &name)
{
    if (name.compare(QLatin1String("style"), Qt::CaseInsensitive) == 0)
        return true;
    return name.contains(QLatin1Char('&'))
            && SafeTextDocument::decodeCharacterReferences(name).compare(QLatin1String("style"),
                                                                         Qt::CaseInsensitive)
            == 0;
}

// Reads markup the way Qt's HTML parser does (the same tag ends, quotes,
// comments and placing of elements) and keeps the chain of open elements,
// so the depth it reports is the depth the parser will build.
class SafeTextMarkupScanner
{
public:
    // A style attribute's value with its quotes.
    struct StyleSpan
    {
        int start;
        int end;
    };

    // A style element while it is the parser's last node. The parser
    // appends every character of text to that node (references decoded,
    // comments skipped) and, at each end tag, reads all of it as one more
    // sheet; an end tag that closes nothing leaves the element the last
    // node, so its text goes on. An open tag, or an end tag that closes the
    // element or one around it, ends that.
    struct StyleSheetSpan
    {
        enum Ending { ClosesItself, ClosesAncestor, OpenTag };
        int tagStart;
        int textStart;
        // Where it stops being the last node: the end or open tag, or the end.
        int end;
        // Past its own end tag when that ends it, else end.
        int tagEnd;
        Ending ending;
        // The name of the end tag that ends it.
        QString endName;
        // As the parser read it the last time.
        QString text;
        int readings;
    };

    // An element the parser makes, with the one it places it in (-1: none).
    struct Node
    {
        int name;
        int parent;
    };

    struct Limits
    {
        int depth;
        int listItems;
        int images;
        qint64 tableLayoutCost;
    };

    explicit SafeTextMarkupScanner(const QString &html)
        : m_html(html)
        , m_length(html.size())
    { }

    // Stops as soon as one count passes its limit. List items and images
    // are counted over the whole markup.
    void scan(const Limits &limits)
    {
        m_limits = limits;
        while (m_pos < m_length && !pastLimits()) {
            const int start = m_pos;
            while (m_pos < m_length && m_html.at(m_pos) != QLatin1Char('<'))
                ++m_pos;
            addTableCost(m_pos - start);
            if (m_pos < m_length) {
                ++m_pos;
                readTag();
            }
        }
        if (m_sheet.tagStart >= 0) {
            appendSheetText(m_length);
            endSheet(m_length, m_length, StyleSheetSpan::OpenTag);
        }
    }

    bool pastLimits() const
    {
        return m_deepest > m_limits.depth || m_listItems > m_limits.listItems
                || m_images > m_limits.images || m_tableCost > m_limits.tableLayoutCost;
    }

    int deepest() const { return m_deepest; }
    const QVector<StyleSpan> &styleSpans() const { return m_styleSpans; }
    const QVector<StyleSheetSpan> &styleSheets() const { return m_sheets; }
    const QVector<Node> &nodes() const { return m_nodes; }
    // The number standing for a lower-case element name; -1 when no element
    // has it.
    int nameNumber(const QString &name) const { return m_names.value(name, -1); }
    int nameCount() const { return m_names.size(); }

private:
    bool at(QChar c) const { return m_pos < m_length && m_html.at(m_pos) == c; }

    void skipSpace()
    {
        while (m_pos < m_length && m_html.at(m_pos).isSpace()
               && m_html.at(m_pos) != QChar::ParagraphSeparator)
            ++m_pos;
    }

    void skipPast(QChar c)
    {
        while (m_pos < m_length && m_html.at(m_pos++) != c) { }
    }

    // One word of a tag: quoted, or up to a space, "<", "=", ">" or "/>".
    QStringRef readWord()
    {
        const QChar quote = m_pos < m_length ? m_html.at(m_pos) : QChar();
        if (quote == QLatin1Char('"') || quote == QLatin1Char('\'')) {
            const int start = ++m_pos;
            while (m_pos < m_length) {
                const QChar c = m_html.at(m_pos++);
                // A single-quoted word goes on past a quote after a backslash.
                if (c == quote
                    && (quote == QLatin1Char('"') || m_html.at(m_pos - 2) != QLatin1Char('\\')))
                    return m_html.midRef(start, m_pos - 1 - start);
            }
            return m_html.midRef(start);
        }
        const int start = m_pos;
        while (m_pos < m_length) {
            const QChar c = m_html.at(m_pos);
            if (c == QLatin1Char('>') || c == QLatin1Char('<') || c == QLatin1Char('=')
                || c.isSpace()
                || (c == QLatin1Char('/') && m_pos + 2 < m_length
                    && m_html.at(m_pos + 1) == QLatin1Char('>')))
                break;
            ++m_pos;
        }
        return m_html.midRef(start, m_pos - start);
    }

    void readTag()
    {
        const int tagStart = m_pos - 1;
        appendSheetText(tagStart);
        skipSpace();
        if (at(QLatin1Char('!'))) {
            ++m_pos;
            // The parser takes one dash for the start of a comment.
            if (at(QLatin1Char('-')) && m_pos + 1 < m_length) {
                const int end = m_html.indexOf(QLatin1String("-->"), m_pos + 2);
                m_pos = end >= 0 ? end + 3 : m_length;
            } else {
                skipPast(QLatin1Char('>'));
            }
            m_sheetTextFrom = m_pos;
            return;
        }
        if (at(QLatin1Char('/'))) {
            // Any end tag makes the parser read the style element before it.
            if (m_sheet.tagStart >= 0) {
                ++m_sheet.readings;
                m_sheetReadLength = m_sheetText.size();
            }
            ++m_pos;
            bool exact = true;
            const QString name = safeTextDecodedName(readWord(), &exact).trimmed();
            skipPast(QLatin1Char('>'));
            const int closedAt = exact ? close(name) : -1;
            if (m_sheet.tagStart >= 0) {
                if (closedAt < 0)
                    m_sheetTextFrom = m_pos;
                else if (closedAt == m_sheetElement)
                    endSheet(tagStart, m_pos, StyleSheetSpan::ClosesItself);
                else
                    endSheet(tagStart, tagStart, StyleSheetSpan::ClosesAncestor, name);
            }
            return;
        }
        if (m_sheet.tagStart >= 0)
            endSheet(tagStart, tagStart, StyleSheetSpan::OpenTag);
        bool exact = true;
        const QString name = safeTextDecodedName(readWord(), &exact);
        if (m_pos < m_length && m_html.at(m_pos).isSpace())
            skipAttributes();
        bool selfClosed = false;
        while (m_pos < m_length && m_html.at(m_pos) != QLatin1Char('>')) {
            if (m_html.at(m_pos) == QLatin1Char('/'))
                selfClosed = true;
            ++m_pos;
        }
        ++m_pos;
        open(name, selfClosed, !exact);
        // Its text goes on to the next tag; a comment does not end it.
        if (!selfClosed && safeTextIsStyleName(name) && !m_open.isEmpty()
            && m_open.constLast().node == m_nodes.size() - 1) {
            m_sheet = {tagStart, qMin(m_pos, m_length), -1, -1, StyleSheetSpan::OpenTag, {}, {}, 0};
            m_sheetElement = m_open.size() - 1;
            m_sheetText.clear();
            m_sheetReadLength = 0;
            m_sheetTextFrom = m_sheet.textStart;
        }
    }

    // The text since the last tag belongs to the style element while it is
    // the last node.
    void appendSheetText(int until)
    {
        if (m_sheet.tagStart < 0 || until <= m_sheetTextFrom)
            return;
        m_sheetText += SafeTextDocument::decodeCharacterReferences(
                m_html.mid(m_sheetTextFrom, until - m_sheetTextFrom));
        m_sheetTextFrom = until;
    }

    void endSheet(int end, int tagEnd, StyleSheetSpan::Ending ending,
                  const QString &endName = QString())
    {
        m_sheet.end = end;
        m_sheet.tagEnd = tagEnd;
        m_sheet.ending = ending;
        m_sheet.endName = endName;
        m_sheet.text = m_sheetText.left(m_sheetReadLength);
        m_sheets.append(m_sheet);
        m_sheet.tagStart = -1;
        m_sheetText.clear();
    }

    void skipAttributes()
    {
        while (m_pos < m_length) {
            skipSpace();
            if (at(QLatin1Char('>')) || at(QLatin1Char('/')))
                return;
            const QStringRef key = readWord();
            if (key.isEmpty())
                return;
            const bool style = safeTextIsStyleName(key.toString());
            skipSpace();
            if (at(QLatin1Char('='))) {
                ++m_pos;
                skipSpace();
                const int valueStart = m_pos;
                readWord();
                if (style)
                    m_styleSpans.append({valueStart, m_pos});
            }
        }
    }

    // What the layout pays for that much inside the open tables; saturates
    // past any limit.
    void addTableCost(qint64 units)
    {
        const int tables = m_open.isEmpty() ? 0 : m_open.constLast().tables;
        if (tables == 0 || units == 0)
            return;
        const qint64 most = std::numeric_limits<qint64>::max() / 2;
        m_tableCost = tables > 40 ? most : qMin(most, m_tableCost + (units << (tables - 1)));
    }

    // Every tag that opens makes a node the styler matches, an empty or
    // self-closed one too.
    void addNode(const QString &name)
    {
        addTableCost(SafeTextDocument::MaxTableElementCost);
        const int number = m_names.value(name, m_names.size());
        if (number == m_names.size())
            m_names.insert(name, number);
        m_nodes.append({number, m_open.isEmpty() ? -1 : m_open.constLast().node});
    }

    void push(const QString &name, SafeTextElementKind kind, bool referenced = false)
    {
        addNode(name);
        const int tables = (m_open.isEmpty() ? 0 : m_open.constLast().tables)
                + (kind == SafeTextElementKind::Table ? 1 : 0);
        m_open.append(
                {name, kind, safeTextElementIsBlock(name), referenced, m_nodes.size() - 1, tables});
        m_deepest = qMax(m_deepest, m_open.size());
    }

    bool isOpen(SafeTextElementKind kind) const
    {
        for (const SafeTextElement &element : m_open) {
            if (element.kind == kind)
                return true;
        }
        return false;
    }

    void open(const QString &name, bool selfClosed, bool referenced)
    {
        using Kind = SafeTextElementKind;
        // Elements that never hold others; a nameless one is text to the parser.
        if (name.isEmpty() || name == QLatin1String("br") || name == QLatin1String("img")
            || name == QLatin1String("hr") || name == QLatin1String("meta")) {
            if (name == QLatin1String("img"))
                ++m_images;
            addNode(name);
            return;
        }
        const Kind kind = safeTextElementKindOf(name);
        if (kind == Kind::ListItem)
            ++m_listItems;
        // A cell or row outside a table gets the table and row it lacks.
        if (kind == Kind::TableCell && !isOpen(Kind::TableRow)) {
            push(QStringLiteral("table"), Kind::Table);
            push(QStringLiteral("tr"), Kind::TableRow);
        } else if (kind == Kind::TableRow && !isOpen(Kind::Table)) {
            push(QStringLiteral("table"), Kind::Table);
        }
        int parent = m_open.size();
        // A paragraph ends the inline elements of an open paragraph.
        if (kind == Kind::Paragraph) {
            int block = parent;
            while (block > 0 && !m_open.at(block - 1).block)
                --block;
            if (block > 0 && m_open.at(block - 1).kind == Kind::Paragraph)
                parent = block;
        }
        // A paragraph or item right inside another of its kind follows it.
        if ((kind == Kind::Paragraph || kind == Kind::ListItem) && parent > 0
            && m_open.at(parent - 1).kind == kind)
            --parent;
        while (parent > 0 && !safeTextElementAllowedIn(kind, m_open.at(parent - 1).kind))
            --parent;
        m_open.resize(parent);
        if (selfClosed) {
            addNode(name);
            return;
        }
        push(name, kind, referenced);
    }

    // An end tag closes the nearest open element of its name and all inside
    // it; one that names no open element changes nothing. Returns the place
    // of the element closed, or -1.
    int close(const QString &name)
    {
        if (name.isEmpty())
            return -1;
        for (int i = m_open.size() - 1; i >= 0; --i) {
            const SafeTextElement &element = m_open.at(i);
            // The parser might find its match here: keep it all open.
            if (element.referenced)
                return -1;
            if (element.name == name) {
                m_open.resize(i);
                return i;
            }
        }
        return -1;
    }

    const QString &m_html;
    const int m_length;
    int m_pos = 0;
    Limits m_limits {0, 0, 0, 0};
    QVector<SafeTextElement> m_open;
    int m_deepest = 0;
    int m_listItems = 0;
    int m_images = 0;
    qint64 m_tableCost = 0;
    QVector<StyleSpan> m_styleSpans;
    QVector<StyleSheetSpan> m_sheets;
    QVector<Node> m_nodes;
    QHash<QString, int> m_names;
    // The style element while it is the last node (tagStart -1: none), its
    // place among the open elements, its text so far, how much of that the
    // parser read at the last end tag, and where its next text begins.
    StyleSheetSpan m_sheet {-1, -1, -1, -1, StyleSheetSpan::OpenTag, {}, {}, 0};
    int m_sheetElement = -1;
    QString m_sheetText;
    int m_sheetReadLength = 0;
    int m_sheetTextFrom = 0;
};

// A selector list the parser matches at once: names, classes and ids, no
// combinators, no universal selector, no attributes or pseudo-classes.
bool safeTextIsSimpleSelector(const QString &selectors)
{
    static const QRegularExpression simple(
            QStringLiteral("^\\s*([A-Za-z][A-Za-z0-9]*)?([.#][A-Za-z_-][A-Za-z0-9_-]*)?\\s*$"));
    const QStringList parts = selectors.split(QLatin1Char(','));
    if (parts.size() > SafeTextDocument::MaxStyleSelectors)
        return false;
    for (const QString &part : parts) {
        if (part.trimmed().isEmpty() || !simple.match(part).hasMatch())
            return false;
    }
    return true;
}

// A simple rule of a style element, and per selector the element name the
// styler finds it by (empty: tried on every element).
struct SafeTextStyleRule
{
    int sheet;
    QString text;
    QStringList keys;
    // About how many declarations it holds.
    int declarations;
};

// The simple rules of a sheet's text, at most limit of them.
QVector<SafeTextStyleRule> safeTextSimpleStyleRules(const QString &sheetText, int sheet, int limit)
{
    static const QRegularExpression cssComment(QStringLiteral("/\\*[\\s\\S]*?\\*/"));
    static const QRegularExpression unsafe(QStringLiteral("[<>&{}]"));
    static const QRegularExpression elementName(QStringLiteral("^\\s*([A-Za-z][A-Za-z0-9]*)"));
    QString css = sheetText;
    css.remove(cssComment);
    QVector<SafeTextStyleRule> kept;
    int pos = 0;
    while (kept.size() < limit) {
        const int open = css.indexOf(QLatin1Char('{'), pos);
        if (open < 0)
            break;
        // A block holding blocks is an at-rule: dropped whole.
        int end = open + 1;
        int depth = 1;
        bool nested = false;
        for (; end < css.size() && depth > 0; ++end) {
            if (css.at(end) == QLatin1Char('{')) {
                ++depth;
                nested = true;
            } else if (css.at(end) == QLatin1Char('}')) {
                --depth;
            }
        }
        if (depth > 0)
            break;
        const QString selectors = css.mid(pos, open - pos).trimmed();
        const QString declarations = css.mid(open + 1, end - open - 2).trimmed();
        pos = end;
        if (nested || !safeTextIsSimpleSelector(selectors)
            || declarations.size() > SafeTextDocument::MaxStyleAttributeLength
            || declarations.contains(unsafe))
            continue;
        QStringList keys;
        for (const QString &selector : selectors.split(QLatin1Char(',')))
            keys << elementName.match(selector).captured(1).toLower();
        kept.append(
                {sheet, selectors + QLatin1Char('{') + declarations + QLatin1String("}\n"), keys,
                 1 + int(declarations.count(QLatin1Char(':'))) + int(declarations.size()) / 64});
    }
    return kept;
}

// What the styler does for the first count rules, as far as stopAt, in
// steps of about the time it takes to try one selector on one element. For
// every element it makes, it goes through every sheet, and tries each rule
// found by the element's name or by none, on the element and on each of
// its ancestors; for each rule that matches it copies the rule and its
// declarations, and it applies the element's own declarations and puts
// those of its ancestors in front of them one by one. Every rule counts as
// matching where it is tried, and for every element.
qint64 safeTextStyleCost(const SafeTextMarkupScanner &scanner,
                         const QVector<SafeTextStyleRule> &rules, int count, qint64 stopAt)
{
    // Measured against trying a selector: going through a sheet, matching
    // a rule, applying a declaration, moving one in front of another.
    const qint64 sheetSteps = 8;
    const qint64 matchSteps = 20;
    const qint64 applySteps = 30;
    const qint64 movesPerStep = 30;
    QVector<qint64> named(scanner.nameCount(), 0);
    QVector<qint64> namedDeclarations(scanner.nameCount(), 0);
    qint64 every = 0;
    qint64 everyDeclarations = 0;
    QSet<int> sheets;
    for (int i = 0; i < count; ++i) {
        const SafeTextStyleRule &rule = rules.at(i);
        sheets.insert(rule.sheet);
        for (const QString &key : rule.keys) {
            const int name = key.isEmpty() ? -1 : scanner.nameNumber(key);
            if (key.isEmpty()) {
                ++every;
                everyDeclarations += rule.declarations;
            } else if (name >= 0) {
                ++named[name];
                namedDeclarations[name] += rule.declarations;
            }
        }
    }
    if (sheets.isEmpty())
        return 0;
    const QVector<SafeTextMarkupScanner::Node> &nodes = scanner.nodes();
    // Along the chain from the outermost element to each one.
    QVector<qint64> chainSteps(nodes.size());
    QVector<qint64> chainDeclarations(nodes.size());
    qint64 cost = 0;
    for (int i = 0; i < nodes.size() && cost <= stopAt; ++i) {
        const SafeTextMarkupScanner::Node &node = nodes.at(i);
        const qint64 matches = every + named.at(node.name);
        const qint64 own = everyDeclarations + namedDeclarations.at(node.name);
        const qint64 inherited = node.parent >= 0 ? chainDeclarations.at(node.parent) : 0;
        chainSteps[i] = (node.parent >= 0 ? chainSteps.at(node.parent) : 0)
                + sheets.size() * sheetSteps + matches * (1 + matchSteps) + own;
        chainDeclarations[i] = inherited + own;
        cost += chainSteps.at(i) + own * applySteps + inherited * (own + inherited) / movesPerStep;
    }
    return cost;
}

// The faces and glyphs a one-line layout of the text in the font shows, run
// by run. A face is told by its name table (a font's family name may stand
// for the list of families it was asked for), its size, weight and whether
// it slants (an oblique face asked for in italic says either).
class SafeTextShownGlyphs
{
public:
    struct Run
    {
        int face;
        QVector<quint32> glyphs;
        bool operator==(const Run &other) const
        {
            return face == other.face && glyphs == other.glyphs;
        }
    };

    QVector<Run> runs(const QString &text, const QFont &font)
    {
        QTextLayout layout(text, font);
        layout.beginLayout();
        QTextLine line = layout.createLine();
        layout.endLayout();
        QVector<Run> runs;
        for (const QGlyphRun &glyphRun : line.glyphRuns()) {
            const int face = faceOf(glyphRun.rawFont());
            if (!runs.isEmpty() && runs.constLast().face == face)
                runs.last().glyphs += glyphRun.glyphIndexes();
            else
                runs.append({face, glyphRun.glyphIndexes()});
        }
        return runs;
    }

    QString familyOf(int face) const { return m_faces.at(face).font.familyName(); }

private:
    struct Face
    {
        QRawFont font;
        QByteArray names;
        // The first engine seen showing the same face.
        int face;
    };

    int faceOf(const QRawFont &font)
    {
        for (const Face &known : qAsConst(m_faces)) {
            if (known.font == font)
                return known.face;
        }
        const QByteArray names = font.fontTable("name");
        int face = m_faces.size();
        for (const Face &known : qAsConst(m_faces)) {
            if (known.names == names && known.font.pixelSize() == font.pixelSize()
                && known.font.weight() == font.weight()
                && (known.font.style() == QFont::StyleNormal)
                        == (font.style() == QFont::StyleNormal)) {
                face = known.face;
                break;
            }
        }
        m_faces.append({font, names, face});
        return face;
    }

    // Each engine that showed a face.
    QVector<Face> m_faces;
};

// Characters a layout shows no glyph for: controls and the separators of
// lines and paragraphs.
bool safeTextHasNoGlyph(uint code)
{
    return code < 0x20 || code == 0x2028 || code == 0x2029 || code == QChar::ObjectReplacementCharacter;
}

// Whether the parser may be given the markup, the scanner having read it
// (all of it, when it may); logs a warning when not.
bool scannedWithinLimits(const QString &html, SafeTextMarkupScanner *scanner)
{
    if (html.size() <= SafeTextDocument::MaxHtmlLength) {
        scanner->scan({SafeTextDocument::MaxHtmlDepth, SafeTextDocument::MaxHtmlListItems,
                       SafeTextDocument::MaxHtmlImages, SafeTextDocument::MaxTableLayoutCost});
        if (!scanner->pastLimits())
            return true;
    }
    qWarning().noquote() << QStringLiteral("Markup of %1 characters is too large or too deeply "
                                           "nested to read as HTML; kept as plain text")
                                    .arg(html.size());
    return false;
}

// The markup with its styles bounded (see withBoundedStyles()), from a
// scan of all of it.
QString withStylesBoundedFrom(const QString &html, const SafeTextMarkupScanner &scanner)
{
    const int maxRules = SafeTextDocument::MaxStyleRules;
    const int maxCost = SafeTextDocument::MaxStyleCost;
    const QVector<SafeTextMarkupScanner::StyleSheetSpan> &sheets = scanner.styleSheets();
    if (scanner.styleSpans().isEmpty() && sheets.isEmpty())
        return html;

    // The first simple rules, as many as the styler matches at a bounded cost.
    QVector<SafeTextStyleRule> rules;
    for (int i = 0; i < sheets.size() && rules.size() < maxRules; ++i) {
        if (sheets.at(i).readings > 0)
            rules += safeTextSimpleStyleRules(sheets.at(i).text, i, maxRules - rules.size());
    }
    int kept = rules.size();
    if (safeTextStyleCost(scanner, rules, kept, maxCost) > maxCost) {
        int within = 0;
        while (within < kept - 1) {
            const int middle = (within + kept) / 2;
            if (safeTextStyleCost(scanner, rules, middle, maxCost) > maxCost)
                kept = middle;
            else
                within = middle;
        }
        kept = within;
    }
    QVector<QString> sheetTexts(sheets.size());
    for (int i = 0; i < kept; ++i)
        sheetTexts[rules.at(i).sheet] += rules.at(i).text;

    // Each style element the parser reads becomes one sheet of its kept
    // rules, read once, or none: the end tags that closed nothing inside it
    // go. Where the parser never got to an end tag, one is added to read it
    // by, and a new style element for what followed. One closed with an
    // element around it keeps an empty element inside, so the parser reads
    // no sheet there and places what follows as before (a self-closed
    // style would leave it an empty node inside the element, which the
    // parser reuses, hidden when that element is).
    struct Edit
    {
        int start;
        int end;
        QString text;
    };
    QVector<Edit> edits;
    for (const SafeTextMarkupScanner::StyleSpan &span : scanner.styleSpans()) {
        if (span.end - span.start > SafeTextDocument::MaxStyleAttributeLength + 2)
            edits.append({span.start, span.end, QStringLiteral("\"\"")});
    }
    for (int i = 0; i < sheets.size(); ++i) {
        const SafeTextMarkupScanner::StyleSheetSpan &sheet = sheets.at(i);
        if (sheet.readings == 0)
            continue;
        const QString &text = sheetTexts.at(i);
        using Ending = SafeTextMarkupScanner::StyleSheetSpan::Ending;
        if (!text.isEmpty() && sheet.ending == Ending::OpenTag)
            edits.append({sheet.textStart, sheet.end, text + QLatin1String("</style><style>")});
        else if (!text.isEmpty())
            edits.append({sheet.textStart, sheet.end, text});
        else if (sheet.ending == Ending::OpenTag)
            edits.append({sheet.textStart, sheet.end, QString()});
        else if (sheet.ending == Ending::ClosesItself)
            edits.append({sheet.tagStart, sheet.tagEnd, QStringLiteral("<style/>")});
        else if (sheet.endName == QLatin1String("span"))
            edits.append({sheet.textStart, sheet.end, QStringLiteral("<b>")});
        else
            edits.append({sheet.textStart, sheet.end, QStringLiteral("<span>")});
    }
    std::sort(edits.begin(), edits.end(),
              [](const Edit &a, const Edit &b) { return a.start < b.start; });
    QString bounded;
    int last = 0;
    for (const Edit &edit : qAsConst(edits)) {
        // A style attribute of a style element replaced whole.
        if (edit.start < last)
            continue;
        bounded += html.midRef(last, edit.start - last);
        bounded += edit.text;
        last = edit.end;
    }
    bounded += html.midRef(last);
    return bounded;
}

} // namespace

SafeTextDocument::SafeTextDocument(QObject *parent)
    : QTextDocument(parent)
{
    // Told (only while the document has a layout, and when it gets one)
    // before the layout hears of the change: whoever changed the text
    // (typing, a paste, plain text set), it is laid out in the mode it
    // needs. An emptied document keeps its mode: the text that follows may
    // need it.
    connect(this, &QTextDocument::contentsChange, this, [this](int position, int, int added) {
        const QString text = toRawText();
        chooseWrapMode(text, !text.isEmpty());
        // Where the owner set another font, all the text is to be looked at
        // with it.
        if (fallbackFontIsCurrent()) {
            const int from = qBound(0, position, text.size());
            chooseFallbackFamilies(QStringView(text).mid(from, qBound(0, added, text.size() - from)));
        } else {
            chooseFallbackFamilies(text);
        }
    });
}

bool SafeTextDocument::fallbackFontIsCurrent() const
{
    return m_fallbackChosen && defaultFont() == m_fallbackFont;
}

void SafeTextDocument::chooseFallbackFamilies(QStringView text)
{
    if (!fallbackFontIsCurrent()) {
        m_ownerFont = defaultFont();
        m_fallbackFont = m_ownerFont;
        m_fallbackChosen = true;
        m_fallbackGivenUp = false;
        m_fallbackFamilies.clear();
        m_withoutMerging = false;
        m_mergingNeeded = false;
        m_checkedAscii[0] = m_checkedAscii[1] = 0;
        m_checkedCharacters.clear();
        m_coveredCharacters.clear();
    }
    if (m_fallbackGivenUp || (m_ownerFont.styleStrategy() & QFont::NoFontMerging))
        return;

    // The new characters the owner's font has no glyph for, and the others
    // beyond ASCII.
    QVector<uint> missing;
    QVector<uint> covered;
    QRawFont primary;
    for (int i = 0; i < text.size(); ++i) {
        uint code = text.at(i).unicode();
        if (QChar::isHighSurrogate(code) && i + 1 < text.size()
            && text.at(i + 1).isLowSurrogate()) {
            code = QChar::surrogateToUcs4(text.at(i), text.at(i + 1));
            ++i;
        }
        if (code < 128) {
            quint64 &word = m_checkedAscii[code / 64];
            const quint64 bit = quint64(1) << (code % 64);
            if (word & bit)
                continue;
            word |= bit;
        } else {
            if (m_checkedCharacters.contains(code))
                continue;
            m_checkedCharacters.insert(code);
        }
        if (safeTextHasNoGlyph(code))
            continue;
        if (!primary.isValid())
            primary = QRawFont::fromFont(m_ownerFont);
        if (!primary.supportsCharacter(code))
            missing.append(code);
        else if (code >= 128)
            covered.append(code);
    }
    if (!m_mergingNeeded) {
        m_coveredCharacters += covered;
        if (m_coveredCharacters.size() > MaxFallbackCharacters)
            m_mergingNeeded = true;
    }
    if (missing.isEmpty() && (covered.isEmpty() || !m_withoutMerging))
        return;
    const auto useFont = [this](const QFont &font) {
        if (m_fallbackFont != font) {
            m_fallbackFont = font;
            setDefaultFont(font);
        }
    };
    const auto giveUp = [this, &useFont] {
        m_fallbackGivenUp = true;
        m_withoutMerging = false;
        useFont(m_ownerFont);
    };
    if (missing.size() > MaxFallbackCharacters) {
        giveUp();
        return;
    }

    // Each character followed by a space, which takes its script and so
    // shows the face Qt starts from for that script; a letter first for
    // the face of Latin text.
    const auto probeOf = [](QVector<uint> characters) {
        std::sort(characters.begin(), characters.end());
        QString probe = QStringLiteral("a ");
        for (const uint code : qAsConst(characters)) {
            probe += QString::fromUcs4(&code, 1);
            probe += QLatin1Char(' ');
        }
        return probe;
    };
    const QString probe = probeOf(missing);
    QFont ownerItalic = m_ownerFont;
    ownerItalic.setItalic(true);
    SafeTextShownGlyphs shown;
    const QVector<SafeTextShownGlyphs::Run> ownerRuns = shown.runs(probe, m_ownerFont);
    const QVector<SafeTextShownGlyphs::Run> ownerItalicRuns = shown.runs(probe, ownerItalic);
    // Whether the font shows the characters as the owner's font does,
    // upright and in italic.
    const auto showsAsTheOwners = [&](const QFont &font, const QString &probe) {
        QFont italic = font;
        italic.setItalic(true);
        return shown.runs(probe, font) == shown.runs(probe, m_ownerFont)
                && shown.runs(probe, italic) == shown.runs(probe, ownerItalic);
    };

    // The families Qt fell back to, after the one it starts from. The
    // fallback families are the same for every weight; they may differ
    // for italic.
    const QString ownFamily = QFontInfo(m_ownerFont).family();
    QStringList families = m_fallbackFamilies;
    for (const QVector<SafeTextShownGlyphs::Run> &runs : {ownerRuns, ownerItalicRuns}) {
        for (const SafeTextShownGlyphs::Run &run : runs) {
            const QString family = shown.familyOf(run.face);
            const bool glyphless = std::all_of(run.glyphs.cbegin(), run.glyphs.cend(),
                                               [](quint32 glyph) { return glyph == 0; });
            if (!glyphless && !family.contains(QLatin1Char(',')) && family != ownFamily
                && !families.contains(family))
                families.append(family);
        }
    }
    if (families.isEmpty() && !m_mergingNeeded) {
        // No face has a glyph for any of them: Qt's search for one at each
        // layout finds nothing, and the text shows the same without it.
        // That holds while no character of the text has a face to fall
        // back to, nor shows from another face without the search.
        QFont font = m_ownerFont;
        font.setStyleStrategy(
                QFont::StyleStrategy(m_ownerFont.styleStrategy() | QFont::NoFontMerging));
        if (showsAsTheOwners(font,
                             probeOf(m_withoutMerging ? missing + covered
                                                      : missing + m_coveredCharacters))) {
            m_withoutMerging = true;
            useFont(font);
            return;
        }
        m_mergingNeeded = true;
        m_withoutMerging = false;
        useFont(m_ownerFont);
        return;
    }
    if (m_withoutMerging) {
        // A character now falls back to another face, or too many to tell.
        m_withoutMerging = false;
        m_mergingNeeded = true;
        if (families.isEmpty())
            useFont(m_ownerFont);
    }
    if (families == m_fallbackFamilies)
        return;
    // In Qt's order where two of them have a character: where the one Qt
    // took a character from comes after another that has it, it moves
    // before that one. Each character stands in a run of its own.
    QFont font = m_ownerFont;
    bool same = false;
    for (int tries = families.size() * families.size(); !same && tries >= 0; --tries) {
        font.setFamilies(QStringList(ownFamily) + families);
        same = true;
        for (const auto &owners : {qMakePair(m_ownerFont, &ownerRuns),
                                   qMakePair(ownerItalic, &ownerItalicRuns)}) {
            QFont shownFont = font;
            shownFont.setItalic(owners.first.italic());
            const QVector<SafeTextShownGlyphs::Run> runs = shown.runs(probe, shownFont);
            if (runs == *owners.second)
                continue;
            same = false;
            if (runs.size() != owners.second->size())
                break;
            for (int i = 0; i < runs.size(); ++i) {
                if (runs.at(i) == owners.second->at(i))
                    continue;
                const int wanted = families.indexOf(shown.familyOf(owners.second->at(i).face));
                const int taken = families.indexOf(shown.familyOf(runs.at(i).face));
                if (wanted > taken && taken >= 0)
                    families.move(wanted, taken);
                else
                    tries = -1;
                break;
            }
            break;
        }
    }
    if (!same) {
        giveUp();
        return;
    }
    m_fallbackFamilies = families;
    useFont(font);
}

void SafeTextDocument::chooseWrapMode(const QString &text, bool mayWrapAtWords)
{
    // A text that short cannot cost more.
    const qint64 length = text.size();
    const bool anywhere = length * length > MaxWordWrapCost && wordWrapCost(text) > MaxWordWrapCost;
    QTextOption option = defaultTextOption();
    if (m_wrapsAnywhere && option.wrapMode() != QTextOption::WrapAnywhere)
        m_wrapsAnywhere = false; // the owner chose another mode since
    if (anywhere && option.wrapMode() == QTextOption::WrapAtWordBoundaryOrAnywhere) {
        option.setWrapMode(QTextOption::WrapAnywhere);
        m_wrapsAnywhere = true;
        setDefaultTextOption(option);
    } else if (!anywhere && m_wrapsAnywhere && mayWrapAtWords) {
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        m_wrapsAnywhere = false;
        setDefaultTextOption(option);
    }
}

qint64 SafeTextDocument::wordWrapCost(const QString &text)
{
    QTextBoundaryFinder breaks(QTextBoundaryFinder::Line, text);
    qint64 cost = 0;
    int previous = 0;
    while (breaks.toNextBoundary() >= 0) {
        const qint64 length = breaks.position() - previous;
        cost += length * length;
        previous = breaks.position();
    }
    return cost;
}

bool SafeTextDocument::setBoundedHtml(const QString &html)
{
    // Markup of the stored note form within the length limit is within
    // every limit; without a default style sheet of the owner's to apply,
    // it reads as the parser would read it, without the parser's cost.
    if (html.size() <= MaxHtmlLength && defaultStyleSheet().isEmpty() && readNoteMarkup(html))
        return true;
    return parseBoundedHtml(html);
}

bool SafeTextDocument::parseBoundedHtml(const QString &html)
{
    // Wrapping anywhere before the text comes in, it is laid out once; the
    // text there now may be laid out so at no great cost, but not at word
    // boundaries (that waits for the new text). A document nobody lays out
    // (a conversion) has no use for the mode.
    if (hasLayout())
        prepareLayoutFor(plainTextOf(html));
    // One scan tells both: a scan within the limits reads all of the
    // markup, as the styles' bounding needs it read.
    SafeTextMarkupScanner scanner(html);
    if (scannedWithinLimits(html, &scanner)) {
        setHtml(withStylesBoundedFrom(html, scanner));
        return true;
    }
    setPlainText(plainTextOf(html));
    return false;
}

void SafeTextDocument::setPlainText(const QString &text)
{
    prepareLayoutFor(text);
    QTextDocument::setPlainText(text);
}

void SafeTextDocument::prepareForInsertion(int position, int removed, const QString &text)
{
    if (!hasLayout())
        return;
    QString resulting = toRawText();
    const int from = qBound(0, position, resulting.size());
    resulting.replace(from, qBound(0, removed, resulting.size() - from), text);
    // Where the owner set another font since, all the text is looked at
    // with it, as after any change.
    prepareLayoutFor(resulting,
                     fallbackFontIsCurrent() ? QStringView(text) : QStringView(resulting));
}

bool SafeTextDocument::hasLayout() const
{
    return findChild<QAbstractTextDocumentLayout *>(QString(), Qt::FindDirectChildrenOnly);
}

void SafeTextDocument::prepareLayoutFor(const QString &text)
{
    prepareLayoutFor(text, text);
}

void SafeTextDocument::prepareLayoutFor(const QString &text, QStringView added)
{
    if (!hasLayout())
        return;
    chooseWrapMode(text, false);
    chooseFallbackFamilies(added);
}

// The parser could read the markup otherwise than as its characters where
// it has white space the parser collapses or drops, a character reference
// other than the four the markup writes, a tag other than b, i, u and <br/>,
// elements that do not nest, or characters the document keeps for itself.
bool SafeTextDocument::readNoteMarkupRuns(const QString &markup, QVector<NoteMarkupRun> &runs)
{
    static const QLatin1String references[][2] = {
            {QLatin1String("&amp;"), QLatin1String("&")},
            {QLatin1String("&lt;"), QLatin1String("<")},
            {QLatin1String("&gt;"), QLatin1String(">")},
            {QLatin1String("&quot;"), QLatin1String("\"")},
    };
    QString open; // the open elements' letters, innermost last
    QString text;
    // Whether the last character taken (across tags) was a space, and
    // whether the line has no character yet.
    bool afterSpace = false;
    bool lineStart = true;
    // The parser drops a last line break.
    bool afterBreak = false;
    // The runs' text is taken a character at a time into one buffer with
    // room for all of it; each run gets a copy of its own size.
    text.reserve(markup.size());
    const auto endRun = [&] {
        if (!text.isEmpty()) {
            runs.append({QString(text.constData(), text.size()), open.contains(QLatin1Char('b')),
                         open.contains(QLatin1Char('i')), open.contains(QLatin1Char('u'))});
            text.resize(0);
        }
    };
    const QStringView view(markup);
    for (int i = 0; i < markup.size(); ++i) {
        const QChar c = markup.at(i);
        if (c == QLatin1Char('<')) {
            const int end = markup.indexOf(QLatin1Char('>'), i);
            if (end < 0)
                return false;
            const QStringView tag = view.mid(i + 1, end - i - 1);
            endRun();
            if (tag == QLatin1String("br/")) {
                // The parser keeps a space before a break (the stored form
                // has one where a line ended in one) and drops one after it.
                afterSpace = false;
                text += QChar(QChar::LineSeparator);
                endRun();
                lineStart = true;
                afterBreak = true;
            } else if (tag.size() == 1 && QStringLiteral("biu").contains(tag.at(0))) {
                if (open.contains(tag.at(0)))
                    return false;
                open += tag.at(0);
            } else if (tag.size() == 2 && tag.at(0) == QLatin1Char('/') && !open.isEmpty()
                       && tag.at(1) == open.back()) {
                open.chop(1);
            } else {
                return false;
            }
            i = end;
            continue;
        }
        if (c == QLatin1Char('&')) {
            bool known = false;
            for (const auto &reference : references) {
                if (view.mid(i).startsWith(reference[0])) {
                    text += reference[1];
                    i += reference[0].size() - 1;
                    known = true;
                    break;
                }
            }
            if (!known)
                return false;
            afterBreak = false;
            afterSpace = false;
            lineStart = false;
            continue;
        }
        // Blanks and tabs collapse into one space, none at a line's start,
        // as the parser reads them: plain text joined from wrapped lines
        // holds runs of them.
        if (c == QLatin1Char(' ') || c == QLatin1Char('\t')) {
            if (afterSpace || lineStart)
                continue;
            afterSpace = true;
            afterBreak = false;
            text += QLatin1Char(' ');
            continue;
        }
        const ushort code = c.unicode();
        if (code < 0x20 || c.isSpace() || code == 0x7f || code == QChar::ObjectReplacementCharacter
            || code == QChar::ReplacementCharacter || (code >= 0xfdd0 && code <= 0xfdef)
            || code == 0xfeff || code == 0x200b)
            return false;
        text += c;
        afterSpace = false;
        afterBreak = false;
        lineStart = false;
    }
    endRun();
    return open.isEmpty() && !afterSpace && !afterBreak;
}

bool SafeTextDocument::setNoteMarkup(const QString &markup)
{
    return readNoteMarkup(markup) || setBoundedHtml(markup);
}

bool SafeTextDocument::readNoteMarkup(const QString &markup)
{
    QVector<NoteMarkupRun> runs;
    if (!readNoteMarkupRuns(markup, runs))
        return false;
    if (hasLayout()) {
        QString text;
        for (const NoteMarkupRun &run : runs)
            text += run.text;
        prepareLayoutFor(text);
    }
    // As setHtml: one change, nothing to undo, the formats of what was there
    // before gone.
    const bool undoRedo = isUndoRedoEnabled();
    setUndoRedoEnabled(false);
    QTextCursor cursor(this);
    cursor.beginEditBlock();
    clear();
    // The formats of the runs, made once for each mix of the three.
    QTextCharFormat formats[8];
    for (int mix = 0; mix < 8; ++mix) {
        if (mix & 1)
            formats[mix].setFontWeight(QFont::Bold);
        if (mix & 2)
            formats[mix].setFontItalic(true);
        if (mix & 4) {
            // As the parser sets it.
            formats[mix].setFontUnderline(true);
            formats[mix].setProperty(QTextFormat::FontUnderline, true);
        }
    }
    for (const NoteMarkupRun &run : runs)
        cursor.insertText(run.text, formats[int(run.bold) | int(run.italic) << 1 | int(run.underline) << 2]);
    cursor.endEditBlock();
    setUndoRedoEnabled(undoRedo);
    return true;
}

bool SafeTextDocument::isWithinLimits(const QString &html)
{
    SafeTextMarkupScanner scanner(html);
    return scannedWithinLimits(html, &scanner);
}

QString SafeTextDocument::withBoundedStyles(const QString &html)
{
    SafeTextMarkupScanner scanner(html);
    const int unbounded = std::numeric_limits<int>::max();
    scanner.scan({unbounded, unbounded, unbounded, std::numeric_limits<qint64>::max()});
    return withStylesBoundedFrom(html, scanner);
}


int SafeTextDocument::nestingDepth(const QString &html, int stopAt)
{
    SafeTextMarkupScanner scanner(html);
    const int unbounded = std::numeric_limits<int>::max();
    scanner.scan({stopAt - 1, unbounded, unbounded, std::numeric_limits<qint64>::max()});
    return scanner.deepest();
}

QString SafeTextDocument::plainTextOf(const QString &html)
{
    // Line breaks, and the tags that start or end a block: paragraphs, list
    // items, table rows and cells, headings and the like.
    static const QRegularExpression lineTag(
            QStringLiteral("<(br|/?(p|div|li|ul|ol|dl|dd|dt|tr|td|th|table|h[1-6]|blockquote|"
                           "pre))(\\s[^<>]*)?/?>"),
            QRegularExpression::CaseInsensitiveOption);
    QString text;
    // A block ended or began since the last text: the next text starts a line.
    bool blockBoundary = false;
    const auto append = [&](const QString &piece) {
        if (blockBoundary && !text.isEmpty())
            text += QLatin1Char('\n');
        blockBoundary = false;
        text += piece;
    };
    int last = 0;
    QRegularExpressionMatchIterator it = lineTag.globalMatch(html);
    while (it.hasNext()) {
        const QRegularExpressionMatch match = it.next();
        const QString piece = decodeCharacterReferences(XmlUtils::XmlProcessors::removeAllTags(
                html.mid(last, match.capturedStart() - last)));
        // Space between blocks is no text of its own.
        if (!blockBoundary || !piece.trimmed().isEmpty())
            append(piece);
        if (match.capturedRef(2).isEmpty())
            append(QStringLiteral("\n"));
        else
            blockBoundary = true;
        last = match.capturedEnd();
    }
    const QString rest
            = decodeCharacterReferences(XmlUtils::XmlProcessors::removeAllTags(html.mid(last)));
    if (!blockBoundary || !rest.trimmed().isEmpty())
        append(rest);
    return text;
}

QString SafeTextDocument::decodeCharacterReferences(const QString &text)
{
    static const QRegularExpression reference(
            QStringLiteral("&(amp|lt|gt|quot|apos|#[0-9]+|#[xX][0-9a-fA-F]+);"));
    QString result;
    int last = 0;
    QRegularExpressionMatchIterator it = reference.globalMatch(text);
    while (it.hasNext()) {
        const QRegularExpressionMatch match = it.next();
        const QString name = match.captured(1);
        QString decoded;
        if (name == QLatin1String("amp")) {
            decoded = QStringLiteral("&");
        } else if (name == QLatin1String("lt")) {
            decoded = QStringLiteral("<");
        } else if (name == QLatin1String("gt")) {
            decoded = QStringLiteral(">");
        } else if (name == QLatin1String("quot")) {
            decoded = QStringLiteral("\"");
        } else if (name == QLatin1String("apos")) {
            decoded = QStringLiteral("'");
        } else {
            bool ok = false;
            const bool hex = name.at(1) == QLatin1Char('x') || name.at(1) == QLatin1Char('X');
            const uint code = hex ? name.midRef(2).toUInt(&ok, 16) : name.midRef(1).toUInt(&ok);
            if (ok && code > 0 && code <= 0x10ffff)
                decoded = QString::fromUcs4(&code, 1);
            else
                decoded = match.captured(0);
        }
        result += text.midRef(last, match.capturedStart() - last);
        result += decoded;
        last = match.capturedEnd();
    }
    result += text.midRef(last);
    return result;
}

QVariant SafeTextDocument::loadResource(int type, const QUrl &name)
{
    Q_UNUSED(type)
    Q_UNUSED(name)
    return QVariant();
}
