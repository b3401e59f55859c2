#pragma once

#include <QSyntaxHighlighter>

class QTextEdit;

// Italicises the first names of each person in a people editor: the text
// after the last comma of every item.
class NameHighlighter : public QSyntaxHighlighter
{
    Q_OBJECT

public:
    NameHighlighter(const QString &separator, QTextEdit *editor);

protected:
    void highlightBlock(const QString &text) override;

private:
    QString m_separator;
};
