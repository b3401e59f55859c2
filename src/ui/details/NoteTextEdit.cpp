#include "ui/details/NoteTextEdit.h"

#include <QMimeData>
#include <QScrollBar>
#include <QTextCursor>

#include "shared/text/SafeTextDocument.h"

NoteTextEdit::NoteTextEdit(QWidget *parent)
    : QTextEdit(parent)
{ }

void NoteTextEdit::changeText(int length, const std::function<void()> &change)
{
    const bool longText = length > LongTextLength
            && verticalScrollBarPolicy() == Qt::ScrollBarAsNeeded
            && !verticalScrollBar()->isVisible();
    if (longText)
        setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    change();
    if (longText)
        setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
}

void NoteTextEdit::insertFromMimeData(const QMimeData *source)
{
    auto *document = dynamic_cast<SafeTextDocument *>(this->document());
    if (!document || isReadOnly() || !source) {
        QTextEdit::insertFromMimeData(source);
        return;
    }
    // What the text edit takes from it: the markup where it accepts rich
    // text, otherwise the text.
    const QString text = acceptRichText() && source->hasHtml()
            ? SafeTextDocument::plainTextOf(source->html())
            : source->text();
    const QTextCursor cursor = textCursor();
    const int removed = cursor.selectionEnd() - cursor.selectionStart();
    changeText(document->characterCount() - removed + text.size(), [&] {
        if (!text.isEmpty())
            document->prepareForInsertion(cursor.selectionStart(), removed, text);
        QTextEdit::insertFromMimeData(source);
    });
}

#include "moc_NoteTextEdit.cpp"
