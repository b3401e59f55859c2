#include "DocumentMapper.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QRunnable>
#include <QThread>
#include <QThreadPool>

#include <algorithm>
#include <iterator>
#include <memory>
#include <optional>
#include <vector>

#ifdef __GLIBC__
#include <malloc.h>
#endif

#include "data/FieldDescriptor.h"
#include "data/LoadSlicer.h"
#include "data/NameSpellings.h"
#include "data/StoredEnumText.h"
#include "data/ZoteroApiMapper.h"
#include "libCorvanta/Uuid.h"
#include "shared/log/ApplicationLog.h"
#include "shared/sqlite/SqlQuery.h"
#include "shared/sqlite/SqlSavepoint.h"
#include "shared/sqlite/SqlTransaction.h"
#include "shared/sqlite/SqliteQuery.h"
#include "shared/text/DateUtils.h"
#include "shared/text/LocalTimeConverter.h"

namespace {

QString syncRowsStatement()
{
    return QStringLiteral(
            "SELECT documentId, status, groupId, remoteUuid, inTrash FROM RemoteDocuments");
}

QString columnNameOfField(DocumentEnums::Field field)
{
    QString name = DocumentEnums::nameFromField(field);
    name.chop(5); // "Field"
    if (!name.isEmpty())
        name[0] = name.at(0).toLower();
    return name;
}

QString sqlTypeOf(FieldDescriptor::DataType type)
{
    switch (type) {
    case FieldDescriptor::BoolType:
    case FieldDescriptor::DateTimeType:
    case FieldDescriptor::IntType:
        return QStringLiteral("INT");
    case FieldDescriptor::Int64Type:
        return QStringLiteral("BIGINT");
    default:
        return QStringLiteral("VARCHAR");
    }
}

bool isDocumentEnumValue(const QVariant &value)
{
    const int type = value.userType();
    return type == qMetaTypeId<DocumentEnums::Type>()
            || type == qMetaTypeId<DocumentEnums::Importer>()
            || type == qMetaTypeId<DocumentEnums::Privacy>();
}

// The stored form of a scalar value, converted by the field's data type.
QVariant storedValueOfField(FieldDescriptor::DataType type, const QString &column,
                            const QVariant &value)
{
    switch (type) {
    case FieldDescriptor::DateTimeType:
        return QVariant(
                static_cast<qint64>(DateUtils::dateTimeToMSecsSinceEpoch(value.toDateTime())));
    case FieldDescriptor::TypeEnumType:
    case FieldDescriptor::ImporterEnumType:
    case FieldDescriptor::PrivacyEnumType:
        return DocumentEnums::nameFromEnum(column, value);
    default:
        return value;
    }
}

// The stored form of a scalar value, converted by the type of the variant.
QVariant storedValueOfVariant(const QString &column, const QVariant &value)
{
    if (value.userType() == QMetaType::QDateTime)
        return QVariant(
                static_cast<qint64>(DateUtils::dateTimeToMSecsSinceEpoch(value.toDateTime())));
    if (isDocumentEnumValue(value))
        return DocumentEnums::nameFromEnum(column, value);
    if (value.userType() == QMetaType::QUrl)
        return value.toUrl().toEncoded(QUrl::FullyEncoded);
    return value;
}

// A stored scalar value as the document holds it; times in local time, by
// the converter when there is one.
QVariant loadedValue(FieldDescriptor::DataType type, const QVariant &stored,
                     const LocalTimeConverter *localTimes = nullptr)
{
    switch (type) {
    case FieldDescriptor::BoolType:
        return QVariant(stored.toBool());
    case FieldDescriptor::DateTimeType:
        return localTimes ? localTimes->fromMSecsSinceEpoch(stored.toLongLong())
                          : QDateTime::fromMSecsSinceEpoch(stored.toLongLong());
    case FieldDescriptor::TypeEnumType:
        return QVariant::fromValue(DocumentEnums::typeId(stored.toString()));
    case FieldDescriptor::ImporterEnumType:
        return DocumentEnums::variantFromName(QStringLiteral("importer"), stored.toString());
    case FieldDescriptor::PrivacyEnumType: {
        const QVariant privacy
                = DocumentEnums::variantFromName(QStringLiteral("privacy"), stored.toString());
        if (privacy.isValid())
            return privacy;
        // One damaged row must not make the library unopenable.
        LOG << "Unknown privacy" << stored.toString() << "read as NormalDocument";
        return QVariant::fromValue(DocumentEnums::NormalDocument);
    }
    default:
        return stored;
    }
}

// What value(column).toByteArray() gives, for a text as for any value.
QByteArray storedBytes(const SqliteQuery &query, int column)
{
    const char *bytes = nullptr;
    int size = 0;
    if (query.asciiText(column, &bytes, &size))
        return QByteArray(bytes, size);
    return query.value(column).toByteArray();
}

// Reads a text column into *last and tells whether it differs from what
// *last held (always, when haveLast is false). A plain ASCII text equal to
// the last one makes no new string.
bool readChangedText(const SqliteQuery &query, int column, QString *last, bool haveLast)
{
    const char *bytes = nullptr;
    int size = 0;
    if (query.asciiText(column, &bytes, &size)) {
        if (haveLast && *last == QLatin1String(bytes, size))
            return false;
        *last = QString::fromLatin1(bytes, size);
        return true;
    }
    QString text = query.stringValue(column);
    if (haveLast && *last == text)
        return false;
    *last = std::move(text);
    return true;
}

DocumentMapper::SyncData syncDataFromRow(const SqliteQuery &query, int documentColumn,
                                         int groupColumn, int uuidColumn)
{
    DocumentMapper::SyncData data;
    data.documentId = query.intValue(documentColumn);
    data.groupId = query.intValue(groupColumn);
    data.remoteUuid = query.stringValue(uuidColumn);
    return data;
}

} // namespace

DocumentMapper::DocumentMapper(SqliteDatabase::Pointer database, SqlErrorHandler *errorHandler)
    : MapperBase(database, errorHandler)
    , m_zoteroApiMapper(new ZoteroApiMapper(database, errorHandler))
{ }

DocumentMapper::~DocumentMapper()
{
    delete m_zoteroApiMapper;
}

