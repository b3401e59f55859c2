/*
 * Wraps a line edit in a widget that shifts it right by a given indent and passes text in and out.
 * When editing finishes it emits closeRequest() and leaves saving and closing to whoever listens.
 */
#include "ui/lists/FilterNameEdit.h"

#include <QHBoxLayout>
#include <QStyle>

#include "libCorvanta/ExpandingLineEdit.h"

FilterNameEdit::FilterNameEdit(int indent, QWidget *parent)
    : QWidget(parent)
    , m_lineEdit(new Corvanta::ExpandingLineEdit(this))
{
    auto *layout = new QHBoxLayout(this);
    layout->setSpacing(0);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addSpacing(indent);
    layout->addWidget(m_lineEdit);
    // Takes up the width the line edit leaves free on the right.
    layout->addStretch();

    // Longer text is cut at 255 characters, including text that comes in through setText().
    m_lineEdit->setMaxLength(255);
    m_lineEdit->setFocusPolicy(Qt::StrongFocus);
    m_lineEdit->setFrame(
            style()->styleHint(QStyle::SH_ItemView_DrawDelegateFrame, nullptr, m_lineEdit) != 0);
    // Focus given to the wrapper, which is the widget the view knows as the editor, lands in the
    // line edit.
    setFocusProxy(m_lineEdit);
    connect(m_lineEdit, &QLineEdit::editingFinished, this, &FilterNameEdit::editingFinished);
}

void FilterNameEdit::setText(const QString &text)
{
    m_lineEdit->setText(text);
}

QString FilterNameEdit::text() const
{
    return m_lineEdit->text();
}

void FilterNameEdit::editingFinished()
{
    // Closing takes the focus away, which finishes editing a second time.
    disconnect(m_lineEdit, &QLineEdit::editingFinished, this, &FilterNameEdit::editingFinished);
    emit closeRequest();
}

#include "moc_FilterNameEdit.cpp"
