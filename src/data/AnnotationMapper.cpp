/*
 * Stores notes and highlights in SQLite and reads them back as annotation objects. Each kind has
 * its own table, plus a second one with the synchronization status and revision; the annotation's
 * uuid links the two. Highlights also own rows in FileHighlightRects, tied to the row id of the
 * highlight and not to its uuid. The bulk loads fill hashes that the caller passes in and reuse
 * objects already there, while the one-file loads create new objects on each call. Authors are
 * resolved on loading from the stored name or the joined profile.
 */
#include "AnnotationMapper.h"

#include <QObject>

#include "data/StoredEnumText.h"
#include "shared/log/ApplicationLog.h"
#include "shared/sqlite/SqlQuery.h"
#include "shared/sqlite/SqlTransaction.h"
#include "shared/text/DateUtils.h"

namespace {

// Evaluated at each call rather than held in a static, so that the translators installed by then
// are used.
QString deletedUserName()
{
    return QObject::tr("Deleted User");
}

// The author of the bulk loads.
QString bulkAuthorName(const QString &author, const QString &firstName, const QString &lastName,
                       bool profileFound, bool isSelf)
{
    // The order decides: a stored name wins, then a missing profile is reported, and only then is
    // the profile's name used. The user's own annotations and nameless profiles yield a null
    // string. With no stored author and a profile "Ann" "Lee", the result is "Ann Lee", but null
    // when isSelf is set.
    if (!author.isEmpty())
        return author;
    if (!profileFound)
        return deletedUserName();
    if (isSelf || (firstName.isEmpty() && lastName.isEmpty()))
        return QString();
    return QStringLiteral("%1 %2").arg(firstName, lastName);
}

// The author of the one-file loads.
QString resolveAuthorName(const QString &author, const QString &firstName, const QString &lastName,
                          bool profileFound)
{
    // Unlike bulkAuthorName(), this has no isSelf case: the user's own profile "Ann" "Lee" gives
    // "Ann Lee" here and a null string there. The rest of the order is the same.
    if (!author.isEmpty())
        return author;
    if (!profileFound)
        return deletedUserName();
    if (!firstName.isEmpty() || !lastName.isEmpty())
        return firstName + QLatin1Char(' ') + lastName;
    return QString();
}

// Text that QColor cannot parse, an empty column included, falls back to the default color, so a
// loaded annotation gets a valid color in either case.
QColor storedColor(const QVariant &value)
{
    QColor color;
    color.setNamedColor(value.toString());
    return color.isValid() ? color : Annotation::defaultColor();
}

// Counterpart of the toUTC() calls made when times are bound: the columns hold UTC, and reading
// them as local time would shift them.
QDateTime storedTime(const QVariant &value)
{
    return DateUtils::utcTimeStampStringToDateTime(value);
}

Annotation::LinkStatus linkStatusOf(const QVariant &unlinked)
{
    return unlinked.toBool() ? Annotation::Unlinked : Annotation::Linked;
}

} // namespace

AnnotationMapper::AnnotationMapper(SqliteDatabase::Pointer database, SqlErrorHandler *errorHandler)
    : MapperBase(database, errorHandler)
{ }

// A table name cannot be bound as a parameter, so callers insert it into the SQL text. It comes
// from this fixed set, never from data. A type outside the enum gives a null name, with which no
// valid statement results.
QString AnnotationMapper::annotationTableName(Annotation::Type type) const
{
    switch (type) {
    case Annotation::HighlightType:
        return QStringLiteral("FileHighlights");
    case Annotation::NoteType:
        return QStringLiteral("FileNotes");
    }
    return QString();
}

// Must cover the same types as annotationTableName(): removeSyncInfo() for a document combines
// both names in one statement.
QString AnnotationMapper::syncInfoTableName(Annotation::Type type) const
{
    switch (type) {
    case Annotation::HighlightType:
        return QStringLiteral("RemoteFileHighlights");
    case Annotation::NoteType:
        return QStringLiteral("RemoteFileNotes");
    }
    return QString();
}

// Notes and highlights are queried one after the other. If one query fails, its part is empty and
// the other's ids are still returned.
QSet<QString> AnnotationMapper::annotationIdsForDocument(int documentId)
{
    return annotationIdsForDocument(documentId, Annotation::HighlightType)
            .unite(annotationIdsForDocument(documentId, Annotation::NoteType));
}

