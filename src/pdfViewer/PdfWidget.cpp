#include "PdfWidget.h"

#include <QScrollBar>

#include "pdfViewer/AnnotationSelectionModel.h"
#include "pdfViewer/FindPreviousNextWidget.h"

PdfWidget::PdfWidget(QWidget *parent)
    : QAbstractScrollArea(parent)
    , m_searchBar(new FindPreviousNextWidget(this))
    , m_scrollMode(AnimatedScroll)
    , m_annotationSelection(new AnnotationSelectionModel())
{
    connect(m_searchBar, &FindPreviousNextWidget::closed, this, &PdfWidget::clearSearch);
    // Every slider movement scrolls at once, not only the release.
    verticalScrollBar()->setTracking(true);
}

PdfWidget::~PdfWidget()
{
    m_annotationSelection.reset();
}

void PdfWidget::clearAnnotationSelection()
{
    m_annotationSelection->clear();
}

void PdfWidget::resizeEvent(QResizeEvent *event)
{
    // The page view lays out its viewport itself.
    QWidget::resizeEvent(event);
}

void PdfWidget::clearSearch()
{
    setSearchString(QString());
}

#include "moc_PdfWidget.cpp"
