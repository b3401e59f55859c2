#pragma once

#include <QVector>

// Format runs (font size; bold, italic, underline) over the positions of the
// text an extractor wrote, in increasing order and without overlap.
class FormatStream
{
public:
    enum FormatFlag {
        Bold = 0x1,
        Italic = 0x2,
        Underline = 0x4,
    };

    struct Format
    {
        qint32 fontSize = 0; // truncated; 0 for text without a size
        qint32 flags = 0;
    };

    struct FormatRange
    {
        int start = 0;
        int length = 0;
        Format format;
    };

    void addFormat(int start, int length, const Format &format);
    // The run covering the position; size 0 and no flags where none does.
    Format formatAt(int position) const;
    QVector<FormatRange> formatRanges() const { return m_ranges; }

private:
    QVector<FormatRange> m_ranges;
};
