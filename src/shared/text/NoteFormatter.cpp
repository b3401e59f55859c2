#include "NoteFormatter.h"

#include <QRegularExpression>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextList>
#include <QTextTable>

#include "libCorvanta/StringUtils.h"
#include "shared/text/SafeTextDocument.h"
#include "shared/xml/XmlUtils.h"

namespace {

const QRegularExpression RECOGNIZED_HTML_ELEMENTS(
        QStringLiteral("</?(%1)>")
                .arg(QStringList {QStringLiteral("a"), QStringLiteral("span"),
                                  QStringLiteral("div"), QStringLiteral("b"), QStringLiteral("i"),
                                  QStringLiteral("u"), QStringLiteral("br"), QStringLiteral("p"),
                                  QStringLiteral("ul"), QStringLiteral("li"),
                                  QStringLiteral("table"), QStringLiteral("tr"),
                                  QStringLiteral("td")}
                             .join(QLatin1Char('|'))),
        QRegularExpression::CaseInsensitiveOption);

// Bold counts only at exactly the weight the editor sets.
bool noteFormatterIsBold(const QTextCharFormat &format)
{
    const int weight = format.hasProperty(QTextFormat::FontWeight) ? format.fontWeight() : 50;
    return weight == QFont::Bold;
}

// A note whose only legacy markup is its line breaks, as most stored notes
// are: the breaks as HTML, as legacyMarkupToHtml gives them, without its
// four expression passes. False, leaving html alone, when any "m:" of the
// note is something else (the expressions then decide).
bool noteFormatterLegacyBreaksOnly(const QString &note, QString *html)
{
    static const QLatin1String prefix("m:");
    static const QLatin1String longBreak("<m:linebreak/>");
    static const QLatin1String shortBreak("<m:br/>");
    int at = note.indexOf(prefix);
    if (at < 0)
        return false;
    QString converted;
    converted.reserve(note.size());
    int from = 0;
    while (at >= 0) {
        if (at == 0)
            return false;
        const QStringRef rest = note.midRef(at - 1);
        int length = 0;
        if (rest.startsWith(longBreak))
            length = longBreak.size();
        else if (rest.startsWith(shortBreak))
            length = shortBreak.size();
        else
            return false;
        converted += note.midRef(from, at - 1 - from);
        converted += QLatin1String("<br/>");
        from = at - 1 + length;
        at = note.indexOf(prefix, from);
    }
    converted += note.midRef(from);
    *html = converted;
    return true;
}

} // namespace

bool NoteFormatter::containsXmlSpecialChars(const QString &text)
{
    for (QChar c : text) {
        switch (c.unicode()) {
        case '\t':
        case '\n':
        case '\r':
        case '"':
        case '&':
        case '<':
        case '>':
            return true;
        default:
            break;
        }
    }
    return false;
}

bool NoteFormatter::isWhitespace(const QString &text)
{
    return text.trimmed().isEmpty();
}

// Writes the stored markup of runs of text in their formatting, and of the
// line breaks between them: the text escaped, its formatting as b, i and u
// elements, nested.
class NoteFormatter::Writer
{
public:
    void lineBreak() { m_result += QLatin1String("<br/>"); }

    void run(const QString &text, const Attributes &attributes)
    {
        changeAttributes(attributes);
        m_result += StringUtils::xhtmlEscape(text);
    }

    QString finish()
    {
        while (!m_open.isEmpty())
            close();
        m_result.replace(QLatin1String("<br/>"), QLatin1String("\n"));
        m_result = m_result.trimmed();
        m_result.replace(QLatin1Char('\n'), QLatin1String("<br/>"));
        return m_result;
    }

private:
    void close()
    {
        m_result += QLatin1String("</");
        m_result += m_open.back();
        m_result += QLatin1Char('>');
        m_open.chop(1);
    }

