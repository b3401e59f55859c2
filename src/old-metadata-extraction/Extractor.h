#pragma once

#include <QString>
#include <QVector>

// A field extractor of the rule-based extractor: the candidates for one
// field found in a text or in a list of lines. Each extractor does its work
// in one of the two operations and adapts the other to it.
class Extractor
{
public:
    virtual QVector<QString> Extract(const QString &text) = 0;
    virtual QVector<QString> Extract(const QVector<QString> &lines) = 0;
    virtual ~Extractor();

protected:
    // The lines in order, a space before a line only where the text so far
    // ends with a letter or digit, so words broken after a hyphen rejoin.
    static QString JoinBrokenLines(const QVector<QString> &lines);
    // Every line followed by a space, white space then simplified.
    static QString JoinLinesSimplified(const QVector<QString> &lines);
};
