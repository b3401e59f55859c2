#pragma once

#include <QFont>
#include <QSet>
#include <QStringList>
#include <QTextDocument>
#include <QVector>

// A text document for markup from outside (notes, imported files, stored
// text): it loads no resource the markup names (style sheets, images, links
// to files or servers), and markup too large or too deeply nested for the
// HTML parser to read in proportionate time is kept as its plain text. Of
// its styles it keeps what the editor shows at a bounded cost: a few simple
// rules, read once, and short style attributes. It wraps its lines at word
// boundaries while that stays cheap to lay out, anywhere otherwise, and names
// the fonts its characters fall back to in its default font, so that a
// layout finds them at once.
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
    // The layout lays a table's cells out again for each table around it:
    // what a table holds costs twice as much with each table it is nested
    // in. Counted over what the tables hold, each character 1 and each
    // element MaxTableElementCost, doubled for every table around it past
    // the first (some 50 ms of layout in all here).
    static const int MaxTableElementCost = 32;
    static constexpr qint64 MaxTableLayoutCost = 200000;
    // The styler matches the rules of every sheet against every element and
    // each of its ancestors, and copies the declarations of each match: of
    // the style elements only this many rules are kept, each of at most
    // MaxStyleSelectors names, classes or ids, and of those only the first
    // whose matching and applying over the elements of the markup stays
    // within MaxStyleCost steps (each about the time of trying a selector on
    // an element: some 15 ms in all here).
    static const int MaxStyleRules = 32;
    static const int MaxStyleSelectors = 8;
    static const int MaxStyleCost = 1000000;
    // Longer style attributes and rule bodies are dropped.
    static const int MaxStyleAttributeLength = 1024;
    // Wrapping at word boundaries looks for a boundary again on each line of
    // a word too long for one line, to the word's end: the layout's time
    // grows with the square of each such word's length (a word of 131,000
    // characters: seconds for each layout). Past this sum of the squares of
    // the lengths between break opportunities (some 5 ms of layout at 200
    // pixels) the document wraps anywhere instead: every character still
    // shows, words break where the line ends.
    static constexpr qint64 MaxWordWrapCost = 20000000;
    // A character its font lacks is looked for in every font of the system
    // that comes before the one that has it, at each layout (some 1.5 us a
    // character here, 100 ms for a line of 65,000 ideographs). The fonts the
    // text's characters fall back to go first in the default font; found
    // for up to this many new characters at once, each looked for in every
    // font twice (upright and italic) once. Where no font has a glyph for
    // any of them, the default font does not look at all.
    static const int MaxFallbackCharacters = 4096;

    explicit SafeTextDocument(QObject *parent = nullptr);

    // Sets the markup as HTML with its styles bounded when it is within the
    // limits; otherwise sets its text without the tags, logs a warning and
    // returns false. Stored note markup (see setNoteMarkup) is read without
    // the parser while no default style sheet applies.
    bool setBoundedHtml(const QString &html);
    // As setBoundedHtml, always through the parser: for markup the
    // stored-form reader has not taken (see readNoteMarkupRuns).
    bool parseBoundedHtml(const QString &html);
    // Sets stored note markup (escaped text, b, i and u elements, <br/>)
    // as setBoundedHtml would show it. Markup of that form whose spaces the
    // parser keeps as they are (single, inside a line) is read here, in one
    // pass and without the parser's cost; other markup goes to
    // setBoundedHtml.
    bool setNoteMarkup(const QString &markup);
    // As QTextDocument::setPlainText, with the wrap mode and the fallback
    // families chosen before the text comes in, so that it is laid out once.
    void setPlainText(const QString &text);
    // Before an edit that puts the text in at the position in place of the
    // removed characters (a paste, a drop): chooses the wrap mode for the
    // text the document will hold and the fallback families for the text
    // coming in, while what is there now is cheap to lay out again. The
    // edit is then laid out once, in the mode it needs, and not once more
    // when the document hears of it.
    void prepareForInsertion(int position, int removed, const QString &text);

    // A run of stored note markup's text (a line break is a line
    // separator) and the formatting it is in.
    struct NoteMarkupRun
    {
        QString text;
        bool bold;
        bool italic;
        bool underline;
    };
    // The runs of stored note markup the parser reads as its characters
    // (see setNoteMarkup), in order, or false for any other markup.
    static bool readNoteMarkupRuns(const QString &markup, QVector<NoteMarkupRun> &runs);

    // Whether the parser may be given the markup; logs a warning when not.
    static bool isWithinLimits(const QString &html);
    // The markup with each style element cut to the text the parser reads
    // as one sheet of the first simple rules (MaxStyleRules in all, within
    // MaxStyleCost), or to none, and its style attributes longer than
    // MaxStyleAttributeLength dropped; the rest as it was.
    static QString withBoundedStyles(const QString &html);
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
    // The sum of the squares of the lengths between the line break
    // opportunities of the text.
    static qint64 wordWrapCost(const QString &text);

protected:
    QVariant loadResource(int type, const QUrl &name) override;

private:
    // Whether anything lays the document out: a document nobody lays out (a
    // conversion) has no use for a wrap mode or fallback families.
    bool hasLayout() const;
    // Chooses the wrap mode for the text the document is to hold (without
    // going back to word boundaries: that waits for the text) and the
    // fallback families for the characters added, where it has a layout.
    void prepareLayoutFor(const QString &text);
    void prepareLayoutFor(const QString &text, QStringView added);
    // Wraps anywhere when the text is too costly to wrap at word boundaries,
    // and, when mayWrapAtWords, back at word boundaries once it is not;
    // a mode the owner chose stays.
    void chooseWrapMode(const QString &text, bool mayWrapAtWords);
    // Sets stored note markup the parser reads as its characters (see
    // setNoteMarkup) in one pass; false, with the document as it was, for
    // any other markup.
    bool readNoteMarkup(const QString &markup);
    // Puts the families that the characters of the text the owner's font
    // lacks fall back to after its own family, where Qt takes them from the
    // same faces, or has the font look for none where none has them;
    // leaves the owner's font when it cannot tell.
    void chooseFallbackFamilies(QStringView text);
    // Whether the default font is still the one chosen last (the owner may
    // have set its own since).
    bool fallbackFontIsCurrent() const;

    bool m_wrapsAnywhere = false;
    // The default font the owner set, and the same with the fallback
    // families found so far.
    QFont m_ownerFont;
    QFont m_fallbackFont;
    bool m_fallbackChosen = false;
    bool m_fallbackGivenUp = false;
    QStringList m_fallbackFamilies;
    // Without Qt's search for another face, while no face has a glyph for
    // any character the owner's font lacks; needed once one has.
    bool m_withoutMerging = false;
    bool m_mergingNeeded = false;
    // The characters looked at with the owner's font, and of those beyond
    // ASCII the ones it has.
    quint64 m_checkedAscii[2] = {0, 0};
    QSet<uint> m_checkedCharacters;
    QVector<uint> m_coveredCharacters;
};
