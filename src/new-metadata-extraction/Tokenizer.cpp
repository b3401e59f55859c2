#include "Tokenizer.h"

#include <QMap>
#include <QRegularExpression>

#include <algorithm>

#include "textExtraction/FormatStream.h"

namespace {

// One pattern serves every thread: a QRegularExpression keeps no state of
// its matches, and, compiled at once, leaves nothing for a thread's exit to
// free.
QRegularExpression tokenizerPattern(const QString &pattern)
{
    QRegularExpression compiled(pattern, QRegularExpression::UseUnicodePropertiesOption);
    compiled.optimize();
    return compiled;
}

// Anchored where matching starts.
const QRegularExpression &tokenizerXmlTagRegExp()
{
    static const QRegularExpression xmlTagRegExp
            = tokenizerPattern(QStringLiteral("<[a-z/ '=0-9]+>"));
    return xmlTagRegExp;
}

const QRegularExpression &tokenizerFullUrlRegExp()
{
    static const QRegularExpression fullUrlRegExp = tokenizerPattern(QStringLiteral(
            "(?:www\\.(?!\\.)|[a-z][a-z0-9+.-]*://)[^\\s<>'\"]+[^!,\\.\\s<>'\"\\]]"));
    return fullUrlRegExp;
}

const QRegularExpression &tokenizerEmailAddressRegExp()
{
    static const QRegularExpression emailAddressRegExp
            = tokenizerPattern(QStringLiteral("\\b(?:\\w|\\.|-)+@(?:\\w|\\.|-)+\\.\\w+\\b"));
    return emailAddressRegExp;
}

bool tokenizerIsTag(const QString &text)
{
    return text.startsWith(QLatin1Char('<')) && text.endsWith(QLatin1Char('>'));
}

int tokenizerClampedSize(qint64 size)
{
    return int(std::clamp<qint64>(size, 0, Tokenizer::MaximumFontSize));
}

} // namespace

int Tokenizer::skipWhiteSpace(const QString &text, int position, int *lineFeeds)
{
    int count = 0;
    while (position < text.length() && text.at(position).isSpace()) {
        if (text.at(position) == QLatin1Char('\n'))
            ++count;
        ++position;
    }
    if (lineFeeds)
        *lineFeeds = count;
    return position;
}

