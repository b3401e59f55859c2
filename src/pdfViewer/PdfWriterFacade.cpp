#include "PdfWriterFacade.h"

#include <QDir>

#include <memory>

#include "libCorvanta/StringUtils.h"
#include "pdfViewer/InputDialogPasswordProvider.h"
#include "pdfnet/PdfNetPdfWriter.h"
#include "pdfnet/PdfnetDocument.h"
#include "pdfnet/PdfnetException.h"
#include "shared/settings/ShippedResources.h"

namespace PdfAugmenter {

namespace {

// The images of annotated copies lie beside the ghost note's.
QDir writerResourceDir()
{
    return QFileInfo(ShippedResources::find(ShippedResources::GhostNoteImage)).absoluteDir();
}

// The password of a file locked by its user password, asked for as the
// viewer asks; empty when none is needed or the user gave none.
QString writerSourcePassword(const QFileInfo &file)
{
    try {
        InputDialogPasswordProvider provider(nullptr);
        const std::unique_ptr<PdfnetDocument> document(
                PdfnetDocument::openFile(file.absoluteFilePath(), &provider, nullptr));
        return document->password();
    } catch (const PdfnetException &) {
        return QString(); // the writer reports what is wrong with the file
    }
}

} // namespace

PdfWriterFacade::~PdfWriterFacade() = default;

QExplicitlySharedDataPointer<PdfWriterFacade> PdfWriterFacade::getFilledWith(const QFileInfo &file)
{
    return QExplicitlySharedDataPointer<PdfWriterFacade>(
            new PdfNetPdfWriter(writerResourceDir(), file, writerSourcePassword(file)));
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
