/*
 * Feeds data to QCryptographicHash and returns the digest as hexadecimal text; files and devices
 * go in 4096-byte blocks, so their size does not decide the memory used. The validators check only
 * the length and the digits.
 */
#include "SecureHash.h"

#include "libCorvanta/RegularFile.h"

namespace {

bool isHexText(const QString &text, int length)
{
    if (text.size() != length)
        return false;
    for (QChar c : text) {
        const ushort u = c.unicode();
        if (!((u >= '0' && u <= '9') || (u >= 'a' && u <= 'f') || (u >= 'A' && u <= 'F')))
            return false;
    }
    return true;
}

} // namespace

SecureHash::SecureHash(QCryptographicHash::Algorithm algorithm)
    : m_algorithm(algorithm)
{
}

QString SecureHash::fileHash(const QString &path) const
{
    RegularFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    return hash(&file);
}

QString SecureHash::hash(QIODevice *device) const
{
    QCryptographicHash digest(m_algorithm);
    char buffer[4096];
    while (!device->atEnd()) {
        const qint64 n = device->read(buffer, sizeof(buffer));
        // A failing device could report "not at end" for ever: stop and give
        // no digest rather than the digest of part of the data.
        if (n < 0)
            return QString();
        // Nothing more to read counts as the end; without this the loop could spin on a device
        // that gives no bytes.
        if (n == 0)
            break;
        digest.addData(buffer, static_cast<int>(n));
    }
    return QString::fromLatin1(digest.result().toHex());
}

QString SecureHash::hash(const QByteArray &data) const
{
    return QString::fromLatin1(QCryptographicHash::hash(data, m_algorithm).toHex());
}

bool SecureHash::isValidSha1(const QString &text)
{
    // SHA-1 has 20 bytes, written as two digits each.
    return isHexText(text, 40);
}

bool SecureHash::isValidSha256(const QString &text)
{
    // 32 bytes make 64 digits.
    return isHexText(text, 64);
}
