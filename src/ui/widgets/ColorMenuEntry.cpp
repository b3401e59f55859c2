#include "ui/widgets/ColorMenuEntry.h"

#include <QPainter>
#include <QStyleOption>

ColorMenuEntry::ColorMenuEntry(const QColor &color, const QString &text, QWidget *parent)
    : QLabel(text, parent)
    , m_color(color)
{ }

void ColorMenuEntry::setColor(const QColor &color)
{
    m_color = color;
    update();
}

void ColorMenuEntry::setHighlighted(bool highlighted)
{
    m_highlighted = highlighted;
    update();
}

void ColorMenuEntry::setSubMenuEnabled(bool enabled)
{
    m_subMenuEnabled = enabled;
    update();
}

QSize ColorMenuEntry::sizeHint() const
{
    const QRect bounds = fontMetrics().boundingRect(text());
    return QSize(bounds.width() + 74, bounds.height() + 10);
}

void ColorMenuEntry::paintEvent(QPaintEvent *event)
{
    Q_UNUSED(event)
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (m_highlighted)
        painter.fillRect(rect(), palette().brush(QPalette::Highlight));

    const int middle = height() / 2;
    painter.setPen(QPen(QColor(128, 128, 128), 1));
    painter.setBrush(m_color);
    painter.drawEllipse(QRectF(20 - 7, middle - 7, 14, 14));

    painter.setPen(palette().color(m_highlighted ? QPalette::HighlightedText : QPalette::Text));
    painter.drawText(QPoint(35, middle + 5), text());

    if (m_subMenuEnabled) {
        QStyleOption option;
        option.initFrom(this);
        option.rect = QRect(width() - 16, middle - 6, 12, 12);
        if (m_highlighted)
            option.state |= QStyle::State_Selected;
        style()->drawPrimitive(QStyle::PE_IndicatorArrowRight, &option, &painter, this);
    }
}

#include "moc_ColorMenuEntry.cpp"
