/*
 * Declares the concrete page view and the state its parts share. A file name goes in through
 * setFileName(), the backend loads it, and the renderer and text selector work on what the backend
 * holds; page number, zoom mode, selection and search matches are kept here beside them. Mouse,
 * key and scroll events arrive through the protected handlers, and the action bar, note editor and
 * annotation selection report back through the private slots. Edits to annotations pass through
 * the annotator given at construction. The member order matters, because construction follows it
 * and destruction reverses it.
 */
#pragma once

#include "pdfViewer/PdfWidget.h"

#include <QCache>
#include <QHash>
#include <QImage>
#include <QPoint>
#include <QRect>
#include <QScopedPointer>
#include <QTimer>
#include <QVector>

#include "localData/PdfLink.h"
#include "shared/eventloop/SignalMethodConnectionList.h"

class Annotator;
class ColorMenuSelector;
class EventLog;
class NoteEditor;
class PdfBackend;
class PdfRenderer;
class QMenu;
class QUrl;
class SharedAction;
class UpdateTimer;
namespace PdfViewerTools {
class NoteEditTool;
class NoteMoveTool;
class RectangleHighlightTool;
} // namespace PdfViewerTools

// The page view of the PDF viewer: opens a file through its own backend,
// lets a renderer lay out and draw the pages, scrolls, zooms and rotates,
// paints highlights, notes and search matches above the pages and records
// where the reader is.
class PdfWidgetImpl : public PdfWidget
{
    Q_OBJECT

public:
    // The annotator may be null. Neither it nor the event log is deleted by the view, and both are
    // handed on to helper objects, so they have to outlive the view.
    PdfWidgetImpl(Annotator *annotator, EventLog *eventLog, QWidget *parent = nullptr);
    // Defined in the source file, since the scoped pointers need the complete types of the
    // backend, timer and tools to delete them, and here these are only declared.
    ~PdfWidgetImpl() override;

    static int zoomIndexFromLevel(double zoom);
    static double zoomLevelFromIndex(int index);

    // Leaves page count and page number as they were; documentChanged() sets them anew, which
    // setFileName() calls after opening.
    void closeDocument();
    // The backend's document changed in place: lay it out again.
    void documentChanged();
    // Owned by the view and null once its destructor has deleted the renderer.
    PdfRenderer *renderer() const { return m_renderer; }
    // Takes degrees while rotation() reports quarter turns: one clockwise turn is 90 here and 1
    // there.
    void setRotation(int degrees);
    // The time the view must have focus before scrolling can mark the
    // document as read.
    void setMarkAsReadTimeout(int ms);
    // Where a note's icon is drawn and hit; null for what shows no icon.
    QRect noteHitBox(const Annotation::Pointer &annotation) const;
    bool isAnnotationVisible(const Annotation::Pointer &annotation) const;
    // The note icon's size; a note's position is the icon's bottom-left.
    QSize noteIconSize() const { return m_noteDetailImage.size(); }

    // The 4 to 6 modes make annotations.
    static bool isAnnotationTool(ToolMode mode);
    Qt::CursorShape cursorForToolMode() const;
    // The viewport's cursor, which the tools set too.
    void setCursor(const QCursor &cursor);
    bool isInSelectionMode() const;

    // Hit tests in viewport points; notes are found before highlights, an
    // editable annotation before a read-only one.
    Annotation::Pointer noteAtPoint(const QPoint &point) const;
    Annotation::Pointer highlightAtPoint(const QPoint &point) const;
    Annotation::Pointer annotationAtPoint(const QPoint &point) const;
    static bool preferAnnotation(const Annotation::Pointer &a, const Annotation::Pointer &b);
    static QRect paddedHitbox(const QRect &rect, int padding);
    // The viewport rectangle uniting the page rectangles, cut to the view.
    QRect viewportRect(const QList<PdfRect> &rects) const;
    // An invalid link when none lies under the viewport point.
    PdfLink linkAt(const QPoint &point) const;
    // The name, or the user's own author name for an empty one.
    QString userPresentationName(const QString &name) const;
    // Repaints the area, or the whole viewport for an invalid one.
    void annotationsChanged(const QRect &area);

