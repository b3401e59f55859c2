/*
 * Elides ahead of painting: QLabel receives the shortened string, and the full one is kept for the
 * next resize.
 */
#include "ui/widgets/LabelWithElide.h"

#include <QFontMetrics>

LabelWithElide::LabelWithElide(QWidget *parent, Qt::WindowFlags flags)
    : QLabel(parent, flags)
{ }

LabelWithElide::LabelWithElide(const QString &text, QWidget *parent, Qt::WindowFlags flags)
    : QLabel(text, parent, flags)
    , m_fullText(text)
{ }

void LabelWithElide::setText(const QString &text)
{
    m_fullText = text;
    QLabel::setText(elidedText(text));
}

QString LabelWithElide::elidedText(const QString &text) const
{
    return fontMetrics().elidedText(text, Qt::ElideRight, width());
}

QSize LabelWithElide::minimumSizeHint() const
{
    // Any width will do: the text is elided to fit.
    return QSize(0, QLabel::minimumSizeHint().height());
}

void LabelWithElide::resizeEvent(QResizeEvent *event)
{
    QLabel::resizeEvent(event);
    // Starts from the full text, since eliding text() again could not bring back what a narrower
    // width cut off.
    setText(m_fullText);
}

#include "moc_LabelWithElide.cpp"
