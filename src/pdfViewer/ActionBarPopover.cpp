/*
 * Turns the widget's list of actions into a row of buttons. Adding or removing an action reaches
 * actionEvent(), which creates or deletes the matching button and keeps the layout and m_buttons
 * in the order of the list. A click triggers the action, whose triggered signal dismisses the
 * popover. The pressed look and the separators are painted by the popover itself, from the places
 * the layout gave the buttons.
 */
#include "ActionBarPopover.h"

#include <QAbstractButton>
#include <QAction>
#include <QActionEvent>
#include <QHBoxLayout>
#include <QPainter>

#include "libCorvanta/StyleUtils.h"
#include "pdfViewer/ActionBarColorSelector.h"
#include "pdfViewer/ActionBarIconButton.h"
#include "pdfViewer/ColorSelectorAction.h"
#include "ui/AppStyle.h"

ColorSelectorAction *ActionBarPopover::ActionButton::colorSelectorAction() const
{
    return qobject_cast<ColorSelectorAction *>(action);
}

ActionBarPopover::ActionBarPopover(PopoverWidget::PopoverContainer container, QWidget *parent)
    : PopoverWidget(container, parent)
{
    setContentMargins(QMargins(6, 3, 6, 3));
    auto *content = new QWidget;
    content->setObjectName(QStringLiteral("actionBarContentWidget"));
    m_layout = new QHBoxLayout(content);
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(0);
    setContentWidget(content);

    QPen stroke(QColor(0, 0, 0, 100), 0, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin);
    const QLinearGradient fill = Corvanta::StyleUtils::verticalGradient(
            0.0, QColor(247, 247, 247), 0.5, QColor(247, 239, 247), 1.0, QColor(239, 239, 239));
    setBackground(stroke, QBrush(fill));
    setPreferredArrowOffset(0.2);
}

QAbstractButton *ActionBarPopover::button(QAction *action) const
{
    for (const ActionButton &record : m_buttons) {
        if (record.action == action)
            return record.button;
    }
    return nullptr;
}

void ActionBarPopover::clear()
{
    // Works on a list of its own, because removeAction() changes the widget's list during the
    // loop. Each removal sends the event in which actionEvent() deletes the button.
    const QList<QAction *> all = actions();
    for (QAction *action : all)
        removeAction(action);
}

void ActionBarPopover::addSeperator()
{
    // The key is the number of buttons added so far, not an index: after two buttons it is 2.
    // Asking twice in a row sets the same key and gives one separator.
    m_separators.insert(m_buttonsAdded, true);
}

QAbstractButton *ActionBarPopover::createActionButton(QAction *action)
{
    auto *button = new ActionBarIconButton(action, this);
    connect(button, &QAbstractButton::clicked, action, &QAction::trigger);
    // The popover paints the pressed look, so it must be repainted on both press and release; the
    // button's own repaint would not be enough.
    connect(button, &QAbstractButton::pressed, this, QOverload<>::of(&QWidget::update));
    connect(button, &QAbstractButton::released, this, QOverload<>::of(&QWidget::update));
    return button;
}

void ActionBarPopover::actionTriggered()
{
    dismiss();
}

void ActionBarPopover::actionEvent(QActionEvent *event)
{
    QAction *action = event->action();
    if (event->type() == QEvent::ActionAdded) {
        QAbstractButton *created = nullptr;
        // The colour selector opens its menu itself and is not connected to actionTriggered(), so
        // using it does not dismiss the popover from here.
        if (qobject_cast<ColorSelectorAction *>(action)) {
            created = new ActionBarColorSelector(action, this);
        } else {
            connect(action, &QAction::triggered, this, &ActionBarPopover::actionTriggered);
            created = createActionButton(action);
        }
        // The event comes after the action has joined the list, so this is its final place. An
        // action inserted before another gets its button before the other's too, and paintEvent()
        // relies on m_buttons following the visible order.
        const int index = actions().indexOf(action);
        m_layout->insertWidget(index, created);
        m_buttons.insert(index, ActionButton {action, created});
        ++m_buttonsAdded;
    } else if (event->type() == QEvent::ActionRemoved) {
        // Runs backwards so that removing a record does not shift those still to be looked at.
        // Deleting the button also takes it out of the layout.
        for (int i = m_buttons.count() - 1; i >= 0; --i) {
            if (m_buttons.at(i).action == action) {
                delete m_buttons.at(i).button;
                m_buttons.remove(i);
            }
        }
    }
}

void ActionBarPopover::paintEvent(QPaintEvent *event)
{
    // The base class paints first so that the drawing below lands on top of it; the child buttons
    // paint after this, so their icons stay above the pressed fill.
    PopoverWidget::paintEvent(event);
    QPainter painter(this);
    AppStyle::enableHighQualityRenderingForPainter(painter);
    const QPainterPath outline = outlinePath();
    for (int i = 0; i < m_buttons.count(); ++i) {
        const ActionButton &record = m_buttons.at(i);
        // A hidden button keeps the place it had when last shown, which may
        // now lie inside another button.
        if (record.button->isHidden())
            continue;
        const QPoint topLeft = record.button->mapTo(this, QPoint(0, 0));
        const QPoint bottomRight = record.button->mapTo(this, record.button->rect().bottomRight());
        // A button 32 wide at x 38 ends at x 69, which gives left 37 and cellWidth 32.
        int left = topLeft.x() - 1;
        int cellWidth = bottomRight.x() - topLeft.x() + 1;
        // The outer cells reach the popover's edges, so that the pressed fill covers the margin
        // beside the first and the last button as well.
        if (i == 0) {
            left = 0;
            cellWidth = bottomRight.x();
        } else if (i == m_buttons.count() - 1) {
            cellWidth = width() - left;
        }

        // Matches the count stored by addSeperator(): key 2 belongs to the button at index 1. With
        // left 37 and cellWidth 32 the line is drawn at x 72.
        if (m_separators.contains(i + 1)) {
            painter.setPen(QPen(QColor(204, 204, 204, 200), 1.0, Qt::SolidLine, Qt::SquareCap,
                                Qt::BevelJoin));
            const int x = int(left + cellWidth + 3);
            painter.drawLine(x, topLeft.y() + 5, x, bottomRight.y() - 5);
        }

        if (record.button->isDown() && !record.isColorSelector()) {
            const QRect bounds = outline.boundingRect().toRect().adjusted(0, 0, -1, -1);
            const QRect cell = bounds.intersected(QRect(left, 0, cellWidth, height()));
            const QColor pressed(187, 187, 187, 200);
            // The cell is a plain rectangle; cutting it with the outline keeps the fill inside the
            // popover's shape.
            QPainterPath cellPath;
            cellPath.addRect(cell);
            painter.fillPath(
                    cellPath.intersected(outline),
                    QBrush(Corvanta::StyleUtils::verticalGradient(0, pressed, 1, pressed)));
        }
    }
}

#include "moc_ActionBarPopover.cpp"