    // Closes the elements of attributes that end and opens those that
    // start.
    void changeAttributes(const Attributes &next)
    {
        struct Attribute
        {
            QChar tag;
            bool before;
            bool after;
        };
        const Attribute attributes[] = {
                {QLatin1Char('u'), m_previous.underline, next.underline},
                {QLatin1Char('i'), m_previous.italic, next.italic},
                {QLatin1Char('b'), m_previous.bold, next.bold},
        };
        m_previous = next;

        // Close down to the outermost element that ends here; elements
        // opened inside it that still apply are opened again below, so a run
        // never loses an attribute that only an inner element carried.
        int closeFrom = m_open.size();
        for (const Attribute &attribute : attributes) {
            const int index = m_open.indexOf(attribute.tag);
            if (attribute.before && !attribute.after && index >= 0)
                closeFrom = qMin(closeFrom, index);
        }
        while (m_open.size() > closeFrom)
            close();

        // Tags that start together open bold outermost, then italic, then
        // underline.
        for (int i = 2; i >= 0; --i) {
            const Attribute &attribute = attributes[i];
            if (attribute.after && !m_open.contains(attribute.tag)) {
                m_result += QLatin1Char('<');
                m_result += attribute.tag;
                m_result += QLatin1Char('>');
                m_open += attribute.tag;
            }
        }
    }

    QString m_result;
    Attributes m_previous;
    // The letters of the open elements, innermost last.
    QString m_open;
};

NoteFormatter::Attributes NoteFormatter::attributesOf(const QTextCharFormat &format)
{
    return {format.fontUnderline(), format.fontItalic(), noteFormatterIsBold(format)};
}

QString NoteFormatter::format(const QTextDocument *document)
{
    Writer writer;
    for (QTextBlock block = document->begin(); block != document->end(); block = block.next()) {
        if (block != document->begin())
            writer.lineBreak();
        for (QTextBlock::iterator it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            if (fragment.isValid())
                writer.run(fragment.text(), attributesOf(fragment.charFormat()));
        }
    }
    return writer.finish();
}

// Writes a rich text's frames, blocks and tables as the lines of
// formatFlattened.
class NoteFormatter::Flattener
{
public:
    QString flatten(const QTextDocument *document)
    {
        writeFrame(document->rootFrame());
        return m_writer.finish();
    }
    int flattened() const { return m_flattened; }

private:
    void startLine()
    {
        if (m_lineStarted)
            m_writer.lineBreak();
        m_lineStarted = true;
    }

    void writeFrame(const QTextFrame *frame)
    {
        for (QTextFrame::iterator it = frame->begin(); !it.atEnd(); ++it) {
            if (const QTextFrame *child = it.currentFrame()) {
                if (const auto *table = qobject_cast<const QTextTable *>(child))
                    writeTable(table);
                else
                    writeFrame(child);
                continue;
            }
            const QTextBlock block = it.currentBlock();
            startLine();
            if (const QTextList *list = block.textList()) {
                m_flattened |= ListsFlattened;
                // Numbered styles have their number; the others a bullet.
                const QTextListFormat::Style style = list->format().style();
                const bool bulleted = style == QTextListFormat::ListDisc
                        || style == QTextListFormat::ListCircle
                        || style == QTextListFormat::ListSquare;
                const QString mark = bulleted ? QStringLiteral("\u2022") : list->itemText(block);
                m_writer.run(mark + QLatin1Char(' '), {});
            }
            writeBlockText(block);
        }
    }

    void writeTable(const QTextTable *table)
    {
        m_flattened |= TablesFlattened;
        for (int row = 0; row < table->rows(); ++row) {
            startLine();
            bool first = true;
            writeRow(table, row, first);
        }
    }

    void writeRow(const QTextTable *table, int row, bool &first)
    {
        for (int column = 0; column < table->columns(); ++column) {
            const QTextTableCell cell = table->cellAt(row, column);
            // A spanning cell is written once, where it starts.
            if (!cell.isValid() || cell.row() != row || cell.column() != column)
                continue;
            if (!first)
                m_writer.run(tableCellSeparator(), {});
            first = false;
            writeInline(cell.begin(), cell.end());
        }
    }

    // The blocks of a cell on one line, joined by spaces; a table inside
    // it in the same way.
    void writeInline(QTextFrame::iterator it, const QTextFrame::iterator &end)
    {
        bool first = true;
        for (; it != end; ++it) {
            if (const QTextFrame *child = it.currentFrame()) {
                if (const auto *table = qobject_cast<const QTextTable *>(child)) {
                    for (int row = 0; row < table->rows(); ++row)
                        writeRow(table, row, first);
                } else {
                    writeInline(child->begin(), child->end());
                }
                continue;
            }
            const QTextBlock block = it.currentBlock();
            if (block.length() <= 1)
                continue;
            if (!first)
                m_writer.run(QStringLiteral(" "), {});
            first = false;
            writeBlockText(block);
        }
    }

