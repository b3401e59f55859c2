#pragma once

#include <QString>
#include <QStringList>

#include "textExtraction/TestPdf.h"

// The first page of a journal article as journals set it: the journal's
// running head, the title in large bold type, the authors, their
// affiliation, the abstract and the start of the text. Nothing but the page's
// text tells what the article is (no document information, no XMP, no DOI),
// so what the import shows comes from the trained extraction.
struct ImportedArticle
{
    static QString title() { return QStringLiteral("Tidal Patterns of Estuary Grasses"); }
    static QStringList authorSurnames()
    {
        return {QStringLiteral("Holloway"), QStringLiteral("Kingsley")};
    }

    static bool write(const QString &path)
    {
        TestPdf pdf;
        pdf.addPage();
        pdf.addLine(72, 750, 8,
                    {{TestPdf::Regular,
                      "Journal of Coastal Botany, Vol. 12, No. 4, 2012, pp. 101-109"}});
        pdf.addLine(72, 700, 18, {{TestPdf::Bold, "Tidal Patterns of Estuary Grasses"}});
        pdf.addLine(72, 670, 11, {{TestPdf::Regular, "Margaret Holloway and Walter Kingsley"}});
        pdf.addLine(
                72, 655, 9,
                {{TestPdf::Regular, "Department of Botany, Northport University, Northport, UK"}});
        pdf.addLine(72, 620, 10, {{TestPdf::Bold, "Abstract"}});
        const char *const abstract[] = {
                "Grasses at the mouth of tidal rivers grow in bands that follow the reach",
                "of salt water. We mapped the bands of four estuaries over six seasons and",
                "found that their edges move with the mean height of the spring tides.",
        };
        double y = 605;
        for (const char *line : abstract) {
            pdf.addLine(72, y, 9, {{TestPdf::Regular, line}});
            y -= 12;
        }
        pdf.addLine(72, y - 20, 10, {{TestPdf::Bold, "1. Introduction"}});
        y -= 36;
        for (int line = 0; line < 28; ++line) {
            pdf.addLine(72, y, 10,
                        {{TestPdf::Regular,
                          "The estuary sediments hold salt and sand in layers that the tide "
                          "lays down"}});
            y -= 14;
        }
        return pdf.write(path);
    }
};
