#pragma once

#include <QLabel>
#include <QStringList>

#include "ui/details/ExpandingTextEdit.h"

class QCompleter;

// Edits a list of short strings (tags, keywords) as one text, the items
// separated by semicolons or line breaks, with completion of the item under
// the cursor and an example of the form shown above the field while editing.
class StringListEdit : public ExpandingTextEdit
{
    Q_OBJECT

public:
    explicit StringListEdit(QWidget *parent = nullptr);
    ~StringListEdit() override;

    // The example reads "name 1; name 2; ...".
    void setItemName(const QString &name);
    // Not owned; must not be null.
    void setCompleter(QCompleter *completer);
    QCompleter *itemCompleter() const { return m_itemCompleter; }

    // The most characters an item keeps; typing stops there. 0: no limit.
    void setItemMaxLength(int length) { m_itemMaxLength = length; }
    int itemMaxLength() const { return m_itemMaxLength; }

    QString text() const;
    // The trimmed, non-empty items in the order of the text.
    QStringList stringList() const;
    // stringList() without later repeats.
    QStringList stringSet() const;
    int cursorPosition() const;

    static QString replaceCommasWithSemicolons(const QString &text);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void insertFromMimeData(const QMimeData *source) override;

private slots:
    void acceptCompletionText(const QString &completionText);

private:
    // A key that would make the item under the cursor longer than it keeps.
    bool itemIsFull(const QKeyEvent *event) const;

    QLabel m_exampleLabel;
    QCompleter *m_itemCompleter = nullptr;
    int m_itemMaxLength = 0;
};
