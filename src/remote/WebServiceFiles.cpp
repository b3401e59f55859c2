/*
 * Answers upload, listing, download and delete requests for attached files from a map of records
 * in memory, while the bytes lie on disk under their SHA-1. answer() picks the handler from the id
 * in the path and the method. Uploads and removals move one shared change time forward, stamp it
 * on the entry and then pass the entry to the journal, from which restore() can fill the same map
 * again. A deleted entry stays in the map with a flag, because listings by "deleted_since" are
 * made from it.
 */
#include "remote/WebServiceFiles.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>
#include <QUrl>

#include "remote/WebServiceLibrary.h"

WebServiceFiles::WebServiceFiles(const QString &contentFolder)
    : m_contentFolder(contentFolder)
{ }

QString WebServiceFiles::contentPath(const QString &hash) const
{
    // The hash names the file: nothing else from a request reaches a path.
    static const QRegularExpression sha1(QStringLiteral("^[0-9a-f]{40}$"));
    // Anything but 40 lower-case hex digits gives a null path, which callers have to treat as "no
    // such content".
    if (!sha1.match(hash).hasMatch())
        return QString();
    return QDir(m_contentFolder).filePath(hash);
}

bool WebServiceFiles::storeContent(const QString &hash, const QByteArray &bytes) const
{
    const QString path = contentPath(hash);
    if (path.isEmpty() || !QDir().mkpath(m_contentFolder))
        return false;
    // Content of the same length under the same hash counts as already stored, so a repeated
    // upload writes nothing.
    if (QFileInfo(path).size() == bytes.size())
        return true;
    // Whole or not at all: a kill leaves no half file under the hash.
    QSaveFile file(path);
    // If opening fails or the write falls short, commit() is not reached and the temporary file is
    // dropped.
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.commit();
}

// Writes the counters along with the file, so that a restored instance neither hands out a used id
// nor stamps a change earlier than one already listed. Call it after the map holds the new state,
// since it reads from there.
void WebServiceFiles::noteFile(const QString &id)
{
    if (!m_journal)
        return;
    const StoredFile &stored = m_files.value(id);
    m_journal->write(QStringLiteral("file"), id,
                     QVariantMap {{QStringLiteral("record"), stored.record},
                                  {QStringLiteral("deleted"), stored.deleted},
                                  {QStringLiteral("changed"), stored.changedMs}});
    m_journal->write(QStringLiteral("state"), QStringLiteral("files"),
                     QVariantMap {{QStringLiteral("created"), m_createdCount},
                                  {QStringLiteral("last_change"), m_lastChangeMs}});
}

// Fills the map directly, without stamping or journalling, so restored entries keep their times. A
// later value for the same id replaces the earlier one.
void WebServiceFiles::restore(const QString &kind, const QString &id, const QVariant &value)
{
    const QVariantMap map = value.toMap();
    if (kind == QLatin1String("file")) {
        StoredFile &stored = m_files[id];
        stored.record = map.value(QStringLiteral("record")).toMap();
        stored.deleted = map.value(QStringLiteral("deleted")).toBool();
        stored.changedMs = map.value(QStringLiteral("changed")).toLongLong();
    } else if (kind == QLatin1String("state") && id == QLatin1String("files")) {
        m_createdCount = map.value(QStringLiteral("created")).toInt();
        m_lastChangeMs = map.value(QStringLiteral("last_change")).toLongLong();
    }
}

WebServiceAnswer WebServiceFiles::answer(const WebServiceCall &call)
{
    const QByteArray path = call.path();
    // "/files/file-0001/" gives "file-0001", and the bare "/files/" gives an empty id, which
    // stands for the collection.
    const QString id = QString::fromUtf8(path.mid(filesPath().size())).remove(QLatin1Char('/'));
    if (id.isEmpty() && call.method == "POST")
        return upload(call);
    if (id.isEmpty() && call.method == "GET")
        return list(call);
    const auto stored = m_files.constFind(id);
    if (stored == m_files.cend() || stored->deleted)
        return WebServiceAnswer::json(
                404, QVariantMap {{QStringLiteral("message"), QStringLiteral("no such file")}});
    if (call.method == "GET") {
        QFile file(contentPath(stored->record.value(QStringLiteral("filehash")).toString()));
        if (!file.open(QIODevice::ReadOnly))
            return WebServiceAnswer::json(
                    500,
                    QVariantMap {{QStringLiteral("message"), QStringLiteral("content missing")}});
        return WebServiceAnswer::text(
                200, file.readAll(),
                stored->record.value(QStringLiteral("mime_type")).toString().toUtf8());
    }
    if (call.method == "DELETE") {
        remove(id);
        return WebServiceAnswer::text(204, QByteArray());
    }
    return WebServiceAnswer::text(405, QByteArray());
}

// Flags the entry instead of erasing it. With a last change at 1000 ms and the clock still at
// 1000, the removal is stamped 1001.
void WebServiceFiles::remove(const QString &id)
{
    StoredFile &stored = m_files[id];
    // Listed as deleted after any earlier change, even within one
    // millisecond.
    m_lastChangeMs = qMax(QDateTime::currentMSecsSinceEpoch(), m_lastChangeMs + 1);
    stored.deleted = true;
    stored.changedMs = m_lastChangeMs;
    noteFile(id);
    // A deleted file's bytes leave the disk once no other file holds them.
    const QString hash = stored.record.value(QStringLiteral("filehash")).toString();
    // The entry being removed is already flagged as deleted, so it does not count as a holder of
    // its own bytes.
    for (auto it = m_files.cbegin(); it != m_files.cend(); ++it) {
        if (!it->deleted && it->record.value(QStringLiteral("filehash")).toString() == hash)
            return;
    }
    const QString path = contentPath(hash);
    if (!path.isEmpty())
        QFile::remove(path);
}

