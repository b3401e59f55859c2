/*
 * Switches between two renderings of one text: wrapped in a style that removes link underlines,
 * and as given.
 */
#include "ui/widgets/LabelLinkNoUnderlined.h"

LabelLinkNoUnderlined::LabelLinkNoUnderlined(QWidget *parent)
    : QLabel(parent)
{
    setMouseTracking(true);
    connect(this, &QLabel::linkHovered, this, &LabelLinkNoUnderlined::underlineLinks);
}

void LabelLinkNoUnderlined::setText(const QString &text)
{
    m_text = text;
    QLabel::setText(QStringLiteral("<html><head><style type=text/css>a:link "
                                   "{text-decoration:none;}</style></head><body>%1</body></html>")
                            .arg(text));
}

// linkHovered comes on entering a link and again, with an empty link, on leaving it, so each call
// flips the state.
void LabelLinkNoUnderlined::underlineLinks()
{
    if (m_underlined) {
        setText(m_text);
        unsetCursor();
    } else {
        // The base setter is named because the class's own would wrap the text in the style again.
        QLabel::setText(m_text);
        setCursor(Qt::PointingHandCursor);
    }
    m_underlined = !m_underlined;
}

void LabelLinkNoUnderlined::leaveEvent(QEvent *event)
{
    if (m_underlined)
        underlineLinks();
    QLabel::leaveEvent(event);
}

#include "moc_LabelLinkNoUnderlined.cpp"