const QMap<DocumentEnums::Field, QString> &DocumentMapper::scalarFields()
{
    static const QMap<DocumentEnums::Field, QString> fields = [] {
        QMap<DocumentEnums::Field, QString> map;
        for (int number = DocumentEnums::ConfirmedField; number <= DocumentEnums::YearField;
             ++number) {
            if (number == DocumentEnums::UserField
                || number == DocumentEnums::EditableSeparatorField)
                continue;
            const auto field = static_cast<DocumentEnums::Field>(number);
            if (FieldDescriptor::isScalarType(FieldDescriptor::fieldDataType(field)))
                map.insert(field, columnNameOfField(field));
        }
        return map;
    }();
    return fields;
}

QString DocumentMapper::fieldColumnName(DocumentEnums::Field field)
{
    return scalarFields().value(field);
}

void DocumentMapper::populateDocumentsTable(SqliteDatabase::Pointer database)
{
    QSet<QString> existing;
    {
        SqliteQuery columns(database);
        if (columns.prepare(QStringLiteral("SELECT * FROM Documents"))) {
            for (int column = 0; column < columns.columnCount(); ++column)
                existing.insert(columns.columnName(column));
        }
    }
    const QMap<DocumentEnums::Field, QString> &fields = scalarFields();
    for (auto it = fields.constBegin(); it != fields.constEnd(); ++it) {
        if (existing.contains(it.value()))
            continue;
        const QString column = QStringLiteral("%1 %2").arg(
                it.value(), sqlTypeOf(FieldDescriptor::fieldDataType(it.key())));
        SqliteQuery alter(database);
        alter.exec(QStringLiteral("ALTER TABLE Documents ADD ") + column);
    }
    // How a name was given part by part where its plain text reads
    // otherwise (the document's NameSpellings); NULL for every other name.
    SqliteQuery contributors(database);
    if (contributors.prepare(QStringLiteral("SELECT * FROM DocumentContributors"))) {
        bool found = false;
        for (int column = 0; !found && column < contributors.columnCount(); ++column)
            found = contributors.columnName(column) == QLatin1String("nameParts");
        if (!found) {
            SqliteQuery alter(database);
            alter.exec(QStringLiteral("ALTER TABLE DocumentContributors ADD nameParts VARCHAR"));
        }
    }
}

bool DocumentMapper::hasCatalogIdsTable(SqliteDatabase::Pointer database)
{
    SqliteQuery query(database);
    if (!query.prepare(QStringLiteral("SELECT 1 FROM sqlite_master WHERE type = 'table' AND "
                                      "name = :name")))
        return false;
    query.bindValue(":name", catalogIdsTable());
    return query.exec() && query.next();
}

bool DocumentMapper::createCatalogIdsTable(SqliteDatabase::Pointer database)
{
    SqliteQuery query(database);
    return query.exec(QStringLiteral("CREATE TABLE IF NOT EXISTS %1 (documentId INTEGER NOT NULL, "
                                     "hash CHAR[40] NOT NULL, catalogDocumentId VARCHAR NOT NULL)")
                              .arg(catalogIdsTable()))
            && query.exec(QStringLiteral("CREATE INDEX IF NOT EXISTS %1_DocumentIdIndex ON %1 "
                                         "(documentId)")
                                  .arg(catalogIdsTable()));
}

QVector<DocumentMapper::ContributorField> DocumentMapper::contributorFields()
{
    return {
            {DocumentEnums::AuthorsField, "DocumentAuthor"},
            {DocumentEnums::TranslatorsField, "DocumentTranslator"},
            {DocumentEnums::EditorsField, "DocumentEditor"},
            {DocumentEnums::CastField, "DocumentCast"},
            {DocumentEnums::ProducersField, "DocumentProducer"},
    };
}

bool DocumentMapper::savePeopleList(DocumentEnums::Field field, const QList<QStringList> &people,
                                    const NameSpellings &spellings, SqlQuery *query)
{
    const QVector<QVariantMap> spelled = spellings.partsOfList(field, people);
    for (int i = 0; i < people.size(); ++i) {
        QStringList person = people.at(i);
        if (person.isEmpty())
            continue;
        const QString lastName = person.takeLast();
        if (lastName.isEmpty()) {
            LOG << "trying to save a contributor with an empty last name.";
            continue;
        }
        const QString firstNames = person.join(QLatin1Char(' '));
        const QVariantMap parts = spelled.value(i);
        query->bindValue(":first", firstNames);
        query->bindValue(":last", lastName);
        // NULL, not an empty text, for a name without a spelling: the load
        // passes over those without a parse.
        query->bindValue(
                ":parts",
                parts.isEmpty()
                        ? QVariant()
                        : QVariant(QString::fromUtf8(
                                QJsonDocument::fromVariant(parts).toJson(QJsonDocument::Compact))));
        if (!query->exec())
            return false;
    }
    return true;
}

