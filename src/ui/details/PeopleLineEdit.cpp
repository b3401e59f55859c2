/*
 * Turns persons into one line of "last name, first names" items and gives it to the base class,
 * whose people() reads it back. Return and Enter give up the focus instead of reaching the base
 * handler.
 */
#include "ui/details/PeopleLineEdit.h"

#include <QKeyEvent>

PeopleLineEdit::PeopleLineEdit(QWidget *parent)
    : PeopleEdit(QStringLiteral(";"), parent)
{ }

void PeopleLineEdit::setPeople(const QList<QStringList> &persons)
{
    QStringList texts;
    for (const QStringList &person : persons) {
        if (person.isEmpty())
            continue;
        // {"Jane", "Q.", "Doe"} becomes "Doe, Jane Q."; a lone name stays without a comma.
        QString text = person.last();
        if (person.size() > 1)
            text += QStringLiteral(", ") + person.mid(0, person.size() - 1).join(QLatin1Char(' '));
        texts.append(text);
    }
    setPlainText(texts.join(QStringLiteral("; ")));
    correctText(false, false);
}

bool PeopleLineEdit::isSeparatorKey(Qt::Key key) const
{
    return key == Qt::Key_Semicolon;
}

void PeopleLineEdit::keyReleaseEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        // Leaving finishes the text as a focus change does.
        clearFocus();
        return;
    }
    PeopleEdit::keyReleaseEvent(event);
}

void PeopleLineEdit::focusInEvent(QFocusEvent *event)
{
    selectAll();
    PeopleEdit::focusInEvent(event);
}

#include "moc_PeopleLineEdit.cpp"
