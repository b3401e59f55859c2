#pragma once

#include "pdfViewer/PdfTextSelector.h"

#include <QRectF>
#include <QVector>

class PdfnetDocument;

// The text layer of the PDF layer's document: words, glyph boxes, lines and
// paragraphs as the PDF library lays them out, in its reading order, turned
// into PDF user space. Every call holds the document's lock.
class PdfnetPdfTextSelector : public PdfTextSelector
{
public:
    struct Word
    {
        QString text;
        // User space, y upwards.
        QRectF box;
        QVector<QRectF> glyphs;
        // Where the text of each glyph ends in text, for a word whose text
        // is not one character per glyph (a ligature expanded, an accent
        // composed with its letter); empty where it is.
        QVector<int> textEnds;
    };

    struct Line
    {
        QRectF box;
        int paragraphId = -1;
        QVector<Word> words;
    };

    // Not owned; may be null.
    explicit PdfnetPdfTextSelector(PdfnetDocument *document);

    QList<QList<PdfRect>> findText(const QString &query) const override;
    Selection extractText(const PdfPoint &first, const PdfPoint &last,
                          SelectionMode mode) const override;
    QVector<LineBox> extractLineBoxes(int pageNumber) const override;

    PdfnetDocument *pdfDocument() const { return m_document; }

    // The lines of a page in reading order; the caller holds the lock.
    QVector<Line> extractTextLines(int pageNumber) const;
    // The index of the line holding the point, else of the nearest line;
    // -1 without lines.
    static int lineAt(const QVector<Line> &lines, const QPointF &point);
    // The first glyph whose horizontal extent holds the point's x.
    static bool findCharacterAt(const Word &word, const QPointF &point, int *index, QRectF *rect);
    // Per glyph of the characters, where its text ends in text, the
    // extractor's text of them; empty where each glyph gives one character.
    static QVector<int> glyphTextEnds(const QVector<unsigned int> &characters,
                                      const QString &text);
    // Where the text of a glyph of the word starts and ends.
    static int glyphTextStart(const Word &word, int glyph);
    static int glyphTextEnd(const Word &word, int glyph);

private:
    PdfnetDocument *m_document;
};