qint64 DocumentMapper::saveNewDocument(const Document::Pointer &document)
{
    SqlTransaction transaction(database());

    const QMap<DocumentEnums::Field, QString> &fields = scalarFields();
    const QList<DocumentEnums::Field> order = fields.keys();
    const QStringList names = fields.values();

    SqlQuery *insert
            = cachedQuery(QStringLiteral("INSERT INTO Documents (")
                          + names.join(QStringLiteral(", ")) + QStringLiteral(") VALUES (:")
                          + names.join(QStringLiteral(", :")) + QStringLiteral(");"));
    SqlQuery *keywords = cachedQuery(QStringLiteral(
            "INSERT INTO DocumentKeywords (documentId, keyword) VALUES (:documentId, :keyword);"));
    SqlQuery *tags = cachedQuery(QStringLiteral(
            "INSERT INTO DocumentTags(documentId, tag) VALUES (:documentId, :tag);"));
    SqlQuery *urls = cachedQuery(QStringLiteral("INSERT INTO DocumentUrls (documentId, position, "
                                                "url) VALUES (:documentId, :position, :url);"));
    SqlQuery *contributors = cachedQuery(QStringLiteral(
            "INSERT INTO DocumentContributors (documentId, contribution, firstNames, lastName, "
            "nameParts) VALUES (:documentId, :contribution, :first, :last, :parts)"));

    for (int i = 0; i < order.size(); ++i) {
        const QVariant value = document->fieldValue<QVariant>(order.at(i));
        insert->bindValue(i,
                          storedValueOfField(FieldDescriptor::fieldDataType(order.at(i)),
                                             names.at(i), value));
    }
    // A failed insert leaves the last row id of an earlier insert: nothing
    // may be written under it.
    if (!insert->exec())
        return 0;
    const qint64 id = database()->lastInsertRowId();

    keywords->bindValue(":documentId", id);
    for (const QString &keyword : document->keywords()) {
        keywords->bindValue(":keyword", keyword);
        keywords->exec();
    }
    tags->bindValue(":documentId", id);
    for (const QString &tag : document->tags()) {
        tags->bindValue(":tag", tag);
        tags->exec();
    }
    urls->bindValue(":documentId", id);
    const QList<QUrl> urlList = document->urls();
    for (int position = 0; position < urlList.size(); ++position) {
        urls->bindValue(":url", urlList.at(position).toEncoded(QUrl::FullyEncoded));
        urls->bindValue(":position", position);
        urls->exec();
    }
    contributors->bindValue(":documentId", id);
    const NameSpellings spellings = document->nameSpellings();
    for (const ContributorField &entry : contributorFields()) {
        const QList<QStringList> people = document->fieldValue<QList<QStringList>>(entry.field);
        if (people.isEmpty())
            continue;
        contributors->bindValue(":contribution", QString::fromLatin1(entry.contribution));
        savePeopleList(entry.field, people, spellings, contributors);
    }
    transaction.end();
    return id;
}

void DocumentMapper::saveField(DocumentEnums::Field field,
                               const QVector<QPair<int, QVariant>> &values,
                               const QHash<int, NameSpellings> &spellings)
{
    enum Kind { Nothing, Scalar, StringSet, UrlList, People };

    // Leased from the mapper's cache: a batch of changes saves one field at
    // a time, and preparing the statements again for each one cost more than
    // the writes. Failures reach the store's error handler and the user.
    std::optional<SqlQueryCache::Lease> write;
    std::optional<SqlQueryCache::Lease> remove;

    const QString stem = DocumentEnums::nameFromField(field).remove(QStringLiteral("Field"));
    const QString column = fieldColumnName(field);
    const FieldDescriptor::DataType type = FieldDescriptor::fieldDataType(field);
    const QString deleteText
            = QStringLiteral("DELETE FROM Document%1 WHERE documentId = :documentId").arg(stem);

    Kind kind = Nothing;
    QString setColumn;
    if (!column.isNull()) {
        kind = Scalar;
        write.emplace(leaseQuery(
                QStringLiteral("UPDATE Documents SET %1 = :value WHERE id = :documentId")
                        .arg(column)));
    } else if (type == FieldDescriptor::StringSetType) {
        kind = StringSet;
        setColumn = field == DocumentEnums::KeywordsField ? QStringLiteral("keyword")
                                                          : QStringLiteral("tag");
        write.emplace(leaseQuery(
                QStringLiteral("INSERT INTO Document%1 (documentId,%2) VALUES (:documentId,%3)")
                        .arg(stem, setColumn, QLatin1Char(':') + setColumn)));
        remove.emplace(leaseQuery(deleteText));
    } else if (type == FieldDescriptor::UrlListType) {
        kind = UrlList;
        write.emplace(leaseQuery(QStringLiteral("INSERT INTO Document%1 (documentId, position, "
                                                "url) VALUES (:documentId, :position, :url)")
                                         .arg(stem)));
        remove.emplace(leaseQuery(deleteText));
    } else if (type == FieldDescriptor::PeopleType) {
        for (const ContributorField &entry : contributorFields()) {
            if (entry.field != field)
                continue;
            kind = People;
            const QString contribution = QString::fromLatin1(entry.contribution);
            remove.emplace(leaseQuery(QStringLiteral("DELETE FROM DocumentContributors WHERE "
                                                     "documentId = :documentId AND contribution "
                                                     "= '%1'")
                                              .arg(contribution)));
            write.emplace(leaseQuery(QStringLiteral("INSERT INTO DocumentContributors "
                                                    "(documentId,contribution,firstNames,"
                                                    "lastName,nameParts) VALUES (:documentId, "
                                                    "'%1', :first, :last, :parts)")
                                             .arg(contribution)));
        }
    }
    if (kind == Nothing)
        return;
    SqlQuery *writer = write->get();
    SqlQuery *remover = remove ? remove->get() : nullptr;

    for (const QPair<int, QVariant> &pair : values) {
        const int id = pair.first;
        if (id < 1) {
            LOG << "ASSERT: (index > 0)";
            return;
        }
        if (kind == Scalar) {
            writer->bindValue(":documentId", id);
            writer->bindValue(":value", storedValueOfVariant(column, pair.second));
            writer->exec();
            continue;
        }
        // The old rows go only together with the new ones: a refused row
        // takes the whole list back to what the file had.
        SqlSavepoint step(database());
        remover->bindValue(":documentId", id);
        writer->bindValue(":documentId", id);
        bool written = remover->exec();
        switch (kind) {
        case StringSet: {
            const QString parameter = QLatin1Char(':') + setColumn;
            const QStringList texts = pair.second.toStringList();
            for (int i = 0; written && i < texts.size(); ++i) {
                writer->bindValue(parameter, texts.at(i));
                written = writer->exec();
            }
            break;
        }
        case People:
            written = written
                    && savePeopleList(field, pair.second.value<QList<QStringList>>(),
                                      spellings.value(id), writer);
            break;
        case UrlList: {
            const QList<QUrl> urls = pair.second.value<QList<QUrl>>();
            for (int position = 0; written && position < urls.size(); ++position) {
                writer->bindValue(":url", urls.at(position).toString());
                writer->bindValue(":position", position);
                written = writer->exec();
            }
            break;
        }
        case Scalar:
        case Nothing:
            break;
        }
        if (!written)
            step.rollback();
    }
}

