#pragma once

#include "old-metadata-extraction/Line.h"

#include <QRegExp>
#include <QString>
#include <QVector>

#include <vector>

namespace TextProcessing {

// One line of a reference section with its features (ReferenceBlocker's
// LineFlag bits).
struct PropertedLine
{
    QString text;
    int flags = 0;
};

// The reference being joined from lines.
struct Reference
{
    QString text;
    int lineCount = 0;
};

} // namespace TextProcessing

// Joins the lines of a bibliography into reference strings, one per
// reference, ending a reference where a line looks like the last of one
// (short, ending in a period or a digit) and the next like the first of
// another (a reference number, author names).
class ReferenceBlocker
{
public:
    enum LineFlag {
        ShortLine = 1,
        StartsLowerCase = 2,
        EndsWithPeriod = 4,
        EndsWithDigit = 8,
        EndsWithJoiner = 16, // comma, semicolon or hyphen
        StartsWithAuthors = 32,
        StartsWithNumber = 64,
    };

    static QVector<QString> BlockReferences(const QVector<OldClient::Line> &lines);
};

// The texts of the lines longer than three characters, typographic quotes
// and dashes made plain.
std::vector<QString> FilterLines(const QVector<OldClient::Line> &lines);
// The twelve patterns of author names at the start of a reference.
QVector<QRegExp> GenerateAuthorRegExps();
bool TextStartsWithAuthors(const QString &text, const QVector<QRegExp> &patterns);
std::vector<TextProcessing::PropertedLine> MarkupLines(const std::vector<QString> &lines);
void ConcatLineToReference(TextProcessing::Reference &reference, const QString &line);
std::vector<QString> JoinLines(const std::vector<TextProcessing::PropertedLine> &lines);
