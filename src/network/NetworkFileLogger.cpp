/*
 * Keeps a running text log of network traffic. The manager's replyStarted feeds a NetworkLogger,
 * whose signals come back here with the index of an entry; that entry is turned into text and
 * written at once, as the file is unbuffered. The constructor also switches on body capture in the
 * manager, without which entries would have no saved bodies.
 */
#include "network/NetworkFileLogger.h"

#include <QDebug>
#include <QFile>
#include <QFileInfo>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "network/NetworkAccess.h"
#include "network/NetworkLogger.h"
#include "shared/settings/Locations.h"

namespace {

// Creates or empties the file for writing by its owner only; a link at the
// path is refused, so the log cannot be redirected onto another file.
int openPrivateFile(const QString &path)
{
    const QByteArray name = QFile::encodeName(path);
    const int descriptor
            = ::open(name.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (descriptor < 0)
        return -1;
    struct stat info;
    // The mode passed to open counts only for a new file, so fchmod also narrows one that existed
    // before. Anything but a regular file, such as a pipe, is turned down.
    if (::fstat(descriptor, &info) != 0 || !S_ISREG(info.st_mode)
        || ::fchmod(descriptor, 0600) != 0) {
        ::close(descriptor);
        return -1;
    }
    return descriptor;
}

} // namespace

NetworkFileLogger::NetworkFileLogger(NetworkAccess *networkAccess, const QString &path)
    : m_networkAccess(networkAccess)
    , m_logger(new NetworkLogger)
    , m_file(new QFile)
{
    connect(networkAccess, &NetworkAccess::replyStarted, m_logger.get(), &NetworkLogger::track);
    connect(m_logger.get(), &NetworkLogger::requestStarted, this,
            &NetworkFileLogger::requestStarted);
    connect(m_logger.get(), &NetworkLogger::requestFinished, this,
            &NetworkFileLogger::requestFinished);
    const int descriptor = openPrivateFile(path);
    if (descriptor < 0
        || !m_file->open(descriptor, QIODevice::WriteOnly | QIODevice::Unbuffered,
                         QFileDevice::AutoCloseHandle)) {
        // QFile takes over the descriptor only when its open succeeds; otherwise it has to be
        // closed here.
        if (descriptor >= 0)
            ::close(descriptor);
        qWarning() << "Failed to open log file" << path << "for writing";
    }
    m_logger->setEnabled(true);
    networkAccess->setSaveRequestAndReplyBodies(true);
}

// Defined here because the smart pointers need the complete types to delete them.
NetworkFileLogger::~NetworkFileLogger() = default;

QString NetworkFileLogger::defaultLogPath()
{
    return QFileInfo(Locations::logFilePath()).absolutePath() + QStringLiteral("/network-log.txt");
}

void NetworkFileLogger::requestStarted(int index)
{
    // The request text is inserted last, so a "%1" inside it is not taken for a placeholder.
    write(QStringLiteral("\n// Request %1 started\n%2\n")
                  .arg(index)
                  .arg(NetworkLogger::requestToString(m_logger->entryAt(index),
                                                      QStringLiteral("// "))));
}

void NetworkFileLogger::requestFinished(int index)
{
    write(QStringLiteral("\n// Request %1 finished\n%2\n")
                  .arg(index)
                  .arg(NetworkLogger::responseToString(m_logger->entryAt(index),
                                                       QStringLiteral("// "))));
}

void NetworkFileLogger::write(const QString &text)
{
    // If the file could not be opened, entries are dropped and the requests go on.
    if (m_file->isOpen())
        m_file->write(text.toUtf8());
}

#include "moc_NetworkFileLogger.cpp"