bool DocumentMapper::removeDocument(int id)
{
    // The rows that refer to the document go before it, or the foreign keys
    // refuse its delete; a refusal undoes the whole removal, so the document
    // never comes back without its details.
    static const char *const beforeDocument[][2] = {
            {"DocumentNotes", "documentId"},
            {"LastReadStates", "documentId"},
    };
    static const char *const afterDocument[][2] = {
            {"DocumentContributors", "documentId"}, {"DocumentFiles", "documentId"},
            {"DocumentFolders", "documentId"},      {"DocumentKeywords", "documentId"},
            {"DocumentTags", "documentId"},         {"DocumentUrls", "documentId"},
            {"DocumentZotero", "documentId"},
    };
    SqlTransaction transaction(database());
    m_zoteroApiMapper->removeDocument(id);
    bool ok = true;
    for (const auto &pair : beforeDocument)
        ok = ok && removeFromList(pair[0], pair[1], id);
    ok = ok && removeFromList("Documents", "id", id);
    for (const auto &pair : afterDocument)
        ok = ok && removeFromList(pair[0], pair[1], id);
    if (ok && hasCatalogIdsTable(database()))
        ok = removeFromList(qPrintable(catalogIdsTable()), "documentId", id);
    if (!ok)
        transaction.rollback();
    return transaction.end() && ok;
}

bool DocumentMapper::removeFromList(const char *table, const char *column, int id)
{
    SqlQuery *query
            = cachedQuery(QStringLiteral("DELETE FROM %1 WHERE %2 = :id")
                                  .arg(QString::fromLatin1(table), QString::fromLatin1(column)));
    query->bindValue(":id", id);
    return query->exec();
}

// Rows of Documents as the loading thread read them, turned into records
// on workers: the conversion of dates to local time and a record's table
// cost as much as reading the row.
struct DocumentRowBatch
{
    // The stored values of each row, one per column of the statement.
    SqliteStoredValues stored;
    struct Row
    {
        int id = 0;
        DocumentMapper::LoadedLists lists;
    };
    std::vector<Row> rows;
    // The id of each row, kept after the rows are made into records.
    std::vector<int> ids;
    std::vector<Document::Pointer> documents;
};

namespace {

// The lists of each document by its id, for reading a detail table: its
// rows come document by document, so the lists found last are kept. The
// hash keeps its nodes where they are when it grows, so they stay valid.
class ListsById
{
public:
    explicit ListsById(QHash<int, DocumentMapper::LoadedLists> *lists)
        : m_lists(lists)
    { }

    DocumentMapper::LoadedLists &operator[](int id)
    {
        if (!m_last || id != m_lastId) {
            m_last = &(*m_lists)[id];
            m_lastId = id;
        }
        return *m_last;
    }

private:
    QHash<int, DocumentMapper::LoadedLists> *m_lists;
    DocumentMapper::LoadedLists *m_last = nullptr;
    int m_lastId = 0;
};

// The rows of Files by the stored value of their hash (see
// SqliteQuery::equalityKey), to join the rows of DocumentFiles to them in
// memory. Held in a few large blocks, given back whole after the load: a
// node of its own for each row would leave holes in the heap among the
// records that stay.
class FileRowsByHash
{
public:
    struct Row
    {
        QString hash;
        QByteArray localUrl;
    };

    void add(const QByteArray &key, QString hash, QByteArray localUrl)
    {
        m_rows.push_back({std::move(hash), std::move(localUrl)});
        m_keyStarts.push_back(m_keys.size());
        m_keys.append(key);
    }

    // Indexes the rows added; a later row with the key of an earlier one
    // (which a primary key rules out) is not found.
    void index()
    {
        m_keyStarts.push_back(m_keys.size());
        size_t buckets = 16;
        while (buckets < m_rows.size() * 2)
            buckets *= 2;
        m_buckets.assign(buckets, 0);
        for (size_t row = 0; row < m_rows.size(); ++row) {
            size_t at = bucketOf(keyOf(row));
            while (m_buckets[at] != 0) {
                if (keyOf(size_t(m_buckets[at] - 1)) == keyOf(row))
                    break;
                at = (at + 1) & (m_buckets.size() - 1);
            }
            if (m_buckets[at] == 0)
                m_buckets[at] = int(row) + 1;
        }
    }

    const Row *find(const QByteArray &key) const
    {
        if (key.isNull() || m_buckets.empty())
            return nullptr;
        const QLatin1String wanted(key.constData(), key.size());
        for (size_t at = bucketOf(wanted); m_buckets[at] != 0;
             at = (at + 1) & (m_buckets.size() - 1)) {
            const size_t row = size_t(m_buckets[at] - 1);
            if (keyOf(row) == wanted)
                return &m_rows[row];
        }
        return nullptr;
    }

private:
    QLatin1String keyOf(size_t row) const
    {
        return QLatin1String(m_keys.constData() + m_keyStarts[row],
                             m_keyStarts[row + 1] - m_keyStarts[row]);
    }

    size_t bucketOf(QLatin1String key) const
    {
        return qHashBits(key.data(), size_t(key.size())) & (m_buckets.size() - 1);
    }

