/*
 * Keeps base values, conflict values, versions and folders of documents in SQLite, with field
 * values stored as text. On writing, idFromField() supplies the field's number and
 * Serializer::serialize() its text; fetchValues() goes the other way, from number to field to data
 * type to Serializer::deserialize(). The numbers are cached in m_fieldIds, which is filled from
 * DocumentFields on first need. A conflict value lives in the row of its base value, so the base
 * has to be recorded first, and deleting the base removes both.
 */
#include "data/MergeDataMapper.h"

#include <QDateTime>
#include <QUrl>

#include "data/Document.h"
#include "data/DocumentFile.h"
#include "libCorvanta/JsonUtils.h"
#include "shared/sqlite/SqlQuery.h"
#include "shared/sqlite/SqlSavepoint.h"
#include "shared/utils/EnumUtils.h"

namespace {

const QChar EscapeCharacter = QLatin1Char('\\');
const QChar ItemSeparator = QLatin1Char(',');
const QChar PersonSeparator = QLatin1Char(';');

// Enums are stored by key rather than by number. valueToKey() returns null for a value that has no
// key, and that becomes a null string here.
template<typename E>
QString documentEnumKey(const char *enumName, E value)
{
    const QMetaObject &metaObject = DocumentEnums::staticMetaObject;
    const QMetaEnum metaEnum = metaObject.enumerator(metaObject.indexOfEnumerator(enumName));
    const char *key = metaEnum.valueToKey(static_cast<int>(value));
    return key ? QString::fromLatin1(key) : QString();
}

// Reads a key back without regard to case. The default travels inside the Option, so value() is
// taken unchecked; readFieldsTable() passes an empty Option instead and has to test the result.
template<typename E>
E documentEnumValue(const char *enumName, const QString &text, E defaultValue)
{
    return EnumUtils::enumValue<DocumentEnums, E, QString>(enumName, text, Option<E>(defaultValue),
                                                           Qt::CaseInsensitive)
            .value();
}

// Escapes each item before joining, so the separators added here are the only bare ones: the items
// "a,b" and "c" become "a\,b,c".
QString joinEscaped(const QStringList &items, QChar separator)
{
    QStringList escaped;
    escaped.reserve(items.size());
    for (const QString &item : items)
        escaped.append(MergeDataMapper::Serializer::escape(item));
    return escaped.join(separator);
}

// The first column of every row of a cached query, which is reset after.
QList<int> idColumn(SqlQuery *query)
{
    QList<int> ids;
    if (query->exec()) {
        while (query->next())
            ids.append(query->value(0).toInt());
    }
    // Runs after a failed exec() too. An SQLite SELECT that is not reset can keep its read
    // transaction open.
    query->reset();
    return ids;
}

} // namespace

// Serializer

QString MergeDataMapper::Serializer::escape(const QString &text)
{
    // Both separators are escaped whichever one the caller joins with, because a list of people
    // nests them: commas inside a person, semicolons between persons.
    QString escaped;
    escaped.reserve(text.size());
    for (const QChar c : text) {
        if (c == EscapeCharacter || c == ItemSeparator || c == PersonSeparator)
            escaped.append(EscapeCharacter);
        escaped.append(c);
    }
    return escaped;
}

// Steps over the character after an escape, so "a\,b,c" splits at commas into "a\,b" and "c". An
// escape at the very end has nothing to protect and counts as text. The tail after the last
// separator is added as well, so empty text gives one empty part, which callers have to handle.
QStringList MergeDataMapper::Serializer::splitRaw(const QString &text, QChar separator)
{
    QStringList parts;
    int start = 0;
    for (int i = 0; i < text.size(); ++i) {
        if (text.at(i) == EscapeCharacter && i + 1 < text.size()) {
            ++i;
            continue;
        }
        if (text.at(i) == separator) {
            parts.append(text.mid(start, i - start));
            start = i + 1;
        }
    }
    parts.append(text.mid(start));
    return parts;
}

// Undoes escape() in one pass from the left, so a character that was just unescaped is not
// examined again: two backslashes and a comma give one backslash and a comma. Text such as
// "C:\dir" stays as it is.
QString MergeDataMapper::Serializer::unescape(const QString &text)
{
    QString plain;
    plain.reserve(text.size());
    for (int i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c == EscapeCharacter && i + 1 < text.size()) {
            const QChar next = text.at(i + 1);
            // Only what escape() escapes: a backslash before anything else
            // is text of the unescaped form.
            if (next == EscapeCharacter || next == ItemSeparator || next == PersonSeparator) {
                plain.append(next);
                ++i;
                continue;
            }
        }
        plain.append(c);
    }
    return plain;
}

