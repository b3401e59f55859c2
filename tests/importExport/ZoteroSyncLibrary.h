#pragma once

#include "common/LogCapture.h"
#include "common/ZoteroApiHost.h"
#include "common/ZoteroWebLibrary.h"

#include "data/Document.h"
#include "data/DocumentFile.h"
#include "data/Folder.h"
#include "data/Group.h"
#include "data/RemoteDataStore.h"
#include "data/ZoteroApiMapper.h"
#include "importExport/ZoteroApiSync.h"
#include "libCorvanta/Uuid.h"
#include "network/NetworkAccess.h"
#include "services/database/IDatabaseService.h"
#include "shared/account/Account.h"
#include "shared/settings/Settings.h"

#include <QCryptographicHash>
#include <QEventLoop>
#include <QTimer>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

// A synced library file whose external group is copied from the tests'
// stand-in Zotero web library by the real sync, over HTTPS on 127.0.0.1
// (the caller points the API host at the stand-in, see ZoteroApiHost).
class ZoteroSyncLibrary
{
public:
    // A library in a folder of its own, or in the given folder under the
    // given profile (a file another process opens too).
    explicit ZoteroSyncLibrary(const ZoteroWebLibrary &web, const QString &folder = QString(),
                               const QString &profileUuid = QString())
        : ZoteroSyncLibrary(web.userId(), web.apiKey(), folder, profileUuid)
    { }
    // Credentials of a library served elsewhere (by the parent process).
    ZoteroSyncLibrary(const QString &userId, const QString &apiKey, const QString &folder,
                      const QString &profileUuid)
        : m_userId(userId)
        , m_apiKey(apiKey)
        , m_folder(folder.isEmpty() ? m_dir.path() : folder)
    {
        m_account.setProfileUuid(profileUuid.isEmpty() ? Corvanta::Uuid::createUuid().toString(
                                         Corvanta::Uuid::WithoutCurlyBrackets)
                                                       : profileUuid);
        open();
    }
    ~ZoteroSyncLibrary() { close(); }

    void open()
    {
        close();
        store.reset(new RemoteDataStore(m_folder, m_account));
        store->suspendAutoHourlySync();
        store->writeSetting(Settings::Zotero_ApiUserId, m_userId);
        store->writeSetting(Settings::Zotero_ApiKey, m_apiKey.toUtf8());
        sync.reset(new ZoteroApiSync(group(), store.get(), NetworkAccess::sharedNetworkAccess()));
    }

    void close()
    {
        sync.reset();
        store.reset();
        IDatabaseService::instance()->setDatabase({});
        IDatabaseService::instance()->setErrorHandler(nullptr);
    }

    Group *group() const { return store->groupFromId(-1); }

    // Runs one pass to its end: "success" (followed by "; warning: " and
    // the text when the pass reported files it can never have), or "error: "
    // and the summary.
    // Waits in an event loop of its own: QTest::qWaitFor sleeps between its
    // rounds, which would slow every request of a large library.
    QString pass(int timeoutMs = 60000)
    {
        QSignalSpy succeeded(sync.get(), &ZoteroApiSync::success);
        QSignalSpy failed(sync.get(), &ZoteroApiSync::error);
        QSignalSpy warned(sync.get(), &ZoteroApiSync::warning);
        QEventLoop loop;
        QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
        bool ended = false;
        const QMetaObject::Connection end = QObject::connect(
                sync.get(), &ZoteroApiSync::synchronising, &loop,
                [&](bool running) {
                    if (!running) {
                        ended = true;
                        loop.quit();
                    }
                },
                Qt::QueuedConnection);
        sync->sync();
        if (sync->isSyncing())
            loop.exec();
        QObject::disconnect(end);
        if (!ended)
            return QStringLiteral("timeout");
        const auto textOf = [](const QSignalSpy &spy) {
            return spy.first().at(0).value<QSharedPointer<SyncNotification>>()->text();
        };
        if (!succeeded.isEmpty() && warned.size() > 1)
            return QStringLiteral("success; more than one warning");
        if (!succeeded.isEmpty() && !warned.isEmpty())
            return QStringLiteral("success; warning: ") + textOf(warned);
        if (!succeeded.isEmpty())
            return QStringLiteral("success");
        if (failed.isEmpty())
            return QStringLiteral("no end reported");
        const auto notification = failed.first().at(0).value<QSharedPointer<SyncNotification>>();
        return QStringLiteral("error: ") + notification->text();
    }

    // The documents of the external group by Zotero key.
    QHash<QString, Document::Pointer> documentsByKey() const
    {
        QHash<QString, Document::Pointer> documents;
        const QHash<QString, int> ids = store->zoteroItemApiMapper()->getZoteroKeysToCorvantaIds();
        for (auto it = ids.constBegin(); it != ids.constEnd(); ++it)
            documents.insert(it.key(), store->documentFromId(it.value()));
        return documents;
    }

    QHash<QString, Folder *> foldersByKey() const
    {
        QHash<QString, Folder *> folders;
        const QHash<QString, int> ids = store->zoteroItemApiMapper()->allCorvantaZoteroFolderKeys();
        for (auto it = ids.constBegin(); it != ids.constEnd(); ++it)
            folders.insert(it.key(), store->folderFromId(it.value()));
        return folders;
    }

    Folder *libraryFolder() const
    {
        for (Folder *folder : group()->topLevelFolders()) {
            if (folder && folder->name() == QLatin1String(ZoteroApiSync::zoteroFilterName))
                return folder;
        }
        return nullptr;
    }

    static QStringList folderNames(const Document::Pointer &document)
    {
        QStringList names;
        for (Folder *folder : document->folders())
            names.append(folder->name());
        names.sort();
        return names;
    }

    // The MD5 of each attached file, in order.
    static QStringList fileMd5s(const Document::Pointer &document)
    {
        QStringList md5s;
        for (const DocumentFile &file : document->files()) {
            QFile read(file.localFilePath());
            md5s.append(read.open(QIODevice::ReadOnly) ? QString::fromLatin1(
                                QCryptographicHash::hash(read.readAll(), QCryptographicHash::Md5)
                                        .toHex())
                                                       : QStringLiteral("unreadable"));
        }
        return md5s;
    }

    static QString md5(const QByteArray &bytes)
    {
        return QString::fromLatin1(
                QCryptographicHash::hash(bytes, QCryptographicHash::Md5).toHex());
    }

    std::unique_ptr<RemoteDataStore> store;
    std::unique_ptr<ZoteroApiSync> sync;

private:
    QString m_userId;
    QString m_apiKey;
    QTemporaryDir m_dir;
    QString m_folder;
    Account m_account;
};
