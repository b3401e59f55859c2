#pragma once

#include "data/Folder.h"
#include "data/LibraryGroup.h"
#include "data/RemoteDataStore.h"
#include "data/ServiceScheduler.h"
#include "data/SharedGroup.h"
#include "importExport/BibtexSyncService.h"
#include "libCorvanta/Uuid.h"
#include "services/database/IDatabaseService.h"
#include "shared/account/Account.h"
#include "shared/jobs/HandOverOrder.h"
#include "shared/settings/Settings.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QScopedPointer>
#include <QTemporaryDir>
#include <QtTest>

#include <atomic>

#include <sys/inotify.h>
#include <unistd.h>

// A synced library store whose look-up by uuid can be made to miss one
// document of a group, or to find one that no group lists.
class BibtexSyncStore : public RemoteDataStore
{
public:
    using RemoteDataStore::RemoteDataStore;

    Document::Pointer documentFromUuid(const QString &uuid) override
    {
        if (!vanished.isEmpty() && uuid == vanished)
            return {};
        if (orphan && uuid == orphan->fieldValue<QString>(DocumentEnums::UuidField))
            return orphan;
        return RemoteDataStore::documentFromUuid(uuid);
    }

    QString vanished;
    Document::Pointer orphan;
};

// What happens to the files of one folder, as the kernel reports it:
// "written NAME", "moved from NAME", "moved to NAME", "deleted NAME".
class BibtexSyncFolderEvents
{
public:
    explicit BibtexSyncFolderEvents(const QString &folder)
        : m_fd(inotify_init1(IN_NONBLOCK | IN_CLOEXEC))
    {
        inotify_add_watch(m_fd, QFile::encodeName(folder).constData(),
                          IN_CLOSE_WRITE | IN_MOVED_FROM | IN_MOVED_TO | IN_DELETE);
    }
    ~BibtexSyncFolderEvents() { ::close(m_fd); }

    BibtexSyncFolderEvents(const BibtexSyncFolderEvents &) = delete;
    BibtexSyncFolderEvents &operator=(const BibtexSyncFolderEvents &) = delete;

    // The events since the last call, in order.
    QStringList take()
    {
        QStringList events;
        alignas(inotify_event) char buffer[8192];
        for (;;) {
            const ssize_t size = ::read(m_fd, buffer, sizeof buffer);
            if (size <= 0)
                break;
            for (char *at = buffer; at < buffer + size;) {
                const auto *event = reinterpret_cast<const inotify_event *>(at);
                const QString name = event->len ? QFile::decodeName(event->name) : QString();
                if (event->mask & IN_CLOSE_WRITE)
                    events << QStringLiteral("written ") + name;
                if (event->mask & IN_MOVED_FROM)
                    events << QStringLiteral("moved from ") + name;
                if (event->mask & IN_MOVED_TO)
                    events << QStringLiteral("moved to ") + name;
                if (event->mask & IN_DELETE)
                    events << QStringLiteral("deleted ") + name;
                at += sizeof(inotify_event) + event->len;
            }
        }
        return events;
    }

    // The files that a run put in place, in order.
    QStringList replaced()
    {
        return take()
                .filter(QStringLiteral("moved to "))
                .replaceInStrings(QStringLiteral("moved to "), QString());
    }

private:
    int m_fd;
};

// A synced library with the personal library and a shared group "Lab",
// made the open library, the real service scheduler on its own thread
// running a BibTeX sync service, and a sync folder a/b/sync inside a
// temporary folder that the first run creates. The service's quiet time is
// measured on a clock that only the test moves.
class BibtexSyncFixture
{
    // First: the store closes its file before the folder goes.
    QTemporaryDir m_libraryDir;
    Account m_account;
    QElapsedTimer m_realTime;
    std::atomic<bool> m_released {false};

public:
    BibtexSyncFixture()
    {
        m_account.setProfileUuid(
                Corvanta::Uuid::createUuid().toString(Corvanta::Uuid::WithoutCurlyBrackets));
        store.reset(new BibtexSyncStore(m_libraryDir.path(), m_account));
        IDatabaseService::instance()->setDataStore(
                QSharedPointer<DataStore>(store.data(), [](DataStore *) {}));
        library = store->groupFromId(0);
        lab = addGroup(QStringLiteral("Lab"));
        syncFolder = root.filePath(QStringLiteral("a/b/sync"));
        scheduler.reset(new ServiceScheduler);
        scheduler->setDataStore(store.data());
        service = new BibtexSyncService;
        m_realTime.start();
        service->setUpdateClock(
                [this] { return now.load() + (m_released ? m_realTime.elapsed() : 0); });
        scheduler->addService(service);
    }

