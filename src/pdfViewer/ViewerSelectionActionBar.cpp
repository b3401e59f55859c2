/*
 * Builds the bar's actions once, then switches them between two modes: setSelection() offers
 * adding a highlight, setSelectedAnnotation() offers deleting one and changing its colour. Note
 * and copy stay visible in both. Triggered actions leave as signals, and no annotation is changed
 * here. The signals for adding, copying and deleting carry no data; the stored selection and
 * rectangle can be read through their getters.
 */
#include "ViewerSelectionActionBar.h"

#include <QIcon>

#include "pdfViewer/ActionBarPopover.h"
#include "pdfViewer/ColorSelectorAction.h"
#include "shared/settings/Settings.h"
#include "ui/actions/SharedAction.h"

// Outside any namespace: the resource's registration function is global.
static void initActionBarResources()
{
    // The initialiser of a local static runs once, however many bars are created. Q_INIT_RESOURCE
    // is what makes icons available when they are linked in from a static library.
    static const bool registered = [] {
        Q_INIT_RESOURCE(pdfViewerIcons);
        return true;
    }();
    Q_UNUSED(registered)
}

static QIcon actionBarIcon(const char *pattern)
{
    return QIcon(QString::fromLatin1(pattern).arg(QStringLiteral("@3x")));
}

static bool actionBarColoredAnnotations()
{
    // Read anew at each call, so a changed setting shows the next time an annotation is selected.
    return Settings::global()->value(Settings::Feature_ColoredAnnotations).toBool();
}

// The target widget is also the QObject parent, so the bar is deleted along with it.
ViewerSelectionActionBar::ViewerSelectionActionBar(EventLog *eventLog, QWidget *targetWidget)
    : QObject(targetWidget)
    , m_popover(new ActionBarPopover(PopoverWidget::ParentContainer, targetWidget))
    , m_targetWidget(targetWidget)
    , m_eventLog(eventLog)
{
    // Has to come before the first actionBarIcon() call, whose paths point into this resource.
    initActionBarResources();
    m_popover->setObjectName(QStringLiteral("ViewerSelectionActionBar.actionBar"));

    // createSharedAction() reads m_eventLog, which the initialiser list has already set.
    m_addHighlightAction
            = createSharedAction(tr("Add Highlight"), QStringLiteral("addHighlight"), this);
    m_addHighlightAction->setToolTip(tr("Highlight this text"));
    m_addHighlightAction->setIcon(actionBarIcon(":/icons/Annotations/highlight%1.png"));
    connect(m_addHighlightAction, &QAction::triggered, this,
            &ViewerSelectionActionBar::createHighlightFromSelection);

    m_addNoteAction = createSharedAction(tr("Add Note"), QStringLiteral("addNoteAction"), this);
    m_addNoteAction->setToolTip(tr("Highlight this text and add a note"));
    m_addNoteAction->setIcon(actionBarIcon(":/icons/Annotations/note%1.png"));
    connect(m_addNoteAction, &QAction::triggered, this,
            &ViewerSelectionActionBar::createNoteFromSelection);

    m_copyAction = createSharedAction(tr("Copy"), QStringLiteral("copyAction"), this);
    m_copyAction->setToolTip(tr("Copy the selected text to the clipboard"));
    m_copyAction->setIcon(actionBarIcon(":/icons/Annotations/copy%1.png"));
    connect(m_copyAction, &QAction::triggered, this, &ViewerSelectionActionBar::copyRequested);

    m_deleteHighlightAction = createSharedAction(tr("Delete highlight"),
                                                 QStringLiteral("deleteHighlightAction"), this);
    m_deleteHighlightAction->setToolTip(tr("Delete the selected highlight"));
    m_deleteHighlightAction->setIcon(actionBarIcon(":/icons/Annotations/delete%1.png"));
    m_deleteHighlightAction->setVisible(false);
    connect(m_deleteHighlightAction, &QAction::triggered, this,
            &ViewerSelectionActionBar::removeHighlight);

    m_colorSelectorAction = new ColorSelectorAction(this);
    m_colorSelectorAction->setVisible(actionBarColoredAnnotations());
    connect(m_colorSelectorAction, &ColorSelectorAction::colorChanged, this,
            &ViewerSelectionActionBar::colorChanged);

    // The shared actions enter the popover through actionForWidget(), the colour selector
    // directly. Later changes of visibility are made on the members, not on what actionForWidget()
    // returned.
    m_popover->addAction(m_addHighlightAction->actionForWidget(m_popover));
    m_popover->addAction(m_addNoteAction->actionForWidget(m_popover));
    m_popover->addAction(m_colorSelectorAction);
    m_popover->addSeperator();
    m_popover->addAction(m_copyAction->actionForWidget(m_popover));
    m_popover->addAction(m_deleteHighlightAction->actionForWidget(m_popover));

    // A default QRect is invalid, so this puts the actions into text selection mode and leaves the
    // bar dismissed.
    setSelection(QRect(), PdfWidget::Selection());
}

