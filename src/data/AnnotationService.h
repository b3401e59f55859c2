#pragma once

#include <QHash>
#include <QObject>
#include <QSet>

#include "data/Document.h"
#include "localData/Annotation.h"
#include "localData/AnnotationObserver.h"

// Every annotation of the open library, one object per uuid, with the
// document each belongs to. Views ask it for the annotations of a document
// or of a file and follow its signals. GUI thread only.
//
// The database side (the annotation mapper, loading at open) and the sync
// engine attach to this later; for now the annotations live in memory.
class AnnotationService : public QObject, public AnnotationObserver
{
    Q_OBJECT

public:
    explicit AnnotationService(QObject *parent = nullptr);
    // Stops observing every annotation it holds.
    ~AnnotationService() override;

    Annotation::Pointer fetch(const QString &uuid) const;
    QSet<Annotation::Pointer> fetch(const QSet<QString> &uuids) const;
    QSet<Annotation::Pointer> annotationsForDocument(int documentId) const;
    // Empty for a document that was never saved.
    QSet<Annotation::Pointer> annotationsForDocument(const Document::Pointer &document) const;
    QSet<Annotation::Pointer> annotationsForFile(const QString &fileHash) const;

    // Refuses (and logs) a uuid already held, an unsaved document and an
    // annotation without a file.
    void addAnnotation(const Document::Pointer &document, const Annotation::Pointer &annotation);
    // Forgets the annotation without a signal.
    void removeLocalData(const QString &uuid);

    // 0 when the annotation is not held.
    int documentId(const Annotation::Pointer &annotation) const;
    // Null when the document is not known.
    Document::Pointer document(const Annotation::Pointer &annotation) const;

    void annotationModified(const QString &uuid, Annotation::ChangeDetails changeDetails) override;
    void annotationRemoved(const QString &uuid) override;

signals:
    void annotationAdded(Annotation::Pointer annotation, Document::Pointer document);
    void annotationRemoved(Annotation::Pointer annotation);
    void annotationModified(Annotation::Pointer annotation);

private:
    QHash<QString, Annotation::Pointer> m_annotations;
    QHash<QString, int> m_documentIds;
    QHash<int, Document::Pointer> m_documents;
};
