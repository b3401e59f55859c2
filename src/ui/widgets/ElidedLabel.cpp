/*
 * Replaces QLabel's painting with one line that is elided afresh at each paint, so text() keeps
 * the full string and a resize needs no bookkeeping.
 */
#include "ui/widgets/ElidedLabel.h"

#include <QPainter>
#include <QStyle>
#include <QStyleOption>

ElidedLabel::ElidedLabel(QWidget *parent)
    : QLabel(parent)
{
    setWordWrap(false);
}

ElidedLabel::ElidedLabel(const QString &text, QWidget *parent)
    : QLabel(text, parent)
{
    setWordWrap(false);
}

void ElidedLabel::setElideMode(Qt::TextElideMode mode)
{
    if (m_elideMode == mode)
        return;
    // A repaint is enough: neither size hint depends on the mode.
    m_elideMode = mode;
    update();
}

QSize ElidedLabel::sizeHint() const
{
    // The negative width states no wish, while the height stays QLabel's.
    return QSize(-1, QLabel::sizeHint().height());
}

QSize ElidedLabel::minimumSizeHint() const
{
    return QSize(-1, QLabel::minimumSizeHint().height());
}

void ElidedLabel::paintEvent(QPaintEvent *)
{
    QStyleOption option;
    option.initFrom(this);
    QPainter painter(this);
    drawFrame(&painter);

    const QString labelText = text();
    // The direction comes from the text, not the widget: Hebrew text with leading alignment sits
    // at the right even in a left-to-right window.
    const Qt::LayoutDirection direction
            = labelText.isRightToLeft() ? Qt::RightToLeft : Qt::LeftToRight;
    int flags = QStyle::visualAlignment(direction, alignment())
            | (direction == Qt::RightToLeft ? Qt::TextForceRightToLeft : Qt::TextForceLeftToRight);
    // Both branches take the ampersand as a shortcut mark, so "&Open" paints as "Open"; the style
    // decides only whether the O is underlined.
    if (labelText.contains(QLatin1Char('&'))) {
        if (style()->styleHint(QStyle::SH_UnderlineShortcut, &option, this))
            flags |= Qt::TextShowMnemonic;
        else
            flags |= Qt::TextShowMnemonic | Qt::TextHideMnemonic;
    }

    const int m = margin();
    const QRect rect = contentsRect().adjusted(m, m, -m, -m);
    const QString elided = option.fontMetrics.elidedText(labelText, m_elideMode, rect.width());
    style()->drawItemText(&painter, rect, flags, option.palette, isEnabled(), elided,
                          foregroundRole());
}

#include "moc_ElidedLabel.cpp"
