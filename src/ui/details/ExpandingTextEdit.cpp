/*
 * Keeps a text field as tall as its text needs, within limits. A content change first recounts the
 * laid-out lines, then reports a changed plain text, then cuts an overlong one. The line count
 * drives the size hints, the scroll bar and the block on further Return keys. Focus switches
 * between two states: focused, the field measures and paints the live document; unfocused, it
 * measures and paints inactiveText() instead. documentContentChanged() picks the right text for
 * the state, so a change to the height rules has to end there.
 */
#include "ui/details/ExpandingTextEdit.h"

#include <QAbstractTextDocumentLayout>
#include <QKeyEvent>
#include <QMimeData>
#include <QPainter>
#include <QScrollBar>
#include <QStyle>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>

#include "shared/text/FormattedText.h"
#include "ui/details/TextEditCompleter.h"
#include "ui/widgets/GreyText.h"

ExpandingTextEdit::ExpandingTextEdit(QWidget *parent)
    : QTextEdit(parent)
    , m_lineCount(m_minimumLines)
{
    setFrameShape(QFrame::NoFrame);
    setMouseTracking(true);
    setAttribute(Qt::WA_MacShowFocusRect, false);
    setSizePolicy(QSizePolicy::MinimumExpanding, QSizePolicy::Fixed);
    setAcceptRichText(false);
    connect(document(), &QTextDocument::contentsChanged, this,
            &ExpandingTextEdit::documentContentChanged);
    connect(document(), &QTextDocument::contentsChanged, this,
            &ExpandingTextEdit::checkForPlainTextChange);
    // Connected last, so an overlong text is reported first as entered; the cut changes the
    // document again and runs all three slots anew.
    connect(document(), &QTextDocument::contentsChanged, this, &ExpandingTextEdit::limitMaxLength);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setTabChangesFocus(true);
    setFocusPolicy(Qt::StrongFocus);
    // Gives the layout a width to wrap at until the widget's own width replaces it; with none, a
    // long paragraph would count as one line.
    document()->setTextWidth(400);
    // The field filters its own events, so eventFilter() sees a key press before event() and the
    // completer do.
    installEventFilter(this);
}

ExpandingTextEdit::~ExpandingTextEdit() = default;

void ExpandingTextEdit::setMaximumExpandLines(int lines)
{
    // The line count does not depend on this cap, so only the height and the scroll bar are worked
    // out again.
    m_maximumExpandLines = lines;
    updateGeometry();
    updateScrollBarState();
}

void ExpandingTextEdit::setMinimumLines(int lines)
{
    m_minimumLines = lines;
    // m_lineCount has the old minimum worked into it, so the lines must be counted again.
    documentContentChanged();
}

QString ExpandingTextEdit::text() const
{
    return toPlainText();
}

QString ExpandingTextEdit::inactiveText() const
{
    return toPlainText();
}

QString ExpandingTextEdit::reflowText(const QString &text) const
{
    QString reflowed = text;
    auto isLineBreak = [](QChar c) { return c == QLatin1Char('\n') || c == QLatin1Char('\r'); };
    for (int i = 0; i < text.size(); ++i) {
        // Looks back in the untouched source, not in the copy, so a break already turned into a
        // space still marks the next one as part of its run: "a\nb\n\nc" becomes "a b \nc".
        if (isLineBreak(text.at(i)) && (i == 0 || !isLineBreak(text.at(i - 1))))
            reflowed[i] = QLatin1Char(' ');
    }
    return reflowed;
}

void ExpandingTextEdit::updateScrollBarState()
{
    setVerticalScrollBarPolicy(m_lineCount > m_maximumExpandLines && hasFocus()
                                       ? Qt::ScrollBarAsNeeded
                                       : Qt::ScrollBarAlwaysOff);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
}

void ExpandingTextEdit::documentContentChanged()
{
    if (hasFocus()) {
        documentSizeChanged(document());
        return;
    }
    // An unfocused field is as tall as its compact text, so that text is laid
    // out in a copy that keeps the page width and font of the real document.
    QTextDocument *copy = document()->clone(this);
    copy->setDocumentMargin(document()->documentMargin());
    copy->setPlainText(inactiveText());
    // Font sizes are resolved for the viewport, so the copy wraps as it would on the screen.
    copy->documentLayout()->setPaintDevice(viewport());
    documentSizeChanged(copy);
    // As a child of the field, the copy would otherwise stay in memory until the field is
    // destroyed, one for each change.
    delete copy;
}