    void writeBlockText(const QTextBlock &block)
    {
        for (QTextBlock::iterator it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            if (!fragment.isValid())
                continue;
            const QTextCharFormat format = fragment.charFormat();
            QString text = fragment.text();
            if (format.isImageFormat() || text.contains(QChar::ObjectReplacementCharacter)) {
                m_flattened |= ImagesLeftOut;
                text.remove(QChar::ObjectReplacementCharacter);
            }
            if (hasFormattingLeftOut(format))
                m_flattened |= FormattingLeftOut;
            if (!text.isEmpty())
                m_writer.run(text, attributesOf(format));
        }
    }

    static bool hasFormattingLeftOut(const QTextCharFormat &format)
    {
        const QMap<int, QVariant> properties = format.properties();
        for (auto it = properties.constBegin(); it != properties.constEnd(); ++it) {
            switch (it.key()) {
            case QTextFormat::FontItalic:
            case QTextFormat::FontUnderline:
            case QTextFormat::TextUnderlineStyle:
            case QTextFormat::ObjectType:
                break;
            case QTextFormat::FontWeight:
                if (it.value().toInt() != QFont::Normal && it.value().toInt() != QFont::Bold)
                    return true;
                break;
            default:
                return true;
            }
        }
        return false;
    }

    Writer m_writer;
    bool m_lineStarted = false;
    int m_flattened = NothingFlattened;
};

QString NoteFormatter::formatFlattened(const QTextDocument *document, int *flattened)
{
    Flattener flattener;
    const QString result = flattener.flatten(document);
    if (flattened)
        *flattened = flattener.flattened();
    return result;
}

QString NoteFormatter::format(const QString &note)
{
    QString result;
    if (formatWithoutParser(note, result))
        return result;
    return formatParsed(result);
}

bool NoteFormatter::formatWithoutParser(const QString &note, QString &result)
{
    if (!containsXmlSpecialChars(note)) {
        result = note.trimmed();
        return true;
    }
    if (!noteFormatterLegacyBreaksOnly(note, &result)) {
        result = note;
        if (classifyMarkup(result) == LegacyMarkup)
            result = legacyMarkupToHtml(result);
    }
    result.replace(QLatin1Char('\n'), QLatin1String("<br/>"));
    if (isPlainLines(result))
        return true;
    QString stored;
    if (!fromNoteMarkupRuns(result, stored))
        return false;
    result = stored;
    return true;
}

bool NoteFormatter::isPlainLines(const QString &html)
{
    // Lines of words with single spaces between them, joined by <br/>:
    // the parser keeps such text exactly as it is, and building a document
    // for it is the slow part of formatting a library's notes.
    static const QLatin1String lineBreak("<br/>");
    bool lineStart = true;
    bool afterSpace = false;
    for (int i = 0; i < html.size(); ++i) {
        const QChar c = html.at(i);
        if (c == QLatin1Char('<')) {
            if (lineStart || afterSpace || QStringView(html).mid(i, lineBreak.size()) != lineBreak)
                return false;
            i += lineBreak.size() - 1;
            lineStart = true;
            continue;
        }
        if (c == QLatin1Char(' ')) {
            if (lineStart || afterSpace)
                return false;
            afterSpace = true;
            continue;
        }
        const ushort code = c.unicode();
        const bool plain = code < 0x80
                ? (code > 0x20 && code < 0x7f && code != '&' && code != '>' && code != '"')
                : c.isLetterOrNumber();
        if (!plain)
            return false;
        lineStart = false;
        afterSpace = false;
    }
    return !lineStart && !afterSpace;
}

QString NoteFormatter::fromPlainText(const QString &text)
{
    // A line of its own, as most imported notes are: nothing to split.
    if (!text.contains(QLatin1Char('\n')) && !text.contains(QLatin1Char('\r')))
        return StringUtils::xhtmlEscape(text);
    QString lines = text;
    lines.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    lines.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    QStringList escaped = lines.split(QLatin1Char('\n'));
    for (QString &line : escaped)
        line = StringUtils::xhtmlEscape(line);
    return escaped.join(QLatin1String("<br/>"));
}

