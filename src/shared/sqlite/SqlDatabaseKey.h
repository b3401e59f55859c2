#pragma once

#include "libCorvanta/Uuid.h"

#include <QByteArray>
#include <QList>

#include <array>

// The 32-byte key of an encrypted database, built at run time: the base key,
// with the user's uuid mixed in for the per-user key of a library database.
// Never written to a file or to the log.
class SqlDatabaseKey
{
public:
    using Bytes = std::array<unsigned char, 32>;

    // The account-independent key (the credential database).
    SqlDatabaseKey();
    // The per-user key (library databases, their backups).
    explicit SqlDatabaseKey(const Corvanta::Uuid &userId);
    // A key from given bytes (a revoked key); restored first when they are
    // kept in the transformed form.
    SqlDatabaseKey(bool storedTransformed, const Bytes &bytes, const Corvanta::Uuid &userId);

    QByteArray toByteArray() const;
    // The raw-key form SQLCipher takes as key text: x'<64 hex digits>'.
    QByteArray toRawKeyLiteral() const;
    Corvanta::Uuid userId() const { return m_userId; }

    bool operator==(const SqlDatabaseKey &other) const { return m_bytes == other.m_bytes; }
    bool operator!=(const SqlDatabaseKey &other) const { return m_bytes != other.m_bytes; }

    // The transformed form of bytes, as revoked keys are kept in the program.
    static Bytes transform(const Bytes &bytes);
    // The base key: the global setting named baseKeySettingName() when it
    // holds 64 hexadecimal digits, else the built-in key.
    static Bytes baseKey();
    static QString baseKeySettingName();
    // Base keys that were in use before the present one (the built-in key
    // when the setting replaces it, and every earlier value of the setting),
    // so that files made under them can be brought to the present key.
    static QList<Bytes> previousBaseKeys();
    static Bytes restore(const Bytes &transformed);

private:
    void applyUserIdOffuscation();

    Bytes m_bytes{};
    Corvanta::Uuid m_userId;
};