// The split has to come first: unescaping the whole text beforehand would turn an escaped comma
// into a separator.
QStringList MergeDataMapper::Serializer::splitEscaped(const QString &text, QChar separator)
{
    QStringList parts = splitRaw(text, separator);
    for (QString &part : parts)
        part = unescape(part);
    return parts;
}

// Chooses the format by the runtime type of the variant, while deserialize() is told the data type
// of the field. Both have to agree on each format, and rows already stored have to stay readable,
// so a change on one side needs its counterpart on the other.
QString MergeDataMapper::Serializer::serialize(const QVariant &value) const
{
    const int type = value.userType();
    if (type == qMetaTypeId<QList<QStringList>>()) {
        QStringList people;
        const QList<QStringList> list = value.value<QList<QStringList>>();
        for (const QStringList &person : list)
            people.append(joinEscaped(person, ItemSeparator));
        // Joined without a second escaping, since the names already carry their escapes: the
        // person "Ann; B.", "Lee" is stored as "Ann\; B.,Lee", and the semicolon between persons
        // stays bare.
        return people.join(PersonSeparator);
    }
    if (type == QMetaType::QStringList)
        return joinEscaped(value.toStringList(), ItemSeparator);
    if (type == qMetaTypeId<QList<QUrl>>()) {
        QStringList urls;
        const QList<QUrl> list = value.value<QList<QUrl>>();
        for (const QUrl &url : list)
            urls.append(url.toString());
        return urls.join(QLatin1Char('\n'));
    }
    if (type == qMetaTypeId<DocumentEnums::Type>())
        return DocumentEnums::typeName(value.value<DocumentEnums::Type>());
    if (type == qMetaTypeId<DocumentEnums::Privacy>())
        return documentEnumKey("Privacy", value.value<DocumentEnums::Privacy>());
    if (type == qMetaTypeId<DocumentEnums::Importer>())
        return documentEnumKey("Importer", value.value<DocumentEnums::Importer>());
    if (type == qMetaTypeId<QList<DocumentFile>>()) {
        QVariantList files;
        const QList<DocumentFile> list = value.value<QList<DocumentFile>>();
        for (const DocumentFile &file : list) {
            QVariantMap entry;
            // The hash and the local URL are all that is stored of a file; deserialize() rebuilds
            // the DocumentFile from these two.
            entry.insert(QStringLiteral("hash"), file.hash());
            entry.insert(QStringLiteral("local"), file.localFile().toString());
            files.append(entry);
        }
        const QByteArray json = JsonUtils::formatJson(files, false);
        return json.isNull() ? QString() : QString::fromUtf8(json);
    }
    // Plain strings, numbers, booleans and dates take the text form of QVariant; a boolean becomes
    // "true" or "false".
    return value.toString();
}

