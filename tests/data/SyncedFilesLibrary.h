#pragma once

#include "data/Group.h"
#include "data/RemoteDataStore.h"
#include "libCorvanta/Uuid.h"
#include "shared/account/Account.h"
#include "shared/sqlite/SqlQuery.h"
#include "shared/sqlite/SqliteUtils.h"
#include "shared/utils/SecureHash.h"

#include <QCryptographicHash>
#include <QFile>
#include <QScopedPointer>
#include <QTemporaryDir>
#include <QtTest>

// Reaches the synced store's connection and mappers.
class SyncedFilesLibraryInternals : public RemoteDataStore
{
public:
    static SqliteDatabase::Pointer database(RemoteDataStore *store)
    {
        return static_cast<SyncedFilesLibraryInternals *>(store)->m_database;
    }
    static PdfViewStateMapperImpl *viewStates(RemoteDataStore *store)
    {
        return static_cast<SyncedFilesLibraryInternals *>(store)->m_pdfViewStateMapper.data();
    }
    static DocumentMapper *documentMapper(RemoteDataStore *store)
    {
        return static_cast<SyncedFilesLibraryInternals *>(store)->m_documentMapper.data();
    }
};

// A synced library file in a temporary folder: the personal library (row 0,
// set to sync every file whatever the store created on first open)
// and a shared group "g1" (row 7, uploads on unless asked otherwise), with
// documents added through the store and their sync rows written as the sync
// would. Real attachment files lie in the same folder.
class SyncedFilesLibrary
{
public:
    explicit SyncedFilesLibrary(bool sharedGroupUploads = true)
    {
        m_account.setProfileUuid(
                Corvanta::Uuid::createUuid().toString(Corvanta::Uuid::WithoutCurlyBrackets));
        open();
        exec(QStringLiteral("INSERT OR REPLACE INTO Groups (id, remoteUuid, name, groupType, "
                            "status, access, syncPolicy, downloadFilesPolicy, uploadFilesPolicy, "
                            "isOwner, isReadOnly, isPrivate) VALUES (0, '', 'My Library', "
                            "'PersonalGroupType', 'ObjectUnchanged', 'PrivateAccess', "
                            "'SyncAllFiles', 1, 1, 1, 0, 1)"));
        // The store may have made the row itself, with its own defaults.
        exec(QStringLiteral("UPDATE Groups SET uploadFilesPolicy = 1, downloadFilesPolicy = 1 "
                            "WHERE id = 0"));
        exec(QStringLiteral("INSERT INTO Groups (id, remoteUuid, name, groupType, status, access, "
                            "syncPolicy, downloadFilesPolicy, uploadFilesPolicy, isOwner, "
                            "isReadOnly, isPrivate) VALUES (7, 'g1', 'Lab', 'SharedGroupType', "
                            "'ObjectUnchanged', 'PrivateAccess', 'SyncAllFiles', 1, %1, 1, 0, 1)")
                     .arg(sharedGroupUploads ? 1 : 0));
        reopen();
    }

    ~SyncedFilesLibrary() { store.reset(); }

    RemoteDataStore *open()
    {
        store.reset(new RemoteDataStore(m_dir.path(), m_account));
        return store.data();
    }

    // Closes the store and opens the same file again, as the next run would.
    RemoteDataStore *reopen()
    {
        if (store)
            store->commitAutoTransaction();
        store.reset();
        return open();
    }

    // A real file in the library's folder; its SHA-1 is the attachment's hash.
    DocumentFile presentFile(const QByteArray &bytes, const QString &remoteUuid = QString())
    {
        const QString path = m_dir.filePath(QStringLiteral("file-%1.pdf").arg(++m_files));
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly))
            return DocumentFile();
        file.write(bytes);
        DocumentFile attachment(hashOf(bytes), QUrl::fromLocalFile(path));
        attachment.setRemoteFileUuid(remoteUuid);
        return attachment;
    }

    // An attachment whose local file is gone.
    DocumentFile missingFile(const QByteArray &bytes, const QString &remoteUuid = QString())
    {
        DocumentFile attachment(hashOf(bytes),
                                QUrl::fromLocalFile(m_dir.filePath(QStringLiteral("gone.pdf"))));
        attachment.setRemoteFileUuid(remoteUuid);
        return attachment;
    }

    // An attachment that lies only on the server.
    static DocumentFile remoteOnlyFile(const QByteArray &bytes, const QString &remoteUuid)
    {
        DocumentFile attachment(hashOf(bytes));
        attachment.setRemoteFileUuid(remoteUuid);
        return attachment;
    }

    static QString hashOf(const QByteArray &bytes)
    {
        return SecureHash(QCryptographicHash::Sha1).hash(bytes);
    }

    // Adds a document to the library with its sync row: in group row
    // groupId, with the server uuid (none: not yet uploaded). Returns its id.
    int addDocument(const QString &title, const QList<DocumentFile> &files, int groupId = 0,
                    const QString &remoteUuid = QString())
    {
        Document::Pointer document = Document::create();
        document->setFieldValue(DocumentEnums::TitleField, title);
        document->setFiles(files);
        store->groupFromId(0)->addDocuments({document});
        const int id = store->idFromDocument(document);
        // The store has written its own row (created, personal library):
        // this one takes its place.
        SqlQuery removal(database(), nullptr);
        removal.prepare(QStringLiteral("DELETE FROM RemoteDocuments WHERE documentId = :id"));
        removal.bindValue(":id", id);
        if (!removal.exec())
            return 0;
        SqlQuery query(database(), nullptr);
        query.prepare(QStringLiteral("INSERT INTO RemoteDocuments (documentId, "
                                     "remoteUuid, groupId, status, inTrash) VALUES (:id, :uuid, "
                                     ":group, :status, 0)"));
        query.bindValue(":id", id);
        query.bindValue(":uuid", remoteUuid.isEmpty() ? QVariant() : QVariant(remoteUuid));
        query.bindValue(":group", groupId);
        query.bindValue(":status",
                        remoteUuid.isEmpty() ? QStringLiteral("ObjectCreated")
                                             : QStringLiteral("ObjectUnchanged"));
        if (!query.exec())
            return 0;
        return id;
    }

    Document::Pointer document(int id) const { return store->documentFromId(id); }

    SqliteDatabase::Pointer database() const
    {
        return SyncedFilesLibraryInternals::database(store.data());
    }
    bool exec(const QString &sql) const { return SqliteUtils::exec(database(), sql); }
    QVariant one(const QString &sql) const
    {
        store->commitAutoTransaction();
        return SqliteUtils::queryResultOneData(database(), sql);
    }

    QString folder() const { return m_dir.path(); }

    QScopedPointer<RemoteDataStore> store;

private:
    QTemporaryDir m_dir;
    Account m_account;
    int m_files = 0;
};
