#pragma once

#include "common/ProfileServiceSubstitute.h"

#include "data/AnnotationMapper.h"
#include "data/DocumentMapper.h"
#include "data/Group.h"
#include "data/RemoteDataStore.h"
#include "libCorvanta/Uuid.h"
#include "localData/PdfHighlight.h"
#include "localData/PdfNote.h"
#include "services/annotations/AnnotationsService.h"
#include "services/database/IDatabaseService.h"
#include "shared/sqlite/SqliteUtils.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

// The internals of the synced store that the fixture writes through.
class AnnotationLibraryInternals : public RemoteDataStore
{
public:
    static SqliteDatabase::Pointer database(LocalDataStore *store)
    {
        return static_cast<AnnotationLibraryInternals *>(store)->m_database;
    }
    static AnnotationMapper *annotationMapper(LocalDataStore *store)
    {
        return static_cast<AnnotationLibraryInternals *>(store)->m_annotationMapper.data();
    }
};

// A synced library file with a shared group "g1" (document "A", server id
// "rdoc-a"), the personal library (document "B", "rdoc-b", and "C", never
// synced), a note and a highlight on A, a highlight on B, a note on C and a
// note whose document is missing; the user is "me". open() makes it the
// library of the database holder, which the annotations service follows.
class AnnotationLibrary
{
public:
    AnnotationLibrary()
    {
        IProfileService::setOverwritten(
                IProfileService::Pointer(new ProfileServiceSubstitute(QStringLiteral("me"))));
        m_account.setProfileUuid(
                Corvanta::Uuid::createUuid().toString(Corvanta::Uuid::WithoutCurlyBrackets));
        populate();
    }

    ~AnnotationLibrary()
    {
        IDatabaseService::instance()->setDataStore({});
        IDatabaseService::instance()->setDatabase({});
        store.reset();
        IProfileService::setOverwritten({});
    }

    // Opens the file as the synced store and waits until the service has
    // loaded what it tracks.
    void open()
    {
        IDatabaseService::instance()->setDataStore({});
        store.reset();
        store = QSharedPointer<RemoteDataStore>(new RemoteDataStore(m_dir.path(), m_account));
        IDatabaseService::instance()->setDataStore(store);
        QCoreApplication::processEvents(); // the service follows queued
    }

    SqliteDatabase::Pointer database() const
    {
        return AnnotationLibraryInternals::database(store.data());
    }
    QVariant one(const QString &sql) const
    {
        return SqliteUtils::queryResultOneData(database(), sql);
    }

    Document::Pointer document(const QString &title) const
    {
        return store->documentFromId(m_ids.value(title));
    }

    // The service's record of the uuid, when it tracks one.
    static Option<RemoteAnnotation> tracked(const QString &uuid)
    {
        const AnnotationsService::Pointer service = AnnotationsService::instance();
        QSignalSpy found(service.data(), &AnnotationsService::getAnnotationResult);
        service->getAnnotation(uuid);
        if (found.isEmpty())
            return {};
        return found.first().at(1).value<RemoteAnnotation>();
    }

    static Annotation::Pointer note(const QString &uuid,
                                    const QString &hash = QStringLiteral("hash-1"),
                                    const QString &profile = QStringLiteral("me"))
    {
        Annotation::Pointer note = PdfNote::create(
                PdfPoint(1, QPointF(10, 20)), hash, QString(), QDateTime(), QDateTime(), uuid,
                QStringLiteral("a note"), QColor(), Annotation::Linked);
        note->setProfileUuid(profile);
        return note;
    }

    static Annotation::Pointer highlight(const QString &uuid)
    {
        return PdfHighlight::create({PdfRect(1, QRectF(1, 2, 30, 10))}, QStringLiteral("hash-1"),
                                    QString(), QDateTime(), Annotation::Linked, uuid, QColor());
    }

    QSharedPointer<RemoteDataStore> store;

private:
    void populate()
    {
        store = QSharedPointer<RemoteDataStore>(new RemoteDataStore(m_dir.path(), m_account));
        QVERIFY(SqliteUtils::exec(
                database(),
                QStringLiteral(
                        "INSERT INTO Groups (id, remoteUuid, name, groupType, status, access, "
                        "syncPolicy, downloadFilesPolicy, uploadFilesPolicy, isOwner, "
                        "isReadOnly, isPrivate) VALUES (7, 'g1', 'Group', 'SharedGroupType', "
                        "'ObjectUnchanged', 'PrivateAccess', 'SyncAllFiles', 0, 0, 1, 0, 1)")));
        QHash<QString, int> &ids = m_ids;
        for (const QString &title :
             {QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")}) {
            Document::Pointer document = Document::create();
            document->setFieldValue(DocumentEnums::TitleField, title);
            store->groupFromId(0)->addDocuments({document});
            ids.insert(title, document->id());
        }
        // The rows the store wrote for the new documents give way to these:
        // C is left without one, outside every group.
        QVERIFY(SqliteUtils::exec(database(), QStringLiteral("DELETE FROM RemoteDocuments")));
        const QList<QStringList> rows {{"A", "7", "rdoc-a"}, {"B", "0", "rdoc-b"}};
        for (const QStringList &row : rows) {
            QVERIFY(SqliteUtils::exec(
                    database(),
                    QStringLiteral("INSERT INTO RemoteDocuments (documentId, remoteUuid, groupId, "
                                   "status, inTrash) VALUES (%1, '%2', %3, 'ObjectUnchanged', 0)")
                            .arg(ids.value(row.at(0)))
                            .arg(row.at(2), row.at(1))));
        }
        AnnotationMapper mapper(database(), store.data());
        const Annotation::Pointer noteA = note(QStringLiteral("note-a"));
        mapper.save(noteA, ids.value(QStringLiteral("A")));
        mapper.save(highlight(QStringLiteral("highlight-a")), ids.value(QStringLiteral("A")));
        mapper.save(highlight(QStringLiteral("highlight-b")), ids.value(QStringLiteral("B")));
        mapper.save(note(QStringLiteral("note-c")), ids.value(QStringLiteral("C")));
        // A note whose document row is gone: only without the key checks.
        store->commitAutoTransaction();
        QVERIFY(SqliteUtils::exec(database(), QStringLiteral("PRAGMA foreign_keys = OFF")));
        mapper.save(note(QStringLiteral("note-lost")), 999);
        store->commitAutoTransaction();
        QVERIFY(SqliteUtils::exec(database(), QStringLiteral("PRAGMA foreign_keys = ON")));
        mapper.saveNewSyncInfo(noteA, RemoteEnums::ObjectUnchanged);
        mapper.saveSyncInfo(QStringLiteral("note-a"), Annotation::NoteType,
                            RemoteEnums::ObjectUnchanged, 1234);
        store->commitAutoTransaction();
        store.reset();
    }

    QTemporaryDir m_dir;
    Account m_account;
    QHash<QString, int> m_ids;
};
