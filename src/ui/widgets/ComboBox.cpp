#include "ui/widgets/ComboBox.h"

#include <QStyleOptionComboBox>
#include <QStylePainter>

ComboBox::ComboBox(QWidget *parent)
    : QComboBox(parent)
{ }

void ComboBox::paintEvent(QPaintEvent *event)
{
    Q_UNUSED(event)
    QStylePainter painter(this);
    QStyleOptionComboBox option;
    initStyleOption(&option);
    painter.drawComplexControl(QStyle::CC_ComboBox, option);

    const QString text = currentText();
    const QSize size = fontMetrics().size(Qt::TextSingleLine, text);
    m_textRect = QRect(QPoint(4, (height() - size.height()) / 2), size);
    painter.setPen(palette().color(QPalette::ButtonText));
    painter.drawText(m_textRect, Qt::AlignLeft | Qt::AlignVCenter, text);
}

#include "moc_ComboBox.cpp"