    std::vector<Row> m_rows;
    std::vector<int> m_keyStarts;
    QByteArray m_keys;
    std::vector<int> m_buckets;
};

// What text.split(' ', Qt::SkipEmptyParts) gives for a plain ASCII text.
QStringList splitAsciiAtBlanks(const char *bytes, int size)
{
    QStringList parts;
    int start = 0;
    for (int at = 0; at <= size; ++at) {
        if (at < size && bytes[at] != ' ')
            continue;
        if (at > start)
            parts.append(QString::fromLatin1(bytes + start, at - start));
        start = at + 1;
    }
    return parts;
}

void appendListValues(std::vector<std::pair<DocumentEnums::Field, QVariant>> *values,
                      DocumentMapper::LoadedLists &loaded)
{
    loaded.takeLocalFiles();
    if (!loaded.keywords.isEmpty())
        values->emplace_back(DocumentEnums::KeywordsField, QVariant::fromValue(loaded.keywords));
    if (!loaded.tags.isEmpty())
        values->emplace_back(DocumentEnums::TagsField, QVariant::fromValue(loaded.tags));
    for (const auto &people : loaded.people)
        values->emplace_back(people.first, QVariant::fromValue(people.second));
    if (!loaded.urls.isEmpty())
        values->emplace_back(DocumentEnums::UrlsField, QVariant::fromValue(loaded.urls));
    if (!loaded.files.isEmpty())
        values->emplace_back(DocumentEnums::FilesField, QVariant::fromValue(loaded.files));
}

void buildDocumentRowBatch(DocumentRowBatch *batch, const QList<DocumentEnums::Field> &order)
{
    batch->documents.reserve(batch->rows.size());
    const LocalTimeConverter localTimes;
    std::vector<FieldDescriptor::DataType> types;
    types.reserve(size_t(order.size()));
    for (DocumentEnums::Field field : order)
        types.push_back(FieldDescriptor::fieldDataType(field));
    const int columns = order.size();
    int at = 0;
    SqliteStoredValues::Reader stored(batch->stored);
    for (DocumentRowBatch::Row &row : batch->rows) {
        std::vector<std::pair<DocumentEnums::Field, QVariant>> values;
        int present = 0;
        for (int column = 0; column < columns; ++column)
            present += batch->stored.isNull(at + column) ? 0 : 1;
        at += columns;
        values.reserve(size_t(present) + 4 + size_t(row.lists.people.size()));
        for (int column = 0; column < columns; ++column, stored.next()) {
            if (!stored.isNull())
                values.emplace_back(order.at(column),
                                    loadedValue(types[size_t(column)], stored.value(),
                                                &localTimes));
        }
        appendListValues(&values, row.lists);
        const NameSpellings spellings = row.lists.spellings;
        row.lists = DocumentMapper::LoadedLists();
        batch->documents.push_back(Document::createLoaded(row.id, std::move(values)));
        if (!spellings.isEmpty())
            batch->documents.back()->setNameSpellings(spellings);
    }
    batch->rows.clear();
    batch->rows.shrink_to_fit();
    batch->stored = SqliteStoredValues();
}

} // namespace

QVariant DocumentMapper::loadedFieldValue(DocumentEnums::Field field, const QVariant &stored)
{
    return loadedValue(FieldDescriptor::fieldDataType(field), stored);
}

QList<Document::Pointer> DocumentMapper::fetchAllDocuments()
{
    // The list tables first, so that each record is built once, with all
    // its values, as its row of Documents comes. The statements run here,
    // one after the other (the decryption of pages does not run well in
    // parallel); the records are built on workers meanwhile.
    QHash<int, LoadedLists> lists;
    // Read over a connection of their own where one can be had: used by
    // this thread alone, it takes no lock for each column of each row, as
    // the shared connection does.
    const SqliteDatabase::Pointer reader = database() ? database()->openCommittedReader()
                                                      : SqliteDatabase::Pointer();
    const SqliteDatabase::Pointer &from = reader ? reader : database();
    LoadSlicer::startStage(QCoreApplication::translate("LoadSlicer", "%L1 rows of lists read"));
    readDocumentLists(from, &lists);

    QThreadPool workers;
    // Two workers making the records (and parsing the files' URLs) take
    // about as long as the rows take to read, so that any slower round of
    // theirs kept the loading thread waiting for the last records, by up
    // to a tenth of the whole load: a third, where there is a core for it,
    // is started only when the other two are busy. On a single core
    // everything runs here, one step after the other.
    workers.setMaxThreadCount(qBound(0, QThread::idealThreadCount() - 1, 3));
    LoadSlicer::startStage(QCoreApplication::translate("LoadSlicer", "%L1 documents read"));
    std::vector<std::unique_ptr<DocumentRowBatch>> batches
            = readDocumentRows(from, &lists, &workers);
    // What is left are lists of documents without a row.
    lists.clear();

    // The order of the records is the one a hash by id gives. The hash,
    // made while the workers finish the records, holds where each record
    // is; the records are moved, not copied, into the list in its order.
    LoadSlicer::checkpoint();
    LoadSlicer::startStage(QCoreApplication::translate("LoadSlicer", "%L1 documents ordered"));
    QHash<int, int> positions;
    positions.reserve(int(batches.size() * DocumentRowBatchSize));
    for (size_t batch = 0; batch < batches.size() && LoadSlicer::pass(0); ++batch) {
        const std::vector<int> &ids = batches[batch]->ids;
        for (size_t at = 0; at < ids.size(); ++at)
            positions.insert(ids[at], int(batch * DocumentRowBatchSize + at));
        LoadSlicer::pass(int(ids.size()));
    }
    LoadSlicer::waitForDone(&workers);
    QList<Document::Pointer> loaded;
    loaded.reserve(positions.size());
    // Each entry is freed as it is used, within the slices: clearing the
    // hash of a large library at once kept the window waiting.
    for (auto it = positions.begin(); it != positions.end(); it = positions.erase(it)) {
        // The documents were counted as ordered above.
        if (!LoadSlicer::step())
            break;
        const size_t position = size_t(it.value());
        loaded.append(Document::Pointer());
        loaded.last().swap(batches[position / DocumentRowBatchSize]
                                   ->documents[position % DocumentRowBatchSize]);
    }
    positions.clear();
    batches.clear();
#ifdef __GLIBC__
    // The rows and lists passed through the loading thread's heap and the
    // records were made on the workers': give back what they left free, so
    // the opened library takes no more memory than records built in place.
    // The trim cannot be cut and takes tens of milliseconds in a large
    // library: it gets a slice of its own.
    LoadSlicer::breakSlice();
    malloc_trim(0);
#endif
    LoadSlicer::checkpoint();
    return loaded;
}

void DocumentMapper::readDocumentLists(const SqliteDatabase::Pointer &from,
                                       QHash<int, LoadedLists> *lists)
{
    readDocumentKeywords(from, QStringLiteral("DocumentKeywords"), QStringLiteral("keyword"),
                         &LoadedLists::keywords, lists);
    readDocumentKeywords(from, QStringLiteral("DocumentTags"), QStringLiteral("tag"),
                         &LoadedLists::tags, lists);
    readDocumentContributors(from, lists);
    readDocumentUrls(from, lists);
    readDocumentFiles(from, lists);
}

