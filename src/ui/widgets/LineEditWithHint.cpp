/*
 * Lets QLineEdit paint first, then adds the hint over an empty, enabled field; the focus test is
 * left to drawGreyText().
 */
#include "ui/widgets/LineEditWithHint.h"

#include <QPainter>

#include "ui/widgets/GreyText.h"

LineEditWithHint::LineEditWithHint(QWidget *parent)
    : QLineEdit(parent)
{ }

void LineEditWithHint::setHint(const QString &hint)
{
    m_hint = hint;
}

void LineEditWithHint::setLeftTextEdge(int leftTextEdge)
{
    m_leftTextEdge = leftTextEdge;
}

void LineEditWithHint::paintEvent(QPaintEvent *event)
{
    QLineEdit::paintEvent(event);
    if (!text().isEmpty() || !isEnabled())
        return;
    // Opened only after QLineEdit has finished, because a widget takes one painter at a time.
    QPainter painter(this);
    GreyText::drawGreyText(&painter, this, m_hint, m_leftTextEdge, QPoint(0, 0), GreyText::Upright,
                           GreyText::HideWhenFocused);
}

#include "moc_LineEditWithHint.cpp"
