#pragma once

#include <QChar>
#include <QString>
#include <QVector>

#include "new-metadata-extraction/TaggedTokenRange.h"
#include "new-metadata-extraction/Token.h"
#include "new-metadata-extraction/TokenLine.h"

class FormatStream;

// Splits a text into tokens with layout bits, style and relative font size,
// and groups them into lines. Style comes from the format stream when there
// is one, else from inline "<b>", "<i>", "<u>" and "<size N>" tags. Holds no
// state: one instance serves any number of texts and threads.
class Tokenizer
{
public:
    enum CharType {
        WordChar = 0,
        PunctuationChar = 1,
        SpaceChar = 2,
        TagOpenChar = 3,
        TagCloseChar = 4,
        OtherChar = 5,
    };

    // Font sizes index a histogram; larger sizes (and size tags whose number
    // does not fit) are taken as this one.
    static const int MaximumFontSize = 10000;

    virtual ~Tokenizer() = default;

    virtual QVector<Token> tokenize(const QString &text, const FormatStream *formatStream) const;

    static QVector<TokenLine> tokenLines(const QVector<Token> &tokens);
    // Removes the element tag tokens of a training text and returns the
    // elements as ranges, in the order they close.
    static QVector<TaggedTokenRange> stripTagTokens(QVector<Token> *tokens);

    static Token readToken(const QString &text, int *position, int *lineFeeds);
    static int matchRegExToken(const QString &text, int position);
    static CharType charType(QChar character);
    static bool parseFormattingTag(const QString &token, Token::FormatFlags *format, int *size);
    static void setRelativeFromAbsoluteSize(QVector<Token> *tokens, const QVector<int> &sizes);
    static int skipWhiteSpace(const QString &text, int position, int *lineFeeds);
};
