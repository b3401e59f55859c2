#pragma once

#include <QHash>
#include <QObject>
#include <QSet>

#include "data/Document.h"
#include "localData/Annotation.h"
#include "localData/AnnotationObserver.h"

class AnnotationMapper;
class AnnotationSyncEngine;
class DocumentFile;
class LocalDataStore;
class StickyNoteConflictResolver;

// Every annotation of the open library, one object per uuid, with the
// document each belongs to; writes each change back through the store's
// annotation mapper and applies what the sync engine brings from the
// server. Views ask it for the annotations of a document or of a file and
// follow its signals. GUI thread only.
class RetryTimer;

class AnnotationService : public QObject, public AnnotationObserver
{
    Q_OBJECT

public:
    AnnotationService(AnnotationMapper *mapper, LocalDataStore *store, QObject *parent = nullptr);
    // Stops observing every annotation it holds.
    ~AnnotationService() override;

    // Called once, by the store, when it opens.
    void loadAll();

    Annotation::Pointer fetch(const QString &uuid) const;
    QSet<Annotation::Pointer> fetch(const QSet<QString> &uuids) const;
    QSet<Annotation::Pointer> annotationsForDocument(int documentId) const;
    // Empty for a document that was never saved.
    QSet<Annotation::Pointer> annotationsForDocument(const Document::Pointer &document) const;
    QSet<Annotation::Pointer> annotationsForFile(const QString &fileHash) const;
    QSet<Annotation::Pointer> annotationsForDocumentAndFile(const Document::Pointer &document,
                                                            const DocumentFile &file) const;

    // Refuses (and logs) a uuid already held, an unsaved document and an
    // annotation without a file.
    void addAnnotation(const Document::Pointer &document, const Annotation::Pointer &annotation);
    // Forgets the annotation and deletes its rows, without a signal; its
    // sync row stays.
    void removeLocalData(const QString &uuid);
    // False without a sync engine.
    bool isSynced(const QString &uuid) const;

    // 0 when the annotation is not held.
    int documentId(const Annotation::Pointer &annotation) const;
    // Null when the store has no such document.
    Document::Pointer document(const Annotation::Pointer &annotation) const;
    // Removes the annotations of a document that left the library.
    void documentRemoved(int documentId);

    // Null detaches the engine.
    void setSyncEngine(AnnotationSyncEngine *engine);
    AnnotationSyncEngine *syncEngine() const { return m_syncEngine; }
    // Whether an annotation a failed commit kept out of the file waits to
    // be saved again.
    bool hasKeptAnnotations() const { return !m_kept.isEmpty(); }

    void annotationModified(const QString &uuid, Annotation::ChangeDetails changeDetails) override;
    void annotationRemoved(const QString &uuid) override;

public slots:
    // The server gave a locally created annotation its final uuid.
    void changeId(const QString &oldUuid, const QString &newUuid);

signals:
    void annotationAdded(Annotation::Pointer annotation, Document::Pointer document);
    void annotationRemoved(Annotation::Pointer annotation);
    void annotationModified(Annotation::Pointer annotation);
    void conflictResolutionRequested(StickyNoteConflictResolver *resolver);

private slots:
    void addedOnServer(Annotation::Pointer annotation, Document::Pointer document);
    void updatedOnServer(Annotation::Pointer annotation);
    void removedOnServer(const QString &uuid);

private:
    enum KeptChange { KeptAdded = 0x1, KeptModified = 0x2 };
    // Called inside the transaction that carries the change: one whose
    // commit fails stays in memory, shown, and is saved again a little
    // later, then less often while the disk stays full.
    void keepIfNotSaved(const QString &uuid, int change);
    void saveKeptAnnotations();

    AnnotationMapper *m_mapper;
    LocalDataStore *m_store;
    AnnotationSyncEngine *m_syncEngine = nullptr;
    QHash<QString, Annotation::Pointer> m_annotations;
    QHash<QString, int> m_documentIds;
    QHash<QString, int> m_kept;
    RetryTimer *m_keptRetry = nullptr;
};
