#pragma once

#include <QFlags>
#include <QString>

// One word, number, punctuation run, URL, address or tag of a text, with
// where it stands in the layout and how it is set.
struct Token
{
    enum PositionFlag {
        StartOfLine = 0x01,
        MidLine = 0x02,
        EndOfLine = 0x04,
        StartOfParagraph = 0x08,
        MidParagraph = 0x10,
        EndOfParagraph = 0x20,
    };

    enum FormatFlag {
        Bold = 1,
        Italic = 2,
        Underline = 4,
    };
    Q_DECLARE_FLAGS(FormatFlags, FormatFlag)

    QString text;
    qint32 flags = 0;
    FormatFlags format;
    // 0.0 for the smallest size of the text, 0.5 for the most frequent, 1.0
    // for the largest.
    float relativeFontSize = 0.0f;
};

Q_DECLARE_OPERATORS_FOR_FLAGS(Token::FormatFlags)
