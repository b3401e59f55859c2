/*
 * Builds an annotated PDF copy in memory and, separately, places the pages of a PDF on A4 sheets.
 * The copy starts from the file's pages or an empty writer; the drawing passes run over it one
 * after another, and the note content pages come last, so the passes meet only the file's own
 * pages. References, note annotations and content pages share one sorted list of entries, which
 * keeps their order the same. The scaling overloads funnel into the one working on two composers,
 * which handles its own exceptions, while saving throws to the caller.
 */
#include "PdfNetAugmenter.h"

#include <QFile>
#include <QSaveFile>

#include <algorithm>
#include <exception>

#include "data/DocumentFile.h"
#include "pdfViewer/HighlightsAugmenter.h"
#include "pdfViewer/InputDialogPasswordProvider.h"
#include "pdfViewer/NoteContentPageBuilder.h"
#include "pdfViewer/NotesAugmenter.h"
#include "pdfnet/PdfNetPdfWriter.h"
#include "pdfnet/PdfnetComposer.h"
#include "pdfnet/PdfnetDocument.h"
#include "pdfnet/PdfnetException.h"
#include "pdfnet/PdfnetQtTools.h"
#include "shared/log/ApplicationLog.h"

namespace PdfAugmenter {

namespace {

const double kA4Width = 595;
const double kA4Height = 842;
const double kSheetLeftMargin = 36;
const double kSheetRightMargin = 18;

void saveScaledDocument(PdfnetComposer &target, const QString &path)
{
    // QSaveFile writes to a temporary file and replaces the target only on commit(), so a failed
    // open, a short write or a failed commit leaves an existing file as it was.
    const QByteArray pdf = target.save();
    QSaveFile output(path);
    if (!output.open(QIODevice::WriteOnly) || output.write(pdf) != pdf.size() || !output.commit())
        PDFNET_THROW(QStringLiteral("Cannot save %1: %2").arg(path, output.errorString()));
}

} // namespace

bool notePointersByPositionLessThan(const Annotation::Pointer &a, const Annotation::Pointer &b)
{
    const PdfPoint pa = a->position();
    const PdfPoint pb = b->position();
    if (pa.pageNumber() != pb.pageNumber())
        return pa.pageNumber() < pb.pageNumber();
    // Page space has y upwards, so the larger y is higher on the page and comes first: y 700
    // before y 100.
    if (pa.point().y() != pb.point().y())
        return pa.point().y() > pb.point().y();
    return pa.point().x() < pb.point().x();
}

QList<Annotation::Pointer> sortAndFilter(const QList<Annotation::Pointer> &annotations)
{
    QList<Annotation::Pointer> entries;
    for (const Annotation::Pointer &annotation : annotations) {
        // The comparison dereferences both pointers, so null ones must be gone before sorting.
        if (annotation && !annotation->isUnlinked())
            entries.append(annotation);
    }
    std::sort(entries.begin(), entries.end(), notePointersByPositionLessThan);
    return entries;
}

QExplicitlySharedDataPointer<PdfWriterFacade>
createAugmentedDocument(Document::Pointer document, CorvantaWebProfile::Pointer profile,
                        const DocumentFile *file, const QList<Annotation::Pointer> &annotations,
                        PdfAugmenterSettingsTO settings)
{
    const QFileInfo fileInfo(file ? file->localFilePath() : QString());
    const QList<Annotation::Pointer> entries = sortAndFilter(annotations);

    // A missing profile and an empty name both end at the fallback, so the passes are handed a
    // non-empty name.
    QString shortName = profile ? profile->getShortName(12) : QString();
    if (shortName.isEmpty())
        shortName = QStringLiteral("Crv. User");
    QString fullName = profile ? profile->getFullName() : QString();
    if (fullName.isEmpty())
        fullName = QObject::tr("Corvanta User");

    QExplicitlySharedDataPointer<PdfWriterFacade> writer;
    if (settings.pdfPages) {
        writer = PdfWriterFacade::getFilledWith(fileInfo);
        if (settings.noteReferences)
            NotesAugmenter(entries, settings, writer, shortName).doAugumentation();
        if (settings.highlights)
            HighlightsAugmenter(annotations, settings, writer).doAugumentation();
        if (settings.noteAnnotations) {
            for (const Annotation::Pointer &entry : entries) {
                const PdfPoint position = entry->position();
                PdfWriterFacade::Note note;
                note.pageNumber = position.pageNumber();
                // The conversion drops the fraction: 72.9 becomes 72.
                note.x = int(position.point().x());
                note.y = int(position.point().y());
                note.text = entry->note();
                note.creationTime = entry->creationTime();
                note.modificationTime = entry->modificationTime();
                writer->addNoteAnnotation(note);
            }
        }
    } else {
        writer = PdfWriterFacade::getWithNewFile();
    }

    if ((settings.notePages || settings.highlights) && !entries.isEmpty()) {
        // A null document gives an empty title and people line; the pages are still built.
        const QString title
                = document ? document->fieldValue<QString>(Document::TitleField) : QString();
        const QString people = document ? document->peopleLine() : QString();
        NoteContentPageBuilder(writer, fullName).buildNoteContentPages(title, people, entries);
    }
    return writer;
}

void scaleDocument(PdfnetComposer &source, PdfnetComposer &target)
{
    try {
        for (int page = 1; page <= source.pageCount(); ++page) {
            const QRectF crop = source.cropBox(page);
            const int rotation = source.rotation(page);
            // The page as shown: crop box, its own rotation applied.
            const QTransform shown = PdfnetQtTools::pageDefaultTransform(crop, rotation);
            // A quarter turn swaps the sides: a 595 by 842 crop box with rotation 90 is shown 842
            // by 595.
            const QSizeF size = rotation % 180 ? crop.size().transposed() : crop.size();
            // A page without area gets no sheet; its size would also divide by zero below.
            if (size.width() <= 0 || size.height() <= 0)
                continue;
            // The same margins across and down, so a tall page stays on the sheet.
            const double scale
                    = qMin((kA4Width - kSheetLeftMargin - kSheetRightMargin) / size.width(),
                           (kA4Height - kSheetLeftMargin - kSheetRightMargin) / size.height());
            // For a 595 by 842 page the scale is min(541 / 595, 788 / 842), about 0.909; the page
            // then spans 36 to 577 across, leaving 18 on the right, and starts 36 above the
            // bottom.
            const QTransform placed(scale, 0, 0, scale, kSheetLeftMargin, kSheetLeftMargin);
            // Qt applies the left factor first: the page is brought to its shown position, then
            // scaled and moved. The other order would transform the margins too.
            target.appendPlacedPage(QSizeF(kA4Width, kA4Height), source, page, shown * placed);
        }
    } catch (const PdfnetException &exception) {
        PdfnetQtTools::handleException(
                exception,
                qPrintable(QStringLiteral("%1 (%2)").arg(
                        QStringLiteral("%1:%2").arg(QLatin1String(__FILE__)).arg(__LINE__),
                        QLatin1String(Q_FUNC_INFO))));
    } catch (const std::exception &exception) {
        LOG << "Unknown Exception in" << __FILE__ << __LINE__ << Q_FUNC_INFO << exception.what();
    }
}

void scaleDocument(PdfnetComposer &source, const QString &path)
{
    PdfnetComposer target;
    // An exception on a page ends in this overload, so the save below still runs, with the sheets
    // made until then.
    scaleDocument(source, target);
    saveScaledDocument(target, path);
}

void scaleDocument(const QExplicitlySharedDataPointer<PdfWriterFacade> &writer, const QString &path)
{
    // A null writer fails the cast too and throws like a writer of another kind.
    auto *pdfWriter = dynamic_cast<PdfNetPdfWriter *>(writer.data());
    if (!pdfWriter)
        PDFNET_THROW(QStringLiteral("Only the PDF layer's writer can be scaled"));
    PdfnetComposer source(pdfWriter->getDoc(), pdfWriter->password());
    scaleDocument(source, path);
}

bool scaleDocument(const QString &sourcePath, const QString &targetPath)
{
    try {
        InputDialogPasswordProvider provider(nullptr);
        PdfnetDocument::OpenError error = PdfnetDocument::NoError;
        // Opened to check the file and obtain the password; the composer below reads the raw bytes
        // itself and has to be given that password.
        std::unique_ptr<PdfnetDocument> document(
                PdfnetDocument::openFile(sourcePath, &provider, &error));
        if (error != PdfnetDocument::NoError) {
            LOG << "Cannot open the PDF to scale:" << sourcePath << error;
            return false;
        }
        QFile input(sourcePath);
        if (!input.open(QIODevice::ReadOnly)) {
            LOG << "Cannot read the PDF to scale:" << sourcePath << input.errorString();
            return false;
        }
        PdfnetComposer source(input.readAll(), document->password());
        scaleDocument(source, targetPath);
        return true;
    } catch (const PdfnetException &exception) {
        // A failed save lands here too, as saveScaledDocument() throws.
        PdfnetQtTools::handleException(exception, Q_FUNC_INFO);
        return false;
    }
}

} // namespace PdfAugmenter
