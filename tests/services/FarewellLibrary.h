#pragma once

#include "common/ProfileServiceSubstitute.h"

#include "data/AnnotationMapper.h"
#include "data/Folder.h"
#include "data/Group.h"
#include "data/RemoteDataStore.h"
#include "libCorvanta/Uuid.h"
#include "localData/PdfNote.h"
#include "services/database/IDatabaseService.h"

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
        store.reset();
        IProfileService::setOverwritten({});
    }

    FarewellLibrary(const FarewellLibrary &) = delete;
    FarewellLibrary &operator=(const FarewellLibrary &) = delete;

    Group *library() const { return store->groupFromId(0); }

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
