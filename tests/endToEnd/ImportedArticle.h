#pragma once

#include <QString>
#include <QStringList>

#include "textExtraction/TestPdf.h"

// The first page of a journal article as a publisher's class sets it: a
// running head naming the journal, the title in large bold type, the authors
// in capitals with note marks and their affiliation on the same line, a
// preprint stamp turned up the left margin, the abstract, a reference line
// that cites older work and a copyright foot. Nothing but the page's text
// tells what the article is (no document information, no XMP), so what the
// import shows comes from the extraction.
struct ImportedArticle
{
    static QString title() { return QStringLiteral("Tidal Patterns of Estuary Grasses"); }
    static QStringList authorSurnames()
    {
        return {QStringLiteral("Holloway"), QStringLiteral("Kingsley")};
    }

    static bool write(const QString &path)
    {
        return write(path, title(), "MARGARET HOLLOWAY", "WALTER KINGSLEY", "1204.01234");
    }

    // The same page for another article: its title, its two authors as the
    // page prints them (in capitals) and its preprint number.
    static bool write(const QString &path, const QString &title, const QByteArray &firstAuthor,
                      const QByteArray &secondAuthor, const QByteArray &preprint)
    {
        TestPdf pdf;
        pdf.addPage();
        pdf.addLine(72, 760, 8,
                    {{TestPdf::Regular,
                      "Journal of Coastal Botany, Vol. 12, No. 4, Article 101. Publication date: "
                      "April 2012."}});
        pdf.addLine(20, 300, 20,
                    {{TestPdf::Regular, "arXiv:" + preprint + "v1 [q-bio.PE] 2 Apr 2012"}}, true);
        const QByteArray titleText = title.toUtf8();
        const QByteArray others = " and " + secondAuthor + ", Northport University, United Kingdom";
        pdf.addLine(72, 700, 14, {{TestPdf::Bold, titleText}});
        pdf.addLine(72, 680, 9,
                    {{TestPdf::Regular, firstAuthor},
                     {TestPdf::Regular, "*"},
                     {TestPdf::Regular, others}});
        const char *const abstract[] = {
                "Grasses at the mouth of tidal rivers grow in bands that follow the reach",
                "of salt water. We mapped the bands of four estuaries over six seasons and",
                "found that their edges move with the mean height of the spring tides.",
        };
        double y = 650;
        for (const char *line : abstract) {
            pdf.addLine(72, y, 9, {{TestPdf::Regular, line}});
            y -= 12;
        }
        pdf.addLine(72, y - 8, 8,
                    {{TestPdf::Regular,
                      "Reference Format: as Lee et al. (1998) and Vik (2003) found in Cape Town."}});
        y -= 40;
        for (int line = 0; line < 28; ++line) {
            pdf.addLine(72, y, 10,
                        {{TestPdf::Regular,
                          "The estuary sediments hold salt and sand in layers that the tide "
                          "lays down"}});
            y -= 14;
        }
        pdf.addLine(72, 40, 8, {{TestPdf::Regular, "(c) 2012 Coastal Press."}});
        return pdf.write(path);
    }
};
