#include "ProfileDataDir.h"

#include <QByteArray>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

#include "data/DataStore.h"
#include "libCorvanta/RandUtils.h"
#include "shared/account/Account.h"
#include "shared/log/ApplicationLog.h"
#include "shared/settings/Locations.h"

namespace {

void storeSubPath(DataStore *store, const QString &subPath)
{
    store->writeSetting(Settings::ProfileDataDir, subPath);
    // Written now: a crash before the store's next sync would draw another
    // random name and leave the indexes and backups behind in this folder.
    store->syncSettings();
}

} // namespace

ProfileDataDir::ProfileDataDir(DataStore *store)
{
    const Account account = store->account();
    const QString dataLocation = Locations::dataLocation();
    m_subPath = store->readSetting(Settings::ProfileDataDir).toString();

    if (isOlderSchemeSubPath(m_subPath)) {
        const QString newSubPath = newSubPathForAccount(account);
        const QDir root(dataLocation);
        bool usable = !QFileInfo::exists(root.filePath(m_subPath));
        if (!usable) {
            // The folder of the current name may hang under a server folder
            // that does not exist yet.
            root.mkpath(QFileInfo(root.filePath(newSubPath)).path());
            usable = QDir(dataLocation).rename(m_subPath, newSubPath);
        }
        if (usable) {
            m_subPath = newSubPath;
            storeSubPath(store, m_subPath);
        } else {
            // Keeping the old name keeps its files in use; the move is tried
            // again next time.
            LOG << "Could not move the profile data folder" << m_subPath << "to" << newSubPath;
        }
    } else if (m_subPath.isEmpty()) {
        m_subPath = newSubPathForAccount(account);
        storeSubPath(store, m_subPath);
    }
    m_dirPath = dataLocation + QLatin1Char('/') + m_subPath;
}

QString ProfileDataDir::filePath(const QString &name) const
{
    return m_dirPath + QLatin1Char('/') + name;
}

bool ProfileDataDir::mkpath(const QString &path)
{
    return QDir(m_dirPath).mkpath(path);
}

QString ProfileDataDir::newSubPathForAccount(const Account &account)
{
    unsigned char random[2] = {0, 0};
    RandUtils::getRandomBytes(random, int(sizeof(random)));
    const QString profile
            = account.profileUuid().isEmpty() ? QStringLiteral("profile") : account.profileUuid();
    return QStringLiteral("%1/%2-%3")
            .arg(account.server(), profile,
                 QString::fromLatin1(
                         QByteArray(reinterpret_cast<const char *>(random), 2).toHex()));
}

bool ProfileDataDir::isOlderSchemeSubPath(const QString &subPath)
{
    static const QRegularExpression olderScheme(QStringLiteral("^.*/[^@]+@[^@]+-[a-f0-9]{4}$"),
                                                QRegularExpression::CaseInsensitiveOption);
    return olderScheme.match(subPath).hasMatch();
}
