#pragma once

#include "data/CorvantaWebProfile.h"
#include "data/Document.h"
#include "localData/Annotation.h"
#include "pdfViewer/PdfAugmenterSettingsTO.h"
#include "pdfViewer/PdfWriterFacade.h"

class DocumentFile;
class PdfnetComposer;

// Annotated copies of a document's PDF file: the file's pages with the
// highlights, numbered margin references, note icons and note annotations,
// followed by note content pages, built in memory; and the copy of a
// document onto A4 sheets for printing.
namespace PdfAugmenter {

// Builds the annotated copy; the file itself is only read. Throws
// PdfnetException when the file cannot be read or drawn on.
QExplicitlySharedDataPointer<PdfWriterFacade>
createAugmentedDocument(Document::Pointer document, CorvantaWebProfile::Pointer profile,
                        const DocumentFile *file, const QList<Annotation::Pointer> &annotations,
                        PdfAugmenterSettingsTO settings);

// The entries the passes number and describe: every annotation that is not
// null and not unlinked, in reading order.
QList<Annotation::Pointer> sortAndFilter(const QList<Annotation::Pointer> &annotations);
// By page; on a page from top to bottom; at one height from left to right.
bool notePointersByPositionLessThan(const Annotation::Pointer &a, const Annotation::Pointer &b);

// Appends to target one A4 page per page of source, the page scaled to fit
// within margins of 36 points left and bottom and 18 points right and top.
// Failures are logged; the pages made so far stay.
void scaleDocument(PdfnetComposer &source, PdfnetComposer &target);
// The same into a new document saved to the path.
void scaleDocument(PdfnetComposer &source, const QString &path);
// The same for the writer's document.
void scaleDocument(const QExplicitlySharedDataPointer<PdfWriterFacade> &writer,
                   const QString &path);
// The same for a file, asking the user for the password of an encrypted
// one; false when the file cannot be opened or the copy not saved.
bool scaleDocument(const QString &sourcePath, const QString &targetPath);

} // namespace PdfAugmenter