QString NoteFormatter::fromImportedText(const QString &text)
{
    // Elements with attributes and self-closing breaks count too: other
    // programs write <p style="…"> and <br />.
    static const QRegularExpression htmlElement(
            QStringLiteral("</?(p|br|b|i|u|em|strong|ul|ol|li|div|span|a|h[1-6]|sub|sup|"
                           "blockquote|pre|table|tr|td)(\\s[^<>]*)?/?>"),
            QRegularExpression::CaseInsensitiveOption);
    if (!text.contains(QLatin1Char('<')) || !htmlElement.match(text).hasMatch())
        return fromPlainText(text);
    if (!SafeTextDocument::isWithinLimits(text))
        return fromPlainText(SafeTextDocument::plainTextOf(text).trimmed());
    // The note markup has no lists: an item becomes a line of its own with
    // a bullet.
    static const QRegularExpression listItem(QStringLiteral("<li(\\s[^<>]*)?>"),
                                             QRegularExpression::CaseInsensitiveOption);
    QString html = text;
    html.replace(listItem, QStringLiteral("<li>\u2022 "));
    return fromBoundedHtml(html);
}

QString NoteFormatter::fromBoundedHtml(const QString &html)
{
    QString result;
    if (fromNoteMarkupRuns(html, result))
        return result;
    return formatParsed(html);
}

bool NoteFormatter::fromNoteMarkupRuns(const QString &html, QString &result)
{
    // Stored note markup as the parser would read it, without a document.
    QVector<SafeTextDocument::NoteMarkupRun> runs;
    if (html.size() > SafeTextDocument::MaxHtmlLength
        || !SafeTextDocument::readNoteMarkupRuns(html, runs))
        return false;
    Writer writer;
    for (const SafeTextDocument::NoteMarkupRun &run : qAsConst(runs))
        writer.run(run.text, {run.underline, run.italic, run.bold});
    result = writer.finish();
    return true;
}

QString NoteFormatter::formatParsed(const QString &html)
{
    // Beyond the parser's limits the text alone, as the parser would have
    // given it without formatting, trimmed.
    SafeTextDocument document;
    if (!document.parseBoundedHtml(html))
        return fromPlainText(SafeTextDocument::plainTextOf(html).trimmed());
    return format(&document);
}

NoteFormatter::MarkupType NoteFormatter::classifyMarkup(const QString &note)
{
    // The self-closing breaks and the spelt-out styles are legacy markup too
    // (notes read from a Zotero database hold only those): without them such
    // a note would be read as HTML and lose its line breaks.
    static const QRegularExpression legacy(
            QStringLiteral("<m:(note|br|linebreak|b|i|u|bold|italic|underline)/?>"));
    if (legacy.match(note).hasMatch())
        return LegacyMarkup;
    if (RECOGNIZED_HTML_ELEMENTS.match(note).hasMatch())
        return HtmlMarkup;
    return PlainTextMarkup;
}

QString NoteFormatter::legacyMarkupToHtml(const QString &note)
{
    static const QRegularExpression containers(QStringLiteral("</?m:(note|center|left|right)>"));
    static const QRegularExpression styles(
            QStringLiteral("<(/?)m:(b|i|u)(old|talic|nderline)(/?)>"));
    static const QRegularExpression breakEnds(QStringLiteral("</m:(linebreak|br)>"));
    // Only a whole break tag is a break: the note's own words ("Program:brief")
    // stay as written.
    static const QRegularExpression breaks(QStringLiteral("<m:(linebreak|br)/?>"));
    QString html = note;
    html.replace(containers, QString());
    html.replace(styles, QStringLiteral("<\\1\\2\\4>"));
    html.replace(breakEnds, QString());
    html.replace(breaks, QStringLiteral("<br/>"));
    return html;
}

QString NoteFormatter::noteToPlainText(const QString &note)
{
    QString text = note;
    text.remove(RECOGNIZED_HTML_ELEMENTS);
    text.replace(QLatin1String("<br/>"), QLatin1String("\n"), Qt::CaseInsensitive);
    // Stored notes are escaped; plain text must not show "&amp;".
    return SafeTextDocument::decodeCharacterReferences(text);
}

bool NoteFormatter::isEmpty(const QString &note)
{
    return isWhitespace(XmlUtils::XmlProcessors::removeAllTags(note));
}

bool NoteFormatter::isEqual(const QString &a, const QString &b)
{
    const bool aEmpty = isEmpty(a);
    const bool bEmpty = isEmpty(b);
    if (aEmpty || bEmpty)
        return aEmpty && bEmpty;
    return format(a) == format(b);
}
