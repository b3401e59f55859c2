#pragma once

#include <QString>

#include "ui/widgets/PopoverWidget.h"

class QLabel;
class QTextEdit;

// A small in-window popover where the user writes a comment and presses
// Submit; it hands the plain text to whoever listens and closes.
class FeedbackPopover : public PopoverWidget
{
    Q_OBJECT

public:
    explicit FeedbackPopover(QWidget *parent = nullptr);

    void setCommentLabel(const QString &text);

public slots:
    void submitFeedback();

signals:
    void submitClicked(const QString &comment);

private:
    QLabel *m_label;
    QTextEdit *m_textEdit;
};