// A failed query and a document without annotations both give an empty set; the caller cannot tell
// them apart.
QSet<QString> AnnotationMapper::annotationIdsForDocument(int documentId, Annotation::Type type)
{
    QSet<QString> ids;
    SqlQuery *query
            = cachedQuery(QStringLiteral("SELECT uuid FROM %1 WHERE documentId = :documentId")
                                  .arg(annotationTableName(type)));
    query->bindValue(":documentId", documentId);
    if (!query->exec())
        return ids;
    while (query->next())
        ids.insert(query->value(0).toString());
    return ids;
}

// UNION covers both kinds in one statement. The placeholder stands in it twice under one name, so
// a single bind serves both halves.
QSet<QString> AnnotationMapper::annotationIdsForFile(const QString &fileHash)
{
    QSet<QString> ids;
    SqlQuery *query
            = cachedQuery(QStringLiteral("SELECT uuid FROM FileNotes WHERE fileHash = :hash UNION "
                                         "SELECT uuid FROM FileHighlights WHERE fileHash = :hash"));
    query->bindValue(":hash", fileHash);
    if (!query->exec())
        return ids;
    while (query->next())
        ids.insert(query->value(0).toString());
    return ids;
}

// Replaces rather than updates: any rows with this uuid are deleted and a new one is inserted. The
// new row gets a new id, and baseNote, which the INSERT does not name, takes its column default.
// So saveLastSyncedNote() has to come after save(), not before it.
void AnnotationMapper::save(const Annotation::Pointer &annotation, int documentId)
{
    if (!annotation) {
        LOG << "ASSERT: (annotation.data() != 0)";
        return;
    }
    // Checked before anything is deleted: an invalid highlight must not cost
    // the stored one.
    if (annotation->type() == Annotation::HighlightType && !annotation->isValid()) {
        LOG << "ASSERT: (highlight->isValid())";
        return;
    }
    // Delete and insert share one transaction, so that a failed insert brings the deleted rows
    // back.
    SqlTransaction transaction(database());
    removeLocalData(annotation->uuid());

    if (annotation->type() == Annotation::NoteType) {
        SqlQuery *insert = cachedQuery(QStringLiteral(
                "INSERT INTO FileNotes (author, uuid, documentId, fileHash, page, x, y, note, "
                "createdTime, modifiedTime, unlinked, color, profileUuid) VALUES (:author, :uuid, "
                ":documentId, :hash, :pageNumber, :x, :y, :note, :createdTime, :modifiedTime, "
                ":unlinked, :color, :profileUuid)"));
        // Bound by name, so the order of these calls is free, but each placeholder in the SQL
        // needs its bind.
        insert->bindValue(":documentId", documentId);
        insert->bindValue(":hash", annotation->fileHash());
        insert->bindValue(":uuid", annotation->uuid());
        insert->bindValue(":author", annotation->author());
        insert->bindValue(":createdTime", annotation->creationTime().toUTC());
        insert->bindValue(":unlinked", annotation->isUnlinked());
        insert->bindValue(":color", annotation->color(false).name());
        insert->bindValue(":profileUuid", annotation->profileUuid());
        const QString note = annotation->note();
        // Qt distinguishes a null string from an empty one. A note without text is therefore bound
        // as a non-null string; saveUpdatedNote() does the same.
        insert->bindValue(":note", note.isNull() ? QString(QLatin1String("")) : note);
        insert->bindValue(":pageNumber", annotation->position().pageNumber());
        insert->bindValue(":x", annotation->position().point().x());
        insert->bindValue(":y", annotation->position().point().y());
        insert->bindValue(":modifiedTime", annotation->modificationTime().toUTC());
        if (!insert->exec())
            transaction.rollback();
    } else if (annotation->type() == Annotation::HighlightType) {
        SqlQuery *insert = cachedQuery(QStringLiteral(
                "INSERT INTO FileHighlights (author, uuid, documentId, fileHash, createdTime, "
                "unlinked, color, profileUuid) VALUES (:author, :uuid, :documentId, :hash, "
                ":createdTime, :unlinked, :color, :profileUuid)"));
        insert->bindValue(":author", annotation->author());
        insert->bindValue(":uuid", annotation->uuid());
        insert->bindValue(":documentId", documentId);
        insert->bindValue(":hash", annotation->fileHash());
        insert->bindValue(":createdTime", annotation->creationTime().toUTC());
        insert->bindValue(":unlinked", annotation->isUnlinked());
        insert->bindValue(":color", annotation->color(false).name());
        insert->bindValue(":profileUuid", annotation->profileUuid());
        // The row id must be read right after the insert: the rectangles are inserted next, and
        // each of them changes the last id.
        if (insert->exec())
            insertHighlightRects(database()->lastInsertRowId(), annotation->region());
        else
            transaction.rollback();
    }
    transaction.end();
}

