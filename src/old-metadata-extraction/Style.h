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
};

} // namespace OldClient
