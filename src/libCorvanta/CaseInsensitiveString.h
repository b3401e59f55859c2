#pragma once

#include <QString>

namespace Corvanta {

// Text whose equality, ordering and hash ignore letter case (HTTP header
// names, collected field values). The original spelling is kept.
class CaseInsensitiveString
{
public:
    CaseInsensitiveString() = default;
    CaseInsensitiveString(const QString &text);
    CaseInsensitiveString(const char *text);

    const QString &toString() const { return m_text; }
    // The case-folded form that comparisons and hashing use.
    const QString &folded() const { return m_folded; }

    bool operator==(const CaseInsensitiveString &other) const { return m_folded == other.m_folded; }
    bool operator!=(const CaseInsensitiveString &other) const { return m_folded != other.m_folded; }
    bool operator<(const CaseInsensitiveString &other) const { return m_folded < other.m_folded; }

private:
    QString m_text;
    QString m_folded;
};

uint qHash(const CaseInsensitiveString &text, uint seed = 0);

} // namespace Corvanta