// Appends only. Rectangles already stored for the highlight stay, so a caller that replaces a
// region deletes them first. Both callers hold a transaction open around it.
void AnnotationMapper::insertHighlightRects(qint64 highlightId, const QList<PdfRect> &region)
{
    SqlQuery *insert = cachedQuery(
            QStringLiteral("INSERT INTO FileHighlightRects (highlightId, page, x1, y1, x2, y2) "
                           "VALUES (:highlightId, :pageNumber, :x1, :y1, :x2, :y2)"));
    // Bound once before the loop; the value stays bound while the other placeholders change with
    // each rectangle.
    insert->bindValue(":highlightId", highlightId);
    for (const PdfRect &rect : region) {
        const QRectF area = rect.rect();
        insert->bindValue(":pageNumber", rect.pageNumber());
        insert->bindValue(":x1", area.x());
        insert->bindValue(":y1", area.y());
        // Two corners are stored, not a size: a rectangle at x = 10 with width 30 is written as x1
        // = 10 and x2 = 40. readHighlightRegions() builds its PdfRect from the same two corners.
        insert->bindValue(":x2", area.x() + area.width());
        insert->bindValue(":y2", area.y() + area.height());
        insert->exec();
    }
}

// Removes the uuid from both annotation tables, so the caller need not know the type. The
// rectangles go first: their subquery finds them through the FileHighlights row, and once that is
// gone they could no longer be reached. The synchronization tables are left alone;
// removeSyncInfo() clears those.
void AnnotationMapper::removeLocalData(const QString &uuid)
{
    for (const QString &sql : {QStringLiteral("DELETE FROM FileHighlightRects WHERE highlightId IN "
                                              "(SELECT id FROM FileHighlights WHERE uuid = :id)"),
                               QStringLiteral("DELETE FROM FileHighlights WHERE uuid = :id"),
                               QStringLiteral("DELETE FROM FileNotes WHERE uuid = :id")}) {
        SqlQuery *query = cachedQuery(sql);
        query->bindValue(":id", uuid);
        query->exec();
    }
}

// Reads the rectangles of all highlights in one pass and groups them by highlight row id, which
// spares the loads a query for each highlight. A highlight without rectangles has no key here, and
// value() then yields an empty list.
QHash<int, QList<PdfRect>> AnnotationMapper::readHighlightRegions()
{
    QHash<int, QList<PdfRect>> regions;
    SqlQuery query(database(), nullptr);
    // In row order: the order in which save wrote the rectangles.
    if (!query.exec(QStringLiteral(
                "SELECT highlightId, page, x1, y1, x2, y2 FROM FileHighlightRects ORDER BY id")))
        return regions;
    while (query.next()) {
        const auto page = static_cast<quint16>(query.value(1).toInt());
        regions[query.value(0).toInt()].append(
                PdfRect(page, QPointF(query.value(2).toDouble(), query.value(3).toDouble()),
                        QPointF(query.value(4).toDouble(), query.value(5).toDouble())));
    }
    return regions;
}

