/*
 * Keeps runs in the order given and finds one by binary search, which works only while addFormat()
 * is called with rising positions.
 */
#include "FormatStream.h"

void FormatStream::addFormat(int start, int length, const Format &format)
{
    m_ranges.append({start, length, format});
}

FormatStream::Format FormatStream::formatAt(int position) const
{
    int low = 0;
    int high = m_ranges.size();
    while (low < high) {
        const int middle = (low + high) / 2;
        const FormatRange &range = m_ranges.at(middle);
        // Runs are half-open: start 5 with length 3 covers 5 to 7.
        if (position < range.start)
            high = middle;
        else if (position < range.start + range.length)
            return range.format;
        else
            low = middle + 1;
    }
    return Format();
}
