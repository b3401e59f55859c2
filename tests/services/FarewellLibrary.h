/*
 * Sets up a throwaway library in a temporary directory, makes it the one the database holder
 * serves, and turns an export of it into a list of plain strings. A test builds the library, fills
 * it through the add helpers, may link Zotero credentials for a scope, and then runs the export.
 * The export gets no library as an argument and finds it through IDatabaseService, so the library
 * object has to outlive the run. The holder and the profile service are process-wide, so two of
 * these libraries must not overlap.
 */
#pragma once

#include "common/ProfileServiceSubstitute.h"
#include "common/TestTime.h"
#include "common/ZoteroWebLibrary.h"

#include "data/AnnotationMapper.h"
#include "data/Folder.h"
#include "data/Group.h"
#include "data/RemoteDataStore.h"
#include "libCorvanta/Uuid.h"
#include "localData/PdfNote.h"
#include "services/database/IDatabaseService.h"
#include "services/farewell/FarewellNotifier.h"
#include "services/farewell/FarewellService.h"
#include "services/farewell/Fareweller.h"
#include "shared/settings/Settings.h"

#include <QTemporaryDir>
#include <QtTest>

// A library file opened as the program opens it, made the library of the
// database holder, with helpers to file documents, folders, attached files
// and sticky notes into the personal library.
class FarewellLibrary
{
public:
    FarewellLibrary()
    {
        IProfileService::setOverwritten(
                IProfileService::Pointer(new ProfileServiceSubstitute(QStringLiteral("me"))));
        m_account.setProfileUuid(
                Corvanta::Uuid::createUuid().toString(Corvanta::Uuid::WithoutCurlyBrackets));
        store = QSharedPointer<RemoteDataStore>(new RemoteDataStore(m_dir.path(), m_account));
        IDatabaseService::instance()->setDataStore(store);
    }

    ~FarewellLibrary()
    {
        IDatabaseService::instance()->setErrorHandler(nullptr);
        IDatabaseService::instance()->setDataStore({});
        IDatabaseService::instance()->setDatabase({});
        // The members declared after the store, m_dir among them, are destroyed before it.
        // Dropping the store here releases this hold on the library file before its directory is
        // deleted.
        store.reset();
        IProfileService::setOverwritten({});
    }

    FarewellLibrary(const FarewellLibrary &) = delete;
    FarewellLibrary &operator=(const FarewellLibrary &) = delete;

    Group *library() const { return store->groupFromId(0); }

    // Title and type are set before the group receives the document, so the add already sees both.
    Document::Pointer addDocument(const QString &title,
                                  DocumentEnums::Type type = DocumentEnums::JournalArticle)
    {
        Document::Pointer document = Document::create();
        document->setFieldValue(DocumentEnums::TitleField, title);
        document->setType(type);
        library()->addDocuments({document});
        return document;
    }

    Folder *addFolder(const QString &name, Folder *parent = nullptr)
    {
        auto *folder = new Folder(name, parent, library(), store.data(), false);
        library()->addFolders({folder});
        return folder;
    }

    static DocumentFile file(const QString &hash, const QString &path)
    {
        return DocumentFile(hash, path.isEmpty() ? QUrl() : QUrl::fromLocalFile(path));
    }

    // The document must have been added first, because the note is saved under its id. The mapper
    // takes the database from the holder but the store from this object, so both must still belong
    // to the same library.
    void addStickyNote(const Document::Pointer &document, const QString &hash, const QString &text)
    {
        AnnotationMapper mapper(IDatabaseService::instance()->database(), store.data());
        const Annotation::Pointer note = PdfNote::create(
                PdfPoint(1, QPointF(10, 20)), hash, QString(), QDateTime(), QDateTime(),
                Corvanta::Uuid::createUuid().toString(), text, QColor(), Annotation::Linked);
        note->setProfileUuid(QStringLiteral("me"));
        mapper.save(note, document->id());
    }

    QSharedPointer<RemoteDataStore> store;

private:
    QTemporaryDir m_dir;
    Account m_account;
};

// The stand-in's credentials in the library's settings, as after the user
// linked the account; gone again with the object, also when a check fails.
class FarewellZoteroCredentials
{
public:
    FarewellZoteroCredentials(DataStore *store, const ZoteroWebLibrary &zotero)
        : m_store(store)
    {
        m_store->writeSetting(Settings::Zotero_ApiUserId, zotero.userId());
        m_store->writeSetting(Settings::Zotero_ApiKey, zotero.apiKey().toUtf8());
    }
    ~FarewellZoteroCredentials()
    {
        // Empty values are written, so credentials that were in the settings before this object
        // are not restored. The store is held by plain pointer and must still exist here.
        m_store->writeSetting(Settings::Zotero_ApiUserId, QVariant());
        m_store->writeSetting(Settings::Zotero_ApiKey, QVariant());
    }
    FarewellZoteroCredentials(const FarewellZoteroCredentials &) = delete;
    FarewellZoteroCredentials &operator=(const FarewellZoteroCredentials &) = delete;

private:
    DataStore *m_store;
};

// Runs one export of the database holder's library on the program's export
// thread and returns what its notifier said on this thread, as the Zotero
// page hears it: "success: ..." or "error: ...", then "done".
inline QStringList farewellRunExport(int timeoutMs = 120000)
{
    std::shared_ptr<Fareweller> worker = FarewellService::instance()->createWorker();
    QStringList said;
    // The listener lives on this thread, so signals emitted on another thread are queued and the
    // lambdas run here, inside the wait below. It is declared after the list and destroyed first,
    // which cuts the connections before the list they append to goes away.
    QObject listener;
    QObject::connect(worker->notifier(), &FarewellNotifier::error, &listener,
                     [&](const QString &text) { said.append("error: " + text); });
    QObject::connect(worker->notifier(), &FarewellNotifier::success, &listener,
                     [&](const QString &text) { said.append("success: " + text); });
    QObject::connect(worker->notifier(), &FarewellNotifier::done, &listener,
                     [&] { said.append(QStringLiteral("done")); });
    worker->start();
    // The wait holds no reference to the worker, so the run goes on without this function keeping
    // it alive.
    worker.reset();
    if (!QTest::qWaitFor([&] { return said.contains(QStringLiteral("done")); },
                         TestTime::scaled(timeoutMs)))
        said.append(QStringLiteral("timeout"));
    return said;
}
