#pragma once

#include "common/ProfileServiceSubstitute.h"
#include "data/AnnotationService.h"
#include "data/LibraryGroup.h"
#include "data/RemoteDataStore.h"
#include "data/SharedGroup.h"
#include "libCorvanta/Uuid.h"
#include "localData/PdfNote.h"
#include "pdfnet/TestPdfWriter.h"
#include "shared/account/Account.h"
#include "shared/sqlite/SqliteUtils.h"

#include <QCryptographicHash>
#include <QFile>
#include <QTemporaryDir>
#include <QUrl>

// A synced library in a temporary folder, with PDFs written here that
// documents carry, and sticky notes on them kept by the library's annotation
// service. The signed-in user is "me", through the profile substitute.
class NotesLibrary
{
public:
    NotesLibrary()
        : profiles(new ProfileServiceSubstitute(QStringLiteral("me")))
    {
        IProfileService::setOverwritten(IProfileService::Pointer(profiles));
        m_account.setProfileUuid(
                Corvanta::Uuid::createUuid().toString(Corvanta::Uuid::WithoutCurlyBrackets));
        reopen();
    }

    ~NotesLibrary()
    {
        store.reset();
        IProfileService::setOverwritten({});
    }

    // Closes the library and opens its file again, as the next run would.
    void reopen()
    {
        store.reset();
        store.reset(new RemoteDataStore(m_dir.path(), m_account));
    }

    AnnotationService *service() const { return store->annotationService(); }
    Group *library() const { return store->groupFromId(0); }

    // A PDF of three Letter pages with a sticky-note annotation on each;
    // returns its content hash, the key the notes are kept under.
    QString writePdf(const QString &name)
    {
        TestPdfWriter writer;
        for (int page = 1; page <= 3; ++page) {
            const int note = writer.addObject(
                    "<< /Type /Annot /Subtype /Text /Rect [72 700 92 720] /Contents "
                    + TestPdfWriter::textString(name + QString::number(page)) + " >>");
            writer.addPage("/Annots [" + TestPdfWriter::ref(note) + "]");
        }
        const QString path = m_dir.filePath(name + QStringLiteral(".pdf"));
        writer.save(path);
        QFile file(path);
        file.open(QIODevice::ReadOnly);
        const QString hash = QString::fromLatin1(
                QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha1).toHex());
        m_paths.insert(hash, path);
        return hash;
    }

    DocumentFile file(const QString &hash) const
    {
        return DocumentFile(hash, QUrl::fromLocalFile(m_paths.value(hash)));
    }

    Document::Pointer document(Group *group, const QString &title, const QStringList &hashes)
    {
        Document::Pointer document = Document::create();
        document->setFieldValue(DocumentEnums::TitleField, title);
        QList<DocumentFile> files;
        for (const QString &hash : hashes)
            files.append(file(hash));
        document->setFiles(files);
        group->addDocuments({document});
        return document;
    }

    SharedGroup *group(const QString &name, const QString &uuid)
    {
        auto *group = new SharedGroup(name, qobject_cast<LibraryGroup *>(library()), nullptr,
                                      store.data());
        group->setName(name);
        group->setUuid(uuid);
        store->addGroupForTests(group);
        return group;
    }

    // A note at (72, y) on a page of the document's file, kept in the store.
    Annotation::Pointer note(const Document::Pointer &document, const QString &hash, int page,
                             double y, const QString &text,
                             const QString &profile = QStringLiteral("me"))
    {
        Annotation::Pointer note(PdfNote::create(PdfPoint(page, QPointF(72, y)), hash, QString(),
                                                 QDateTime(), QDateTime(), QString(), text,
                                                 QColor(), Annotation::Linked)
                                         .data());
        note->setProfileUuid(profile);
        service()->addAnnotation(document, note);
        return note;
    }

    QVariant one(const QString &sql) const
    {
        store->commitAutoTransaction();
        return SqliteUtils::queryResultOneData(LocalDataStoreDatabase::of(store.data()), sql);
    }

    ProfileServiceSubstitute *profiles;
    QScopedPointer<RemoteDataStore> store;

private:
    // The store's own connection, for reading what reached its file.
    class LocalDataStoreDatabase : public RemoteDataStore
    {
    public:
        static SqliteDatabase::Pointer of(LocalDataStore *store)
        {
            return static_cast<LocalDataStoreDatabase *>(store)->m_database;
        }
    };

    QTemporaryDir m_dir;
    Account m_account;
    QHash<QString, QString> m_paths;
};
