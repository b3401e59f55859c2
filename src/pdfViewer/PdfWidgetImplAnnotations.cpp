// The page view's context menu and the annotation edits it and the action
// bar offer: highlights, notes, their removal and their colour.

#include "pdfViewer/PdfWidgetImpl.h"

#include <QKeySequence>
#include <QMenu>

#include "pdfViewer/Annotator.h"
#include "pdfViewer/NoteEditTool.h"
#include "pdfViewer/PdfRenderer.h"
#include "pdfViewer/ViewerSelectionActionBar.h"
#include "shared/settings/Settings.h"
#include "ui/actions/SharedAction.h"
#include "ui/widgets/ColorMenuSelector.h"

// Context menu and annotation edits

void PdfWidgetImpl::createContextMenu()
{
    // The menu holds all its entries from the start, in the order of the addAction calls below.
    // Before each popup, showContextMenu sets their visibility, enabled state and text to suit the
    // clicked point.
    m_contextMenu = new QMenu(this);
    m_contextMenu->setObjectName(QStringLiteral("pdfWidget.contextMenu"));
    m_contextMenu->setProperty("hasColorActions", true);
    // m_actionBar must exist before this runs, because the shared actions are created through it.
    auto shared = [this](const QString &text, const char *name) {
        return m_actionBar->createSharedAction(text, QString::fromLatin1(name), this);
    };
    m_addHighlightAction = shared(tr("Highlight"), "addHighlightAction");
    m_addNoteAction = shared(tr("Add note..."), "addNoteAction");
    m_editNoteAction = shared(tr("Edit note"), "editNoteAction");
    // The two separators kept as members can be hidden by showContextMenu, unlike those from
    // addSeparator. QMenu merges neighbouring separators by default, so hidden groups leave no
    // double lines.
    m_separator1 = new QAction(this);
    m_separator1->setSeparator(true);
    m_removeNoteAction = shared(tr("Delete note"), "removeNoteAction");
    m_removeHighlightAction = shared(tr("Delete highlight"), "removeHighlightAction");
    m_copyHighlightAction = shared(tr("Copy text"), "copyHighlightAction");
    m_separator2 = new QAction(this);
    m_separator2->setSeparator(true);
    m_copyTextAction = shared(tr("Copy"), "copyTextAction");
    m_copyTextAction->setShortcut(QKeySequence::Copy);

    // The icon starts with the default colour. showSelectedAnnotationColor redraws it with the
    // same size arguments, so change both places together.
    m_colorAction = new SharedAction(
            ColorMenuSelector::colorCircleIcon(Annotation::defaultColor(), 64, 64, 28.0, 4),
            tr("Color"), this);
    m_colorAction->setProperty("colorAction", true);
    m_colorAction->setProperty("color", Annotation::defaultColor());
    m_colorSelector = new ColorMenuSelector(this);
    m_colorAction->setMenu(m_colorSelector);
    m_colorAction->setIconVisibleInMenu(true);
    // A picked colour ends in colorChanged, which applies it to m_selectedAnnotation.
    connect(m_colorSelector, &ColorMenuSelector::colorChanged, this, &PdfWidgetImpl::colorChanged);

    connect(m_addNoteAction, &QAction::triggered, this, &PdfWidgetImpl::addNoteContextSlot);
    connect(m_editNoteAction, &QAction::triggered, this, &PdfWidgetImpl::editNoteContextSlot);
    connect(m_addHighlightAction, &QAction::triggered, this,
            &PdfWidgetImpl::addHighlightFromSelection);
    connect(m_copyHighlightAction, &QAction::triggered, this, &PdfWidgetImpl::copyHighlight);
    connect(m_copyTextAction, &QAction::triggered, this, &PdfWidgetImpl::copy);
    connect(m_removeHighlightAction, &QAction::triggered, this, &PdfWidgetImpl::removeHighlight);
    connect(m_removeNoteAction, &QAction::triggered, this, &PdfWidgetImpl::removeNote);

    m_contextMenu->addAction(m_addNoteAction->actionForWidget(m_contextMenu));
    m_contextMenu->addAction(m_editNoteAction->actionForWidget(m_contextMenu));
    m_contextMenu->addAction(m_addHighlightAction->actionForWidget(m_contextMenu));
    m_contextMenu->addSeparator();
    m_contextMenu->addAction(m_colorAction->actionForWidget(m_contextMenu));
    m_contextMenu->addSeparator();
    m_contextMenu->addAction(m_copyHighlightAction->actionForWidget(m_contextMenu));
    m_contextMenu->addAction(m_separator2);
    m_contextMenu->addAction(m_copyTextAction->actionForWidget(m_contextMenu));
    m_contextMenu->addSeparator();
    m_contextMenu->addAction(m_separator1);
    m_contextMenu->addAction(m_removeHighlightAction->actionForWidget(m_contextMenu));
    m_contextMenu->addAction(m_removeNoteAction->actionForWidget(m_contextMenu));
}

