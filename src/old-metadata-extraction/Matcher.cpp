/*
 * Cuts an author string into pieces of text and merged separators, then rebuilds the names from
 * them in one pass. Parse asks IndexOfSeparator for the next separator until the text is used up,
 * and that method takes the earliest hit of findSeparator over the table built in the constructor.
 * A comma is the hard case, as it either stands inside "Smith, J" or divides two names; Parse
 * decides by how many parts the current name already has.
 */
#include "Matcher.h"

#include <QVector>

Matcher::Matcher()
{
    // The order matters where two entries start at the same place, because the first one wins. "
    // et al" has to stay before " ", or the blank would be taken and "et" would be read as part of
    // a name.
    m_separators = {{QStringLiteral(","), Comma},  {QStringLiteral(";"), Semicolon},
                    {QStringLiteral("."), Period}, {QStringLiteral("&"), Ampersand},
                    {QStringLiteral("and "), And}, {QStringLiteral(" et al"), EtAl},
                    {QStringLiteral(" "), Blank},  {QStringLiteral(":"), Colon}};
}

int Matcher::findSeparator(const QString &text, const HmmToken &separator, int from)
{
    int index = text.indexOf(separator.text, from);
    if (separator.flags != And)
        return index;
    // Inside a word ("Ferdinand Smith") the letters are no separator.
    while (index > 0 && text.at(index - 1).isLetterOrNumber())
        index = text.indexOf(separator.text, index + 1);
    return index;
}

int Matcher::IndexOfSeparator(const QString &text, int from, int &position) const
{
    int found = -1;
    int earliest = -1;
    for (int order = 0; order < m_separators.size(); ++order) {
        const int index = findSeparator(text, m_separators.at(order), from);
        if (index >= 0 && (earliest < 0 || index < earliest)) {
            earliest = index;
            found = order;
        }
    }
    if (found >= 0)
        position = earliest;
    return found;
}

QStringList Matcher::Parse(const QString &text) const
{
    // Pieces of text and of separators, consecutive separators merged.
    QVector<HmmToken> pieces;
    const auto addSeparator = [&pieces](const HmmToken &separator) {
        if (!pieces.isEmpty() && pieces.last().flags != 0)
            pieces.last().AddToken(separator);
        else
            pieces.append(separator);
    };
    int current = 0;
    while (current < text.size()) {
        int position = current;
        const int order = IndexOfSeparator(text, current, position);
        if (order < 0) {
            pieces.append({text.mid(current), 0});
            break;
        }
        if (position > current)
            pieces.append({text.mid(current, position - current), 0});
        const HmmToken &separator = m_separators.at(order);
        addSeparator(separator);
        current = position + separator.text.size();
    }
    // Separators before the first text and after the last are dropped.
    while (!pieces.isEmpty() && pieces.first().flags != 0)
        pieces.removeFirst();
    while (!pieces.isEmpty() && pieces.last().flags != 0)
        pieces.removeLast();

    QStringList names;
    QString name;
    int parts = 0;
    int commas = 0;
    const auto endName = [&]() {
        if (!name.isEmpty())
            names.append(name);
        name.clear();
        parts = 0;
        commas = 0;
    };
    // Periods and blanks are not in this set, so by themselves they stay inside a name, as in "J.
    // Smith".
    const int ending = Semicolon | Ampersand | And | EtAl | Colon;
    // "Smith, J., Brown, K." gives "Smith, J" and "Brown, K": the first comma finds one part and
    // stays, the one after "J" finds three and ends the name. In "J. Smith, K. Brown" the name
    // already has three parts at the first comma, so it ends there.
    for (const HmmToken &piece : qAsConst(pieces)) {
        const bool comma = piece.flags & Comma;
        const bool ends = piece.flags & ending;
        if (comma && parts == 1 && !ends) {
            // The comma after a surname.
            name += piece.text;
            ++commas;
            parts = 2;
        } else if (ends || (comma && (parts > 1 || commas == 1))) {
            endName();
        } else {
            // Text, a period without a comma, a blank, or a comma before
            // any part.
            name += piece.text;
            ++parts;
        }
    }
    endName();
    return names;
}
