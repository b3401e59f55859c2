/*
 * Keeps one secret for the whole process behind a mutex, and makes and compares proofs. The proof
 * functions do not read the stored secret: the caller passes in what they need.
 */
#include "httpServer/InstanceChallenge.h"

#include <QCryptographicHash>
#include <QMessageAuthenticationCode>
#include <QMutex>
#include <QMutexLocker>
#include <QRandomGenerator>

namespace {

QMutex instanceSecretMutex;
QByteArray instanceSecretValue;

} // namespace

void InstanceChallenge::setSecret(const QByteArray &secret)
{
    QMutexLocker locker(&instanceSecretMutex);
    instanceSecretValue = secret;
}

QByteArray InstanceChallenge::secret()
{
    QMutexLocker locker(&instanceSecretMutex);
    return instanceSecretValue;
}

QByteArray InstanceChallenge::createRandom()
{
    // The 32 bytes are filled as 8 quint32 values and come out as 64 hexadecimal characters.
    QByteArray bytes(32, Qt::Uninitialized);
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32 *>(bytes.data()),
                                          bytes.size() / 4);
    return bytes.toHex();
}

QByteArray InstanceChallenge::proof(const QByteArray &secret, const QByteArray &challenge)
{
    return QMessageAuthenticationCode::hash(challenge, secret, QCryptographicHash::Sha256).toHex();
}

bool InstanceChallenge::proofMatches(const QByteArray &expected, const QByteArray &given)
{
    // An empty expected proof matches nothing, not even an empty answer.
    if (expected.isEmpty() || expected.size() != given.size())
        return false;
    unsigned char difference = 0;
    // XOR gives 0 for equal bytes and OR keeps every bit once set, so one mismatch anywhere leaves
    // the result nonzero.
    for (int i = 0; i < expected.size(); ++i)
        difference |= static_cast<unsigned char>(expected.at(i) ^ given.at(i));
    return difference == 0;
}
