/*
 * Keeps reading positions in the LastReadStates table, looked up by document id and file hash.
 * save() first checks whether the row exists, then updates or inserts it, and checks again for its
 * result. Both reads build their states through one helper that depends on the column order of
 * their SELECT texts. Statements come from cachedQuery() and are reset after use, once the needed
 * values have been copied out.
 */
#include "PdfViewStateMapperImpl.h"

#include <utility>

#include "shared/log/ApplicationLog.h"
#include "shared/sqlite/SqlQuery.h"
#include "shared/utils/SecureHash.h"

namespace {

// Both reads select document id, hash, page, y, status and time first, and
// zoom mode, zoom factor, rotation and x from zoomModeColumn on.
PdfViewState viewStateFromRow(const SqlQuery *query, int zoomModeColumn)
{
    // The default state is fitted to the width with zoom 1 and rotation 0, so the setters below
    // run for NULL columns too; skipping one would pass a default off as a stored value. The id is
    // not read from the row and stays unset.
    PdfViewState state;
    DocumentFile::Id fileId;
    fileId.documentId = query->value(0).toInt();
    fileId.hash = query->value(1).toString();
    state.setFileId(fileId);
    // Zoom factor, rotation and x follow the zoom mode directly. With 7 as the start they are
    // columns 8, 9 and 10, with 6 they are 7, 8 and 9.
    const QVariant x = query->value(zoomModeColumn + 3);
    // Passing through float keeps about seven digits of a coordinate, a loss far below the one
    // percent that equalSpatially() allows.
    state.setPosition(PdfPoint(quint16(query->value(2).toInt()),
                               QPointF(double(x.toFloat()), double(query->value(3).toFloat()))));
    state.setStatus(query->value(4).toString());
    state.setTimestamp(QDateTime::fromMSecsSinceEpoch(query->value(5).toLongLong(), Qt::UTC));

    // NULL has to be tested first, because toInt() would turn it into 0, which is CustomZoom.
    const QVariant zoomMode = query->value(zoomModeColumn);
    state.setZoomMode(zoomMode.isNull() ? Option<PdfViewState::ZoomMode>()
                                        : Option<PdfViewState::ZoomMode>(
                                                PdfViewState::ZoomMode(zoomMode.toInt())));
    // A NULL would otherwise read as a zoom factor of 0.
    const QVariant zoomFactor = query->value(zoomModeColumn + 1);
    state.setZoomFactor(zoomFactor.isNull() ? Option<float>()
                                            : Option<float>(zoomFactor.toFloat()));
    const QVariant rotation = query->value(zoomModeColumn + 2);
    state.setRotation(rotation.isNull() ? Option<int>() : Option<int>(rotation.toInt()));
    return state;
}

} // namespace

PdfViewStateMapperImpl::PdfViewStateMapperImpl(SqliteDatabase::Pointer database,
                                               SqlErrorHandler *errorHandler)
    : MapperBase(std::move(database), errorHandler)
{ }

bool PdfViewStateMapperImpl::save(const PdfViewState &state)
{
    const DocumentFile::Id fileId = state.fileId();
    // Comes before any database access, so a malformed hash neither looks up nor writes a row.
    if (!SecureHash::isValidSha1(fileId.hash)) {
        LOG << "Refused to store the view state of a file with an invalid hash, document"
            << fileId.documentId;
        return false;
    }
    // The existence check is part of the argument, so it has run and reset its own statement
    // before this one is requested.
    SqlQuery *query = cachedQuery(
            viewStateExists(fileId) ? QStringLiteral(
                    "UPDATE LastReadStates SET horizontalPosition = :horizontalPosition, "
                    "verticalPosition = :verticalPosition, page = :page, zoomMode = :zoomMode,"
                    "zoomFactor = :zoomFactor,rotation = :rotation, status = :status, timestamp = "
                    ":timestamp "
                    "WHERE documentId = :documentId AND hash = :hash")
                                    : QStringLiteral(
                                            "INSERT INTO LastReadStates (documentId, hash, "
                                            "horizontalPosition, verticalPosition, "
                                            "page, zoomMode, zoomFactor, rotation, status, "
                                            "timestamp) VALUES (:documentId, :hash, "
                                            ":horizontalPosition, :verticalPosition, :page, "
                                            ":zoomMode, :zoomFactor, :rotation, "
                                            ":status, :timestamp )"));
    // Both texts use the same ten names, so one set of bindings serves the update and the insert.
    // A new column has to go into both texts, the bindings and the two SELECTs.
    query->bindValue(":documentId", fileId.documentId);
    query->bindValue(":hash", fileId.hash);
    query->bindValue(":horizontalPosition", state.position().point().x());
    query->bindValue(":verticalPosition", state.position().point().y());
    query->bindValue(":page", int(state.position().pageNumber()));
    // An unset mode is bound as an empty value, which viewStateFromRow() reads back as an unset
    // option.
    query->bindValue(":zoomMode",
                     state.zoomMode().hasValue() ? QVariant(int(state.zoomMode().value()))
                                                 : QVariant());
    // Unlike the mode, a missing factor or rotation is written as 0 and comes back as a set 0.
    query->bindValue(":zoomFactor", state.zoomFactor().valueOr(0.0f));
    query->bindValue(":rotation", state.rotation().valueOr(0));
    query->bindValue(":status", state.status());
    // Milliseconds since 1970 in UTC, the form viewStateFromRow() expects and the sorting by time
    // relies on.
    query->bindValue(":timestamp", state.timestamp().toMSecsSinceEpoch());
    // A failure is reported to the error handler by the statement.
    query->exec();
    query->reset();
    // Looks the row up again instead of using the result of exec(), so the answer is about the
    // row's presence, not its values.
    return viewStateExists(fileId);
}