// Loads every note. The result is keyed by document and file hash together, and many notes may
// share a key. Both hashes must be non-null; they are added to, not cleared, so entries from
// earlier loads remain.
QMultiHash<QPair<int, QString>, PdfNote::Pointer>
AnnotationMapper::fetchAllNotes(QHash<QString, int> *documentIds,
                                QHash<QString, PdfNote::Pointer> *notes)
{
    QMultiHash<QPair<int, QString>, PdfNote::Pointer> result;
    SqlQuery query(database(), nullptr);
    if (!query.exec(QStringLiteral(
                "SELECT documentId, fileHash, page, x, y, author, createdTime, modifiedTime, "
                "FileNotes.uuid, note, unlinked, color, Profiles.firstName, Profiles.lastName, "
                "Profiles.isSelf, Profiles.uuid, profileUuid FROM FileNotes LEFT JOIN Profiles ON "
                "Profiles.uuid = profileUuid ")))
        return result;
    while (query.next()) {
        const int documentId = query.value(0).toInt();
        const QString fileHash = query.value(1).toString();
        const QString uuid = query.value(8).toString();
        documentIds->insert(uuid, documentId);
        // A note already known by its uuid is used as it is and not refreshed from the row, so
        // other holders of the pointer keep seeing the same object.
        PdfNote::Pointer note = notes->value(uuid);
        if (!note) {
            // The LEFT JOIN keeps notes whose profile is gone. Their Profiles columns are NULL, so
            // an empty Profiles.uuid (column 15) means that no profile was found, whatever
            // profileUuid (column 16) says.
            const QString author = bulkAuthorName(
                    query.value(5).toString(), query.value(12).toString(),
                    query.value(13).toString(), !query.value(15).toString().isEmpty(),
                    query.value(14).toBool());
            note = PdfNote::create(
                    PdfPoint(static_cast<quint16>(query.value(2).toInt()),
                             QPointF(query.value(3).toDouble(), query.value(4).toDouble())),
                    fileHash, author, storedTime(query.value(6)), storedTime(query.value(7)), uuid,
                    query.value(9).toString(), storedColor(query.value(11)),
                    linkStatusOf(query.value(10)));
            // Set from the note's own column, not the joined one, so the reference survives even
            // when the profile no longer exists.
            note->setProfileUuid(query.value(16).toString());
            notes->insert(uuid, note);
        }
        result.insert(qMakePair(documentId, fileHash), note);
    }
    return result;
}

// Works as fetchAllNotes() does, with the same demands on the two hashes, and attaches the regions
// from a query of their own.
QMultiHash<QPair<int, QString>, PdfHighlight::Pointer>
AnnotationMapper::fetchAllHighlights(QHash<QString, int> *documentIds,
                                     QHash<QString, PdfHighlight::Pointer> *highlights)
{
    QMultiHash<QPair<int, QString>, PdfHighlight::Pointer> result;
    // Read before the highlights, as each region is handed to create(). Joining the rectangles
    // instead would repeat a highlight's row for each of them.
    const QHash<int, QList<PdfRect>> regions = readHighlightRegions();
    SqlQuery query(database(), nullptr);
    if (!query.exec(QStringLiteral(
                "SELECT id, author, FileHighlights.uuid, documentId, fileHash, createdTime, "
                "unlinked, color, Profiles.firstName, Profiles.lastName, Profiles.isSelf, "
                "Profiles.uuid, profileUuid FROM FileHighlights LEFT JOIN Profiles ON "
                "Profiles.uuid = profileUuid")))
        return result;
    while (query.next()) {
        const QString uuid = query.value(2).toString();
        const int documentId = query.value(3).toInt();
        const QString fileHash = query.value(4).toString();
        documentIds->insert(uuid, documentId);
        PdfHighlight::Pointer highlight = highlights->value(uuid);
        if (!highlight) {
            const QString author = bulkAuthorName(
                    query.value(1).toString(), query.value(8).toString(), query.value(9).toString(),
                    !query.value(11).toString().isEmpty(), query.value(10).toBool());
            // Column 0 is the row id that the rectangles refer to; the uuid would find nothing in
            // regions.
            highlight
                    = PdfHighlight::create(regions.value(query.value(0).toInt()), fileHash, author,
                                           storedTime(query.value(5)), linkStatusOf(query.value(6)),
                                           uuid, storedColor(query.value(7)));
            highlight->setProfileUuid(query.value(12).toString());
            highlights->insert(uuid, highlight);
        }
        result.insert(qMakePair(documentId, fileHash), highlight);
    }
    return result;
}