void ExpandingTextEdit::documentSizeChanged(QTextDocument *doc)
{
    // Lays the whole document out before its lines are counted.
    doc->documentLayout()->documentSize();
    // Counts wrapped lines, not paragraphs: a paragraph wrapped over three lines and an empty one
    // make four.
    int lines = 0;
    for (QTextBlock block = doc->begin(); block.isValid(); block = block.next()) {
        if (block.layout())
            lines += block.layout()->lineCount();
    }
    m_lineCount = qMax(lines, m_minimumLines);
    updateScrollBarState();
    updateGeometry();
}

void ExpandingTextEdit::checkForPlainTextChange()
{
    const QString plainText = toPlainText();
    // A null and an empty text are the same text here.
    if (plainText == m_lastPlainText || (plainText.isEmpty() && m_lastPlainText.isEmpty()))
        return;
    // Stored before the signal goes out, so a slot that edits the field again is compared with the
    // new text.
    m_lastPlainText = plainText;
    emit plainTextChanged(m_lastPlainText);
}

void ExpandingTextEdit::limitMaxLength()
{
    if (m_maxLength <= 0)
        return;
    const QString plainText = toPlainText();
    // Kept for keyPressEvent(), which refuses a key before it can change the text.
    m_atMaxLength = plainText.size() >= m_maxLength;
    if (plainText.size() <= m_maxLength)
        return;
    // setPlainText() moves the cursor to the start, so its place is kept and capped: with a limit
    // of 10, position 12 becomes 10 and position 4 stays.
    const int position = textCursor().position();
    // Plain text: setText() would read a text that looks like markup as HTML.
    setPlainText(plainText.left(m_maxLength));
    QTextCursor cursor = textCursor();
    cursor.setPosition(qMin(m_maxLength, position));
    setTextCursor(cursor);
}

QSize ExpandingTextEdit::minimumSizeHint() const
{
    const QFontMetrics metrics(font());
    const int lines = qMin(m_lineCount, m_maximumExpandLines);
    // With 8 lines, a cap of 5, line spacing 15, frame width 1, leading 0 and descent 3, this is 5
    // * 16 + 2 + 2 + 0 + 3 = 87.
    const int height = lines * (metrics.lineSpacing() + 1) + 2
            + 2 * style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, this)
            + metrics.leading() + metrics.descent();
    return QSize(QAbstractScrollArea::minimumSizeHint().width(), height);
}

QSize ExpandingTextEdit::sizeHint() const
{
    // The vertical size policy is fixed, so this height is the one a layout gives the field.
    return QSize(50, minimumSizeHint().height());
}

bool ExpandingTextEdit::event(QEvent *event)
{
    // The completer can claim an event before the field acts on it; one it claims reaches neither
    // QTextEdit nor postHandleEvent().
    if (m_completer && m_completer->preHandleEvent(event)) {
        event->ignore();
        return true;
    }
    const bool result = QTextEdit::event(event);
    if (m_completer)
        m_completer->postHandleEvent(event);
    return result;
}

bool ExpandingTextEdit::eventFilter(QObject *watched, QEvent *event)
{
    // Wrapped lines count towards the cap too. With a cap of 1, Return and Enter never get
    // through, while pasted line breaks are not stopped here.
    if (watched == this && event->type() == QEvent::KeyPress && m_maximumTotalLines > 0
        && m_lineCount >= m_maximumTotalLines) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter)
            return true;
    }
    return QTextEdit::eventFilter(watched, event);
}

void ExpandingTextEdit::wheelEvent(QWheelEvent *event)
{
    // Unfocused, the field is part of the page: the pane around it scrolls.
    if (hasFocus())
        QTextEdit::wheelEvent(event);
    else
        event->ignore();
}

void ExpandingTextEdit::keyPressEvent(QKeyEvent *event)
{
    // At the limit a key that would add text is dropped. Arrow keys carry no text and pass, and
    // with a selection the typed text replaces something, so it passes too.
    if (m_maxLength > 0 && m_atMaxLength && !textCursor().hasSelection() && !event->text().isEmpty()
        && event->key() != Qt::Key_Backspace && event->key() != Qt::Key_Delete) {
        return;
    }
    QTextEdit::keyPressEvent(event);
}