    ~BibtexSyncFixture()
    {
        // A run still waiting (a test that failed half-way) must come, or
        // the scheduler would wait for the service for ever.
        m_released = true;
        scheduler.reset();
        IDatabaseService::instance()->setDataStore({});
    }

    BibtexSyncFixture(const BibtexSyncFixture &) = delete;
    BibtexSyncFixture &operator=(const BibtexSyncFixture &) = delete;

    SharedGroup *addGroup(const QString &name)
    {
        auto *group = new SharedGroup(name, qobject_cast<LibraryGroup *>(library), nullptr,
                                      store.data());
        group->setName(name);
        store->addGroupForTests(group);
        return group;
    }

    static Folder *addFolder(Group *group, const QString &name)
    {
        auto *folder = new Folder(name, nullptr, group, nullptr, false);
        group->addFolders({folder});
        return folder;
    }

    static Document::Pointer add(Group *group, const QString &title, const QString &key,
                                 Folder *folder = nullptr)
    {
        Document::Pointer document = Document::create();
        document->setFieldValue(DocumentEnums::TitleField, title);
        document->setFieldValue(DocumentEnums::CitationKeyField, key);
        group->addDocuments({document});
        if (folder)
            document->addToFolder(folder);
        return document;
    }

    static void setAuthor(const Document::Pointer &document, const QString &family, int year)
    {
        document->setFieldValue(DocumentEnums::AuthorsField,
                                QVariant::fromValue(QList<QStringList> {{"Ann", family}}));
        document->setFieldValue(DocumentEnums::YearField, year);
    }

    // Stores the three settings and tells the service, as the preference
    // page does.
    void configure(const QString &mode, const QString &path, bool enabled = true)
    {
        Settings *settings = store->settings();
        settings->setValue(Settings::BibtexSync_SyncMode, mode);
        settings->setValue(Settings::BibtexSync_Path, path);
        settings->setValue(Settings::BibtexSync_Enabled, enabled);
        scheduler->notifySettingsChanged(service);
    }
    void configure(const QString &mode) { configure(mode, syncFolder); }

    // Waits until every notification has reached the service, then steps
    // the clock past the quiet time until the run it scheduled has ended.
    bool settle()
    {
        if (!TestTime::waitFor([this] { return scheduler->pendingChangeCount() == 0; }, 10000))
            return false;
        for (int attempt = 0; attempt < 40; ++attempt) {
            now += 1000;
            if (TestTime::waitFor([this] { return service->isIdle(); }, 300))
                return true;
        }
        return false;
    }

    // Runs `call` on the service's thread and waits for it to end, with the
    // hand-over both ways marked for the thread sanitizer.
    template<typename Call>
    void onServiceThread(Call call)
    {
        HandOverOrder::post(service, [&] {
            QMetaObject::invokeMethod(
                    service,
                    [&] {
                        call();
                        HandOverOrder::sent(service);
                    },
                    Qt::BlockingQueuedConnection);
        });
        HandOverOrder::received(service);
    }

    // Only lets the notifications arrive; the clock stands still.
    bool deliver()
    {
        return TestTime::waitFor([this] { return scheduler->pendingChangeCount() == 0; }, 10000);
    }

    // Names from outside may start with a dot.
    QStringList files() const
    {
        return QDir(syncFolder).entryList(QDir::Files | QDir::Hidden, QDir::Name);
    }
    QString read(const QString &name) const
    {
        QFile file(QDir(syncFolder).filePath(name));
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }

    QTemporaryDir root;
    QString syncFolder;
    std::atomic<qint64> now {0};
    QScopedPointer<BibtexSyncStore> store;
    Group *library = nullptr;
    SharedGroup *lab = nullptr;
    QScopedPointer<ServiceScheduler> scheduler;
    BibtexSyncService *service = nullptr;
};
