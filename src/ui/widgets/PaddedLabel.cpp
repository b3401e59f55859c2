/*
 * Adds four paddings to the size hint and nothing else; each setter calls updateGeometry() so that
 * the layout asks for the hint again.
 */
#include "ui/widgets/PaddedLabel.h"

PaddedLabel::PaddedLabel(QWidget *parent, Qt::WindowFlags flags)
    : QLabel(parent, flags)
{ }

PaddedLabel::PaddedLabel(const QString &text, QWidget *parent, Qt::WindowFlags flags)
    : QLabel(text, parent, flags)
{ }

void PaddedLabel::setPadding(int left, int right, int top, int bottom)
{
    m_leftPadding = left;
    m_rightPadding = right;
    m_topPadding = top;
    m_bottomPadding = bottom;
    updateGeometry();
}

void PaddedLabel::setHorizontalPadding(int padding)
{
    m_leftPadding = padding;
    m_rightPadding = padding;
    updateGeometry();
}

void PaddedLabel::setVerticalPadding(int padding)
{
    m_topPadding = padding;
    m_bottomPadding = padding;
    updateGeometry();
}

// With paddings of 8 left and right and 2 above and below, a hint of 50 by 16 becomes 66 by 20.
QSize PaddedLabel::sizeHint() const
{
    return QLabel::sizeHint()
            + QSize(m_leftPadding + m_rightPadding, m_topPadding + m_bottomPadding);
}

#include "moc_PaddedLabel.cpp"
