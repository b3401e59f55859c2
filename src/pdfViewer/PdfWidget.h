#pragma once

#include <QAbstractScrollArea>
#include <QColor>
#include <QList>
#include <QMetaType>
#include <QSharedPointer>
#include <QSizeF>
#include <QString>

#include "localData/Annotation.h"
#include "localData/PdfNote.h"
#include "localData/PdfPoint.h"
#include "localData/PdfRect.h"
#include "localData/PdfViewState.h"
#include "pdfViewer/PdfTextSelector.h"

class AnnotationCollection;
class AnnotationSelectionModel;
class FindPreviousNextWidget;
class PdfLinkTarget;
class ViewerSelectionActionBar;

// The page view of the PDF viewer as the viewer tab sees it: a scroll area
// over the pages of one file with navigation, zoom, selection, search and
// annotation editing. PdfWidgetImpl is the one implementation.
class PdfWidget : public QAbstractScrollArea
{
    Q_OBJECT

public:
    // The values travel as numbers through signals and calls: keep them.
    enum ToolMode {
        NoMode = 0,
        PanMode = 1,
        RectangleSelectionMode = 2,
        FlowSelectionMode = 3,
        HighlightRectangleMode = 4,
        HighlightTextMode = 5,
        StickyNoteMode = 6
    };
    Q_ENUM(ToolMode)
    enum NavigationAction { Up = 0, Down = 1, PreviousPage = 2, NextPage = 3, FirstPage = 4, LastPage = 5 };
    enum FindDirection { PreviousMatch = 0, NextMatch = 1 };
    enum ScrollMode { InstantScroll = 0, AnimatedScroll = 1 };

    // A text selection as the text selector delivers it, or a clicked
    // annotation; empty: no rectangles, a null text, start -1, length 0.
    struct Selection
    {
        QList<PdfRect> regions;
        QString text;
        int selectionStart = -1;
        int selectionLength = 0;
        Annotation::Pointer annotation;

        QString selectedText() const
        {
            return selectionStart < 0 ? QString() : text.mid(selectionStart, selectionLength);
        }
    };

    explicit PdfWidget(QWidget *parent = nullptr);
    ~PdfWidget() override;

    FindPreviousNextWidget *searchBar() const { return m_searchBar; }
    QSharedPointer<AnnotationSelectionModel> annotationSelection() const
    {
        return m_annotationSelection;
    }
    void clearAnnotationSelection();
    static PdfViewState::ZoomMode defaultZoomMode() { return PdfViewState::FitWidth; }
    // Consulted by every jump: animated jumps move the vertical scroll bar
    // over 200 ms.
    void setScrollMode(ScrollMode mode) { m_scrollMode = mode; }
    ScrollMode scrollMode() const { return m_scrollMode; }

    virtual bool isChangeEnabled() const = 0;
    virtual void save() = 0;
    // Quarter turns clockwise, 0 to 3.
    virtual int rotation() const = 0;
    virtual void rotateClockwise() = 0;
    virtual void rotateAnticlockwise() = 0;
    // Pages count from 1.
    virtual int pageNumber() const = 0;
    virtual void setPageNumber(int page) = 0;
    virtual int pageCount() const = 0;
    virtual QSizeF pageSize(int page) const = 0;
    virtual void goToPage(NavigationAction action) = 0;
    // Numbers outside the document are ignored.
    virtual void goToPage(int page) = 0;
    virtual void showGoToPageDialog() = 0;
    virtual QString fileName() const = 0;
    virtual void setFileName(const QString &fileName) = 0;
    virtual ToolMode toolMode() const = 0;
    virtual void setToolMode(ToolMode mode) = 0;
    virtual void setZoomMode(PdfViewState::ZoomMode mode) = 0;
    virtual PdfViewState::ZoomMode zoomMode() const = 0;
    // 1.0 is 100 %.
    virtual double zoom() const = 0;
    // Clamped to [0.2, 4.0].
    virtual void setZoom(double zoom) = 0;
    virtual bool maxZoomedIn() const = 0;
    virtual bool maxZoomedOut() const = 0;
    virtual QString searchString() const = 0;
    virtual void setSearchString(const QString &searchString) = 0;
    virtual void findPreviousMatch() = 0;
    virtual void findNextMatch() = 0;
    virtual void setNoteCollection(const QSharedPointer<AnnotationCollection> &collection) = 0;
    virtual QSharedPointer<AnnotationCollection> noteCollection() const = 0;
    virtual QString selectText(const QRect &rect, PdfTextSelector::SelectionMode mode) = 0;
    virtual Selection selection() const = 0;
    virtual void clearSelectedText() = 0;
    virtual void showMessage(const QString &message) = 0;
    virtual void openTarget(const PdfLinkTarget &target) = 0;
    // Puts the point in the middle horizontally and fraction of the view
    // height below the top.
    virtual void jumpToPoint(const PdfPoint &point, double fraction) = 0;
    virtual void jumpToRectIfNotInViewport(const PdfRect &rect) = 0;
    virtual void select(const QList<Annotation::Pointer> &annotations) = 0;
    virtual void findMatch(FindDirection direction) = 0;
    virtual PdfViewState viewState() const = 0;
    virtual void setViewState(const PdfViewState &viewState) = 0;
    virtual QSharedPointer<ViewerSelectionActionBar> viewerSelectionActionBar() const = 0;
    virtual void closeNoteEditor() = 0;

public slots:
    virtual void zoomIn() = 0;
    virtual void zoomOut() = 0;
    virtual void goToStart() = 0;
    virtual void goToEnd() = 0;
    virtual void copy() = 0;
    virtual bool hasSelection() = 0;
    virtual bool isHighlightSelected() = 0;
    virtual bool hasTextSelection() = 0;
    virtual void colorChanged(const QColor &color) = 0;
    virtual void colorChangedFromToolBar(const QColor &color) = 0;

signals:
    void currentPageChanged(int page);
    void viewStateChanged();
    void textSelected(const QString &text);
    void selectionChanged(const PdfWidget::Selection &selection);
    void noteMoved(PdfNote::Pointer note, const PdfPoint &oldPosition);
    void noteTextChanged(Annotation::Pointer note, const QString &oldText);
    void searchStringChanged(const QString &searchString);
    void toolModeChanged(PdfWidget::ToolMode mode);
    void markDocumentAsRead();

protected:
    void resizeEvent(QResizeEvent *event) override;

private slots:
    void clearSearch();

private:
    FindPreviousNextWidget *m_searchBar;
    ScrollMode m_scrollMode;
    QSharedPointer<AnnotationSelectionModel> m_annotationSelection;
};

Q_DECLARE_METATYPE(PdfWidget::Selection)
