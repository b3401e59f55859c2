#pragma once

#include <QHash>
#include <QList>
#include <QMultiHash>
#include <QPair>
#include <QSet>
#include <QString>
#include <QStringList>

#include "localData/Annotation.h"
#include "localData/MapperBase.h"
#include "localData/PdfHighlight.h"
#include "localData/PdfNote.h"
#include "localData/PdfRect.h"
#include "remote/RemoteEnums.h"
#include "shared/utils/Option.h"

// Reads and writes the PDF annotations of a library: highlights with their
// rectangles, sticky notes, their sync rows and the last-synced note texts.
// The author shown for an annotation comes from its profile row.
class AnnotationMapper : public MapperBase
{
public:
    AnnotationMapper(SqliteDatabase::Pointer database, SqlErrorHandler *errorHandler);

    QSet<QString> annotationIdsForDocument(int documentId);
    QSet<QString> annotationIdsForDocument(int documentId, Annotation::Type type);
    QSet<QString> annotationIdsForFile(const QString &fileHash);

    // Replaces every stored row of the annotation's uuid, in one transaction;
    // an invalid highlight leaves the stored rows as they are.
    void save(const Annotation::Pointer &annotation, int documentId);
    void removeLocalData(const QString &uuid);
    // Each highlight's rectangles, by highlight row id, in stored order.
    QHash<int, QList<PdfRect>> readHighlightRegions();

    // By (document id, file hash); the hashes map uuids to document ids and
    // to the objects, and an object already in them is reused.
    QMultiHash<QPair<int, QString>, PdfNote::Pointer>
    fetchAllNotes(QHash<QString, int> *documentIds, QHash<QString, PdfNote::Pointer> *notes);
    QMultiHash<QPair<int, QString>, PdfHighlight::Pointer>
    fetchAllHighlights(QHash<QString, int> *documentIds,
                       QHash<QString, PdfHighlight::Pointer> *highlights);
    QList<Annotation::Pointer> fetchNotesForFile(const QString &fileHash);
    // The text of every sticky note by file hash, each file's notes in the
    // order fetchNotesForFile gives them: one read for a whole library.
    QHash<QString, QStringList> fetchNoteTextsByFile();
    QList<Annotation::Pointer> fetchHighlightsForFile(const QString &fileHash);
    // Rewrites what can change of a stored note or highlight, a highlight's
    // rectangles included.
    void saveUpdatedNote(const Annotation::Pointer &annotation);

    void fetchSyncInfo(Annotation::Type type,
                       QHash<QString, RemoteEnums::RemoteStatusType> *statuses,
                       QHash<QString, quint64> *revisions);
    void saveNewSyncInfo(const Annotation::Pointer &annotation,
                         const RemoteEnums::RemoteStatusType &status);
    // A revision of 0 keeps the stored one; ObjectRemoved also marks the
    // annotation unlinked.
    void saveSyncInfo(const QString &uuid, Annotation::Type type,
                      RemoteEnums::RemoteStatusType status, quint64 revision);
    void saveUnlinked(const QString &uuid, Annotation::Type type);
    void removeSyncInfo(const QString &uuid, Annotation::Type type);
    void removeSyncInfo(int documentId, Annotation::Type type);
    void saveLastSyncedNote(const Annotation::Pointer &annotation, const QString &text);
    // Unset for a highlight, a missing row or a NULL text.
    Option<QString> fetchLastSyncedNote(const Annotation::Pointer &annotation);

    QString annotationTableName(Annotation::Type type) const;
    QString syncInfoTableName(Annotation::Type type) const;

private:
    void insertHighlightRects(qint64 highlightId, const QList<PdfRect> &region);
};
