/*
 * Resizes the editor whenever its text changes. The text gives a size hint, and the hint is then
 * bounded below by the starting width and above by the room left in the parent.
 */
#include "ExpandingLineEdit.h"

#include <QStyle>
#include <QStyleOptionFrame>

namespace Corvanta {

ExpandingLineEdit::ExpandingLineEdit(QWidget *parent)
    : QLineEdit(parent)
{
    connect(this, &QLineEdit::textChanged, this, &ExpandingLineEdit::fitToText);
}

ExpandingLineEdit::~ExpandingLineEdit() = default;

QSize ExpandingLineEdit::sizeHint() const
{
    QSize hint = QLineEdit::sizeHint();
    QStyleOptionFrame option;
    initStyleOption(&option);
    const QMargins margins = textMargins() + contentsMargins();
    // Room for the text and the cursor after it.
    const int textWidth = fontMetrics().horizontalAdvance(text()) + fontMetrics().averageCharWidth()
            + margins.left() + margins.right() + 4;
    // The style adds its own frame to the contents, so the width differs between styles.
    const QSize contents = style()->sizeFromContents(QStyle::CT_LineEdit, &option,
                                                     QSize(textWidth, hint.height()), this);
    hint.setWidth(contents.width());
    return hint;
}

void ExpandingLineEdit::fitToText()
{
    // The editor starts at the width it was given, and grows from there.
    if (m_startWidth < 0)
        m_startWidth = width();
    // With a start of 80, a hint of 150, x at 20 and a parent 140 wide, the width becomes 120. The
    // parent's limit is applied last, so it wins even over the starting width.
    int wanted = qMax(m_startWidth, sizeHint().width());
    if (parentWidget())
        wanted = qMin(wanted, parentWidget()->width() - x());
    if (wanted != width())
        resize(wanted, height());
}

} // namespace Corvanta

#include "moc_ExpandingLineEdit.cpp"
