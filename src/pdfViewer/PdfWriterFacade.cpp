#include "PdfWriterFacade.h"

#include <QDir>

#include "libCorvanta/StringUtils.h"
#include "pdfnet/PdfNetPdfWriter.h"
#include "shared/settings/Locations.h"

namespace PdfAugmenter {

namespace {

// The images of annotated copies lie beside the ghost note's.
QDir writerResourceDir()
{
    return QFileInfo(Locations::findResource(QStringLiteral("ghostNote.png"))).absoluteDir();
}

} // namespace

PdfWriterFacade::~PdfWriterFacade() = default;

QExplicitlySharedDataPointer<PdfWriterFacade> PdfWriterFacade::getFilledWith(const QFileInfo &file)
{
    return QExplicitlySharedDataPointer<PdfWriterFacade>(
            new PdfNetPdfWriter(writerResourceDir(), file));
}

QExplicitlySharedDataPointer<PdfWriterFacade> PdfWriterFacade::getWithNewFile()
{
    return QExplicitlySharedDataPointer<PdfWriterFacade>(new PdfNetPdfWriter(writerResourceDir()));
}

PdfWriterFacade::StandardFont unicodeFontForString(const QString &text)
{
    return StringUtils::needsFullBMPFontHint(text) ? PdfWriterFacade::UnicodeFullBmp
                                                   : PdfWriterFacade::Unicode;
}

} // namespace PdfAugmenter
