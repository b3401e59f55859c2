#pragma once

#include <QString>
#include <QStringList>

namespace PdfAugmenter {

class PdfWriterFacade;

// Breaks a text into lines of a given width in the writer's current font,
// and writes them one under the other. Every measuring call splits again,
// so callers select the font first.
class BlockContentFormatter
{
public:
    BlockContentFormatter(double width, const QString &text);

    double getWidth() const { return m_width; }
    double getHeight(PdfWriterFacade *writer);
    void splitLinesForWriter(PdfWriterFacade *writer);
    void write(PdfWriterFacade *writer, double x, double y);
    void writeToCenter(PdfWriterFacade *writer, double x, double y);
    // The lines of the last split.
    QStringList lines() const { return m_lines; }
    static double lineHeight(PdfWriterFacade *writer);

private:
    void addParagraph(PdfWriterFacade *writer, const QString &paragraph);

    double m_width;
    QString m_text;
    QStringList m_lines;
};

// The text cut into maximal runs of white space and of other characters, in
// order; joined they give the text back.
QStringList boundaryWordSplit(const QString &text);

} // namespace PdfAugmenter
