/*
 * Shortens the persons read by people() to one line for the unfocused editor, and takes both
 * Return and Enter as the separator between items.
 */
#include "ui/details/PeopleTextEdit.h"

#include "shared/log/ApplicationLog.h"

PeopleTextEdit::PeopleTextEdit(QWidget *parent)
    : PeopleEdit(QStringLiteral("\n"), parent)
{ }

QString PeopleTextEdit::inactiveText() const
{
    const QList<QStringList> persons = people();
    QStringList parts;
    // The first name is cut to its initial: {"Jane", "Doe"} gives "J. Doe". A skipped empty person
    // still uses up one of the three places.
    for (int i = 0; i < qMin(3, persons.size()); ++i) {
        const QStringList &names = persons.at(i);
        if (names.isEmpty()) {
            LOG << "ASSERT: (names.count() > 0)"
                << "src/ui/PeopleTextEdit" << 16;
            continue;
        }
        if (names.size() == 1)
            parts.append(names.first());
        else
            parts.append(QStringLiteral("%1. %2").arg(names.first().left(1), names.last()));
    }
    QString text = parts.join(QStringLiteral(", "));
    if (persons.size() > 3)
        text += QStringLiteral(" et al.");
    return text;
}

bool PeopleTextEdit::isSeparatorKey(Qt::Key key) const
{
    return key == Qt::Key_Return || key == Qt::Key_Enter;
}

#include "moc_PeopleTextEdit.cpp"
