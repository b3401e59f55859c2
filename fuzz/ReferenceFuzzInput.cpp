/*
 * Treats each line of the input as one bibliographic reference and checks how it is tokenized,
 * split into authors and recognized. Tokens and authors are checked line by line; the lines are
 * then passed to the recognizer together, so that step is reached only if every line was clean.
 */
#include "ReferenceFuzzInput.h"

#include <QStringList>
#include <QVector>

#include "old-metadata-extraction/HmmReferenceParser.h"
#include "old-metadata-extraction/HmmReferenceRecognizer.h"
#include "old-metadata-extraction/StringUtils.h"

namespace {

QString checkReferenceFuzzTokens(const QString &reference)
{
    // Codes 10, 18, 22 and 23 are not in this list, so a token carrying one of them is reported.
    static const QVector<int> codes {1,  2,  3,  4,  5,  6,  7,  8,  9, 11,
                                     12, 13, 14, 15, 16, 17, 19, 20, 21};
    const QVector<Hmm::Token> tokens = HmmReferenceParser::GetTokens(reference);
    // For "abcd", tokens "b" and "cd" pass because "bcd" ends the text, while "b" and "d" fail on
    // the gap. No tokens at all also pass.
    QString joined;
    for (const Hmm::Token &token : tokens) {
        if (!codes.contains(token.code))
            return QStringLiteral("token code %1 of %2").arg(token.code).arg(token.text);
        if (token.text.isEmpty())
            return QStringLiteral("empty token of code %1").arg(token.code);
        joined += token.text;
    }
    // Only unclassified characters before the first token are dropped.
    if (!reference.endsWith(joined))
        return QStringLiteral("tokens do not cover the reference: %1").arg(reference);
    return QString();
}

} // namespace

QString checkReferenceFuzzInput(const QByteArray &data, const HmmReferenceRecognizer &recognizer)
{
    const QStringList lines = QString::fromUtf8(data).split(QLatin1Char('\n'));
    QVector<QString> references;
    for (const QString &line : lines) {
        QString failure = checkReferenceFuzzTokens(line);
        if (!failure.isEmpty())
            return failure;
        for (const QString &name : StringUtils::SplitAuthors(line)) {
            // A name has to appear in the line character for character, so the splitting may cut
            // but not rewrite.
            if (name.isEmpty() || !line.contains(name))
                return QStringLiteral("author %1 not in %2").arg(name, line);
        }
        references.append(line);
    }

    const QVector<Metadata> records = recognizer.ExtractMetadatas(references);
    if (records.size() > references.size())
        return QStringLiteral("%1 records of %2 references")
                .arg(records.size())
                .arg(references.size());
    for (const Metadata &record : records) {
        if (record.GetDocumentType() != 1)
            return QStringLiteral("document type %1").arg(record.GetDocumentType());
        const int year = record.GetYear();
        // Zero is accepted as well as 1900 to 2099, both ends included.
        if (year != 0 && (year < 1900 || year > 2099))
            return QStringLiteral("year %1").arg(year);
    }
    return QString();
}
