#include "SqlDatabaseKey.h"

#include "shared/settings/SettingStore.h"
#include "shared/settings/Settings.h"

#include <QStringList>
#include <QUuid>

#include <algorithm>

namespace {

// The base key in its transformed form; restore() gives the key bytes.
const SqlDatabaseKey::Bytes g_SqliteKey = {
    0xdc, 0x67, 0xbb, 0xc6, 0x7a, 0x58, 0x47, 0x49, 0x9c, 0xdb, 0xb8, 0x58, 0x26, 0x96, 0x8d, 0x85,
    0xad, 0x35, 0x97, 0x40, 0x60, 0xb0, 0x94, 0x8f, 0x9d, 0xd8, 0x14, 0xea, 0x5b, 0xff, 0x82, 0xdb};

const unsigned char keyPattern[8] = {0xfe, 0xc4, 0xed, 0x2f, 0xae, 0xf5, 0x56, 0x31};

// The base key can be replaced through the global settings (64 hexadecimal
// digits); the built-in key is the default.
const char baseKeySetting[] = "Database/baseKey";
// Every value the setting had, so that a change of it keeps the files made
// under the earlier ones. It sits in the same private file as the setting.
const char earlierBaseKeysSetting[] = "Database/earlierBaseKeys";
const int earlierBaseKeysKept = 8;

bool parseBaseKey(const QByteArray &hex, SqlDatabaseKey::Bytes *key)
{
    if (hex.size() != 64)
        return false;
    const QByteArray bytes = QByteArray::fromHex(hex);
    if (bytes.size() != 32 || bytes.toHex() != hex.toLower())
        return false;
    std::copy(bytes.cbegin(), bytes.cend(), key->begin());
    return true;
}

unsigned char rotateLeft(unsigned char value, int bits)
{
    return static_cast<unsigned char>((value << bits) | (value >> (8 - bits)));
}

} // namespace

SqlDatabaseKey::SqlDatabaseKey()
    : m_bytes(baseKey())
{
}

SqlDatabaseKey::SqlDatabaseKey(const Corvanta::Uuid &userId)
    : m_bytes(baseKey())
    , m_userId(userId)
{
    applyUserIdOffuscation();
}

SqlDatabaseKey::SqlDatabaseKey(bool storedTransformed, const Bytes &bytes, const Corvanta::Uuid &userId)
    : m_bytes(storedTransformed ? restore(bytes) : bytes)
    , m_userId(userId)
{
    applyUserIdOffuscation();
}

SqlDatabaseKey::Bytes SqlDatabaseKey::baseKey()
{
    SettingStore *store = Settings::global()->store();
    const QByteArray hex = store ? store->value(QLatin1String(baseKeySetting), QVariant()).toString().toLatin1()
                                 : QByteArray();
    Bytes key;
    if (!parseBaseKey(hex, &key))
        return restore(g_SqliteKey);
    // Remembered the first time it is used, for the day it is changed.
    const QString name = QLatin1String(earlierBaseKeysSetting);
    QStringList earlier = store->value(name, QStringList()).toStringList();
    const QString entry = QString::fromLatin1(hex.toLower());
    if (!earlier.contains(entry)) {
        earlier.append(entry);
        while (earlier.size() > earlierBaseKeysKept)
            earlier.removeFirst();
        store->setValue(name, earlier);
        store->sync();
    }
    return key;
}

QList<SqlDatabaseKey::Bytes> SqlDatabaseKey::previousBaseKeys()
{
    const Bytes current = baseKey();
    QList<Bytes> keys;
    const Bytes builtIn = restore(g_SqliteKey);
    if (builtIn != current)
        keys.append(builtIn);
    const SettingStore *store = Settings::global()->store();
    const QStringList earlier = store
            ? store->value(QLatin1String(earlierBaseKeysSetting), QStringList()).toStringList()
            : QStringList();
    // The most recent first: the likeliest to fit.
    for (auto it = earlier.crbegin(); it != earlier.crend(); ++it) {
        Bytes key;
        if (parseBaseKey(it->toLatin1(), &key) && key != current && !keys.contains(key))
            keys.append(key);
    }
    return keys;
}

QString SqlDatabaseKey::baseKeySettingName()
{
    return QLatin1String(baseKeySetting);
}

QByteArray SqlDatabaseKey::toByteArray() const
{
    return QByteArray(reinterpret_cast<const char *>(m_bytes.data()), int(m_bytes.size()));
}

QByteArray SqlDatabaseKey::toRawKeyLiteral() const
{
    return "x'" + toByteArray().toHex() + "'";
}

SqlDatabaseKey::Bytes SqlDatabaseKey::transform(const Bytes &bytes)
{
    Bytes result;
    for (size_t i = 0; i < bytes.size(); ++i)
        result[i] = rotateLeft(static_cast<unsigned char>(bytes[i] ^ keyPattern[i % 8]), 3);
    return result;
}

SqlDatabaseKey::Bytes SqlDatabaseKey::restore(const Bytes &transformed)
{
    Bytes result;
    for (size_t i = 0; i < transformed.size(); ++i)
        result[i] = static_cast<unsigned char>(rotateLeft(transformed[i], 5) ^ keyPattern[i % 8]);
    return result;
}

void SqlDatabaseKey::applyUserIdOffuscation()
{
    // The null uuid mixes in zeros: a key for no user equals the
    // account-independent key.
    const QByteArray uuid = m_userId.toQUuid().toRfc4122();
    for (int i = 0; i < uuid.size(); ++i)
        m_bytes[size_t(i * 2 + 1)] ^= static_cast<unsigned char>(uuid.at(i));
}
