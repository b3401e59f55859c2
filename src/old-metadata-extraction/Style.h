#pragma once

namespace OldClient {

// The typography of one word of a page line.
struct Style
{
    int fontSize = 0; // the PDF word's font size, truncated
    bool bold = false;
    bool italic = false;
    bool underlined = false;
    bool allUpperCase = false; // every character is an upper-case letter
    // A sans-serif face, told by the font's name ("Helvetica", "CMSS10"),
    // as a font's flags seldom say it.
    bool sansSerif = false;
};

} // namespace OldClient
