/*
 * Finds a folder private to the user, reads the secret kept there, and makes and compares HMAC
 * answers to challenges. The folder gives the secret's path and the path gives the secret; an
 * empty folder name leads to an empty path and that to an empty secret. The running instance's own
 * secret is held in memory for the whole process, behind a mutex.
 */
#include "libCorvanta/InstanceChallenge.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QMessageAuthenticationCode>
#include <QMutex>
#include <QMutexLocker>
#include <QRandomGenerator>

#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

#include "libCorvanta/FileSystemUtils.h"
#include "libCorvanta/UtilityLog.h"

namespace {

QMutex instanceSecretMutex;
QByteArray instanceSecretValue;

const char instanceSecretFileName[] = "corvanta-desktop.secret";

// A folder that is the user's and no one else's: a real directory (not a
// link), owned by the user, with no access for group or others.
bool isPrivateFolderOfUser(const QByteArray &path)
{
    struct stat status
    {
    };
    // The mask covers the group's and others' bits: mode 0700 passes, 0750 does not.
    return ::lstat(path.constData(), &status) == 0 && S_ISDIR(status.st_mode)
            && status.st_uid == ::getuid() && (status.st_mode & 077) == 0;
}

} // namespace

QString InstanceChallenge::runtimeFolder(const QString &fallbackFolder)
{
    const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty() && isPrivateFolderOfUser(runtime))
        return QFile::decodeName(runtime);

    // The user id keeps accounts apart: with /tmp and id 1000 the folder is
    // /tmp/corvanta-desktop-1000.
    const QString folder = QStringLiteral("%1/corvanta-desktop-%2")
                                   .arg(QDir::tempPath())
                                   .arg(static_cast<qulonglong>(::getuid()));
    const QByteArray native = QFile::encodeName(folder);
    // mkdir fails on anything already there, which must then pass the check.
    ::mkdir(native.constData(), 0700);
    if (isPrivateFolderOfUser(native))
        return folder;

    // The shared temporary folder is open to everyone: another account may
    // have taken the name first. The user's own cache cannot be taken so.
    const QByteArray fallbackNative = QFile::encodeName(fallbackFolder);
    // Tightening comes first, since a folder with mode 0755 would fail the check. The check must
    // still follow, because mkPrivatePath does not look at the owner.
    if (!fallbackFolder.isEmpty() && FileSystemUtils::mkPrivatePath(fallbackFolder)
        && isPrivateFolderOfUser(fallbackNative)) {
        UtilityLog::write(QStringLiteral("The folder %1 is not private to this user; %2 is used")
                                  .arg(folder, fallbackFolder));
        return fallbackFolder;
    }
    UtilityLog::write(
            QStringLiteral("No private runtime folder: %1 %2").arg(folder, fallbackFolder));
    return QString();
}

QString InstanceChallenge::secretFilePath(const QString &runtimeFolder)
{
    return runtimeFolder.isEmpty()
            ? QString()
            : runtimeFolder + QLatin1Char('/') + QLatin1String(instanceSecretFileName);
}

QByteArray InstanceChallenge::readSecretFile(const QString &path)
{
    // A missing file passes this test and then fails to open, with the same empty result.
    if (path.isEmpty() || !isAbsentOrOwnFile(path))
        return QByteArray();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    // A line break at the end would become part of the key and change every proof.
    return file.readAll().trimmed();
}

bool InstanceChallenge::isAbsentOrOwnFile(const QString &path)
{
    struct stat status
    {
    };
    // Only a missing file counts as absent; any other error gives false.
    if (::lstat(QFile::encodeName(path).constData(), &status) != 0)
        return errno == ENOENT;
    return S_ISREG(status.st_mode) && status.st_uid == ::getuid();
}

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
    // The fill works in 32-bit words, so the size must be a multiple of 4: 32 bytes are 8 words
    // and give 64 hexadecimal digits.
    QByteArray bytes(32, Qt::Uninitialized);
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32 *>(bytes.data()),
                                          bytes.size() / 4);
    return bytes.toHex();
}

QByteArray InstanceChallenge::proof(const QByteArray &secret, const QByteArray &challenge)
{
    // Qt takes the message first and the key second, the reverse of this method's parameters.
    return QMessageAuthenticationCode::hash(challenge, secret, QCryptographicHash::Sha256).toHex();
}

bool InstanceChallenge::proofMatches(const QByteArray &expected, const QByteArray &given)
{
    // An empty expected proof matches nothing, not even an empty answer.
    if (expected.isEmpty() || expected.size() != given.size())
        return false;
    // Gathers the differing bits of all bytes without leaving the loop early; one differing bit
    // makes it nonzero.
    unsigned char difference = 0;
    for (int i = 0; i < expected.size(); ++i)
        difference |= static_cast<unsigned char>(expected.at(i) ^ given.at(i));
    return difference == 0;
}
