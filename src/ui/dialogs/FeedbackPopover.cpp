/*
 * Builds a label, a text box and a Submit button into the content of a popover, and sends the
 * written text out as a signal when the button is pressed.
 */
#include "FeedbackPopover.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTextEdit>
#include <QVBoxLayout>

FeedbackPopover::FeedbackPopover(QWidget *parent)
    : PopoverWidget(PopoverWidget::ParentContainer, parent)
{
    auto *content = new QWidget;
    auto *layout = new QVBoxLayout(content);
    layout->setContentsMargins(0, 0, 0, 0);
    m_label = new QLabel(tr("Comments"), content);
    layout->addWidget(m_label);
    m_textEdit = new QTextEdit(content);
    layout->addWidget(m_textEdit);
    auto *buttonRow = new QHBoxLayout;
    buttonRow->addStretch();
    auto *submitButton = new QPushButton(tr("Submit"), content);
    buttonRow->addWidget(submitButton);
    layout->addLayout(buttonRow);
    setContentWidget(content);

    connect(submitButton, &QPushButton::clicked, this, &FeedbackPopover::submitFeedback);
    // A comment never outlives the popover's showing.
    connect(this, &PopoverWidget::activeChanged, m_textEdit, &QTextEdit::clear);
    // Focus is given only once the popover is shown, so the user can type at once; the text box as
    // context ends the connection with it.
    connect(this, &PopoverWidget::shown, m_textEdit, [this] { m_textEdit->setFocus(); });
}

void FeedbackPopover::setCommentLabel(const QString &text)
{
    m_label->setText(text);
}

void FeedbackPopover::submitFeedback()
{
    // Sent before the popover is dismissed, because the change of its active state clears the text
    // box.
    emit submitClicked(m_textEdit->toPlainText());
    dismiss();
}

#include "moc_FeedbackPopover.cpp"