QVector<PdfViewState> PdfViewStateMapperImpl::fetchAllActivities()
{
    // The conditions on the joined tables are not true for NULL, so a state whose document has no
    // entry in Documents or RemoteDocuments is left out despite the LEFT JOINs. A document with
    // several files can appear several times, once for each stored hash.
    SqlQuery *query = cachedQuery(QStringLiteral(
            "SELECT LastReadStates.documentId, LastReadStates.hash, LastReadStates.page, "
            "LastReadStates.verticalPosition, LastReadStates.status, LastReadStates.timestamp, "
            "RemoteDocuments.groupId, "
            "LastReadStates.zoomMode, LastReadStates.zoomFactor, LastReadStates.rotation, "
            "LastReadStates.horizontalPosition FROM LastReadStates "
            "LEFT JOIN Documents ON LastReadStates.documentId = Documents.id "
            "LEFT JOIN RemoteDocuments ON RemoteDocuments.documentId = LastReadStates.documentId "
            "WHERE Documents.deletionPending = 'false' AND RemoteDocuments.groupId = 0 "
            "ORDER BY LastReadStates.timestamp DESC LIMIT :limit"));
    // The limit applies after filtering and sorting, so the oldest states are the ones cut off.
    query->bindValue(":limit", MaxActivities);
    QVector<PdfViewState> states;
    // A failed query gives the same empty list as a table without matching rows. The groupId
    // column at position 6 moves the zoom mode to 7.
    if (query->exec()) {
        while (query->next())
            states.append(viewStateFromRow(query, 7));
    }
    query->reset();
    return states;
}

bool PdfViewStateMapperImpl::viewStateExists(const DocumentFile::Id &fileId) const
{
    // The hash may come from the web service: bound, never put into the text.
    SqlQuery *query = const_cast<PdfViewStateMapperImpl *>(this)->cachedQuery(
            QStringLiteral("SELECT documentId, hash FROM LastReadStates WHERE documentId = "
                           ":documentId AND hash = :hash"));
    query->bindValue(":documentId", fileId.documentId);
    query->bindValue(":hash", fileId.hash);
    // value() is read only when there is a row, and before the reset. A failed query counts as no
    // row, which makes save() choose the insert.
    const bool exists = query->exec() && query->next() && !query->value(0).isNull();
    query->reset();
    return exists;
}

Option<PdfViewState> PdfViewStateMapperImpl::fetch(const DocumentFile::Id &fileId)
{
    // No join here, so a state is found whatever group its document is in and even if its deletion
    // is pending.
    SqlQuery *query = cachedQuery(QStringLiteral(
            "SELECT LastReadStates.documentId, LastReadStates.hash, LastReadStates.page, "
            "LastReadStates.verticalPosition, LastReadStates.status, LastReadStates.timestamp, "
            "LastReadStates.zoomMode, "
            "LastReadStates.zoomFactor, LastReadStates.rotation, LastReadStates.horizontalPosition "
            "FROM LastReadStates "
            "WHERE LastReadStates.documentId = :documentId AND LastReadStates.hash = :hash LIMIT "
            "1"));
    query->bindValue(":documentId", fileId.documentId);
    query->bindValue(":hash", fileId.hash);
    Option<PdfViewState> result;
    // No row and a failed query both leave the option empty. Without the groupId column the zoom
    // mode is column 6.
    if (query->exec() && query->next())
        result = viewStateFromRow(query, 6);
    query->reset();
    return result;
}
