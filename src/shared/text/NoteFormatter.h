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
