#include "SafeTextDocument.h"

#include <QDebug>
#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <QUrl>
#include <QVariant>
#include <QVector>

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
    // A name with a character reference: the parser compares it decoded.
    bool referenced;
};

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
    // Where the parser reads CSS: the text of a style element when an end
    // tag follows it (sheet), or a style attribute's value with its quotes.
    struct StyleSpan
    {
        int start;
        int end;
        bool sheet;
    };

    struct Limits
    {
        int depth;
        int listItems;
        int images;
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
            if (m_html.at(m_pos++) == QLatin1Char('<'))
                readTag();
        }
    }

    bool pastLimits() const
    {
        return m_deepest > m_limits.depth || m_listItems > m_limits.listItems
                || m_images > m_limits.images;
    }

    int deepest() const { return m_deepest; }
    const QVector<StyleSpan> &styleSpans() const { return m_styleSpans; }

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
            return;
        }
        if (at(QLatin1Char('/'))) {
            // Any end tag makes the parser read the style element before it.
            if (m_styleSheetStart >= 0)
                m_styleSpans.append({m_styleSheetStart, tagStart, true});
            m_styleSheetStart = -1;
            ++m_pos;
            const QString name = readWord().toString().toLower().trimmed();
            skipPast(QLatin1Char('>'));
            close(name);
            return;
        }
        const QString name = readWord().toString().toLower();
        if (m_pos < m_length && m_html.at(m_pos).isSpace())
            skipAttributes();
        bool selfClosed = false;
        while (m_pos < m_length && m_html.at(m_pos) != QLatin1Char('>')) {
            if (m_html.at(m_pos) == QLatin1Char('/'))
                selfClosed = true;
            ++m_pos;
        }
        ++m_pos;
        // Its text goes on to the next tag; a comment does not end it.
        m_styleSheetStart = !selfClosed && safeTextIsStyleName(name) ? qMin(m_pos, m_length) : -1;
        open(name, selfClosed);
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
                    m_styleSpans.append({valueStart, m_pos, false});
            }
        }
    }

    void push(const QString &name, SafeTextElementKind kind)
    {
        m_open.append({name, kind, safeTextElementIsBlock(name), name.contains(QLatin1Char('&'))});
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

    void open(const QString &name, bool selfClosed)
    {
        using Kind = SafeTextElementKind;
        // Elements that never hold others; a nameless one is text to the parser.
        if (name.isEmpty() || name == QLatin1String("br") || name == QLatin1String("img")
            || name == QLatin1String("hr") || name == QLatin1String("meta")) {
            if (name == QLatin1String("img"))
                ++m_images;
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
        if (selfClosed)
            return;
        push(name, kind);
    }

    // An end tag closes the nearest open element of its name and all inside
    // it; one that names no open element changes nothing.
    void close(const QString &name)
    {
        if (name.isEmpty() || name.contains(QLatin1Char('&')))
            return;
        for (int i = m_open.size() - 1; i >= 0; --i) {
            const SafeTextElement &element = m_open.at(i);
            // The parser might find its match here: keep it all open.
            if (element.referenced)
                return;
            if (element.name == name) {
                m_open.resize(i);
                return;
            }
        }
    }

    const QString &m_html;
    const int m_length;
    int m_pos = 0;
    Limits m_limits {0, 0, 0};
    QVector<SafeTextElement> m_open;
    int m_deepest = 0;
    int m_listItems = 0;
    int m_images = 0;
    QVector<StyleSpan> m_styleSpans;
    // Where the text of a style element begins while it is the last one.
    int m_styleSheetStart = -1;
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

// The simple rules of a style sheet, as long as *rulesLeft allows.
QString safeTextKeptStyleRules(const QString &sheetText, int *rulesLeft)
{
    static const QRegularExpression markupComment(QStringLiteral("<!-[\\s\\S]*?-->|<![^>]*>"));
    static const QRegularExpression cssComment(QStringLiteral("/\\*[\\s\\S]*?\\*/"));
    static const QRegularExpression unsafe(QStringLiteral("[<>&{}]"));
    QString css = sheetText;
    css.remove(markupComment);
    css = SafeTextDocument::decodeCharacterReferences(css);
    css.remove(cssComment);
    QString kept;
    int pos = 0;
    while (*rulesLeft > 0) {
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
        kept += selectors + QLatin1Char('{') + declarations + QLatin1String("}\n");
        --*rulesLeft;
    }
    return kept;
}

} // namespace

SafeTextDocument::SafeTextDocument(QObject *parent)
    : QTextDocument(parent)
{ }

bool SafeTextDocument::setBoundedHtml(const QString &html)
{
    if (isWithinLimits(html)) {
        setHtml(withBoundedStyles(html));
        return true;
    }
    setPlainText(plainTextOf(html));
    return false;
}

bool SafeTextDocument::isWithinLimits(const QString &html)
{
    if (html.size() <= MaxHtmlLength) {
        SafeTextMarkupScanner scanner(html);
        scanner.scan({MaxHtmlDepth, MaxHtmlListItems, MaxHtmlImages});
        if (!scanner.pastLimits())
            return true;
    }
    qWarning().noquote() << QStringLiteral("Markup of %1 characters is too large or too deeply "
                                           "nested to read as HTML; kept as plain text")
                                    .arg(html.size());
    return false;
}

QString SafeTextDocument::withBoundedStyles(const QString &html)
{
    SafeTextMarkupScanner scanner(html);
    const int unbounded = std::numeric_limits<int>::max();
    scanner.scan({unbounded, unbounded, unbounded});
    if (scanner.styleSpans().isEmpty())
        return html;
    QString bounded;
    int last = 0;
    int rulesLeft = MaxStyleRules;
    for (const SafeTextMarkupScanner::StyleSpan &span : scanner.styleSpans()) {
        bounded += html.midRef(last, span.start - last);
        const QStringRef text = html.midRef(span.start, span.end - span.start);
        if (span.sheet)
            bounded += safeTextKeptStyleRules(text.toString(), &rulesLeft);
        else if (text.size() <= MaxStyleAttributeLength + 2)
            bounded += text;
        else
            bounded += QLatin1String("\"\"");
        last = span.end;
    }
    bounded += html.midRef(last);
    return bounded;
}

int SafeTextDocument::nestingDepth(const QString &html, int stopAt)
{
    SafeTextMarkupScanner scanner(html);
    const int unbounded = std::numeric_limits<int>::max();
    scanner.scan({stopAt - 1, unbounded, unbounded});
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