// Builds new objects on each call and shares none with fetchAllNotes(), so a change to one of them
// is not seen by holders of the bulk-loaded note. The hash in the WHERE clause is qualified with
// its table, and the documents are not looked at: notes from all documents with this file are
// returned.
QList<Annotation::Pointer> AnnotationMapper::fetchNotesForFile(const QString &fileHash)
{
    QList<Annotation::Pointer> result;
    SqlQuery *query = cachedQuery(
            QStringLiteral("SELECT  page, x, y, author, createdTime, modifiedTime, FileNotes.uuid, "
                           "note, unlinked, color, Profiles.firstName, Profiles.lastName, "
                           "Profiles.uuid, profileUuid FROM FileNotes LEFT JOIN Profiles ON "
                           "Profiles.uuid = profileUuid WHERE FileNotes.fileHash = :fileHash"));
    query->bindValue(":fileHash", fileHash);
    if (!query->exec())
        return result;
    while (query->next()) {
        // The column numbers follow this SELECT and differ from those in fetchAllNotes(). A column
        // added in the middle shifts every index after it.
        const QString author = resolveAuthorName(
                query->value(3).toString(), query->value(10).toString(),
                query->value(11).toString(), !query->value(12).toString().isEmpty());
        PdfNote::Pointer note = PdfNote::create(
                PdfPoint(static_cast<quint16>(query->value(0).toInt()),
                         QPointF(query->value(1).toDouble(), query->value(2).toDouble())),
                fileHash, author, storedTime(query->value(4)), storedTime(query->value(5)),
                query->value(6).toString(), query->value(7).toString(),
                storedColor(query->value(9)), linkStatusOf(query->value(8)));
        note->setProfileUuid(query->value(13).toString());
        result.append(note);
    }
    return result;
}

// Fetches only the texts, without building note objects. The lists follow row id order; files
// without notes have no key.
QHash<QString, QStringList> AnnotationMapper::fetchNoteTextsByFile()
{
    QHash<QString, QStringList> texts;
    SqlQuery query(database(), nullptr);
    if (!query.exec(QStringLiteral("SELECT fileHash, note FROM FileNotes ORDER BY id")))
        return texts;
    while (query.next())
        texts[query.value(0).toString()].append(query.value(1).toString());
    return texts;
}

// Reads the rectangles of all files, although only one file's highlights are wanted, so its cost
// grows with the whole table. Like fetchNotesForFile(), it returns new objects on each call.
QList<Annotation::Pointer> AnnotationMapper::fetchHighlightsForFile(const QString &fileHash)
{
    QList<Annotation::Pointer> result;
    const QHash<int, QList<PdfRect>> regions = readHighlightRegions();
    SqlQuery *query = cachedQuery(
            QStringLiteral("SELECT id, author, FileHighlights.uuid, createdTime, unlinked, color, "
                           "Profiles.firstName, Profiles.lastName, Profiles.uuid, profileUuid FROM "
                           "FileHighlights LEFT JOIN Profiles ON Profiles.uuid = profileUuid WHERE "
                           "FileHighlights.fileHash = :fileHash"));
    query->bindValue(":fileHash", fileHash);
    if (!query->exec())
        return result;
    while (query->next()) {
        const QString author = resolveAuthorName(
                query->value(1).toString(), query->value(6).toString(), query->value(7).toString(),
                !query->value(8).toString().isEmpty());
        PdfHighlight::Pointer highlight
                = PdfHighlight::create(regions.value(query->value(0).toInt()), fileHash, author,
                                       storedTime(query->value(3)), linkStatusOf(query->value(4)),
                                       query->value(2).toString(), storedColor(query->value(5)));
        highlight->setProfileUuid(query->value(9).toString());
        result.append(highlight);
    }
    return result;
}

