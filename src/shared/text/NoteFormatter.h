#pragma once

#include <QString>
#include <QStringList>

class QTextCharFormat;
class QTextDocument;

// Produces and reads the stored note markup: XHTML-escaped text with b, i and
// u elements and <br/> between paragraphs. Older "m:" markup and other HTML
// are brought to this form on the way in.
class NoteFormatter
{
public:
    enum MarkupType { LegacyMarkup = 0, HtmlMarkup = 1, PlainTextMarkup = 2 };

    static QString format(const QTextDocument *document);

    // What a rich text changes to where the note keeps only its own markup.
    enum Flattening {
        NothingFlattened = 0,
        ListsFlattened = 0x1,
        TablesFlattened = 0x2,
        ImagesLeftOut = 0x4,
        FormattingLeftOut = 0x8,
    };
    // The stored markup of a rich text whose structure the note would lose
    // unseen, written as lines the reader still sees: each list item a line
    // starting with its mark ("•", "1."), each table row a line of its
    // cells joined by " | ". Images are left out, and of the formatting
    // only bold, italic and underline is kept. flattened, when given, gets
    // the Flattening flags of what changed.
    static QString formatFlattened(const QTextDocument *document, int *flattened = nullptr);
    // The separator of a table row's cells in formatFlattened.
    static QString tableCellSeparator() { return QStringLiteral(" | "); }
    static QString format(const QString &note);
    // format(note) where Qt's HTML parser is not needed for it (plain text,
    // legacy markup, markup already of the stored form): true, with the
    // stored markup in result. Otherwise false, with result holding the
    // markup to give formatParsed(), which may run on any thread.
    static bool formatWithoutParser(const QString &note, QString &result);
    static QString formatParsed(const QString &html);

    // The stored markup of a plain text: every character escaped, so text
    // that looks like markup stays text; line breaks become <br/>.
    static QString fromPlainText(const QString &text);

    // The stored markup of a note read from another program's file: HTML
    // (paragraphs, breaks, bold, italics, lists, character references) as
    // markup, anything else as plain text.
    static QString fromImportedText(const QString &text);

    static MarkupType classifyMarkup(const QString &note);
    static QString legacyMarkupToHtml(const QString &note);
    // Plain text for exports: tags removed, line breaks as line feeds,
    // character references decoded.
    static QString noteToPlainText(const QString &note);

    static bool isEmpty(const QString &note);
    static bool isEqual(const QString &a, const QString &b);

private:
    // The formatting the markup keeps of a run of text.
    struct Attributes
    {
        bool underline = false;
        bool italic = false;
        bool bold = false;
    };
    class Writer;

    static Attributes attributesOf(const QTextCharFormat &format);
    class Flattener;
    // The stored markup of HTML read by the parser when within its limits,
    // of its text otherwise.
    static QString fromBoundedHtml(const QString &html);
    // The stored markup of HTML of that form read without the parser, where
    // it can be (see SafeTextDocument::readNoteMarkupRuns).
    static bool fromNoteMarkupRuns(const QString &html, QString &result);
    // Tab, line feed, carriage return, '"', '&', '<' or '>'.
    static bool containsXmlSpecialChars(const QString &text);
    static bool isWhitespace(const QString &text);
    // Lines of words with single spaces, joined by <br/>, and nothing else.
    static bool isPlainLines(const QString &html);
};
