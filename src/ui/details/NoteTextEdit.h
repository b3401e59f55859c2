#pragma once

#include <QTextEdit>

#include <functional>

class QTextCursor;
class QTextDocumentFragment;

// The note editor's text edit: a long text coming in (a note shown, a
// paste, a drop) is laid out once, at the width it shows at. Rich text
// comes in as the note keeps it (lists and tables as lines, only bold,
// italic and underline), and says so where that changed it. With a length
// limit, what the user pastes, drops or types past it is refused whole
// before anything changes, and said so (insertionRefused).
class NoteTextEdit : public QTextEdit
{
    Q_OBJECT

public:
    enum Insertion { Paste, Drop, Typing };
    Q_ENUM(Insertion)

    explicit NoteTextEdit(QWidget *parent = nullptr);

    // The text may hold at most maximum as measure counts a document (the
    // length of what is stored of it); 0 for no limit. Text the program
    // sets is not checked.
    void setLengthLimit(int maximum, const std::function<int(const QTextDocument *)> &measure);
    int lengthLimit() const { return m_maximumLength; }

    // Runs the change, after which the text holds about that many
    // characters. The text edit lays a text out, then shows the scroll bar
    // a long text needs and lays it out again, narrower (twice): a long
    // text is laid out with the scroll bar from the start. Where it fits
    // after all the bar goes, as it would have (a text that fits is cheap
    // to lay out again).
    void changeText(int length, const std::function<void()> &change);

signals:
    // Nothing was changed: with the insertion the text would measure length.
    void insertionRefused(NoteTextEdit::Insertion insertion, int length);
    // The user typed into a text that was set longer than the limit.
    void typedPastTheLimit(int length);
    // Rich text was put in as the note keeps it, changed as the
    // NoteFormatter::Flattening flags say.
    void insertionFlattened(NoteTextEdit::Insertion insertion, int flattened);

protected:
    // The document (a SafeTextDocument) chooses how it wraps the text
    // before it comes in.
    void insertFromMimeData(const QMimeData *source) override;
    void dropEvent(QDropEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void inputMethodEvent(QInputMethodEvent *event) override;

private:
    // The fragment the text edit makes of the data, as Qt's own paste does,
    // then brought to what the note keeps of it (see insertionFlattened).
    QTextDocumentFragment fragmentOf(const QMimeData *source, int *flattened) const;
    // The measure of the text after the edit, tried on a copy with the
    // selection of the text edit's cursor.
    int lengthAfter(const std::function<void(QTextCursor &)> &edit) const;
    // Whether typing the text (a line break for "\r") keeps within the limit;
    // says so when not.
    bool mayType(const QString &text);

    int m_maximumLength = 0;
    std::function<int(const QTextDocument *)> m_measure;
    bool m_dropping = false;
    // Texts longer than this hardly fit the editor without its scroll bar.
    static const int LongTextLength = 20000;
};
