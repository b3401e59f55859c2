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
// viewer asks; empty when none is needed. Throws when the file stays locked
// (no password given, or asked off the GUI thread where no prompt can show).
QString writerSourcePassword(const QFileInfo &file)
{
    PdfnetDocument::OpenError error = PdfnetDocument::NoError;
    std::unique_ptr<PdfnetDocument> document;
    try {
        InputDialogPasswordProvider provider(nullptr);
        document.reset(PdfnetDocument::openFile(file.absoluteFilePath(), &provider, &error));
    } catch (const PdfnetException &) {
        return QString(); // the writer reports what is wrong with the file
    }
    if (error == PdfnetDocument::PasswordError)
        PDFNET_THROW(QStringLiteral("The PDF is protected with a password: %1")
                             .arg(file.absoluteFilePath()));
    return document->password();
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
