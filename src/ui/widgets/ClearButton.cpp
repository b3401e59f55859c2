#include "ui/widgets/ClearButton.h"

#include <QPainter>
#include <QPainterPath>

#include "ui/widgets/SavedPainterState.h"

ClearButton::ClearButton(const QSize &size, QWidget *parent)
    : QAbstractButton(parent)
    , m_size(size)
{
    setFocusPolicy(Qt::NoFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setBackgroundRole(QPalette::Base);
}

QSize ClearButton::sizeHint() const
{
    return m_size;
}

void ClearButton::paint(QPainter *painter, const QRectF &rect, bool pressed)
{
    SavedPainterState savedState(painter);
    const QColor color = pressed ? QColor(138, 138, 138) : QColor(186, 186, 186);
    // The cross lies in a square of the width: a wide rectangle puts it low.
    const QRectF inner(rect.x() + 3, rect.y() + 3, rect.width() - 6, rect.width() - 6);
    const auto pointOnInner = [&inner](qreal angle) {
        QPainterPath path;
        path.arcMoveTo(inner, angle);
        return path.currentPosition();
    };
    QPainterPath cross;
    cross.moveTo(pointOnInner(225));
    cross.lineTo(pointOnInner(45));
    cross.moveTo(pointOnInner(315));
    cross.lineTo(pointOnInner(135));

    painter->eraseRect(rect);
    painter->setPen(Qt::NoPen);
    painter->setBrush(color);
    painter->setRenderHint(QPainter::Antialiasing, true);
    painter->drawEllipse(rect);
    painter->setPen(QPen(Qt::white, 1.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter->setBrush(Qt::NoBrush);
    painter->drawPath(cross);
}

void ClearButton::enterEvent(QEvent *event)
{
    m_hovered = true;
    update();
    QAbstractButton::enterEvent(event);
}

void ClearButton::leaveEvent(QEvent *event)
{
    m_hovered = false;
    update();
    QAbstractButton::leaveEvent(event);
}

void ClearButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    paint(&painter, QRectF(0, 0, width(), height()), m_hovered && isDown());
}

#include "moc_ClearButton.cpp"
