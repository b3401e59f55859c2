#pragma once

#include <QTextEdit>

class TextEditCompleter;

// The frameless multi-line field of the details pane. It grows with its text
// up to a number of lines; without focus it looks like a label showing a
// compact text (inactiveText()) elided into its space, or a grey hint.
class ExpandingTextEdit : public QTextEdit
{
    Q_OBJECT

public:
    explicit ExpandingTextEdit(QWidget *parent = nullptr);
    ~ExpandingTextEdit() override;

    void setMaximumExpandLines(int lines);
    int maximumExpandLines() const { return m_maximumExpandLines; }
    // Most lines Return and Enter may make; 0 means no cap.
    void setMaximumTotalLines(int lines) { m_maximumTotalLines = lines; }
    int maximumTotalLines() const { return m_maximumTotalLines; }
    void setMinimumLines(int lines);
    int minimumLines() const { return m_minimumLines; }
    void setMinimumEditedLines(int lines) { m_minimumEditedLines = lines; }
    int minimumEditedLines() const { return m_minimumEditedLines; }

    // Shown while the field is empty and unfocused; painted at the next repaint.
    void setGreyText(const QString &text) { m_greyText = text; }
    QString greyText() const { return m_greyText; }

    QString text() const;
    // What an unfocused field measures and shows; subclasses abbreviate.
    virtual QString inactiveText() const;

    void setReflowPastedText(bool reflow) { m_reflowPastedText = reflow; }
    bool reflowPastedText() const { return m_reflowPastedText; }
    // The first line break of each run becomes a space, so pasted lines of
    // one paragraph join while paragraphs stay apart.
    QString reflowText(const QString &text) const;

    // Most characters of plain text; 0 or less means no limit. Takes effect
    // at the next change of the content.
    void setMaxLength(int length) { m_maxLength = length; }
    int maxLength() const { return m_maxLength; }

    void setCompleter(TextEditCompleter *completer) { m_completer = completer; }
    TextEditCompleter *completer() const { return m_completer; }

    void updateScrollBarState();

signals:
    // Only changes of the plain text; textChanged() also reports formatting.
    void plainTextChanged(const QString &text);

protected:
    bool event(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    void wheelEvent(QWheelEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void enterEvent(QEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void scrollContentsBy(int dx, int dy) override;
    void insertFromMimeData(const QMimeData *source) override;

private slots:
    void documentSizeChanged(QTextDocument *doc);
    void documentContentChanged();
    void checkForPlainTextChange();
    void limitMaxLength();

private:
    bool m_hovered = false;
    int m_maximumTotalLines = 0;
    int m_maximumExpandLines = 5;
    int m_minimumLines = 1;
    int m_minimumEditedLines = 1;
    int m_savedMinimumLines = 1;
    int m_lineCount;
    QString m_greyText;
    QString m_lastPlainText;
    bool m_reflowPastedText = false;
    int m_maxLength = 0;
    bool m_atMaxLength = false;
    TextEditCompleter *m_completer = nullptr;
};
