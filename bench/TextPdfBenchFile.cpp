/*
 * Draws the text line by line with QPainter, so the PDF holds real text in a layout that is the
 * same for every run.
 */
#include "TextPdfBenchFile.h"

#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QStringList>

bool writeTextPdfBenchFile(const QString &path, int pages)
{
    static const char *const words[] = {"protein",  "folding", "enzyme",  "kinase", "membrane",
                                        "receptor", "neuron",  "synapse", "cortex", "genome",
                                        "sequence", "variant", "climate", "ocean",  "sediment"};
    const int wordCount = int(sizeof(words) / sizeof(words[0]));
    const int linesPerPage = 45;
    QPdfWriter writer(path);
    // At 72 dots per inch a unit is a point, so the last line, at 70 + 704 + 32 = 806, fits A4's
    // 842.
    writer.setResolution(72);
    writer.setPageSize(QPageSize(QPageSize::A4));
    writer.setPageMargins(QMarginsF(0, 0, 0, 0));
    QPainter painter(&writer);
    QFont font(QStringLiteral("DejaVu Serif"));
    font.setPixelSize(10);
    painter.setFont(font);
    int word = 0;
    for (int page = 0; page < pages; ++page) {
        if (page > 0)
            writer.newPage();
        for (int line = 0; line < linesPerPage; ++line) {
            QStringList lineWords;
            // Steps of 7 through 15 words (0, 7, 14, 6, ...) use each word once before repeating.
            for (int i = 0; i < 12; ++i)
                lineWords << QString::fromLatin1(words[(word++ * 7) % wordCount]);
            // A paragraph break every nine lines.
            painter.drawText(QPointF(60, 70 + line * 16 + (line / 9) * 8), lineWords.join(' '));
        }
    }
    // False when painting never began, as for a path that cannot be written.
    return painter.end();
}
