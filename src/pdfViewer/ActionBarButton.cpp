/*
 * Mirrors a QAction as a flat text button: each change of the action runs updateState(), which
 * copies its state into the button, and painting then reads only the button's own state.
 */
#include "ActionBarButton.h"

#include <QAction>
#include <QFontMetrics>
#include <QPainter>

ActionBarButton::ActionBarButton(QAction *action, QWidget *parent)
    : QAbstractButton(parent)
    , m_action(action)
{
    QFont buttonFont = font();
    buttonFont.setPointSize(11);
    setFont(buttonFont);
    connect(action, &QAction::changed, this, &ActionBarButton::updateState);
    updateState();
}

QSize ActionBarButton::sizeHint() const
{
    // Leaves 8 pixels at either side and 5 above and below: a text of 40 x 14 asks for 56 x 24.
    return QFontMetrics(font()).boundingRect(text()).size() + QSize(16, 10);
}

void ActionBarButton::updateState()
{
    setText(m_action->text());
    setToolTip(m_action->toolTip());
    setVisible(m_action->isVisible());
    setEnabled(m_action->isEnabled());
    setChecked(m_action->isChecked());
}

void ActionBarButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const QColor color(58, 63, 60);
    painter.setPen(isEnabled() ? color : color.lighter(200));
    painter.drawText(rect(), Qt::AlignCenter, text());
}

#include "moc_ActionBarButton.cpp"
