#pragma once

#include "ui/chrome/SplitterToggle.h"

class DetailsNotesPane;
class PdfViewer;

// The page of one viewer tab of the main window: the viewer on the left, the
// window's one details pane on the right while the tab is current.
class PdfViewerTab : public SplitterToggle
{
    Q_OBJECT

public:
    PdfViewerTab(PdfViewer *viewer, DetailsNotesPane *detailsPane, QWidget *parent = nullptr);

    PdfViewer *viewerWidget() const { return m_viewer; }
    DetailsNotesPane *detailsPane() const { return m_detailsPane; }
    // Moves the shared details pane beside the viewer.
    void stealDetailsPane();

signals:
    void statusMessageChanged(const QString &message);
    void searchQueryChanged(const QString &query);

private slots:
    void viewerPageChanged(int currentPage);

private:
    PdfViewer *m_viewer;
    DetailsNotesPane *m_detailsPane;
};
