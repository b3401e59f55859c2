/*
 * Shows a QAction as an icon: each change of the action is copied into the button by
 * updateState(), and painting centres the icon in the button, in its disabled look when the button
 * is disabled.
 */
#include "ActionBarIconButton.h"

#include <QAction>
#include <QPainter>

#include "ui/AppStyle.h"

ActionBarIconButton::ActionBarIconButton(QAction *action, QWidget *parent)
    : QAbstractButton(parent)
    , m_action(action)
{
    setIconSize(QSize(16, 16));
    connect(action, &QAction::changed, this, &ActionBarIconButton::updateState);
    updateState();
}

void ActionBarIconButton::updateState()
{
    setText(m_action->text());
    setIcon(m_action->icon());
    setToolTip(m_action->toolTip());
    setVisible(m_action->isVisible());
    setEnabled(m_action->isEnabled());
    setChecked(m_action->isChecked());
}

void ActionBarIconButton::paintEvent(QPaintEvent *)
{
    const QIcon buttonIcon = icon();
    if (buttonIcon.isNull())
        return;
    QPainter painter(this);
    AppStyle::enableHighQualityRenderingForPainter(painter);
    // The icon's own size is drawn scaled into the square, so a large icon
    // stays as small as the others.
    const QList<QSize> sizes = buttonIcon.availableSizes(QIcon::Normal, QIcon::Off);
    // An icon may list no sizes, as one drawn from a scalable source can; it is then asked for the
    // target size.
    const QSize pixmapSize = sizes.isEmpty() ? QSize(16, 16) : sizes.first();
    const QPixmap pixmap = buttonIcon.pixmap(
            pixmapSize, isEnabled() ? QIcon::Normal : QIcon::Disabled, QIcon::Off);
    // At the hinted size of 32 x 28 the square starts at (8, 6).
    painter.drawPixmap(QRect((width() - 16) / 2, (height() - 16) / 2, 16, 16), pixmap);
}

#include "moc_ActionBarIconButton.cpp"
