/*
 * Measures text on its way into the note before the note is touched. Pastes and drops meet in
 * insertFromMimeData, while keys and input method commits pass through mayType. Where a limit is
 * set, the insertion is tried on a copy of the document, and one that measures too long ends in a
 * signal instead of a change. Accepted pastes are put in through changeText, which settles the
 * scroll bar before the layout.
 */
#include "ui/details/NoteTextEdit.h"

#include <QDropEvent>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QScopedPointer>
#include <QScrollBar>
#include <QTextCursor>
#include <QTextDocumentFragment>

#include "shared/text/NoteFormatter.h"
#include "shared/text/SafeTextDocument.h"

NoteTextEdit::NoteTextEdit(QWidget *parent)
    : QTextEdit(parent)
{ }

void NoteTextEdit::setLengthLimit(int maximum,
                                  const std::function<int(const QTextDocument *)> &measure)
{
    // Without a measure the limit becomes 0, so code that checks for a limit above 0 does not call
    // an empty function.
    m_maximumLength = measure ? maximum : 0;
    m_measure = measure;
}

void NoteTextEdit::changeText(int length, const std::function<void()> &change)
{
    // A bar that is already visible, or a policy other than as-needed, is left alone, so the reset
    // below restores exactly what was there.
    const bool longText = length > LongTextLength
            && verticalScrollBarPolicy() == Qt::ScrollBarAsNeeded
            && !verticalScrollBar()->isVisible();
    if (longText)
        setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    change();
    if (longText)
        setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
}

QTextDocumentFragment NoteTextEdit::fragmentOf(const QMimeData *source, int *flattened) const
{
    *flattened = NoteFormatter::NothingFlattened;
    const QString richText = QStringLiteral("application/x-qrichtext");
    QTextDocumentFragment rich;
    // Qt's own rich text format is tried before HTML; the meta tag makes the HTML reader treat it
    // as text written by Qt, with its spaces kept. Plain text has no formatting to lose and
    // returns early.
    if (acceptRichText() && source->hasFormat(richText)) {
        rich = QTextDocumentFragment::fromHtml(
                QStringLiteral("<meta name=\"qrichtext\" content=\"1\" />")
                        + QString::fromUtf8(source->data(richText)),
                document());
    } else if (acceptRichText() && source->hasHtml()) {
        rich = QTextDocumentFragment::fromHtml(source->html(), document());
    } else {
        return QTextDocumentFragment::fromPlainText(source->text());
    }
    // Shown as it will be stored: what the note cannot keep would otherwise
    // vanish unseen the next time the note is shown.
    QTextDocument pasted;
    QTextCursor(&pasted).insertFragment(rich);
    SafeTextDocument kept;
    kept.setNoteMarkup(NoteFormatter::formatFlattened(&pasted, flattened));
    return QTextDocumentFragment(&kept);
}

int NoteTextEdit::lengthAfter(const std::function<void(QTextCursor &)> &edit) const
{
    // The copy belongs to the caller, hence the scoped pointer. Anchor and position are both
    // carried over, so that an insertion replaces the selection there too and the replaced text is
    // not counted.
    QScopedPointer<QTextDocument> probe(document()->clone());
    const QTextCursor current = textCursor();
    QTextCursor cursor(probe.data());
    cursor.setPosition(current.anchor());
    cursor.setPosition(current.position(), QTextCursor::KeepAnchor);
    edit(cursor);
    return m_measure(probe.data());
}

