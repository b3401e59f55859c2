/*
 * Places a viewer in a splitter and turns the page and search changes of its PDF widget into
 * signals of the tab. The constructor adds the viewer alone; the details pane appears here once
 * stealDetailsPane has run.
 */
#include "ui/mainWindow/PdfViewerTab.h"

#include "pdfViewer/PdfViewer.h"
#include "pdfViewer/PdfWidget.h"
#include "shared/system/Platform.h"
#include "ui/details/DetailsNotesPane.h"
#include "ui/chrome/SplitterHandleFuzzer.h"

PdfViewerTab::PdfViewerTab(PdfViewer *viewer, DetailsNotesPane *detailsPane, QWidget *parent)
    : SplitterToggle(parent)
    , m_viewer(viewer)
    , m_detailsPane(detailsPane)
{
    addWidget(viewer);
    setStretchFactor(0, 3);
    if (Platform::stylingOperatingSystem() == Platform::Mac) {
        new SplitterHandleFuzzer(this);
        setHandleWidth(1);
    }
    setCollapsible(0, false);

    PdfWidget *widget = viewer->pdfWidget();
    connect(widget, &PdfWidget::currentPageChanged, this, &PdfViewerTab::viewerPageChanged);
    connect(widget, &PdfWidget::searchStringChanged, this, &PdfViewerTab::searchQueryChanged);
}

void PdfViewerTab::stealDetailsPane()
{
    if (!m_detailsPane || m_detailsPane->parentWidget() == this)
        return;
    // Adding the pane to this splitter takes it away from its former parent, so one tab at a time
    // can show it.
    addWidget(m_detailsPane);
    setPanes(m_viewer, m_detailsPane);
}

void PdfViewerTab::viewerPageChanged(int currentPage)
{
    emit statusMessageChanged(
            tr("Page %1 of %2").arg(currentPage).arg(m_viewer->pdfWidget()->pageCount()));
}

#include "moc_PdfViewerTab.cpp"