QVariant MergeDataMapper::Serializer::deserialize(FieldDescriptor::DataType type,
                                                  const QString &text) const
{
    switch (type) {
    case FieldDescriptor::BoolType:
        // QVariant takes empty text, "0" and "false" as false and other text as true.
        return QVariant(text).toBool();
    case FieldDescriptor::DateTimeType:
        return QVariant(text).toDateTime();
    case FieldDescriptor::FileListType: {
        // Empty text gives an invalid variant, which a caller can tell from an empty list of
        // files.
        if (text.isEmpty())
            return QVariant();
        QList<DocumentFile> files;
        const QVariantList list = JsonUtils::parse(text).toList();
        for (const QVariant &entry : list) {
            const QVariantMap map = entry.toMap();
            files.append(DocumentFile(map.value(QStringLiteral("hash")).toString(),
                                      map.value(QStringLiteral("local")).toUrl()));
        }
        return QVariant::fromValue(files);
    }
    case FieldDescriptor::TypeEnumType:
        return QVariant::fromValue(documentEnumValue("Type", text, DocumentEnums::Generic));
    case FieldDescriptor::ImporterEnumType:
        return QVariant::fromValue(
                documentEnumValue("Importer", text, DocumentEnums::UnknownImporter));
    case FieldDescriptor::IntType:
        // Text that is not a number gives 0.
        return text.toInt();
    case FieldDescriptor::PrivacyEnumType:
        return QVariant::fromValue(
                documentEnumValue("Privacy", text, DocumentEnums::NormalDocument));
    case FieldDescriptor::StringType:
        return text;
    case FieldDescriptor::StringSetType:
        // An empty list is stored as an empty text: it reads back empty, not
        // as one empty tag, so a merge keeps the user's removal of all tags.
        return text.isEmpty() ? QStringList() : splitEscaped(text, ItemSeparator);
    case FieldDescriptor::PeopleType: {
        QList<QStringList> people;
        // Names are escaped once: the persons are split without unescaping.
        const QStringList persons = splitRaw(text, PersonSeparator);
        // Empty persons and empty names are dropped: ";Ann,,Lee" gives a single person with the
        // parts "Ann" and "Lee".
        for (const QString &person : persons) {
            if (person.isEmpty())
                continue;
            QStringList parts;
            const QStringList names = splitEscaped(person, ItemSeparator);
            for (const QString &name : names) {
                if (!name.isEmpty())
                    parts.append(name);
            }
            if (!parts.isEmpty())
                people.append(parts);
        }
        return QVariant::fromValue(people);
    }
    case FieldDescriptor::Int64Type:
        return text.toULongLong();
    case FieldDescriptor::UrlListType: {
        QList<QUrl> urls;
        // Skipping empty parts makes empty text an empty list instead of a list with one empty
        // URL.
        const QStringList lines = text.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        for (const QString &line : lines)
            urls.append(QUrl(line, QUrl::TolerantMode));
        return QVariant::fromValue(urls);
    }
    default:
        return QVariant();
    }
}

// Mapper

MergeDataMapper::MergeDataMapper(SqliteDatabase::Pointer database, SqlErrorHandler *errorHandler)
    : MapperBase(database, errorHandler)
{ }

MergeDataMapper::~MergeDataMapper() = default;

// For statements with a :documentId placeholder; further values are bound by the caller. The query
// comes from the cache, so callers do not delete it, and those that read rows from it reset it
// afterwards.
SqlQuery *MergeDataMapper::documentQuery(const QString &sql, int documentId)
{
    SqlQuery *query = cachedQuery(sql);
    query->bindValue(":documentId", documentId);
    return query;
}

// OR REPLACE lets one statement serve both the first version and later ones. SQLite replaces a row
// only where a uniqueness constraint is hit, so this relies on documentId being unique in the
// table.
void MergeDataMapper::recordVersion(int documentId, quint64 version)
{
    SqlQuery *query = documentQuery(
            QStringLiteral("INSERT OR REPLACE INTO DocumentVersion (documentId,version) VALUES "
                           "(:documentId,:version)"),
            documentId);
    query->bindValue(":version", version);
    query->exec();
}

quint64 MergeDataMapper::fetchVersion(int documentId)
{
    SqlQuery *query = documentQuery(
            QStringLiteral("SELECT version FROM DocumentVersion WHERE documentId = :documentId"),
            documentId);
    // Stays 0 both for a missing row and for a failed query, so a caller cannot tell the two
    // apart.
    quint64 version = 0;
    if (query->exec() && query->next())
        version = query->value(0).toULongLong();
    query->reset();
    return version;
}

// OR IGNORE is what protects the base, through a uniqueness constraint on document and field. If a
// title goes from "A" to "B" to "C", the first call stores "A" and the second, with "B", leaves
// the row alone. Call it with the value from before the change.
void MergeDataMapper::recordBaseValue(int documentId, DocumentEnums::Field field,
                                      const QVariant &value)
{
    // Resolved before the query is prepared, because it may itself read DocumentFields or add a
    // row there.
    const int fieldId = idFromField(field);
    SqlQuery *query = documentQuery(QStringLiteral("INSERT OR IGNORE INTO DocumentDetailsBase "
                                                   "(documentId,fieldId,originalValue) VALUES "
                                                   "(:documentId,:fieldId,:originalValue)"),
                                    documentId);
    query->bindValue(":fieldId", fieldId);
    query->bindValue(":originalValue", m_serializer.serialize(value));
    query->exec();
}

MergeDataMapper::FieldValues MergeDataMapper::fetchBaseValues(int documentId)
{
    // The query is passed without a document id, as fetchValues() binds it.
    return fetchValues(documentId,
                       cachedQuery(QStringLiteral("SELECT fieldId, originalValue FROM "
                                                  "DocumentDetailsBase WHERE documentId = "
                                                  ":documentId")));
}

