#pragma once

#include <QTextEdit>

#include <functional>

// The note editor's text edit: a long text coming in (a note shown, a
// paste, a drop) is laid out once, at the width it shows at.
class NoteTextEdit : public QTextEdit
{
    Q_OBJECT

public:
    explicit NoteTextEdit(QWidget *parent = nullptr);

    // Runs the change, after which the text holds about that many
    // characters. The text edit lays a text out, then shows the scroll bar
    // a long text needs and lays it out again, narrower (twice): a long
    // text is laid out with the scroll bar from the start. Where it fits
    // after all the bar goes, as it would have (a text that fits is cheap
    // to lay out again).
    void changeText(int length, const std::function<void()> &change);

protected:
    // The document (a SafeTextDocument) chooses how it wraps the text
    // before it comes in.
    void insertFromMimeData(const QMimeData *source) override;

private:
    // Texts longer than this hardly fit the editor without its scroll bar.
    static const int LongTextLength = 20000;
};
