#pragma once

#include <QStringList>
#include <QVector>

#include "old-metadata-extraction/Line.h"

// Page lines written compactly for the extractor tests: words separated by
// spaces, each "text" (10 points, plain) or "text@size" with "+b" for bold and
// "+i" for italic ("Title@18+b"). An "@" not followed by such a style stays
// in the text, so e-mail addresses read as they are.
namespace StyledTestLines {

OldClient::Line line(const QString &spec);
QVector<OldClient::Line> lines(const QStringList &specs);
QStringList texts(const QVector<OldClient::Line> &lines);
// Blocks as "line|line", lines by their text.
QStringList blockTexts(const QVector<QVector<OldClient::Line>> &blocks);

} // namespace StyledTestLines