// Updates in place, so the row keeps its id and its baseNote, which save() would not preserve. A
// uuid that is not stored changes nothing. The pointer must not be null, as it is used without a
// test.
void AnnotationMapper::saveUpdatedNote(const Annotation::Pointer &annotation)
{
    if (annotation->type() == Annotation::NoteType) {
        // The creation time, file hash, document and unlinked flag are not part of this statement
        // and stay as stored.
        SqlQuery *query = cachedQuery(
                QStringLiteral("UPDATE FileNotes SET note = :note, author=:author, page = :page, x "
                               "= :x, y = :y, modifiedTime = :modifiedTime, color = :color, "
                               "profileUuid = :profileUuid WHERE uuid = :uuid"));
        const QString note = annotation->note();
        query->bindValue(":note", note.isNull() ? QString(QLatin1String("")) : note);
        query->bindValue(":author", annotation->author());
        query->bindValue(":page", annotation->position().pageNumber());
        query->bindValue(":x", annotation->position().point().x());
        query->bindValue(":y", annotation->position().point().y());
        query->bindValue(":modifiedTime", annotation->modificationTime().toUTC());
        query->bindValue(":color", annotation->color(false).name());
        query->bindValue(":profileUuid", annotation->profileUuid());
        query->bindValue(":uuid", annotation->uuid());
        query->exec();
    } else if (annotation->type() == Annotation::HighlightType) {
        // Covers the row and its rectangles together: between the delete and the inserts below,
        // the highlight has no region at all.
        SqlTransaction transaction(database());
        SqlQuery *query = cachedQuery(QStringLiteral(
                "UPDATE FileHighlights SET author = :author, createdTime = :createdTime, unlinked "
                "= :unlinked, color = :color, profileUuid = :profileUuid WHERE uuid = :uuid"));
        query->bindValue(":author", annotation->author());
        query->bindValue(":createdTime", annotation->creationTime().toUTC());
        query->bindValue(":unlinked", annotation->isUnlinked());
        query->bindValue(":color", annotation->color(false).name());
        query->bindValue(":profileUuid", annotation->profileUuid());
        query->bindValue(":uuid", annotation->uuid());
        query->exec();
        // A region changed by the server must outlive the next start.
        if (!annotation->region().isEmpty()) {
            // Rectangles refer to the row id, which the annotation does not carry, so it is looked
            // up by uuid. An empty region skips this block and leaves the stored rectangles in
            // place.
            SqlQuery *rowId = cachedQuery(
                    QStringLiteral("SELECT id FROM FileHighlights WHERE uuid = :uuid"));
            rowId->bindValue(":uuid", annotation->uuid());
            if (rowId->exec() && rowId->next()) {
                const qint64 highlightId = rowId->value(0).toLongLong();
                // The id has been copied out by now, as the result is no longer available after
                // the reset. Ending the SELECT here keeps it from staying open during the writes
                // that follow.
                rowId->reset();
                SqlQuery *remove = cachedQuery(QStringLiteral(
                        "DELETE FROM FileHighlightRects WHERE highlightId = :highlightId"));
                remove->bindValue(":highlightId", highlightId);
                remove->exec();
                // Old rectangles are removed first because this only appends: going from 3
                // rectangles to 2 would otherwise leave 5.
                insertHighlightRects(highlightId, annotation->region());
            }
        }
        transaction.end();
    }
}

// Adds to the caller's hashes and overwrites entries with the same uuid. statuses is required;
// revisions may be null when only the status is wanted.
void AnnotationMapper::fetchSyncInfo(Annotation::Type type,
                                     QHash<QString, RemoteEnums::RemoteStatusType> *statuses,
                                     QHash<QString, quint64> *revisions)
{
    SqlQuery query(database(), nullptr);
    if (!query.exec(QStringLiteral("SELECT uuid, status, revision FROM %1")
                            .arg(syncInfoTableName(type))))
        return;
    while (query.next()) {
        const QString uuid = query.value(0).toString();
        statuses->insert(uuid,
                         StoredEnumText::value<RemoteEnums, RemoteEnums::RemoteStatusType>(
                                 "RemoteStatusType", query.value(1).toString()));
        if (revisions)
            revisions->insert(uuid, query.value(2).toULongLong());
    }
}

// Creates the row that saveSyncInfo() later updates, with revision 0. It has to run first, since
// an UPDATE does not create a missing row.
void AnnotationMapper::saveNewSyncInfo(const Annotation::Pointer &annotation,
                                       const RemoteEnums::RemoteStatusType &status)
{
    SqlQuery *query = cachedQuery(
            QStringLiteral("INSERT INTO %1 (uuid, status, revision) VALUES (:uuid, :status, 0)")
                    .arg(syncInfoTableName(annotation->type())));
    query->bindValue(":uuid", annotation->uuid());
    query->bindValue(":status", StoredEnumText::key(status));
    query->exec();
}

