#include "BibtexCitationKeys.h"

#include <QObject>

namespace {

// n in base 26 with the digits written "a" to "z": a ... z, ba, bb ...
QString citationKeySuffix(int n)
{
    QString suffix;
    do {
        suffix.prepend(QChar(QLatin1Char('a').unicode() + n % 26));
        n /= 26;
    } while (n > 0);
    return suffix;
}

// What every BibTeX reader takes in a key: letters, digits and a few marks.
// A backslash or a percent sign from a name would end or escape the key
// in some readers ("Brien\," reads on past the comma).
QString readableKey(const QString &key)
{
    QString readable;
    readable.reserve(key.size());
    for (const QChar ch : key) {
        if (ch.isLetterOrNumber() || QStringLiteral("-_:./+").contains(ch))
            readable.append(ch);
    }
    return readable;
}

} // namespace

const QString BibtexCitationKeys::CharsNotAllowedInKeyNames = QStringLiteral(" \n\t\r'\"#(){},=");

QString BibtexCitationKeys::sanitiseKeyName(const QString &name)
{
    // Decomposed, an accented letter is its base letter followed by
    // combining marks, which lie above Latin-1 and are dropped.
    const QString decomposed = name.normalized(QString::NormalizationForm_D);
    QString key;
    key.reserve(decomposed.size());
    for (const QChar ch : decomposed) {
        if (ch.decompositionTag() != QChar::NoDecomposition || ch.unicode() > 0xff
            || ch.unicode() == 0 || CharsNotAllowedInKeyNames.contains(ch)) {
            continue;
        }
        key.append(ch);
    }
    if (key.isEmpty())
        return QObject::tr("Unknown");
    return key;
}

QString BibtexCitationKeys::generateCitationKey(QSet<QString> *usedKeys, Document::Pointer document)
{
    QList<QStringList> people
            = document->fieldValue<QList<QStringList>>(DocumentEnums::AuthorsField);
    if (people.isEmpty())
        people = document->fieldValue<QList<QStringList>>(DocumentEnums::EditorsField);
    if (people.isEmpty() || people.first().isEmpty())
        return QString();

    // A person's name parts end with the family name.
    QString key = people.first().last();
    if (!key.isEmpty()) {
        const QChar first = key.at(0);
        if ((first >= QLatin1Char('a') && first <= QLatin1Char('z'))
            || (first.unicode() > 0x7f && first.category() == QChar::Letter_Lowercase)) {
            key[0] = first.toUpper();
        }
    }
    const int year = document->fieldValue<int>(DocumentEnums::YearField);
    if (!key.isEmpty() && year != 0)
        key += QString::number(year);
    if (key.isEmpty())
        return key;

    key = readableKey(sanitiseKeyName(key));
    return uniqueCitationKey(usedKeys, key.isEmpty() ? sanitiseKeyName(QString()) : key);
}

QString BibtexCitationKeys::uniqueCitationKey(QSet<QString> *usedKeys, const QString &key)
{
    QString candidate = key;
    for (int n = 0; usedKeys->contains(candidate); ++n)
        candidate = key + citationKeySuffix(n);
    usedKeys->insert(candidate);
    return candidate;
}

QString BibtexCitationKeys::generateKeyWithoutPeople(QSet<QString> *usedKeys,
                                                     Document::Pointer document)
{
    QString key = sanitiseKeyName(QString());
    const int year = document->fieldValue<int>(DocumentEnums::YearField);
    if (year != 0)
        key += QString::number(year);
    return uniqueCitationKey(usedKeys, key);
}
