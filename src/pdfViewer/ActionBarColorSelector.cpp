/*
 * Keeps a button in step with a ColorSelectorAction and paints that action's current colour.
 * Pressing the button opens the colour menu, set to the action's colour; a choice there goes to
 * the action's updateColor(), and the action's colorChanged signal repaints the button. The colour
 * lives in the action alone, so no copy here can go stale.
 */
#include "ActionBarColorSelector.h"

#include <QPainter>
#include <QPainterPath>

#include "pdfViewer/ColorSelectorAction.h"
#include "shared/settings/Settings.h"
#include "ui/AppStyle.h"
#include "ui/widgets/ColorMenuSelector.h"

// The disc and the triangle's shade match the note editor's colour button.
static constexpr double actionBarColorCircleRadius = 7.0;
static constexpr float actionBarColorDarkOpacity = 1.0f / 3.0f;

ActionBarColorSelector::ActionBarColorSelector(QAction *action, QWidget *parent)
    : QAbstractButton(parent)
    , m_action(qobject_cast<ColorSelectorAction *>(action))
    , m_menu(new ColorMenuSelector(this))
{
    // The cast gives null for any other kind of action, and everything below dereferences the
    // result.
    Q_ASSERT(m_action);
    connect(m_action, &QAction::changed, this, &ActionBarColorSelector::updateState);
    // Connected to the press, not the click, so the menu opens while the mouse button is still
    // down.
    connect(this, &QAbstractButton::pressed, this, &ActionBarColorSelector::showColorMenu);
    connect(m_menu, &ColorMenuSelector::colorChanged, m_action, &ColorSelectorAction::updateColor);
    connect(m_action, &ColorSelectorAction::colorChanged, this,
            &ActionBarColorSelector::updatedColor);
    updateState();
    setChecked(false);
    setVisible(Settings::global()->value(Settings::Feature_ColoredAnnotations).toBool());
}

void ActionBarColorSelector::updateState()
{
    setText(m_action->text());
    setToolTip(m_action->toolTip());
    setVisible(m_action->isVisible());
    setEnabled(m_action->isEnabled());
    setChecked(false);
}

void ActionBarColorSelector::showColorMenu()
{
    m_menu->setColor(m_action->color());
    m_menu->popup(mapToGlobal(contentsRect().topLeft()));
}

void ActionBarColorSelector::updatedColor(const QColor &)
{
    update();
}

void ActionBarColorSelector::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    AppStyle::enableHighQualityRenderingForPainter(painter);
    const QColor color = m_action->color();
    painter.setBrush(QBrush(color, Qt::SolidPattern));
    painter.setPen(QPen(color.darker(140), 1));
    painter.setOpacity(1.0);
    const double r = actionBarColorCircleRadius;
    // The centre is fixed at x 15: at a height of 28 the disc spans x 8 to 22 and y 7 to 21.
    painter.drawEllipse(QRectF(15 - r, height() * 0.5 - r, 2 * r, 2 * r));

    const double yc = height() / 2.0;
    QPainterPath triangle;
    // Points down from the middle line: at a height of 28 its top edge runs from (26, 14) to (34,
    // 14) and its tip is at (30, 19).
    triangle.moveTo(30, yc + 5);
    triangle.lineTo(26, yc);
    triangle.lineTo(34, yc);
    triangle.lineTo(30, yc + 5);
    painter.setOpacity(actionBarColorDarkOpacity);
    painter.fillPath(triangle, Qt::black);
}

#include "moc_ActionBarColorSelector.cpp"
