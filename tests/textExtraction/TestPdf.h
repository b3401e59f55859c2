#pragma once

#include <QByteArray>
#include <QString>
#include <QVector>

// Writes small PDFs with exactly placed text for the extractor tests: the
// standard Helvetica, a bold Helvetica whose font descriptor carries the
// ForceBold flag, and a font whose ToUnicode map turns "A" into the
// mathematical bold capital A (U+1D400) and "B" into a smiling face
// (U+1F600), both beyond 16 bits, and "C" into a combining acute accent
// (U+0301), as TeX sets an accent. Strings are in the standard
// encoding, so byte 0xAE is the fi ligature glyph. The embedded fonts'
// compressed Type 1 files encode "A", "B" and "C" as their glyphs x, y and
// z: only a reader of the font file gets those letters. Each embedded font
// a run names by its number is a font and a font file of its own, listed
// only in the resources of the pages that use it.
class TestPdf
{
public:
    enum Font { Regular, Bold, MathBold, Embedded };

    struct Run
    {
        Font font = Regular;
        QByteArray text;
        // Which embedded font, for the Embedded font.
        int embedded = 0;
    };

    void addPage()
    {
        m_pages.append(QByteArray());
        m_pageEmbeddedFonts.append(QVector<int>());
    }
    // One line of runs at (x, y), set at the size; rotated runs upwards.
    void addLine(double x, double y, double size, const QVector<Run> &runs, bool rotated = false);
    void addLine(double x, double y, const QByteArray &text)
    {
        addLine(x, y, 10, {{Regular, text}});
    }
    // A page of the given number of lines, 20 points apart.
    void addPageOfLines(int lines, const QByteArray &prefix = "line");
    // The document's XMP packet, written as the catalog's metadata stream.
    void setXmp(const QByteArray &packet) { m_xmp = packet; }
    // A cross-reference stream (PDF 1.5) in place of the classic table.
    void setCrossReferenceStream(bool stream) { m_crossReferenceStream = stream; }
    // Bytes of padding after each embedded font file's clear-text part, as a
    // real font's glyph programs follow it; they compress to almost nothing.
    void setEmbeddedFontPadding(int bytes) { m_embeddedFontPadding = bytes; }
    // Each page's content deflated, after the given number of deflated
    // streams of a comment line that many bytes long, all in the page's
    // content array.
    void setDeflatedContentPadding(int streams, int bytes)
    {
        m_contentPaddingStreams = streams;
        m_contentPaddingBytes = bytes;
    }
    // Colour profiles named in every page's resources, each an ICCBased
    // colour space of its own stream, deflated, followed in the stream by
    // that many bytes of zeros.
    void setColourProfiles(const QVector<QByteArray> &profiles, int padding = 0)
    {
        m_colourProfiles = profiles;
        m_colourProfilePadding = padding;
    }
    // A grey (one component) display profile of ICC version 2, as small as
    // one can be: a white point and an identity curve; the creator field
    // makes each one's bytes its own.
    static QByteArray greyProfile(quint32 creator);
    bool write(const QString &path) const;

private:
    QVector<QByteArray> m_pages;
    QByteArray m_xmp;
    // Per page, the embedded fonts its runs use.
    QVector<QVector<int>> m_pageEmbeddedFonts;
    int m_embeddedFonts = 0;
    int m_embeddedFontPadding = 0;
    bool m_crossReferenceStream = false;
    int m_contentPaddingStreams = -1;
    int m_contentPaddingBytes = 0;
    QVector<QByteArray> m_colourProfiles;
    int m_colourProfilePadding = 0;
};