// An UPDATE, not an insert: the row has to exist already through recordBaseValue(). Unlike the
// base, a conflict value is overwritten by a later call.
void MergeDataMapper::recordConflictValue(int documentId, DocumentEnums::Field field,
                                          const QVariant &value)
{
    const int fieldId = idFromField(field);
    SqlQuery *query = documentQuery(
            QStringLiteral("UPDATE DocumentDetailsBase SET conflictValue = :conflictValue WHERE "
                           "documentId = :documentId AND fieldId = :fieldId"),
            documentId);
    query->bindValue(":fieldId", fieldId);
    query->bindValue(":conflictValue", m_serializer.serialize(value));
    query->exec();
}

// Sets the column to NULL instead of deleting the rows, so the base values survive and the fields
// still count as changed locally.
void MergeDataMapper::clearConflictValues(int documentId)
{
    documentQuery(QStringLiteral("UPDATE DocumentDetailsBase SET conflictValue = NULL WHERE "
                                 "documentId = :documentId"),
                  documentId)
            ->exec();
}

MergeDataMapper::FieldValues MergeDataMapper::fetchConflictValues(int documentId)
{
    return fetchValues(documentId,
                       cachedQuery(QStringLiteral(
                               "SELECT fieldId, conflictValue FROM DocumentDetailsBase WHERE "
                               "documentId = :documentId AND conflictValue IS NOT NULL")));
}

// There is one row per field, so DISTINCT is needed: a document with three fields in conflict is
// listed once.
QList<int> MergeDataMapper::documentsWithConflicts()
{
    SqlQuery *query = cachedQuery(QStringLiteral(
            "SELECT DISTINCT(documentId) FROM DocumentDetailsBase WHERE conflictValue IS NOT "
            "NULL"));
    return idColumn(query);
}

// Uses the same condition as documentsWithConflicts(), and the two have to stay in step. A failed
// query counts as 0.
int MergeDataMapper::countDocumentsWithConflicts()
{
    SqlQuery *query = cachedQuery(QStringLiteral(
            "SELECT COUNT(DISTINCT(documentId)) FROM DocumentDetailsBase WHERE conflictValue IS "
            "NOT NULL"));
    int count = 0;
    if (query->exec() && query->next())
        count = query->value(0).toInt();
    query->reset();
    return count;
}

// Removes conflict values too, as they share the rows. If the files field has number 7,
// AllFieldsExceptFiles gives "NOT IN (7)" and spares that row. AllFields leaves the brackets
// empty, and SQLite takes "NOT IN ()" as true for every row, so all of the document's rows go.
void MergeDataMapper::clearBaseValues(int documentId, FieldSet set)
{
    const QString kept = set == AllFieldsExceptFiles
            ? QString::number(idFromField(DocumentEnums::FilesField))
            : QString();
    documentQuery(QStringLiteral("DELETE FROM DocumentDetailsBase WHERE documentId = :documentId "
                                 "AND fieldId NOT IN (%2)")
                          .arg(kept),
                  documentId)
            ->exec();
}

// Drops the base and any conflict value of this one field, after which recordBaseValue() can store
// a new base for it.
void MergeDataMapper::clearBaseValue(int documentId, DocumentEnums::Field field)
{
    const int fieldId = idFromField(field);
    SqlQuery *query = documentQuery(QStringLiteral("DELETE FROM DocumentDetailsBase WHERE "
                                                   "documentId = :documentId AND fieldId = "
                                                   ":fieldId"),
                                    documentId);
    query->bindValue(":fieldId", fieldId);
    query->exec();
}

// Once the rows are gone, the document reads as if it had never been synced: fetchVersion() gives
// 0, and the base values and base folders come back empty. AllFields is needed here so that the
// files row goes too.
void MergeDataMapper::deleteMergeData(int documentId)
{
    clearBaseValues(documentId, AllFields);
    clearBaseFolders(documentId);
    documentQuery(QStringLiteral("DELETE FROM DocumentVersion WHERE documentId = :documentId"),
                  documentId)
            ->exec();
}

