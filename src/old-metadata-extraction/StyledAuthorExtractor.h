#pragma once

#include "old-metadata-extraction/Line.h"

#include <QRegExp>
#include <QString>
#include <QVector>

// Finds person names in a first page's top lines outside the largest font,
// keeping those in the most prominent style: a larger font replaces the
// names found so far, the same style adds to them, any other is ignored.
class StyledAuthorExtractor
{
public:
    using Line = OldClient::Line;

    // Capture group 1 of each name pattern is the name; a name that starts
    // with a skip word is ignored.
    StyledAuthorExtractor(const QVector<QString> &patterns, const QVector<QString> &skipWords);
    ~StyledAuthorExtractor();

    QVector<QString> Extract(const QVector<Line> &lines);
    QVector<QString> Extract(const Line &line);

private:
    QVector<QRegExp> m_NameRegExps;
    QRegExp m_SkipWordRegExp;
};
