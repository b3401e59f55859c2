#pragma once

#include <QObject>
#include <QTextCursor>

class QCompleter;
class QEvent;
class QTextEdit;

// Drives a QCompleter for a text edit whose whole text is one value: the
// text from the item's start to the cursor is the prefix, and a chosen
// completion replaces it. The edit calls the two hooks around its events.
class TextEditCompleter : public QObject
{
    Q_OBJECT

public:
    TextEditCompleter(QTextEdit *edit, QCompleter *completer, QObject *parent = nullptr);
    ~TextEditCompleter() override;

    // True when the visible popup takes the key instead of the edit.
    bool preHandleEvent(QEvent *event);
    // After the edit handled a key: pops up the completions of the prefix.
    void postHandleEvent(QEvent *event);

    // Where the item being completed starts: here the start of the text.
    virtual QTextCursor currentItemStart() const;

    QTextEdit *textEdit() const { return m_textEdit; }
    QCompleter *completer() const { return m_completer; }

    // The keys a visible completion popup handles itself.
    static bool isPopupKey(int key);

private slots:
    void acceptCompletionText(const QString &text);

private:
    QTextEdit *m_textEdit;
    QCompleter *m_completer;
};
