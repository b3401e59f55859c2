#pragma once

#include <QCryptographicHash>
#include <QString>

class QIODevice;

// Digests of files, devices and bytes as lower-case hexadecimal text. The
// library names attached files by their SHA-1.
class SecureHash
{
public:
    explicit SecureHash(QCryptographicHash::Algorithm algorithm);

    // A null string when the file cannot be opened or read.
    QString fileHash(const QString &path) const;
    // Everything from the device's current position to its end; a null
    // string when a read fails.
    QString hash(QIODevice *device) const;
    QString hash(const QByteArray &data) const;

    static bool isValidSha1(const QString &text);
    static bool isValidSha256(const QString &text);

private:
    QCryptographicHash::Algorithm m_algorithm;
};