    bool isChangeEnabled() const override;
    void save() override;
    int rotation() const override;
    void rotateClockwise() override;
    void rotateAnticlockwise() override;
    int pageNumber() const override { return m_pageNumber; }
    void setPageNumber(int page) override;
    // 1 before a file has been opened, afterwards the number the backend reported when the
    // document was last laid out.
    int pageCount() const override { return m_pageCount; }
    QSizeF pageSize(int page) const override;
    void goToPage(NavigationAction action) override;
    void goToPage(int page) override;
    // The name last asked for, even when opening it failed; empty after closeDocument().
    QString fileName() const override { return m_fileName; }
    void setFileName(const QString &fileName) override;
    ToolMode toolMode() const override { return m_toolMode; }
    void setToolMode(ToolMode mode) override;
    void setZoomMode(PdfViewState::ZoomMode mode) override;
    PdfViewState::ZoomMode zoomMode() const override { return m_zoomMode; }
    double zoom() const override;
    void setZoom(double zoom) override;
    bool maxZoomedIn() const override;
    bool maxZoomedOut() const override;
    QString searchString() const override { return m_searchString; }
    void setSearchString(const QString &searchString) override;
    void findPreviousMatch() override;
    void findNextMatch() override;
    void setNoteCollection(const QSharedPointer<AnnotationCollection> &collection) override;
    QSharedPointer<AnnotationCollection> noteCollection() const override
    {
        return m_noteCollection;
    }
    QString selectText(const QRect &rect, PdfTextSelector::SelectionMode mode) override;
    // Returns a copy, so a caller that needs the current selection has to ask again after a
    // change.
    Selection selection() const override { return m_selection; }
    void clearSelectedText() override;
    void openTarget(const PdfLinkTarget &target) override;
    void jumpToPoint(const PdfPoint &point, double fraction) override;
    void jumpToRectIfNotInViewport(const PdfRect &rect) override;
    void select(const QList<Annotation::Pointer> &annotations) override;
    void findMatch(FindDirection direction) override;
    // Hands out the stored state and computes nothing at the time of the call.
    PdfViewState viewState() const override { return m_viewState; }
    void setViewState(const PdfViewState &viewState) override;
    QSharedPointer<ViewerSelectionActionBar> viewerSelectionActionBar() const override
    {
        // The bar is also a child of the viewport, which deletes its children. Callers must
        // therefore drop their shared pointer before the view goes away.
        return m_actionBar;
    }
    void closeNoteEditor() override;

public slots:
    void showGoToPageDialog() override;
    void showMessage(const QString &message) override;
    void zoomIn() override;
    void zoomOut() override;
    void goToStart() override;
    void goToEnd() override;
    void copy() override;
    bool hasSelection() override;
    bool isHighlightSelected() override;
    bool hasTextSelection() override;
    void colorChanged(const QColor &color) override;
    void colorChangedFromToolBar(const QColor &color) override;

protected:
    bool viewportEvent(QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void scrollContentsBy(int dx, int dy) override;

private slots:
    void dimMessage();
    void startCheckingIfRead();
    void rendererUpdateReady(int page);
    // Connected by name through SLOT(), so it must stay a slot with exactly this signature; the
    // overload taking a rectangle is a plain method.
    void annotationsChanged();
    void updateActionBarSelectionRect();
    void annotationsSelected(const QList<Annotation::Pointer> &annotations);
    void updateSearchBarVisibility();
    void copyHighlight();
    void addNoteContextSlot();
    void editNoteContextSlot();
    void addNoteFromSelection();
    void addHighlightFromSelection();
    void addRectHighlightFromSelection();
    void removeHighlight();
    // Reached from the note editor through a queued connection, so the editor's signal has already
    // returned when this runs.
    void removeNote();

private:
    void updateScrollBarRange();
    void updateZoom();
    void updateReadStatus();
    void updateCurrentPageNumber(int page);
    void jumpTo(const QPointF &canvasPoint);
    QPoint viewportCentre() const;
    void recordViewState();
    void setSearchMatches(const QList<QList<PdfRect>> &matches, const QColor &color, bool shown);
    void updateSelection();
    bool handleLinkPress(const QPoint &point);
    bool showAnnotationToolTip(const QPoint &point);
    void createContextMenu();
    void showContextMenu(const QPoint &point);
    void showContextPopupMenu(const QPoint &point);
    void setColorMenuEnabled(bool enabled);
    void showSelectedAnnotationColor();
    void createHighlightFrom(const QList<PdfRect> &rects);
    void openUrlTarget(const QUrl &url);

    void drawAnnotations(QPainter *painter);
    void drawTextLineBoxes(QPainter *painter);
    void drawSelectionRect(QPainter *painter);
    void drawExistingSelection(QPainter *painter);
    void drawHighlights(QPainter *painter);
    void drawNotes(QPainter *painter);
    void drawSearchHighlights(QPainter *painter);
    void drawMessage(QPainter *painter);
    void dimViewOutsideSelection(QPainter *painter);
    void drawTextHighlight(QPainter *painter, const QVector<QRect> &rects, const QColor &color);
    void drawTextSelection(QPainter *painter, const QVector<QRect> &rects);
    void getExistingSelectionViewportRects(QVector<QRect> *rects, QRect *united) const;

    // Not owned; may be null.
    Annotator *m_annotator;
    QString m_message;
    int m_messageOpacity = 0;
    QTimer *m_messageTimer;
    // Its size is also the size of a note's icon, as noteIconSize() returns it, so another image
    // changes where notes are hit as well as how they look.
    QImage m_noteDetailImage;
    QImage m_noteColorImage;
    QRect m_rubberBand;
    Selection m_selection;
    QScopedPointer<PdfTextSelector> m_textSelector;
    QString m_searchString;
    QList<QList<PdfRect>> m_matches;
    QList<QList<PdfRect>> m_searchMatches;
    // Starts at -1, which is not a valid index into a match list; check before using it as one.
    int m_currentMatch = -1;
    QColor m_matchColor;
    bool m_matchHighlightsShown = true;
    ToolMode m_toolMode = NoMode;
    // Held by value, without a parent, and started only by gaining focus.
    QTimer m_readTimer;
    // Whether the next focus has to start the read timer. True at first, so the first focus begins
    // the countdown; after that it remembers whether losing focus interrupted a running one.
    bool m_readTimerPending = true;
    // The furthest vertical offset seen by updateReadStatus(). It only grows there, so scrolling
    // back up does not make the threshold crossable a second time.
    double m_maxVerticalOffset = 0;
    bool m_adjustingScrollBars = false;
    bool m_jumpingToPage = false;
    QString m_fileName;
    // Declared before m_renderer because the renderer's constructor receives this pointer;
    // swapping the two would pass on an uninitialized one.
    QScopedPointer<PdfBackend> m_backend;
    // A child of the view, yet deleted by hand in the destructor while the backend still exists.
    PdfRenderer *m_renderer;
    // Starts as fit width, the default the base class names.
    PdfViewState::ZoomMode m_zoomMode;
    int m_pageCount = 1;
    int m_pageNumber = 1;
    // -1 lies outside the range of 0.2 to 4.0 that setZoom() accepts, so it cannot be mistaken for
    // a zoom somebody chose.
    double m_customZoom = -1;
    // Replace it through setNoteCollection() only, which moves the signal connections along with
    // the pointer.
    QSharedPointer<AnnotationCollection> m_noteCollection;
    // Filled once in the constructor, then applied to whichever collection is current.
    SignalMethodConnectionList m_noteCollectionSignals;
    QSharedPointer<ViewerSelectionActionBar> m_actionBar;
    QHash<int, QVector<PdfTextSelector::LineBox>> m_lineBoxCache;
    // Not owned; the action bar works with the same log.
    EventLog *m_eventLog;
    PdfViewState m_viewState;
    // Created without a parent, so this pointer alone deletes it.
    QScopedPointer<UpdateTimer> m_viewStateTimer;
    bool m_jumpToFirstMatch = true;

    QPoint m_selectionAnchor;
    QPoint m_panAnchor;
    int m_panStartHorizontal = 0;
    int m_panStartVertical = 0;
    PdfLink m_pressedLink;
    QPoint m_linkPressPosition;
    // Mutable so that const methods can fill it. QCache owns its lists and may delete one on any
    // insertion, so a pointer taken from it must not be kept across inserts. Closing the document
    // empties it, because the same keys would otherwise return links of the previous file.
    mutable QCache<int, QList<PdfLink>> m_linkCache;
    Annotation::Pointer m_selectedAnnotation;
    Annotation::Pointer m_contextHighlight;
    QPoint m_contextPosition;
    QMenu *m_contextMenu = nullptr;
    SharedAction *m_addHighlightAction = nullptr;
    SharedAction *m_addNoteAction = nullptr;
    SharedAction *m_editNoteAction = nullptr;
    QAction *m_separator1 = nullptr;
    SharedAction *m_removeNoteAction = nullptr;
    SharedAction *m_removeHighlightAction = nullptr;
    SharedAction *m_copyHighlightAction = nullptr;
    QAction *m_separator2 = nullptr;
    SharedAction *m_copyTextAction = nullptr;
    SharedAction *m_colorAction = nullptr;
    ColorMenuSelector *m_colorSelector = nullptr;
    // Owned by the viewport as its parent. The viewport outlives the members, so the edit tool
    // below can rely on the editor until its own destruction.
    NoteEditor *m_noteEditor = nullptr;
    // The three tools hold a pointer to this view. They are destroyed after the destructor body
    // has deleted the renderer, so their own destructors must not use renderer().
    QScopedPointer<PdfViewerTools::RectangleHighlightTool> m_rectangleHighlightTool;
    QScopedPointer<PdfViewerTools::NoteMoveTool> m_noteMoveTool;
    QScopedPointer<PdfViewerTools::NoteEditTool> m_noteEditTool;
};

// Sorts rectangles top first: page y grows upwards.
bool rectTopMoreThan(const PdfRect &a, const PdfRect &b);