void PdfWidgetImpl::setColorMenuEnabled(bool enabled)
{
    // The setting can only narrow the caller's wish: with it off, the colour entry stays hidden
    // even when true is passed.
    enabled = enabled && Settings::global()->value(Settings::Feature_ColoredAnnotations).toBool();
    m_colorAction->setVisible(enabled);
}

void PdfWidgetImpl::showSelectedAnnotationColor()
{
    // Without an annotation the last colour stays in place. showContextMenu hides the entry in
    // that case, since it counts a missing annotation as read only.
    if (!m_selectedAnnotation)
        return;
    const QColor color = m_selectedAnnotation->color(true);
    m_colorAction->setIcon(ColorMenuSelector::colorCircleIcon(color, 64, 64, 28.0, 4));
    m_colorAction->setProperty("color", color);
    m_colorSelector->setColor(color);
}

void PdfWidgetImpl::showContextMenu(const QPoint &point)
{
    // The entry is chosen long after this method has returned, so addNoteContextSlot needs the
    // position kept in a member.
    m_contextPosition = point;
    m_selectedAnnotation = annotationAtPoint(point);
    if (m_noteEditTool->isInEditMode())
        m_noteEditTool->closeAnnotation();
    const bool isNote
            = m_selectedAnnotation && m_selectedAnnotation->type() == Annotation::NoteType;
    // Kept apart from m_selectedAnnotation, because a point can lie on a note and a highlight at
    // once. Copying and deleting a highlight belong to this pointer, editing and recolouring to
    // the other.
    m_contextHighlight = highlightAtPoint(point);
    const bool hasHighlight = m_contextHighlight && m_contextHighlight->isValid();
    bool onSelection = false;
    // The click is on the selection if it falls in the padded box of at least one region. With no
    // regions the result stays false.
    for (const PdfRect &rect : qAsConst(m_selection.regions))
        onSelection = onSelection
                || paddedHitbox(m_renderer->mapPageToViewport(rect), 3).contains(point);
    const bool onPage = m_renderer->mapViewportToPage(point).isValid();
    const bool canAnnotate = m_annotator && m_annotator->canAnnotateDocument();
    // A missing annotation counts as read only, so the conditions below need no null check of
    // their own before they offer an edit.
    const bool readOnly = !m_selectedAnnotation || m_selectedAnnotation->isReadOnly();

    m_addNoteAction->setVisible(!isNote);
    m_addNoteAction->setEnabled(onPage && canAnnotate);
    m_editNoteAction->setVisible(isNote);
    m_editNoteAction->setText(isNote && readOnly ? tr("View note") : tr("Edit note"));
    // Recolouring needs a writable annotation, a note or highlight at the point and a document
    // that accepts annotations; the setting is checked inside the call.
    setColorMenuEnabled(!readOnly && (isNote || hasHighlight) && canAnnotate);
    m_separator1->setVisible(isNote || hasHighlight);
    m_removeNoteAction->setVisible(isNote);
    m_removeNoteAction->setEnabled(!readOnly);
    // On selected text that is already highlighted, this entry is hidden while copying and
    // deleting the highlight are offered instead.
    m_addHighlightAction->setVisible(onSelection && !isNote && !hasHighlight);
    m_removeHighlightAction->setVisible(hasHighlight);
    // hasHighlight comes first because m_contextHighlight may be null, and the && then skips the
    // call on it.
    m_removeHighlightAction->setEnabled(hasHighlight && !m_contextHighlight->isReadOnly()
                                        && canAnnotate);
    m_copyHighlightAction->setVisible(hasHighlight);
    m_separator2->setVisible(onSelection);
    m_copyTextAction->setVisible(onSelection);
    showSelectedAnnotationColor();
    // popup returns at once instead of waiting for a choice, so the slots work later from the
    // members set above.
    m_contextMenu->popup(viewport()->mapToGlobal(point));
}

void PdfWidgetImpl::showContextPopupMenu(const QPoint &point)
{
    // The counterpart of showContextMenu for a left click: mouseReleaseEvent calls it for a
    // clicked highlight, and it opens the action bar instead of the menu. The members are set even
    // if the bar is not shown.
    m_contextPosition = point;
    m_selectedAnnotation = annotationAtPoint(point);
    if (m_noteEditTool->isInEditMode())
        m_noteEditTool->closeAnnotation();
    m_contextHighlight = highlightAtPoint(point);
    // The annotation at the point must itself be a highlight, so a note lying on a highlight does
    // not bring up the highlight's bar.
    if (m_contextHighlight && m_contextHighlight->isValid() && m_selectedAnnotation
        && m_selectedAnnotation->type() == Annotation::HighlightType) {
        const bool readOnly = m_contextHighlight->isReadOnly()
                || !(m_annotator && m_annotator->canAnnotateDocument());
        // The anchor is a small square around the click: a point of (100, 50) gives the corners
        // (99, 49) and (101, 51), 3 by 3 pixels.
        m_actionBar->setSelectedAnnotation(QRect(point - QPoint(1, 1), point + QPoint(1, 1)),
                                           m_selection, readOnly, m_contextHighlight->color(true));
    }
}