Tokenizer::CharType Tokenizer::charType(QChar c)
{
    if (c.isSpace())
        return SpaceChar;
    const ushort u = c.unicode();
    if ((u >= '0' && u <= '9') || (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || u == '-')
        return WordChar;
    // A combining mark belongs to the letter before it ("c" and a cedilla).
    if (u > 127 && (c.isLetterOrNumber() || c.isMark()))
        return WordChar;
    if (u == '<')
        return TagOpenChar;
    if (u == '>')
        return TagCloseChar;
    if (c.isPunct())
        return PunctuationChar;
    return OtherChar;
}

int Tokenizer::matchRegExToken(const QString &text, int position)
{
    // Each pattern runs only where its first characters could start a
    // match: a tag at "<", an address where "www." or "://" is in the
    // token's run of non-space characters and it begins with a lower-case
    // letter, an e-mail where that run reaches an "@". Most tokens are
    // words and try none, and the matches are the patterns' own.
    if (position >= text.size())
        return -1;
    const QChar first = text.at(position);
    int runEnd = position;
    int at = -1;
    while (runEnd < text.size() && !text.at(runEnd).isSpace()) {
        if (at < 0 && text.at(runEnd) == QLatin1Char('@'))
            at = runEnd;
        ++runEnd;
    }
    const QStringRef run = text.midRef(position, runEnd - position);
    const bool tag = first == QLatin1Char('<');
    const bool url = first >= QLatin1Char('a') && first <= QLatin1Char('z')
            && (run.startsWith(QLatin1String("www.")) || run.contains(QLatin1String("://")));
    const bool email = at > position;
    const QRegularExpression *patterns[] = {tag ? &tokenizerXmlTagRegExp() : nullptr,
                                            url ? &tokenizerFullUrlRegExp() : nullptr,
                                            email ? &tokenizerEmailAddressRegExp() : nullptr};
    for (const QRegularExpression *pattern : patterns) {
        if (!pattern)
            continue;
        const QRegularExpressionMatch match
                = pattern->match(text, position, QRegularExpression::NormalMatch,
                                 QRegularExpression::AnchoredMatchOption);
        if (match.hasMatch() && match.capturedLength() > 0)
            return match.capturedEnd();
    }
    return -1;
}

Token Tokenizer::readToken(const QString &text, int *position, int *lineFeeds)
{
    Token token;
    int p = skipWhiteSpace(text, *position, lineFeeds);
    if (p >= text.length()) {
        *position = text.length();
        return token;
    }
    int end = matchRegExToken(text, p);
    if (end < 0) {
        const CharType type = charType(text.at(p));
        end = p + 1;
        while (end < text.length() && charType(text.at(end)) == type)
            ++end;
    }
    token.text = text.mid(p, end - p);
    *position = end;
    return token;
}

bool Tokenizer::parseFormattingTag(const QString &token, Token::FormatFlags *format, int *size)
{
    static const struct
    {
        const char *open;
        const char *close;
        Token::FormatFlag flag;
    } styleTags[] = {{"<b>", "</b>", Token::Bold},
                     {"<i>", "</i>", Token::Italic},
                     {"<u>", "</u>", Token::Underline}};
    for (const auto &tag : styleTags) {
        if (token == QLatin1String(tag.open)) {
            *format |= tag.flag;
            return true;
        }
        if (token == QLatin1String(tag.close)) {
            *format &= ~Token::FormatFlags(tag.flag);
            return true;
        }
    }
    if (token.startsWith(QLatin1String("<size"))) {
        static const QRegularExpression digits = tokenizerPattern(QStringLiteral("\\d+"));
        const QRegularExpressionMatch match = digits.match(token);
        if (match.hasMatch()) {
            // A number too long for 64 bits does not parse; it is as huge as
            // any other and is clamped the same way.
            bool ok = false;
            const qint64 value = match.captured(0).toLongLong(&ok);
            *size = tokenizerClampedSize(ok ? value : Tokenizer::MaximumFontSize);
        }
        return true;
    }
    if (token == QLatin1String("</size>")) {
        *size = 0;
        return true;
    }
    return false;
}

void Tokenizer::setRelativeFromAbsoluteSize(QVector<Token> *tokens, const QVector<int> &sizes)
{
    if (sizes.isEmpty())
        return;
    // Keyed by size, so memory grows with the number of distinct sizes and
    // not with their values.
    QMap<int, int> histogram;
    for (int size : sizes)
        ++histogram[size];
    const int min = histogram.firstKey();
    const int max = histogram.lastKey();
    int mode = min;
    int modeCount = 0;
    for (auto it = histogram.cbegin(); it != histogram.cend(); ++it) {
        // Ascending keys and a strict comparison: a tie keeps the smaller size.
        if (it.value() > modeCount) {
            mode = it.key();
            modeCount = it.value();
        }
    }
    const float below = std::max(float(mode - min), 0.1f);
    const float above = std::max(float(max - mode), 0.1f);
    const int count = std::min(tokens->count(), sizes.count());
    for (int i = 0; i < count; ++i) {
        const float d = float(sizes.at(i) - mode);
        (*tokens)[i].relativeFontSize = d / (d < 0 ? below : above) * 0.5f + 0.5f;
    }
}

QVector<Token> Tokenizer::tokenize(const QString &text, const FormatStream *formatStream) const
{
    QVector<Token> tokens;
    QVector<int> sizes;
    Token::FormatFlags currentFormat;
    int currentSize = 0;
    int lineFeeds = 0;
    int position = 0;

    while (position < text.length()) {
        int tokenLineFeeds = 0;
        Token token = readToken(text, &position, &tokenLineFeeds);
        lineFeeds += tokenLineFeeds;
        if (token.text.isEmpty())
            break;

        if (formatStream) {
            // The extractor's runs also cover the space or line feed behind
            // a word, so the position just behind the token is inside its run.
            const FormatStream::Format format = formatStream->formatAt(position);
            sizes.append(tokenizerClampedSize(format.fontSize));
            if (format.flags & FormatStream::Bold)
                token.format |= Token::Bold;
            if (format.flags & FormatStream::Italic)
                token.format |= Token::Italic;
            if (format.flags & FormatStream::Underline)
                token.format |= Token::Underline;
        } else {
            if (tokenizerIsTag(token.text)
                && parseFormattingTag(token.text, &currentFormat, &currentSize))
                continue; // its line feeds count for the next token
            token.format = currentFormat;
            sizes.append(currentSize);
        }

        if (lineFeeds == 0) {
            token.flags = Token::MidLine | Token::MidParagraph;
        } else if (lineFeeds == 1) {
            token.flags = Token::StartOfLine | Token::MidParagraph;
            if (!tokens.isEmpty())
                tokens.last().flags |= Token::EndOfLine;
        } else {
            token.flags = Token::StartOfLine | Token::StartOfParagraph;
            if (!tokens.isEmpty())
                tokens.last().flags |= Token::EndOfLine;
            if (tokens.count() >= 2)
                tokens.last().flags |= Token::EndOfParagraph;
        }
        tokens.append(token);
        lineFeeds = 0;
    }

    if (!tokens.isEmpty())
        tokens.last().flags |= Token::EndOfLine;
    setRelativeFromAbsoluteSize(&tokens, sizes);
    return tokens;
}

QVector<TokenLine> Tokenizer::tokenLines(const QVector<Token> &tokens)
{
    QVector<TokenLine> lines;
    int first = 0;
    for (int i = 1; i < tokens.count(); ++i) {
        if (tokens.at(i).flags & Token::StartOfLine) {
            lines.append(TokenLine(tokens, first, i - 1));
            first = i;
        }
    }
    if (!tokens.isEmpty())
        lines.append(TokenLine(tokens, first, tokens.count() - 1));
    return lines;
}

QVector<TaggedTokenRange> Tokenizer::stripTagTokens(QVector<Token> *tokens)
{
    QVector<TaggedTokenRange> ranges;
    QVector<TaggedTokenRange> open;
    QVector<Token> kept;
    kept.reserve(tokens->count());
    bool startNextLine = false;

    for (const Token &token : qAsConst(*tokens)) {
        if (!tokenizerIsTag(token.text)) {
            kept.append(token);
            if (startNextLine) {
                kept.last().flags |= Token::StartOfLine;
                startNextLine = false;
            }
            continue;
        }
        if ((token.flags & Token::EndOfLine) && !kept.isEmpty())
            kept.last().flags |= Token::EndOfLine;
        if (token.flags & Token::StartOfLine)
            startNextLine = true;

        QString name;
        for (QChar c : token.text) {
            if (c.isLetter())
                name.append(c);
        }
        // The index of the tag minus the tags removed before it is the number
        // of tokens kept so far.
        if (token.text.contains(QLatin1Char('/'))) {
            if (open.isEmpty())
                continue;
            TaggedTokenRange range = open.takeLast();
            range.end = kept.count();
            ranges.append(range);
        } else {
            TaggedTokenRange range;
            range.first = kept.count();
            range.tag = name;
            open.append(range);
        }
    }
    *tokens = kept;
    return ranges;
}
