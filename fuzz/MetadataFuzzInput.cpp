/*
 * Checks tokenizing, feature detection and author parsing on arbitrary text by testing properties
 * that must hold for any input. Each stage feeds the next: tokens are grouped into lines, token
 * features are computed from the tokens, and line features and author names from both. The first
 * violated property ends the run with a message. The bytes are used twice, as UTF-8 text and as
 * the source of a format stream.
 */
#include "MetadataFuzzInput.h"

#include <QSet>

#include <cmath>
#include <memory>

#include "new-metadata-extraction/AuthorLineParser.h"
#include "new-metadata-extraction/BasicLineFeatureDetector.h"
#include "new-metadata-extraction/CharFeatureDetector.h"
#include "new-metadata-extraction/FeatureEnum.h"
#include "new-metadata-extraction/FeatureFinder.h"
#include "new-metadata-extraction/ListFeatureDetector.h"
#include "new-metadata-extraction/PercentageLineFeatureDetector.h"
#include "new-metadata-extraction/PositionLineFeatureDetector.h"
#include "new-metadata-extraction/Tokenizer.h"
#include "new-metadata-extraction/WordListFeatureDetector.h"
#include "textExtraction/FormatStream.h"

namespace {

// Runs of increasing, non-overlapping positions with sizes from tiny to
// huge (four bytes per run).
FormatStream metadataFuzzFormatStream(const QByteArray &data)
{
    FormatStream stream;
    int position = 0;
    // Up to three leftover bytes are ignored. The bytes 10, 30, 12, 9 give a gap of 2, a length of
    // 6, size 12 negated to -12 by bit 3, and flags 1; the next run starts at 8 or later. A length
    // can be 0, and runs may reach beyond the text.
    for (int i = 0; i + 3 < data.size(); i += 4) {
        const auto byte = [&](int k) { return int(uchar(data.at(i + k))); };
        position += byte(0) % 8;
        const int length = byte(1) % 24;
        FormatStream::Format format;
        // With the top bit set the size is a multiple of 2^24, at most 0x7f000000, which still
        // fits a signed 32-bit int.
        format.fontSize = (byte(2) & 0x80) ? (byte(2) & 0x7f) << 24 : byte(2) % 40;
        if (byte(3) & 8)
            format.fontSize = -format.fontSize;
        format.flags = byte(3) & 7;
        stream.addFormat(position, length, format);
        position += length;
    }
    return stream;
}

QString metadataFuzzCheckText(const QString &text, const FormatStream *stream, bool stripTags)
{
    Tokenizer tokenizer;
    QVector<Token> tokens = tokenizer.tokenize(text, stream);
    QVector<TaggedTokenRange> ranges;
    if (stripTags)
        ranges = Tokenizer::stripTagTokens(&tokens);

    for (const Token &token : qAsConst(tokens)) {
        if (token.text.isEmpty())
            return QStringLiteral("empty token");
        // Written as a negated range test so that NaN, for which both comparisons are false, is
        // reported too.
        if (!(token.relativeFontSize >= 0.0f && token.relativeFontSize <= 1.0f))
            return QStringLiteral("relative font size %1 of %2")
                    .arg(token.relativeFontSize)
                    .arg(token.text);
        // Exactly one of the two bits has to be set; both or neither is a failure. Tokens left
        // after tag stripping are exempt.
        if (!stripTags
            && bool(token.flags & Token::StartOfLine) == bool(token.flags & Token::MidLine))
            return QStringLiteral("line position bits of %1").arg(token.text);
    }
    // Ranges are half-open and measured against the tokens left after stripping. With five tokens
    // [5, 5) passes and [3, 6) does not.
    for (const TaggedTokenRange &range : qAsConst(ranges)) {
        if (range.first < 0 || range.end < range.first || range.end > tokens.count())
            return QStringLiteral("range [%1, %2) of %3 tokens")
                    .arg(range.first)
                    .arg(range.end)
                    .arg(tokens.count());
    }

    const QVector<TokenLine> lines = Tokenizer::tokenLines(tokens);
    // The lines must cover all tokens in order, without gaps or overlaps. Five tokens split as [0,
    // 2] and [3, 4] move next from 0 to 3 to 5; with no tokens there may be no lines.
    int next = 0;
    for (const TokenLine &line : lines) {
        if (line.firstToken() != next || line.count() < 1)
            return QStringLiteral("line [%1, %2] after %3")
                    .arg(line.firstToken())
                    .arg(line.lastToken())
                    .arg(next);
        next = line.lastToken() + 1;
    }
    if (next != tokens.count())
        return QStringLiteral("lines end at %1 of %2 tokens").arg(next).arg(tokens.count());

    FeatureFinder finder;
    finder.addDetector(new CharFeatureDetector);
    finder.addDetector(new ListFeatureDetector);
    auto *wordLists = new WordListFeatureDetector;
    wordLists->addWordList({QStringLiteral("van")}, FeatureEnum::WordList_VanName);
    wordLists->addWordList({QStringLiteral("Prof")}, FeatureEnum::WordList_Title);
    wordLists->addWordList({QStringLiteral("University")}, FeatureEnum::WordList_Cue_Insitution);
    finder.addDetector(wordLists);
    const TokenFeatureMap tokenFeatures = finder.findFeatures(tokens);

    LineFeatureMap lineFeatures;
    // All three detectors add to the same map and read the token features, so findFeatures() has
    // to run first.
    PercentageLineFeatureDetector().detect(lines, tokenFeatures, &lineFeatures);
    PositionLineFeatureDetector().detect(lines, tokenFeatures, &lineFeatures);
    BasicLineFeatureDetector().detect(lines, tokenFeatures, &lineFeatures);
    for (int i = 0; i < lines.count(); ++i) {
        // Walks the enum by value, so a feature inserted between these two ends is checked as well
        // and has to be a finite number.
        for (int feature = FeatureEnum::Line_RelativePosition;
             feature <= FeatureEnum::Line_RelativeFontSize; ++feature) {
            if (!std::isfinite(lineFeatures.data(i, feature).toDouble()))
                return QStringLiteral("line %1 feature %2 not finite").arg(i).arg(feature);
        }
    }

    AuthorLineParser parser;
    for (const TokenLine &line : lines) {
        for (const QString &name : parser.parse(line, tokenFeatures)) {
            // Besides empty names, this rejects names with outer blanks or a double blank inside.
            if (name.isEmpty() || name != name.simplified())
                return QStringLiteral("name \"%1\"").arg(name);
        }
    }
    return QString();
}

} // namespace

QString checkMetadataFuzzInput(const QByteArray &data)
{
    const QString text = QString::fromUtf8(data);
    QString failure = metadataFuzzCheckText(text, nullptr, true);
    // The second pass runs only when the first found nothing, so its result cannot hide an earlier
    // failure.
    if (failure.isEmpty()) {
        const FormatStream stream = metadataFuzzFormatStream(data);
        failure = metadataFuzzCheckText(text, &stream, false);
    }
    return failure;
}