// Revision 0 means "keep the stored one": with status and revision 7, both columns are written;
// with 0, only the status changes. The call therefore cannot set a revision back to 0.
void AnnotationMapper::saveSyncInfo(const QString &uuid, Annotation::Type type,
                                    RemoteEnums::RemoteStatusType status, quint64 revision)
{
    SqlQuery *query = revision != 0
            ? cachedQuery(QStringLiteral("UPDATE %1 SET status = :status, revision = :revision "
                                         "WHERE uuid = :uuid")
                                  .arg(syncInfoTableName(type)))
            : cachedQuery(QStringLiteral("UPDATE %1 SET status = :status WHERE uuid = :uuid")
                                  .arg(syncInfoTableName(type)));
    query->bindValue(":status", StoredEnumText::key(status));
    // The shorter statement has no :revision placeholder, so the bind must follow the same
    // condition as the choice of statement.
    if (revision != 0)
        query->bindValue(":revision", static_cast<qulonglong>(revision));
    query->bindValue(":uuid", uuid);
    query->exec();
    // An annotation removed remotely is kept locally and only marked as unlinked, so its text or
    // region is not lost.
    if (status == RemoteEnums::ObjectRemoved)
        saveUnlinked(uuid, type);
}

// Only ever sets the flag. For highlights, saveUpdatedNote() writes it from the annotation, and so
// can clear it again; for notes, save() does so.
void AnnotationMapper::saveUnlinked(const QString &uuid, Annotation::Type type)
{
    SqlQuery *unlink
            = cachedQuery(QStringLiteral("UPDATE %1 SET unlinked = :true WHERE uuid = :uuid")
                                  .arg(annotationTableName(type)));
    unlink->bindValue(":true", true);
    unlink->bindValue(":uuid", uuid);
    unlink->exec();
}

// Removes the synchronization row only; the annotation itself stays. removeLocalData() is the
// opposite half.
void AnnotationMapper::removeSyncInfo(const QString &uuid, Annotation::Type type)
{
    SqlQuery *query = cachedQuery(
            QStringLiteral("DELETE FROM %1 WHERE uuid = :uuid").arg(syncInfoTableName(type)));
    query->bindValue(":uuid", uuid);
    query->exec();
}

// Finds the uuids through the annotation table, so it must run before the document's annotations
// are deleted. Afterwards the subquery is empty and their synchronization rows would remain.
void AnnotationMapper::removeSyncInfo(int documentId, Annotation::Type type)
{
    SqlQuery *query = cachedQuery(
            QStringLiteral(
                    "DELETE FROM %1 WHERE uuid IN (SELECT uuid FROM %2 WHERE documentId = :id)")
                    .arg(syncInfoTableName(type), annotationTableName(type)));
    query->bindValue(":id", documentId);
    query->exec();
}

// Keeps the synced text beside the current note, in a column that saveUpdatedNote() does not
// touch, so that later edits can be compared with it. The annotation's row must exist already, as
// this is an UPDATE.
void AnnotationMapper::saveLastSyncedNote(const Annotation::Pointer &annotation,
                                          const QString &text)
{
    SqlQuery *query
            = cachedQuery(QStringLiteral("UPDATE %1 SET baseNote = :note WHERE uuid = :uuid")
                                  .arg(annotationTableName(annotation->type())));
    query->bindValue(":note", text);
    query->bindValue(":uuid", annotation->uuid());
    query->exec();
}

// Returns no value for a highlight, a failed query, a missing row or a NULL column. A stored empty
// text is a value, and the caller gets it as such.
Option<QString> AnnotationMapper::fetchLastSyncedNote(const Annotation::Pointer &annotation)
{
    if (annotation->type() == Annotation::HighlightType)
        return Option<QString>();
    // An empty text reads like NULL through the query layer: the column's
    // NULL test tells them apart.
    SqlQuery *query = cachedQuery(
            QStringLiteral("SELECT baseNote, baseNote IS NULL FROM %1 WHERE uuid = :uuid")
                    .arg(annotationTableName(annotation->type())));
    query->bindValue(":uuid", annotation->uuid());
    // next() is reached only if exec() succeeded, and it is false when no row has this uuid.
    if (!query->exec() || !query->next())
        return Option<QString>();
    const QString text = query->value(0).toString();
    const bool isNull = query->value(1).toBool();
    // Both columns are copied out first, since the row can no longer be read after the reset.
    query->reset();
    if (isNull)
        return Option<QString>();
    return Option<QString>(text);
}