void NoteTextEdit::insertFromMimeData(const QMimeData *source)
{
    auto *document = dynamic_cast<SafeTextDocument *>(this->document());
    if (!document || isReadOnly() || !source) {
        QTextEdit::insertFromMimeData(source);
        return;
    }
    // Made once: measured, then put in as Qt's own paste would.
    int flattened = NoteFormatter::NothingFlattened;
    const QTextDocumentFragment fragment = fragmentOf(source, &flattened);
    if (m_maximumLength > 0 && !fragment.isEmpty()) {
        const int length
                = lengthAfter([&](QTextCursor &cursor) { cursor.insertFragment(fragment); });
        if (length > m_maximumLength) {
            emit insertionRefused(m_dropping ? Drop : Paste, length);
            return;
        }
    }
    const QString text = fragment.toPlainText();
    QTextCursor cursor = textCursor();
    const int removed = cursor.selectionEnd() - cursor.selectionStart();
    // With 15000 characters, 1000 of them selected, and 8000 coming in, the estimate is 22000,
    // which is over LongTextLength.
    changeText(document->characterCount() - removed + text.size(), [&] {
        if (!text.isEmpty())
            document->prepareForInsertion(cursor.selectionStart(), removed, text);
        if (!fragment.isEmpty())
            cursor.insertFragment(fragment);
        // textCursor() gave a copy, so the caret of the editor follows the insertion only when the
        // cursor is set back.
        setTextCursor(cursor);
        ensureCursorVisible();
    });
    if (flattened != NoteFormatter::NothingFlattened)
        emit insertionFlattened(m_dropping ? Drop : Paste, flattened);
}

void NoteTextEdit::dropEvent(QDropEvent *event)
{
    // A move inside the text has taken its text out before it comes in
    // again: it adds nothing and is never refused halfway.
    // The drag of a text edit starts from its text area.
    const bool moveInside = (event->source() == this || event->source() == viewport())
            && event->dropAction() == Qt::MoveAction;
    const int maximum = m_maximumLength;
    if (moveInside)
        m_maximumLength = 0;
    // Qt's handler inserts through insertFromMimeData, which reads this flag to report a Drop
    // rather than a Paste.
    m_dropping = true;
    QTextEdit::dropEvent(event);
    m_dropping = false;
    m_maximumLength = maximum;
}

bool NoteTextEdit::mayType(const QString &text)
{
    if (m_maximumLength <= 0 || isReadOnly() || text.isEmpty())
        return true;
    const int now = m_measure(document());
    // A text set longer than the limit stays editable; its end is cut
    // where it is stored, and the user is told so.
    if (now > m_maximumLength) {
        emit typedPastTheLimit(now);
        return true;
    }
    // Each character stored escaped at most, and the tags of a run opened.
    const int most = now + 6 * text.size() + 24;
    // This spares copying the document for most keys: at a limit of 1000, one character typed at
    // 900 gives 930 and passes, while at 980 it gives 1010 and is measured exactly. A selection
    // about to be replaced is not deducted here, only in lengthAfter.
    if (most <= m_maximumLength)
        return true;
    // Bold switched on with nothing typed yet exists only in this format, and its tags count
    // towards the length.
    const QTextCharFormat format = currentCharFormat();
    const int length = lengthAfter([&](QTextCursor &cursor) {
        if (text == QLatin1String("\r"))
            cursor.insertBlock();
        else
            cursor.insertText(text, format);
    });
    if (length <= m_maximumLength)
        return true;
    emit insertionRefused(Typing, length);
    return false;
}

void NoteTextEdit::keyPressEvent(QKeyEvent *event)
{
    QString typed;
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        typed = QStringLiteral("\r");
    } else if (!(event->modifiers() & (Qt::ControlModifier | Qt::MetaModifier))) {
        const QString text = event->text();
        // Backspace, Delete and Escape carry control characters as their text, so they are not
        // measured and a full note can still be shortened.
        if (!text.isEmpty() && (text.at(0).isPrint() || text.at(0) == QLatin1Char('\t')))
            typed = text;
    }
    if (!typed.isEmpty() && !mayType(typed)) {
        // Accepted although refused, so that the key does not travel on to the parent widget.
        event->accept();
        return;
    }
    QTextEdit::keyPressEvent(event);
}

void NoteTextEdit::inputMethodEvent(QInputMethodEvent *event)
{
    // Text still being composed is not measured; the check comes when the input method commits it.
    if (!event->commitString().isEmpty() && !mayType(event->commitString())) {
        event->accept();
        return;
    }
    QTextEdit::inputMethodEvent(event);
}

#include "moc_NoteTextEdit.cpp"
