#pragma once

#include <QTextDocument>

// A text document for markup from outside (notes, imported files, stored
// text): it loads no resource the markup names (style sheets, images, links
// to files or servers), and markup too large or too deeply nested for the
// HTML parser to read in proportionate time is kept as its plain text.
class SafeTextDocument : public QTextDocument
{
public:
    // Beyond these the parser's time and memory grow out of proportion to
    // the text: its cost rises with the square of the nesting depth, and of
    // the number of items in one list and of images in one paragraph (those
    // two are counted over the whole markup).
    static const int MaxHtmlLength = 128 * 1024;
    static const int MaxHtmlDepth = 64;
    static const int MaxHtmlListItems = 1000;
    static const int MaxHtmlImages = 500;

    explicit SafeTextDocument(QObject *parent = nullptr);

    // Sets the markup as HTML when it is within the limits; otherwise sets
    // its text without the tags, logs a warning and returns false.
    bool setBoundedHtml(const QString &html);

    // Whether the parser may be given the markup; logs a warning when not.
    static bool isWithinLimits(const QString &html);
    // The deepest nesting of elements the HTML parser builds from the markup:
    // end tags that close nothing change nothing, and elements the parser
    // ends by itself (a paragraph or item before the next) do not nest.
    // Counting stops at stopAt.
    static int nestingDepth(const QString &html, int stopAt = MaxHtmlDepth + 1);
    // The text of markup without its tags: each line break, paragraph, list
    // item, table row or cell and heading starts a line; character references
    // are decoded.
    static QString plainTextOf(const QString &html);
    // Decodes the XML character references in one pass, so "&amp;lt;"
    // becomes "&lt;".
    static QString decodeCharacterReferences(const QString &text);

protected:
    QVariant loadResource(int type, const QUrl &name) override;
};
