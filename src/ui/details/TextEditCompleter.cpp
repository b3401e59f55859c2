/*
 * Offers completions for the text between currentItemStart() and the cursor. The edit asks
 * preHandleEvent() before handling a key and calls postHandleEvent() after it, when the text
 * already holds the new character; a choice in the popup arrives at acceptCompletionText().
 */
#include "ui/details/TextEditCompleter.h"

#include <QAbstractItemView>
#include <QCompleter>
#include <QKeyEvent>
#include <QTextEdit>

TextEditCompleter::TextEditCompleter(QTextEdit *edit, QCompleter *completer, QObject *parent)
    : QObject(parent)
    , m_textEdit(edit)
    , m_completer(completer)
{
    m_completer->setWidget(m_textEdit);
    connect(m_completer, QOverload<const QString &>::of(&QCompleter::activated), this,
            &TextEditCompleter::acceptCompletionText);
}

TextEditCompleter::~TextEditCompleter() = default;

bool TextEditCompleter::isPopupKey(int key)
{
    switch (key) {
    case Qt::Key_Escape:
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_F4:
        return true;
    default:
        return false;
    }
}

bool TextEditCompleter::preHandleEvent(QEvent *event)
{
    if (event->type() != QEvent::KeyPress || !m_completer)
        return false;
    // The cast relies on the type check above. Return, for instance, chooses a completion while
    // the popup is visible and otherwise belongs to the edit.
    return isPopupKey(static_cast<QKeyEvent *>(event)->key()) && m_completer->popup()->isVisible();
}

void TextEditCompleter::postHandleEvent(QEvent *event)
{
    if (event->type() != QEvent::KeyPress || !m_completer)
        return;
    QTextCursor cursor = currentItemStart();
    cursor.setPosition(m_textEdit->textCursor().position(), QTextCursor::KeepAnchor);
    const QString prefix = cursor.selectedText();
    if (prefix.isEmpty())
        return;
    m_completer->setCompletionPrefix(prefix);
    m_completer->complete();
}

// Both the prefix and the range a completion replaces start here, so an override changes the two
// together.
QTextCursor TextEditCompleter::currentItemStart() const
{
    QTextCursor cursor(m_textEdit->document());
    cursor.movePosition(QTextCursor::Start);
    return cursor;
}

void TextEditCompleter::acceptCompletionText(const QString &text)
{
    QTextCursor cursor = currentItemStart();
    cursor.setPosition(m_textEdit->textCursor().position(), QTextCursor::KeepAnchor);
    cursor.insertText(text);
    m_textEdit->setTextCursor(cursor);
}

#include "moc_TextEditCompleter.cpp"
