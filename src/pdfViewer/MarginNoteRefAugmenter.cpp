/*
 * Writes the margin references through the shared writer: the badge starts at x 10 and the small
 * text below it ends at x 40. The writer keeps the selected font between calls, so each method
 * selects a font before it measures or draws.
 */
#include "MarginNoteRefAugmenter.h"

#include <QLocale>
#include <QObject>

#include "libCorvanta/StringUtils.h"

namespace PdfAugmenter {

MarginNoteRefAugmenter::MarginNoteRefAugmenter(QExplicitlySharedDataPointer<PdfWriterFacade> writer)
    : m_writer(std::move(writer))
{ }

void MarginNoteRefAugmenter::writeSingleNote(const QString &userName, int index,
                                             const Annotation::Pointer &note)
{
    const double y = note->position().point().y();
    // Padded to two digits: index 0 gives "01", index 99 gives "100".
    const QString number = QObject::tr("%1").arg(index + 1, 2, 10, QLatin1Char('0'));
    const QString date = QObject::tr("%1").arg(
            QLocale().toString(note->modificationTime().date(), QLocale::ShortFormat));
    const QString author = note->author().isEmpty() ? userName : note->author();

    m_writer->selectFont(PdfWriterFacade::Unicode, 8, 0);
    m_writer->drawNoteNumberWithBackground(10, y, number, note->color(true));
    m_writer->selectFont(PdfWriterFacade::Unicode, 6, 0);
    writeTextElementToRight(date, 40.0, int(y - 9));
    // The font has to change before the call below, which both measures and writes the author with
    // it.
    if (StringUtils::needsFullBMPFontHint(author))
        m_writer->selectFont(PdfWriterFacade::UnicodeFullBmp, 6, 0);
    writeTextElementToRight(author, 40.0, int(y - 18));
}

void MarginNoteRefAugmenter::writeStackedNotes(double y, int first, int end)
{
    // Since end is exclusive and labels count from 1, first 2 and end 5 give "3-5" and "3 notes:".
    const QString range = QObject::tr("%1-%2").arg(first + 1).arg(end);
    const QString count = QObject::tr("%1 notes:").arg(end - first);
    m_writer->selectFont(PdfWriterFacade::Unicode, 8, 0);
    m_writer->drawNoteNumberWithBackground(10, y, range, Annotation::defaultColor());
    m_writer->selectFont(PdfWriterFacade::Unicode, 6, 0);
    writeTextElementToRight(count, 40.0, int(y - 9));
}

void MarginNoteRefAugmenter::writeTextElementToRight(const QString &text, double right, int y)
{
    // A text 22 wide with its right edge at 40 starts at 18.
    m_writer->writeText(right - m_writer->getTextWidth(text), y, text);
}

} // namespace PdfAugmenter
