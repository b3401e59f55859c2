#pragma once

#include <QMetaType>
#include <QString>
#include <QUuid>

namespace Corvanta {

// A uuid with the two text forms the program stores: braced for local record
// uuids, bare for server uuids.
class Uuid
{
public:
    enum StringFormat {
        WithCurlyBrackets = 0,    // "{xxxxxxxx-xxxx-xxxx-xxxx-xxxxxxxxxxxx}", 38 characters
        WithoutCurlyBrackets = 1, // "xxxxxxxx-xxxx-xxxx-xxxx-xxxxxxxxxxxx", 36 characters
    };

    Uuid() = default;
    explicit Uuid(const QUuid &uuid);

    static Uuid createUuid();
    // Reads either text form, in any letter case; a null uuid and ok false for
    // anything else.
    static Uuid fromString(const QString &text, bool *ok = nullptr);

    QString toString(StringFormat format = WithCurlyBrackets) const;
    bool isNull() const { return m_uuid.isNull(); }
    QUuid toQUuid() const { return m_uuid; }

    static QString addCurlyBrackets(const QString &text);
    static QString removeCurlyBrackets(const QString &text);

    bool operator==(const Uuid &other) const { return m_uuid == other.m_uuid; }
    bool operator!=(const Uuid &other) const { return m_uuid != other.m_uuid; }
    bool operator<(const Uuid &other) const { return m_uuid < other.m_uuid; }

private:
    QUuid m_uuid;
};

uint qHash(const Uuid &uuid, uint seed = 0);

} // namespace Corvanta

Q_DECLARE_METATYPE(Corvanta::Uuid)