void MergeDataMapper::recordBaseFolders(int documentId, const QList<int> &folderIds)
{
    // The old list goes only together with the new one.
    SqlSavepoint step(database());
    // A failed delete already keeps the loop from starting, and a failed insert stops it at that
    // folder. An empty list is valid and leaves the document without base folders.
    bool written = clearBaseFolders(documentId);
    for (int i = 0; written && i < folderIds.size(); ++i) {
        SqlQuery *query = documentQuery(
                QStringLiteral("INSERT INTO DocumentFoldersBase VALUES (:documentId,:folderId)"),
                documentId);
        query->bindValue(":folderId", folderIds.at(i));
        written = query->exec();
    }
    // Rolls back the delete together with any inserts done so far, so the earlier list is whole
    // again.
    if (!written)
        step.rollback();
}

QList<int> MergeDataMapper::fetchBaseFolders(int documentId)
{
    SqlQuery *query = documentQuery(
            QStringLiteral("SELECT folderId FROM DocumentFoldersBase WHERE documentId = "
                           ":documentId"),
            documentId);
    return idColumn(query);
}

// The result matters to recordBaseFolders(), which goes on to insert only if the delete succeeded.
bool MergeDataMapper::clearBaseFolders(int documentId)
{
    return documentQuery(
                   QStringLiteral("DELETE FROM DocumentFoldersBase WHERE documentId = :documentId"),
                   documentId)
            ->exec();
}

// Not limited to one document: the folder leaves the base list of each document that had it.
void MergeDataMapper::removeBaseFoldersByFolderId(int folderId)
{
    SqlQuery *query = cachedQuery(
            QStringLiteral("DELETE FROM DocumentFoldersBase WHERE folderId = :folderId"));
    query->bindValue(":folderId", folderId);
    query->exec();
}

// Field numbering

void MergeDataMapper::readFieldsTable()
{
    SqlQuery *query = cachedQuery(QStringLiteral("SELECT fieldId, name FROM DocumentFields"));
    if (query->exec()) {
        while (query->next()) {
            const Option<DocumentEnums::Field> field
                    = EnumUtils::enumValue<DocumentEnums, DocumentEnums::Field, QString>(
                            "Field", query->value(1).toString(), Option<DocumentEnums::Field>(),
                            Qt::CaseInsensitive);
            // A name that matches no enum key is passed over, so fieldFromId() later gives 0 for
            // its number.
            if (field)
                m_fieldIds.insert(field.value(), query->value(0).toInt());
        }
    }
    query->reset();
}

// An empty m_fieldIds stands for "not read yet", so with an empty table the read is repeated until
// a first field is added. Existing names have to be loaded before the lookup, or a field already
// in the table would be inserted a second time.
int MergeDataMapper::idFromField(DocumentEnums::Field field)
{
    if (m_fieldIds.isEmpty())
        readFieldsTable();
    if (!m_fieldIds.containsKey(field)) {
        SqlQuery *query
                = cachedQuery(QStringLiteral("INSERT INTO DocumentFields (name) VALUES (:name)"));
        query->bindValue(":name", DocumentEnums::nameFromField(field));
        // The last row id of a failed insert belongs to another row.
        if (query->exec())
            m_fieldIds.insert(field, int(database()->lastInsertRowId()));
    }
    // A failed insert leaves no entry in the cache, so the next call for this field tries again.
    return m_fieldIds.value(field, 0);
}

// Looks the number up backwards in the two-way hash.
DocumentEnums::Field MergeDataMapper::fieldFromId(int fieldId)
{
    if (m_fieldIds.isEmpty())
        readFieldsTable();
    return m_fieldIds.key(fieldId, static_cast<DocumentEnums::Field>(0));
}

// Expects a query that selects the field number first and the stored text second and has a
// :documentId placeholder. The text alone does not tell its format, so the field is found first
// and its data type selects how deserialize() reads it.
MergeDataMapper::FieldValues MergeDataMapper::fetchValues(int documentId, SqlQuery *query)
{
    // Loaded ahead of exec(), so that fieldFromId() finds the cache filled and need not run
    // another query while the rows are being read.
    if (m_fieldIds.isEmpty())
        readFieldsTable();
    FieldValues values;
    query->bindValue(":documentId", documentId);
    if (query->exec()) {
        while (query->next()) {
            const DocumentEnums::Field field = fieldFromId(query->value(0).toInt());
            values.append(qMakePair(field,
                                    m_serializer.deserialize(FieldDescriptor::fieldDataType(field),
                                                             query->value(1).toString())));
        }
    }
    query->reset();
    return values;
}
