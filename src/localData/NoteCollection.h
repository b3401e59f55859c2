#pragma once

#include "data/Document.h"
#include "localData/AnnotationCollection.h"

class AnnotationService;

// The annotations of one document, or of one of its attached files, for the
// notes list and the PDF viewer. It follows the annotation store, hides the
// annotations of other documents that are in the Trash (counting the hidden
// sticky notes) and names the group each annotation comes from.
class NoteCollection : public AnnotationCollection
{
    Q_OBJECT

public:
    enum FilterFlag { ShowNotes = 1, ShowHighlights = 2 };
    Q_DECLARE_FLAGS(FilterFlags, FilterFlag)

    explicit NoteCollection(QObject *parent = nullptr);
    ~NoteCollection() override;

    // Keeps the current members and collects again.
    void setAnnotationService(AnnotationService *service);
    // Starts over (also for the same document), then collects.
    void setDocument(const Document::Pointer &document);
    // With a hash, the annotations of every document attached to that file.
    void setFileHash(const QString &hash);
    // Members the new filter would not take stay until the store drops them.
    void setFilter(NoteCollection::FilterFlags filter);
    int hiddenNoteCount() const { return m_hiddenNoteCount; }

    QString sourceName(const Annotation::Pointer &annotation) const override;
    QString sourceId(const Annotation::Pointer &annotation) const override;
    // 0 no group, 1 the personal library, 2 any other group.
    int sourceType(const Annotation::Pointer &annotation) const override;

    void update();

signals:
    void beginBatch();
    void endBatch();
    void reset();
    void hiddenCountChanged(int newCount);

private slots:
    void annotationAdded(const Annotation::Pointer &annotation, const Document::Pointer &document);

private:
    // Puts the annotations of source into target, except those of other
    // documents in the Trash; returns how many hidden ones are notes.
    int addAnnotations(QSet<Annotation::Pointer> *target,
                       const QSet<Annotation::Pointer> &source) const;
    bool passesFilter(const Annotation::Pointer &annotation) const;
    void startOver();

    AnnotationService *m_service = nullptr;
    Document::Pointer m_document;
    QString m_fileHash;
    int m_hiddenNoteCount = 0;
    FilterFlags m_filter = ShowNotes;
};

Q_DECLARE_OPERATORS_FOR_FLAGS(NoteCollection::FilterFlags)