std::vector<std::unique_ptr<DocumentRowBatch>>
DocumentMapper::readDocumentRows(const SqliteDatabase::Pointer &from,
                                 QHash<int, LoadedLists> *lists, QThreadPool *workers)
{
    std::vector<std::unique_ptr<DocumentRowBatch>> batches;
    const QMap<DocumentEnums::Field, QString> &fields = scalarFields();
    const QList<DocumentEnums::Field> order = fields.keys();
    SqlQuery query(from, nullptr);
    if (!query.exec(QStringLiteral("SELECT ") + fields.values().join(QStringLiteral(", "))
                    + QStringLiteral(", id FROM Documents ")))
        return batches;

    const auto buildBatch = [&] {
        DocumentRowBatch *batch = batches.back().get();
        if (workers->maxThreadCount() > 0)
            workers->start(
                    QRunnable::create([batch, order] { buildDocumentRowBatch(batch, order); }));
        else
            buildDocumentRowBatch(batch, order);
    };
    const int idColumn = order.size();
    while (query.next()) {
        if (!LoadSlicer::pass())
            break;
        if (batches.empty() || batches.back()->rows.size() == DocumentRowBatchSize) {
            if (!batches.empty())
                buildBatch();
            batches.push_back(std::make_unique<DocumentRowBatch>());
            batches.back()->rows.reserve(DocumentRowBatchSize);
            batches.back()->ids.reserve(DocumentRowBatchSize);
            batches.back()->stored.reserve(int(DocumentRowBatchSize) * order.size(),
                                           int(DocumentRowBatchSize) * 512);
        }
        DocumentRowBatch &batch = *batches.back();
        DocumentRowBatch::Row row;
        {
            const SqliteQuery::RowLock lock(query);
            query.copyValues(0, order.size(), &batch.stored);
            row.id = query.intValue(idColumn);
        }
        batch.ids.push_back(row.id);
        // Taken out of the hash here, a node a row: freeing all of them at
        // the end would keep the window waiting, the slicer unable to cut it.
        const auto listsOfDocument = lists->find(row.id);
        if (listsOfDocument != lists->end()) {
            std::swap(row.lists, *listsOfDocument);
            lists->erase(listsOfDocument);
        }
        batch.rows.push_back(std::move(row));
    }
    if (!batches.empty())
        buildBatch();
    return batches;
}

void DocumentMapper::readDocumentKeywords(const SqliteDatabase::Pointer &from,
                                          const QString &table, const QString &column,
                                          QStringList LoadedLists::*list,
                                          QHash<int, LoadedLists> *lists)
{
    SqlQuery query(from, nullptr);
    if (!query.exec(QStringLiteral("SELECT documentId, %1 FROM %2").arg(column, table)))
        return;
    ListsById listsById(lists);
    while (query.next()) {
        if (!LoadSlicer::pass())
            break;
        const SqliteQuery::RowLock lock(query);
        (listsById[query.intValue(0)].*list).append(query.stringValue(1));
    }
}

void DocumentMapper::readDocumentContributors(const SqliteDatabase::Pointer &from,
                                              QHash<int, LoadedLists> *lists)
{
    QHash<QString, DocumentEnums::Field> fieldOfContribution;
    for (const ContributorField &entry : contributorFields())
        fieldOfContribution.insert(QString::fromLatin1(entry.contribution), entry.field);

    SqlQuery query(from, nullptr);
    if (!query.exec(QStringLiteral("SELECT documentId , contribution, firstNames, lastName, "
                                   "nameParts FROM DocumentContributors ORDER BY "
                                   "DocumentContributors.id ASC")))
        return;
    ListsById listsById(lists);
    // The rows of a document name a few contributions, mostly the same one
    // over and over: the last one is looked up again only when it changes.
    QString lastContribution;
    auto lastField = fieldOfContribution.constEnd();
    bool haveLast = false;
    while (query.next()) {
        if (!LoadSlicer::pass())
            break;
        const SqliteQuery::RowLock lock(query);
        if (readChangedText(query, 1, &lastContribution, haveLast)) {
            lastField = fieldOfContribution.constFind(lastContribution);
            haveLast = true;
        }
        if (lastField == fieldOfContribution.constEnd())
            continue;
        const DocumentEnums::Field field = lastField.value();
        // The first names split at blanks, then the last name; no empty part.
        const char *bytes = nullptr;
        int size = 0;
        QStringList person = query.asciiText(2, &bytes, &size)
                ? splitAsciiAtBlanks(bytes, size)
                : query.stringValue(2).split(QLatin1Char(' '), Qt::SkipEmptyParts);
        const QString lastName = query.stringValue(3);
        if (!lastName.isEmpty())
            person.append(lastName);
        DocumentMapper::LoadedLists &loaded = listsById[query.intValue(0)];
        // Almost every name has no spelling of its own: NULL, or an empty
        // text where an earlier version wrote one for none. Those cost no
        // value and no parse.
        const char *partsBytes = nullptr;
        int partsSize = 0;
        const bool asciiParts = query.asciiText(4, &partsBytes, &partsSize);
        auto &people = loaded.people;
        auto ofField = std::find_if(people.begin(), people.end(),
                                    [&](const auto &entry) { return entry.first == field; });
        if (ofField == people.end())
            ofField = people.insert(people.end(), qMakePair(field, QList<QStringList>()));
        ofField->second.append(person);
        if (partsSize > 0) {
            // The row's own name: its field, and how many rows of the same
            // name came before it there.
            const QByteArray json = asciiParts ? QByteArray(partsBytes, partsSize)
                                               : query.stringValue(4).toUtf8();
            loaded.spellings.set(
                    field, NameSpellings::occurrenceAt(ofField->second, ofField->second.size() - 1),
                    person.mid(0, person.size() - 1).join(QLatin1Char(' ')),
                    person.isEmpty() ? QString() : person.constLast(),
                    QJsonDocument::fromJson(json).object().toVariantMap());
        }
    }
}