void ExpandingTextEdit::focusInEvent(QFocusEvent *event)
{
    documentContentChanged();
    setFocusPolicy(Qt::WheelFocus);
    QTextEdit::focusInEvent(event);
    viewport()->update();
    // Saved before it is overwritten, for focusOutEvent() to put back. An edited minimum of 4 with
    // a total cap of 2 gives 2; with no cap it gives 4.
    m_savedMinimumLines = m_minimumLines;
    m_minimumLines = m_maximumTotalLines > 0 ? qMin(m_minimumEditedLines, m_maximumTotalLines)
                                             : m_minimumEditedLines;
    documentContentChanged();
}

void ExpandingTextEdit::focusOutEvent(QFocusEvent *event)
{
    documentContentChanged();
    setFocusPolicy(Qt::StrongFocus);
    QTextEdit::focusOutEvent(event);
    viewport()->update();
    m_minimumLines = m_savedMinimumLines;
    // The first count still used the editing minimum; this one lets the field shrink to its normal
    // height.
    documentContentChanged();
}

void ExpandingTextEdit::enterEvent(QEvent *event)
{
    m_hovered = true;
    viewport()->repaint();
    QTextEdit::enterEvent(event);
}

void ExpandingTextEdit::leaveEvent(QEvent *event)
{
    m_hovered = false;
    viewport()->repaint();
    QTextEdit::leaveEvent(event);
}

void ExpandingTextEdit::paintEvent(QPaintEvent *event)
{
    const bool focused = hasFocus();
    {
        // This painter has to end before QTextEdit::paintEvent() opens its own on the same
        // viewport, hence the inner block.
        QPainter painter(viewport());
        if (focused || m_hovered) {
            painter.setRenderHint(QPainter::Antialiasing);
            const QColor hoverColor(225, 225, 225);
            if (focused) {
                painter.setPen(hoverColor.darker(200));
                painter.setBrush(Qt::NoBrush);
            } else {
                painter.setPen(Qt::NoPen);
                painter.setBrush(hoverColor);
            }
            // The half-pixel inset centres the one-pixel pen on the outermost pixels, so the
            // outline is not cut off at the edge.
            painter.drawRoundedRect(
                    QRectF(0.5, 0.5, viewport()->width() - 1, viewport()->height() - 1), 4, 4);
        }
        if (!focused && !document()->isEmpty()) {
            // Looks like a label: the compact text, elided into the field.
            FormattedText text;
            // A text layout breaks lines only at line separators.
            text.setText(QString(inactiveText()).replace(QLatin1Char('\n'), QChar::LineSeparator));
            // A viewport of 200 by 40 with a scroll bar extent of 15 gives a box of 178 by 37. The
            // translation and the rectangle's own offset together start it at (4, 4).
            const QSizeF box(
                    viewport()->width() - 7
                            - style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this),
                    viewport()->height() - 3);
            const FormattedText elided = text.elidedText(font(), box, Qt::ElideRight);
            painter.setFont(font());
            painter.setPen(palette().color(QPalette::Text));
            painter.translate(2, 2);
            elided.draw(&painter, QRectF(QPointF(2, 2), box), true);
            // QTextEdit must not paint now, or the full text would lie over the elided one.
            return;
        }
    }
    QTextEdit::paintEvent(event);
    if (!focused && document()->isEmpty()) {
        QPainter painter(viewport());
        GreyText::drawGreyText(&painter, this, m_greyText, 0, QPoint(0, 2), GreyText::Upright,
                               GreyText::HideWhenFocused);
    }
}

void ExpandingTextEdit::showEvent(QShowEvent *event)
{
    // Apart from this, only content, focus and minimum-line changes trigger a count, so a width or
    // compact text that changed while hidden is taken in here.
    documentContentChanged();
    QTextEdit::showEvent(event);
}

void ExpandingTextEdit::scrollContentsBy(int dx, int dy)
{
    QTextEdit::scrollContentsBy(dx, dy);
    // The outline is drawn on the viewport: scrolling would move it.
    viewport()->update();
}

void ExpandingTextEdit::insertFromMimeData(const QMimeData *source)
{
    if (m_reflowPastedText && source->hasText()) {
        // Inserting through the cursor replaces the selection and changes the document, so the
        // length limit applies to pasted text as well.
        textCursor().insertText(reflowText(source->text()));
        ensureCursorVisible();
        return;
    }
    QTextEdit::insertFromMimeData(source);
}

#include "moc_ExpandingTextEdit.cpp"
