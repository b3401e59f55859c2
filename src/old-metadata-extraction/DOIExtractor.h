#pragma once

#include "old-metadata-extraction/Extractor.h"

// Finds the DOIs written after the word DOI or in a doi.org link; each
// starts "10.".
class DOIExtractor : public Extractor
{
public:
    // Every DOI of the text, in the order the text prints them.
    QVector<QString> Extract(const QString &text) override;
    QVector<QString> Extract(const QVector<QString> &lines) override;

    // The paper's own DOIs among one page's lines in reading order, in the
    // order the page prints them: a DOI in the page's head or foot or in a
    // notice ("DOI: 10.…", a line opening with a doi.org link, "Digital
    // Object Identifier"). One in a reference or a citation of another
    // work is none, nor one in the running text without a notice. A DOI
    // broken at a line end is joined where the two parts make one. The
    // first page's head is the paper's own: a journal's banner over its
    // DOI there reads like a reference but names this paper. Where no DOI
    // has its cue, one printed bare ("10.1234/abc") in the first page's
    // head or foot, outside running text and references, is the paper's.
    static QVector<QString> ExtractOwn(const QVector<QString> &page, bool firstPage = false);
};