void PdfWidgetImpl::createHighlightFrom(const QList<PdfRect> &rects)
{
    // Checked before anything is cleared, so a refused request leaves the user's selection in
    // place.
    if (!m_annotator || !m_annotator->canAnnotateDocument())
        return;
    // The rectangles may be the selection's own, which clearing empties.
    const QList<PdfRect> region = rects;
    clearSelectedText();
    m_annotator->createHighlight(region);
}

void PdfWidgetImpl::addNoteContextSlot()
{
    if (!m_annotator || !m_annotator->canAnnotateDocument())
        return;
    // With no selection the note goes where the menu was opened; with one, the text is highlighted
    // and the note is set at its corner.
    if (m_selection.regions.isEmpty())
        m_noteEditTool->addNote(m_contextPosition);
    else
        addNoteFromSelection();
}

void PdfWidgetImpl::addNoteFromSelection()
{
    if (!m_annotator || !m_annotator->canAnnotateDocument())
        return;
    if (m_selection.regions.isEmpty()) {
        m_noteEditTool->addNote(m_contextPosition);
        return;
    }
    // The regions are copied before createHighlightFrom clears the selection, as the note's place
    // is worked out from them.
    const QList<PdfRect> rects = m_selection.regions;
    const QRect shown = viewportRect(rects);
    createHighlightFrom(rects);
    m_noteEditTool->addNote(shown.topRight());
}

void PdfWidgetImpl::addHighlightFromSelection()
{
    // This passes the selection's own list by reference, which works because createHighlightFrom
    // copies it before clearing.
    createHighlightFrom(m_selection.regions);
}

void PdfWidgetImpl::addRectHighlightFromSelection()
{
    createHighlightFrom(PdfRect::boundingRectPerPage(m_selection.regions));
}

void PdfWidgetImpl::editNoteContextSlot()
{
    // m_selectedAnnotation was set by showContextMenu, which shows this entry for notes only,
    // read-only ones included.
    m_noteEditTool->editNote(m_selectedAnnotation);
}

void PdfWidgetImpl::removeHighlight()
{
    // Acts on the highlight found when the menu or bar was opened. The annotation selection is
    // cleared even if there was nothing to remove.
    if (m_annotator && m_contextHighlight)
        m_annotator->removeAnnotation(m_contextHighlight);
    clearAnnotationSelection();
}

void PdfWidgetImpl::removeNote()
{
    Annotation::Pointer target;
    // A note open in the editor goes before the selected one. The selected pointer is released in
    // the other case, while target keeps hold of the annotation.
    if (m_noteEditTool->isInEditMode() && m_noteEditTool->currentNote()) {
        target = m_noteEditTool->currentNote();
    } else {
        target = m_selectedAnnotation;
        m_selectedAnnotation.reset();
    }
    // A new note was never stored: removing it would leave an undo step
    // that brings back a note nobody wrote.
    const bool unsaved = m_noteEditTool->isNewNote() && target == m_noteEditTool->currentNote();
    if (target && !unsaved) {
        target->save(Annotation::AllChanged);
        if (m_annotator)
            m_annotator->removeAnnotation(target);
    }
    // An unsaved note is dropped by cancelling its edit, without a call to the annotator.
    if (m_noteEditTool->isNewNote())
        m_noteEditTool->cancelAnnotation();
}

void PdfWidgetImpl::colorChanged(const QColor &color)
{
    // Checked again here because a colour can also come from the tool bar, where the menu's
    // conditions were not applied. The colour must be set before the pointer is reset below.
    if (m_selectedAnnotation && !m_selectedAnnotation->isReadOnly() && m_annotator
        && m_annotator->canAnnotateDocument())
        m_selectedAnnotation->setColor(color);
    m_contextMenu->close();
    m_selectedAnnotation.reset();
    clearAnnotationSelection();
    m_actionBar->dismissPopoverWidget();
}

void PdfWidgetImpl::colorChangedFromToolBar(const QColor &color)
{
    // A tool bar colour has no effect here unless a highlight is selected.
    if (isHighlightSelected() && m_selectedAnnotation)
        colorChanged(color);
}
