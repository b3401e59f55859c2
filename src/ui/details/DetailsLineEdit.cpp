/*
 * Draws a line edit that reads like a plain label until it is hovered or focused. Without focus it
 * paints the elided text itself; with focus it leaves text and cursor to QLineEdit and adds only
 * an outline or a fill. It also remembers the text last set by code, to tell whether the user has
 * changed it.
 */
#include "ui/details/DetailsLineEdit.h"

#include <QPainter>
#include <QStyle>
#include <QStyleOptionFrame>

#include "ui/widgets/GreyText.h"

DetailsLineEdit::DetailsLineEdit(QWidget *parent)
    : QLineEdit(parent)
{
    const QMargins margins = textMargins();
    setTextMargins(2, margins.top(), 2, margins.bottom());
    setAttribute(Qt::WA_MacShowFocusRect, false);
    setMouseTracking(true);
    setFrame(false);
    setAutoFillBackground(false);
    // The text's length has no say in the width: the layout decides, and long text is elided.
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    setFocusPolicy(Qt::StrongFocus);
    QPalette palette = this->palette();
    // Keeps the field's own background from covering the parent and the rounded shape painted
    // here.
    palette.setBrush(QPalette::All, backgroundRole(), QBrush(Qt::transparent));
    setPalette(palette);
}

DetailsLineEdit::~DetailsLineEdit() = default;

void DetailsLineEdit::setGreyText(const QString &text)
{
    m_greyText = text;
}

void DetailsLineEdit::setText(const QString &text)
{
    QLineEdit::setText(text);
    // Read back rather than copied from the argument, because QLineEdit may shorten the text, for
    // instance to its maximum length; otherwise an untouched field could count as changed.
    m_savedText = QLineEdit::text();
}

bool DetailsLineEdit::hasUnsavedChanges() const
{
    return text() != m_savedText;
}

// With 0 a focused field gets an outline; another value from a subclass gives it the hover fill
// instead.
int DetailsLineEdit::focusMode() const
{
    return 0;
}

bool DetailsLineEdit::showGreyTextWhenFocused() const
{
    return false;
}

QColor DetailsLineEdit::hoverColor() const
{
    return QColor(225, 225, 225, 255);
}

void DetailsLineEdit::enterEvent(QEvent *event)
{
    m_hovered = true;
    update();
    QLineEdit::enterEvent(event);
}

void DetailsLineEdit::leaveEvent(QEvent *event)
{
    m_hovered = false;
    update();
    QLineEdit::leaveEvent(event);
}

void DetailsLineEdit::paintEvent(QPaintEvent *event)
{
    const bool focused = hasFocus();
    {
        // The block ends this painter before QLineEdit::paintEvent() opens its own, as a widget
        // can have only one active painter at a time.
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        if (focused && focusMode() == 0) {
            // darker(200) halves the brightness, so 225 per channel becomes about 112.
            QPen pen(hoverColor().darker(200), 1, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin);
            painter.setPen(pen);
            painter.setBrush(Qt::NoBrush);
        } else if (focused || m_hovered) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(hoverColor());
        }
        if (focused || m_hovered)
            painter.drawRoundedRect(QRectF(0.5, 0.5, width() - 1, height() - 1), 4, 4);

        if (!focused) {
            // Unfocused the field reads like a label: its text elided at the end.
            QStyleOptionFrame option;
            initStyleOption(&option);
            style()->drawPrimitive(QStyle::PE_PanelLineEdit, &option, &painter, this);
            QRect textRect = style()->subElementRect(QStyle::SE_LineEditContents, &option, this)
                                     .marginsRemoved(textMargins());
            textRect.setLeft(textRect.left() + 2);
            textRect.setTop(textRect.top() + 1);
            const QString shown
                    = fontMetrics().elidedText(text(), Qt::ElideRight, textRect.width());
            painter.setFont(font());
            painter.setPen(palette().color(QPalette::Text));
            painter.drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter, shown);
        }
    }
    // Skipped without focus, where the base class would draw the full text over the elided one.
    if (focused)
        QLineEdit::paintEvent(event);
    if (text().isEmpty()) {
        QPainter painter(this);
        GreyText::drawGreyText(
                &painter, this, m_greyText, textMargins().left(), QPoint(), GreyText::Upright,
                showGreyTextWhenFocused() ? GreyText::ShowWhenFocused : GreyText::HideWhenFocused);
    }
}

#include "moc_DetailsLineEdit.cpp"