void DocumentMapper::readDocumentUrls(const SqliteDatabase::Pointer &from,
                                      QHash<int, LoadedLists> *lists)
{
    SqlQuery query(from, nullptr);
    if (!query.exec(QStringLiteral("SELECT documentId, url, position FROM %1 ORDER BY position ASC")
                            .arg(QStringLiteral("DocumentUrls"))))
        return;
    ListsById listsById(lists);
    while (query.next()) {
        if (!LoadSlicer::pass())
            break;
        const SqliteQuery::RowLock lock(query);
        const QUrl url = QUrl::fromEncoded(storedBytes(query, 1), QUrl::TolerantMode);
        if (url.isEmpty())
            continue;
        listsById[query.intValue(0)].urls.append(url);
    }
}

void DocumentMapper::LoadedLists::takeLocalFiles()
{
    for (int at = 0; at < localUrls.size() && at < files.size(); ++at)
        files[at].setLocalFile(QUrl::fromEncoded(localUrls.at(at)));
    localUrls.clear();
}

void DocumentMapper::readDocumentFiles(const SqliteDatabase::Pointer &from,
                                       QHash<int, LoadedLists> *lists)
{
    // What "DocumentFiles JOIN Files ON DocumentFiles.hash = Files.hash"
    // gives, in the same order (the rows of DocumentFiles as stored, each
    // with its row of Files, none without), joined here: the join looks
    // each file up by its hash, a random read of pages all over Files and
    // its index, which in a large library costs far more than reading both
    // tables straight through.
    FileRowsByHash filesByHash;
    {
        SqlQuery query(from, nullptr);
        if (!query.exec(QStringLiteral("SELECT hash, localUrl FROM Files")))
            return;
        while (query.next()) {
            if (!LoadSlicer::step())
                return;
            const SqliteQuery::RowLock lock(query);
            const QByteArray key = query.equalityKey(0);
            if (!key.isNull())
                filesByHash.add(key, query.stringValue(0), storedBytes(query, 1));
        }
    }
    filesByHash.index();
    SqlQuery query(from, nullptr);
    if (!query.exec(QStringLiteral("SELECT documentId, hash, unlinked, downloadRestricted, "
                                   "remoteFileUuid FROM DocumentFiles")))
        return;
    ListsById listsById(lists);
    while (query.next()) {
        if (!LoadSlicer::pass())
            break;
        int documentId = 0;
        const FileRowsByHash::Row *stored = nullptr;
        bool unlinked = false;
        bool downloadRestricted = false;
        QString remoteFileUuid;
        {
            const SqliteQuery::RowLock lock(query);
            stored = filesByHash.find(query.equalityKey(1));
            if (!stored)
                continue;
            documentId = query.intValue(0);
            unlinked = query.boolValue(2);
            downloadRestricted = query.boolValue(3);
            remoteFileUuid = query.stringValue(4);
        }
        if (documentId == 0) {
            LOG << "ASSERT: (documentId != 0)";
            continue;
        }
        // The hash as the row of Files holds it, as the join reads it.
        DocumentFile file(stored->hash);
        file.setUnlinked(unlinked);
        file.setDownloadRestricted(downloadRestricted);
        file.setRemoteFileUuid(remoteFileUuid);
        LoadedLists &listsOfDocument = listsById[documentId];
        listsOfDocument.files.append(file);
        listsOfDocument.localUrls.append(stored->localUrl);
    }
    if (!hasCatalogIdsTable(database()))
        return;
    SqlQuery catalogIds(database(), nullptr);
    if (!catalogIds.exec(QStringLiteral("SELECT documentId, hash, catalogDocumentId FROM %1")
                                 .arg(catalogIdsTable())))
        return;
    while (catalogIds.next()) {
        const auto listsOfDocument = lists->find(catalogIds.value(0).toInt());
        if (listsOfDocument == lists->end())
            continue;
        const QString hash = catalogIds.value(1).toString();
        for (DocumentFile &file : listsOfDocument->files) {
            if (file.hash() == hash)
                file.setCatalogDocumentId(catalogIds.value(2).toString());
        }
    }
}

QList<int> DocumentMapper::documentsModifiedSince(const QDateTime &time)
{
    QList<int> ids;
    const qint64 since = static_cast<qint64>(DateUtils::dateTimeToMSecsSinceEpoch(time));
    SqlQuery query(database(), nullptr);
    if (since != 0) {
        query.prepare(QStringLiteral("SELECT id FROM Documents WHERE modified > :modified"));
        query.bindValue(":modified", since);
    } else {
        query.prepare(QStringLiteral("SELECT id FROM Documents"));
    }
    if (!query.exec())
        return ids;
    while (query.next())
        ids.append(query.value(0).toInt());
    return ids;
}

QString DocumentMapper::statusName(RemoteEnums::RemoteStatusType status)
{
    return StoredEnumText::key(status);
}

RemoteEnums::RemoteStatusType DocumentMapper::statusFromName(const QString &name)
{
    return StoredEnumText::value<RemoteEnums, RemoteEnums::RemoteStatusType>("RemoteStatusType",
                                                                             name);
}

QVector<DocumentMapper::SyncData> DocumentMapper::fetchSyncInfo()
{
    QVector<SyncData> result;
    const std::unique_ptr<SqlQuery> query(newQuery(syncRowsStatement()));
    if (query->exec())
        readSyncRows(query.get(), nullptr, &result);
    return result;
}

std::unique_ptr<DocumentMapper::SyncInfoAhead> DocumentMapper::fetchSyncInfoAhead()
{
    return SyncInfoAhead::start(database(), [](const SqliteDatabase::Pointer &reader,
                                               const std::atomic<bool> &stop,
                                               QVector<SyncData> *rows) {
        SqlQuery query(reader, nullptr);
        return query.exec(syncRowsStatement()) && readSyncRows(&query, &stop, rows);
    });
}

