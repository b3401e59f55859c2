#pragma once

#include <QString>

#include "data/Document.h"
#include "data/DocumentFileFetcher.h"
#include "localData/Event.h"

class DocumentFile;
class EventLog;
class PdfViewer;

// The viewer's usage events: opening, switching to, closing and
// full-screening a viewer tab, page changes and the entity panel. A tab whose
// document left the library records its events without document and file.
namespace PdfViewerEventUtils {

// Nothing for a null document.
void recordOpenPdf(EventLog *log, const Document::Pointer &document, const DocumentFile *file,
                   DocumentFileFetcher::ViewerType viewerType);
void recordCloseViewEvent(EventLog *log, const PdfViewer *viewer);
void recordSwitchViewEvent(EventLog *log, const PdfViewer *viewer);
void recordFullScreenIn(EventLog *log, PdfViewer *viewer);
void recordFullScreenOut(EventLog *log, PdfViewer *viewer);
// Built, not recorded.
Event createPdfPageChangedEvent(PdfViewer *viewer, int page);
void recordEntitySearchEvent(EventLog *log, const QString &query, const QString &url, int count);
void recordEntityViewEvent(EventLog *log, const QString &query, const QString &url, int rank,
                           int count);
void recordEntityLinkClickEvent(EventLog *log, const QString &query, const QString &url, int rank,
                                int count);
// DocumentId and, when the tab's file is known, FileHash; nothing without a
// document.
void addPdfInformationToEvent(Event *event, const PdfViewer *viewer);

} // namespace PdfViewerEventUtils
