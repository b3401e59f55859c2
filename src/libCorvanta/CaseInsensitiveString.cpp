/*
 * Folds the text once at construction, so that comparing and hashing need no further conversion.
 */
#include "CaseInsensitiveString.h"

#include <QHash>

namespace Corvanta {

CaseInsensitiveString::CaseInsensitiveString(const QString &text)
    : m_text(text)
    , m_folded(text.toCaseFolded())
{
}

CaseInsensitiveString::CaseInsensitiveString(const char *text)
    : CaseInsensitiveString(QString::fromUtf8(text))
{
}

uint qHash(const CaseInsensitiveString &text, uint seed)
{
    // Hashes what operator== compares: "Accept" and "ACCEPT" are equal and must hash alike.
    return ::qHash(text.folded(), seed);
}

} // namespace Corvanta