PopoverWidget *ViewerSelectionActionBar::actionBar() const
{
    return m_popover;
}

QAction *ViewerSelectionActionBar::copyAction() const
{
    return m_copyAction;
}

QAction *ViewerSelectionActionBar::addNoteAction() const
{
    return m_addNoteAction;
}

SharedAction *ViewerSelectionActionBar::createSharedAction(const QString &text,
                                                           const QString &objectName,
                                                           QObject *parent)
{
    auto *action = new SharedAction(text, parent);
    action->setObjectName(objectName);
    action->setEventLog(m_eventLog);
    return action;
}

void ViewerSelectionActionBar::setSelection(const QRect &rect,
                                            const PdfWidget::Selection &selection)
{
    // The selection and the buttons are set before the popup, so the bar comes up with the right
    // actions.
    m_selection = selection;
    m_selectionRect = rect;
    m_addHighlightAction->setVisible(true);
    m_deleteHighlightAction->setVisible(false);
    m_colorSelectorAction->setVisible(false);
    // QRect(10, 20, 0, 5) has its right edge at 9, left of its left edge, so it is invalid and
    // dismisses the bar.
    if (rect.isValid())
        m_popover->popup(m_targetWidget, rect, Qt::UpArrow);
    else
        m_popover->dismiss();
}

// Unlike setSelection(), this hands the rectangle to popup() untested, so its validity is the
// caller's concern.
void ViewerSelectionActionBar::setSelectedAnnotation(const QRect &rect,
                                                     const PdfWidget::Selection &selection,
                                                     bool readOnly, const QColor &color)
{
    m_selection = selection;
    m_selectionRect = rect;
    m_addHighlightAction->setVisible(false);
    m_deleteHighlightAction->setVisible(true);
    // For a read-only annotation the delete button stays visible but disabled, while the colour
    // selector disappears.
    m_deleteHighlightAction->setEnabled(!readOnly);
    m_colorSelectorAction->setColor(color);
    m_colorSelectorAction->setVisible(!readOnly && actionBarColoredAnnotations());
    m_popover->popup(m_targetWidget, rect, Qt::UpArrow);
}

void ViewerSelectionActionBar::setSelectionRect(const QRect &rect)
{
    m_selectionRect = rect;
    // An invalid rectangle takes the bar down, and a valid one that follows does not bring it
    // back: only an active popover is moved. Showing it again takes setSelection() or
    // setSelectedAnnotation().
    if (!rect.isValid())
        m_popover->dismiss();
    else if (m_popover->isActive())
        m_popover->popup(m_targetWidget, rect, Qt::UpArrow);
}

// Touches the note action only; the highlight, copy and delete actions keep their state.
void ViewerSelectionActionBar::setAnnotationEnabled(bool enabled)
{
    m_addNoteAction->setEnabled(enabled);
}

void ViewerSelectionActionBar::dismissPopoverWidget()
{
    m_popover->dismiss();
}

void ViewerSelectionActionBar::createHighlightFromSelection()
{
    emit addHighlightClicked();
}

void ViewerSelectionActionBar::createNoteFromSelection()
{
    emit addNoteClicked();
}

// None of the bar's own actions is connected to this slot; it passes a caller's request on as a
// signal.
void ViewerSelectionActionBar::createRectHighlightFromSelection()
{
    emit addRectHighlightClicked();
}

#include "moc_ViewerSelectionActionBar.cpp"
