#include "BibtexCitationKeys.h"

#include <QObject>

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