void WebServiceFiles::removeFilesOf(const QString &documentId)
{
    for (auto it = m_files.cbegin(); it != m_files.cend(); ++it) {
        // remove() only alters the entry and neither inserts nor erases, so the iterator stays
        // valid during the loop.
        if (!it->deleted
            && it->record.value(QStringLiteral("document_id")).toString() == documentId)
            remove(it.key());
    }
}

// Checks the document, then stores the bytes, then makes the record: a refused upload uses up no
// id, and no record is made for bytes that failed to store.
WebServiceAnswer WebServiceFiles::upload(const WebServiceCall &call)
{
    // A link ending in "/documents/new-0001/>" gives "new-0001". A missing header gives an empty
    // id and so a 404.
    static const QRegularExpression documentLink(QStringLiteral("/documents/([^/>]+)/?>"));
    const QString documentId = QUrl::fromPercentEncoding(
            documentLink.match(QString::fromUtf8(call.header("link"))).captured(1).toUtf8());
    // Without a documentHeld callback any non-empty document id is accepted.
    if (documentId.isEmpty() || (documentHeld && !documentHeld(documentId)))
        return WebServiceAnswer::json(
                404, QVariantMap {{QStringLiteral("message"), QStringLiteral("no such document")}});
    // Takes both filename="a.pdf" and filename*=UTF-8''a%20b.pdf, the latter decoded to "a b.pdf".
    // If a header has both forms, the first one counts.
    static const QRegularExpression fileName(
            QStringLiteral("filename\\*?=(?:UTF-8'')?\"?([^\";]*)\"?"),
            QRegularExpression::CaseInsensitiveOption);
    const QString name = QUrl::fromPercentEncoding(
            fileName.match(QString::fromUtf8(call.header("content-disposition")))
                    .captured(1)
                    .toUtf8());
    const QString hash = QString::fromLatin1(
            QCryptographicHash::hash(call.body, QCryptographicHash::Sha1).toHex());
    if (!storeContent(hash, call.body))
        return WebServiceAnswer::json(
                503, QVariantMap {{QStringLiteral("message"), QStringLiteral("not stored")}});
    const QByteArray type = call.header("content-type");
    // The padding makes ids sort as text in order of creation up to "file-9999".
    const QString id = QStringLiteral("file-%1").arg(++m_createdCount, 4, 10, QLatin1Char('0'));
    m_lastChangeMs = qMax(QDateTime::currentMSecsSinceEpoch(), m_lastChangeMs + 1);
    StoredFile &stored = m_files[id];
    stored.changedMs = m_lastChangeMs;
    stored.record
            = {{QStringLiteral("id"), id},
               {QStringLiteral("document_id"), documentId},
               {QStringLiteral("filehash"), hash},
               {QStringLiteral("file_name"), name},
               {QStringLiteral("mime_type"),
                type.isEmpty() ? QStringLiteral("application/octet-stream")
                               : QString::fromLatin1(type)},
               {QStringLiteral("size"), call.body.size()},
               {QStringLiteral("created"),
                WebServiceLibrary::iso(QDateTime::fromMSecsSinceEpoch(stored.changedMs, Qt::UTC))}};
    noteFile(id);
    return WebServiceAnswer::json(201, stored.record, mediaType());
}

WebServiceAnswer WebServiceFiles::list(const WebServiceCall &call) const
{
    // With "deleted_since" the listing holds just the ids of deleted files, otherwise the full
    // records of those still there.
    const bool deletions = call.hasQuery(QStringLiteral("deleted_since"));
    // A missing or unreadable time is invalid and switches the time filter off.
    const QDateTime since = QDateTime::fromString(
            call.query(deletions ? QStringLiteral("deleted_since") : QStringLiteral("added_since")),
            Qt::ISODateWithMs);
    const QString document = call.query(QStringLiteral("document_id"));
    const bool grouped = call.hasQuery(QStringLiteral("group_id"));
    const QString group = call.query(QStringLiteral("group_id"));
    QList<QVariantMap> selected;
    for (auto it = m_files.cbegin(); it != m_files.cend(); ++it) {
        const QString documentId = it->record.value(QStringLiteral("document_id")).toString();
        if (it->deleted != deletions || (!document.isEmpty() && documentId != document))
            continue;
        // An empty "group_id" still filters: it selects files whose document has no group. Without
        // a groupOf callback, documents count as having none.
        if (grouped && (groupOf ? groupOf(documentId) : QString()) != group)
            continue;
        // Strictly later: for a time of 1000 ms, a change at 1000 is left out and one at 1001 is
        // listed.
        if (since.isValid() && it->changedMs <= since.toMSecsSinceEpoch())
            continue;
        selected.append(deletions ? QVariantMap {{QStringLiteral("id"), it.key()}} : it->record);
    }
    // page() needs ascending ids, which the order of the map provides.
    WebServiceAnswer answer = WebServiceLibrary::page(call, selected, mediaType());
    answer.header("Date", WebServiceLibrary::httpDate(QDateTime::currentDateTimeUtc()));
    return answer;
}
