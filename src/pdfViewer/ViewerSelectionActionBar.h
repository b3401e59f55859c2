#pragma once

#include <QColor>
#include <QObject>
#include <QRect>

#include "pdfViewer/PdfWidget.h"

class ActionBarPopover;
class ColorSelectorAction;
class EventLog;
class PopoverWidget;
class QAction;
class SharedAction;

// The bar of buttons that floats over a text selection or a clicked
// highlight in the PDF viewer: add a highlight or a note, choose the colour,
// copy, delete the highlight. It turns the user's choices into signals for
// the viewer widget.
class ViewerSelectionActionBar : public QObject
{
    Q_OBJECT

public:
    ViewerSelectionActionBar(EventLog *eventLog, QWidget *targetWidget);

    PopoverWidget *actionBar() const;
    QAction *copyAction() const;
    QAction *addNoteAction() const;

    SharedAction *createSharedAction(const QString &text, const QString &objectName,
                                     QObject *parent);

    // A null or inverted rectangle dismisses the bar; it is stored anyway.
    void setSelection(const QRect &rect, const PdfWidget::Selection &selection);
    void setSelectedAnnotation(const QRect &rect, const PdfWidget::Selection &selection,
                               bool readOnly, const QColor &color);
    // Follows the selection while the bar is up; never shows it.
    void setSelectionRect(const QRect &rect);
    void setAnnotationEnabled(bool enabled);
    void dismissPopoverWidget();

    QRect selectionRect() const { return m_selectionRect; }
    PdfWidget::Selection selection() const { return m_selection; }

public slots:
    void createHighlightFromSelection();
    void createNoteFromSelection();
    void createRectHighlightFromSelection();

signals:
    void addNoteClicked();
    void addHighlightClicked();
    void addRectHighlightClicked();
    void copyRequested();
    void removeHighlight();
    void colorChanged(const QColor &color);
    void infoPopoverActiveChanged();

private:
    ActionBarPopover *m_popover;
    QRect m_selectionRect;
    PdfWidget::Selection m_selection;
    QWidget *m_targetWidget;
    EventLog *m_eventLog;
    SharedAction *m_addHighlightAction;
    SharedAction *m_addNoteAction;
    SharedAction *m_copyAction;
    SharedAction *m_deleteHighlightAction;
    ColorSelectorAction *m_colorSelectorAction;
};