bool DocumentMapper::readSyncRows(SqlQuery *query, const std::atomic<bool> *stop,
                                  QVector<SyncData> *rows)
{
    // A library's rows hold a handful of status texts: each is looked up once.
    QString lastText;
    bool lastKnown = false;
    RemoteEnums::RemoteStatusType lastStatus = RemoteEnums::ObjectUnchanged;
    while (query->next()) {
        if (stop ? stop->load(std::memory_order_relaxed) : !LoadSlicer::pass())
            return false;
        SyncData data;
        bool changed = false;
        {
            const SqliteQuery::RowLock lock(*query);
            data = syncDataFromRow(*query, 0, 2, 3);
            data.inTrash = query->boolValue(4);
            changed = readChangedText(*query, 1, &lastText, lastKnown);
        }
        // Looked up (and logged) outside the connection's lock.
        if (changed) {
            lastStatus = statusFromName(lastText);
            // A text that names no status is looked up (and logged) each time.
            lastKnown = lastStatus != RemoteEnums::ObjectUnchanged
                    || lastText.compare(statusName(RemoteEnums::ObjectUnchanged),
                                        Qt::CaseInsensitive)
                            == 0;
        }
        data.status = lastStatus;
        rows->append(data);
    }
    // A step that failed leaves its code; the end of the rows resets the
    // statement.
    return query->lastResultCode() == 0;
}

void DocumentMapper::saveSyncInfo(const SyncData &syncData)
{
    SqlQuery *query = cachedQuery(
            QStringLiteral("INSERT OR REPLACE INTO RemoteDocuments (documentId, groupId, status, "
                           "inTrash) VALUES (:documentId,:groupId,:status,:inTrash)"));
    query->bindValue(":documentId", syncData.documentId);
    query->bindValue(":groupId", syncData.groupId);
    query->bindValue(":status", statusName(syncData.status));
    query->bindValue(":inTrash", syncData.inTrash);
    query->exec();
}

bool DocumentMapper::updateSyncTrashStatus(const QString &remoteUuid, bool inTrash)
{
    SqlQuery *query = cachedQuery(QStringLiteral(
            "UPDATE RemoteDocuments SET inTrash = :inTrash WHERE remoteUuid = :remoteUuid"));
    query->bindValue(":inTrash", inTrash);
    query->bindValue(":remoteUuid", remoteUuid);
    return query->exec();
}

int DocumentMapper::getGroupIdFromRemoteDocumentUuid(const QString &remoteUuid)
{
    SqlQuery *query = cachedQuery(
            QStringLiteral("SELECT groupId FROM RemoteDocuments WHERE remoteUuid = :remoteUuid"));
    query->bindValue(":remoteUuid", remoteUuid);
    if (!query->exec() || !query->next())
        return 0;
    const int groupId = query->value(0).toInt();
    query->reset();
    return groupId;
}

bool DocumentMapper::getSyncTrashStatus(const QString &remoteUuid)
{
    SqlQuery *query = cachedQuery(
            QStringLiteral("SELECT inTrash FROM RemoteDocuments WHERE remoteUuid = :remoteUuid"));
    query->bindValue(":remoteUuid", remoteUuid);
    if (!query->exec() || !query->next())
        return false;
    const bool inTrash = query->value(0).toBool();
    query->reset();
    return inTrash;
}

QVector<DocumentMapper::SyncData> DocumentMapper::getSyncedByServerTrash(bool inTrash)
{
    QVector<SyncData> result;
    SqlQuery *query = cachedQuery(QStringLiteral(
            "SELECT documentId, groupId, remoteUuid FROM RemoteDocuments WHERE "
            "RemoteDocuments.documentId IS NOT NULL AND RemoteDocuments.inTrash = :inTrash"));
    query->bindValue(":inTrash", inTrash);
    if (!query->exec())
        return result;
    while (query->next()) {
        SyncData data = syncDataFromRow(*query, 0, 1, 2);
        data.status = RemoteEnums::ObjectModified;
        data.inTrash = inTrash;
        result.append(data);
    }
    return result;
}

void DocumentMapper::updateSyncStatus(int documentId, RemoteEnums::RemoteStatusType status)
{
    SqlQuery *query = cachedQuery(
            QStringLiteral("UPDATE RemoteDocuments SET status = :status WHERE documentId = :id"));
    query->bindValue(":status", statusName(status));
    query->bindValue(":id", documentId);
    query->exec();
}

void DocumentMapper::updateSyncStatus(int documentId, const QString &remoteUuid,
                                      RemoteEnums::RemoteStatusType status)
{
    SqlQuery *query
            = cachedQuery(QStringLiteral("UPDATE RemoteDocuments SET status = :status, remoteUuid "
                                         "= :remoteUuid WHERE documentId = :documentId"));
    query->bindValue(":status", statusName(status));
    query->bindValue(":remoteUuid", remoteUuid);
    query->bindValue(":documentId", documentId);
    query->exec();
}

bool DocumentMapper::removeSyncInfo(int documentId)
{
    SqlQuery *query
            = cachedQuery(QStringLiteral("DELETE FROM RemoteDocuments WHERE documentId = :id"));
    query->bindValue(":id", documentId);
    return query->exec();
}

bool DocumentMapper::removeSyncInfoByGroupId(int groupId)
{
    SqlQuery *query
            = cachedQuery(QStringLiteral("DELETE FROM RemoteDocuments WHERE groupId = :id"));
    query->bindValue(":id", groupId);
    return query->exec();
}

bool DocumentMapper::removeSyncInfoByRemoteUuid(const QString &remoteUuid)
{
    SqlQuery *query = cachedQuery(
            QStringLiteral("DELETE FROM RemoteDocuments WHERE remoteUuid = :remoteUuid"));
    query->bindValue(":remoteUuid", remoteUuid);
    return query->exec();
}

bool DocumentMapper::markAsRemoved(int documentId)
{
    SqlQuery *query = cachedQuery(QStringLiteral("UPDATE RemoteDocuments SET status = :status, "
                                                 "documentId = NULL WHERE documentId = :id"));
    query->bindValue(":status", statusName(RemoteEnums::ObjectRemoved));
    query->bindValue(":id", documentId);
    return query->exec();
}

Option<DocumentFile::Id> DocumentMapper::findFileIdByRemoteId(const Corvanta::Uuid &remoteFileUuid)
{
    SqlQuery query(database(), nullptr);
    query.prepare(QStringLiteral(
            "SELECT documentId, hash FROM DocumentFiles WHERE remoteFileUuid = :uuid"));
    query.bindValue(":uuid", remoteFileUuid.toString(Corvanta::Uuid::WithoutCurlyBrackets));
    if (!query.exec() || !query.next())
        return Option<DocumentFile::Id>();
    return DocumentFile::Id(query.value(0).toInt(), query.value(1).toString());
}
