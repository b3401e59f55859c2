/*
 * Turns viewer actions into Event objects and hands them to the EventLog. The tab events share one
 * path: the type is set, addPdfInformationToEvent() adds the tab's document and file, and the
 * event is recorded. The entity panel events carry only search data and know nothing of the tab.
 * Opening takes the document directly instead of a viewer, and the page change event goes back to
 * the caller unrecorded. The recording functions need a non-null log.
 */
#include "PdfViewerEventUtils.h"

#include "data/DocumentFile.h"
#include "localData/EventLog.h"
#include "localData/EventUtils.h"
#include "pdfViewer/PdfViewer.h"

namespace PdfViewerEventUtils {

void addPdfInformationToEvent(Event *event, const PdfViewer *viewer)
{
    // A null viewer and a tab without a document end the same way: the event keeps its type, gets
    // no identifiers, and is still recorded or returned by the callers here.
    const Document::Pointer document = viewer ? viewer->document() : Document::Pointer();
    if (!document)
        return;
    const Option<DocumentFile> file = viewer->documentFile();
    // The file is passed by address out of the local Option, so that Option must live until the
    // call returns. Without a file the document's UUID is still passed, with a null pointer beside
    // it.
    EventUtils::addPdfInformationToEvent(event,
                                         document->fieldValue<QString>(DocumentEnums::UuidField),
                                         file.hasValue() ? &file.value() : nullptr);
}

void recordOpenPdf(EventLog *log, const Document::Pointer &document, const DocumentFile *file,
                   DocumentFileFetcher::ViewerType viewerType)
{
    if (!document)
        return;
    // Stays NoTypeSet for a viewer type that matches neither branch; the event is recorded all the
    // same.
    Event::Type type = Event::NoTypeSet;
    if (viewerType == DocumentFileFetcher::InternalViewer)
        type = Event::OpenPdfInInternalViewer;
    else if (viewerType == DocumentFileFetcher::ExternalViewer)
        type = Event::OpenFileInExternalViewer;
    Event event(type);
    EventUtils::addPdfInformationToEvent(
            &event, document->fieldValue<QString>(DocumentEnums::UuidField), file);
    log->recordEvent(event);
}

// The tab events differ only in their type.
static void recordPdfViewerTabEvent(EventLog *log, Event::Type type, const PdfViewer *viewer)
{
    Event event(type);
    addPdfInformationToEvent(&event, viewer);
    log->recordEvent(event);
}

void recordCloseViewEvent(EventLog *log, const PdfViewer *viewer)
{
    recordPdfViewerTabEvent(log, Event::ClosePdfInternalViewer, viewer);
}

void recordSwitchViewEvent(EventLog *log, const PdfViewer *viewer)
{
    recordPdfViewerTabEvent(log, Event::SwitchToPdfInternalViewer, viewer);
}

void recordFullScreenIn(EventLog *log, PdfViewer *viewer)
{
    recordPdfViewerTabEvent(log, Event::FullScreenIn, viewer);
}

void recordFullScreenOut(EventLog *log, PdfViewer *viewer)
{
    recordPdfViewerTabEvent(log, Event::FullScreenOut, viewer);
}

// The document information is read now, so a later change of the tab's document does not alter an
// event the caller still holds.
Event createPdfPageChangedEvent(PdfViewer *viewer, int page)
{
    Event event(Event::PdfPageChanged);
    addPdfInformationToEvent(&event, viewer);
    event.addAttribute(Event::Page, page);
    return event;
}

void recordEntitySearchEvent(EventLog *log, const QString &query, const QString &url, int count)
{
    Event event(Event::ViewerEntitySearch);
    event.addAttribute(Event::SearchQuery, query)
            .addAttribute(Event::Count, count)
            .addAttribute(Event::Url, url);
    log->recordEvent(event);
}

// View and link click carry the same attributes.
static void recordPdfViewerEntityEvent(EventLog *log, Event::Type type, const QString &query,
                                       const QString &url, int rank, int count)
{
    Event event(type);
    event.addAttribute(Event::SearchQuery, query)
            .addAttribute(Event::Url, url)
            .addAttribute(Event::Rank, rank)
            .addAttribute(Event::Count, count);
    log->recordEvent(event);
}

void recordEntityViewEvent(EventLog *log, const QString &query, const QString &url, int rank,
                           int count)
{
    recordPdfViewerEntityEvent(log, Event::ViewerEntityView, query, url, rank, count);
}

void recordEntityLinkClickEvent(EventLog *log, const QString &query, const QString &url, int rank,
                                int count)
{
    recordPdfViewerEntityEvent(log, Event::ViewerEntityLinkClicked, query, url, rank, count);
}

} // namespace PdfViewerEventUtils
