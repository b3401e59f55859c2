/*
 * Turns a document into the texts its index entry holds, and a search into the two query forms of
 * the full-text engine. On the way in, addFields filters the values, names them through the table
 * in fieldNames and flattens each to one string by its data type. On the way back, documentField
 * reverses that table for the hits. Searches pass through sqliteSearchAndTerm, one call per
 * alternative; the plain-text query is built on top of that result, so both forms share the same
 * terms and order.
 */
#include "data/DocumentSearchUtils.h"

#include <QStringList>
#include <QUrl>

#include "data/FieldDescriptor.h"
#include "libCorvanta/StringUtils.h"
#include "shared/text/NameParser.h"
#include "shared/xml/XmlUtils.h"

SqliteSearchIndex::IndexDocument
DocumentSearchUtils::createIndexDocument(const Document::Pointer &document)
{
    SqliteSearchIndex::IndexDocument indexDocument;
    // The uuid ties the index entry to its document.
    indexDocument.id = document->fieldValue<QString>(DocumentEnums::UuidField);
    addFields(&indexDocument, document->fields());
    return indexDocument;
}

void DocumentSearchUtils::addFields(SqliteSearchIndex::IndexDocument *indexDocument,
                                    const QHash<DocumentEnums::Field, QVariant> &fields)
{
    for (auto it = fields.cbegin(); it != fields.cend(); ++it) {
        // A null value adds no field at all, while a value that serializes to an empty string
        // still adds one with empty text.
        if (it.value().isNull() || !shouldIndexField(it.key()))
            continue;
        indexDocument->fields.append(SqliteSearchIndex::Field {
                indexFieldName(it.key()), serializeFieldValue(it.key(), it.value())});
    }
}

const QHash<DocumentEnums::Field, QString> &DocumentSearchUtils::fieldNames()
{
    // Built once, on the first call, and never changed afterwards; C++ guarantees that concurrent
    // first calls wait for the one that builds it. The returned reference therefore stays valid.
    static const QHash<DocumentEnums::Field, QString> names = [] {
        QHash<DocumentEnums::Field, QString> table;
        for (int value = DocumentEnums::AbstractField; value <= DocumentEnums::YearField; ++value) {
            const auto field = static_cast<DocumentEnums::Field>(value);
            // Lower-cases first, because the removal is case-sensitive: "YearField" becomes
            // "yearfield" and then "year".
            table.insert(
                    field,
                    DocumentEnums::nameFromField(field).toLower().remove(QLatin1String("field")));
        }
        return table;
    }();
    return names;
}

QString DocumentSearchUtils::indexFieldName(DocumentEnums::Field field)
{
    // QHash::value gives an empty string for a field outside the table.
    return fieldNames().value(field);
}

DocumentEnums::Field DocumentSearchUtils::documentField(const QString &indexFieldName)
{
    // Asked once per field of every hit: a lookup rather than a scan of the
    // names. The first field in the table's order wins, as QHash::key gives.
    static const QHash<QString, DocumentEnums::Field> fields = [] {
        QHash<QString, DocumentEnums::Field> table;
        const QHash<DocumentEnums::Field, QString> &names = fieldNames();
        for (auto it = names.cbegin(); it != names.cend(); ++it) {
            if (!table.contains(it.value()))
                table.insert(it.value(), it.key());
        }
        return table;
    }();
    return fields.value(indexFieldName, DocumentEnums::AddedFieldShort);
}

// Each indexed field has a column of its own in the search index: a field
// added to the record needs a column there too, or it is never found.
static_assert(DocumentEnums::YearField - DocumentEnums::AbstractField + 1 - 2
                      <= SqliteSearchIndex::fieldColumns,
              "more indexed fields than search index columns");

// The two fields excluded here are the 2 subtracted in the assertion above: change one together
// with the other.
bool DocumentSearchUtils::shouldIndexField(DocumentEnums::Field field)
{
    return field >= DocumentEnums::AbstractField && field <= DocumentEnums::YearField
            && field != DocumentEnums::AddedField && field != DocumentEnums::ModifiedField;
}

QString DocumentSearchUtils::serializeFieldValue(DocumentEnums::Field field, const QVariant &value)
{
    // Lists of strings, people and URLs become one text, their entries parted by a comma and a
    // space.
    const QString separator = QStringLiteral(", ");
    switch (FieldDescriptor::fieldDataType(field)) {
    case FieldDescriptor::StringType:
        // Notes hold markup, which would otherwise be indexed as if it were words of the note.
        if (field == DocumentEnums::NoteField)
            return XmlUtils::XmlProcessors::removeTagsSmartly(value.toString());
        return value.toString();
    case FieldDescriptor::IntType:
        return QString::number(value.toInt());
    case FieldDescriptor::Int64Type:
        return QString::number(value.toLongLong());
    case FieldDescriptor::StringSetType:
        return value.toStringList().join(separator);
    case FieldDescriptor::PeopleType: {
        QStringList people;
        // Each person is a list of name parts and is written first name first, so the index holds
        // the names in reading order.
        for (const QStringList &person : value.value<QList<QStringList>>())
            people.append(NameParser::formatName(person, NameParser::FirstLastOutput));
        return StringUtils::join(people, separator);
    }
    case FieldDescriptor::UrlListType: {
        QStringList urls;
        for (const QUrl &url : value.value<QList<QUrl>>())
            urls.append(url.toString());
        return StringUtils::join(urls, separator);
    }
    case FieldDescriptor::TypeEnumType:
        // Indexes the name of the type rather than its number.
        return DocumentEnums::typeStringFromType(
                DocumentEnums::enumFromVariant<DocumentEnums::Type>(value));
    case FieldDescriptor::DateTimeType:
        return value.toString();
    default:
        return QString();
    }
}

SearchParser::FieldQuery DocumentSearchUtils::sqliteSearchFieldTerm(DocumentEnums::Field field,
                                                                    const QString &term,
                                                                    bool include)
{
    // NullField stands for a term without a field, which an empty name expresses in the query.
    const QString name = field == DocumentEnums::NullField ? QString() : indexFieldName(field);
    return SearchParser::FieldQuery {name, term, include};
}

SearchParser::AndQuery DocumentSearchUtils::sqliteSearchAndTerm(const SearchParameters &parameters)
{
    SearchParser::AndQuery query;
    // Included terms go in before the excluded ones. The plain-text query keeps this order, so
    // there the NOT terms follow the terms they narrow.
    for (DocumentEnums::Field field : parameters.mustContainFields()) {
        for (const QString &term : parameters.mustContain(field))
            query.append(sqliteSearchFieldTerm(field, term, true));
    }
    for (DocumentEnums::Field field : parameters.mustNotContainFields()) {
        for (const QString &term : parameters.mustNotContain(field))
            query.append(sqliteSearchFieldTerm(field, term, false));
    }
    return query;
}

SearchParser::OrQuery
DocumentSearchUtils::toSqliteSearchQuery(const QList<SearchParameters> &parameters)
{
    SearchParser::OrQuery query;
    for (const SearchParameters &entry : parameters)
        query.append(sqliteSearchAndTerm(entry));
    return query;
}

QString DocumentSearchUtils::toSqliteFullTextQuery(const QList<SearchParameters> &parameters)
{
    QStringList groups;
    for (const SearchParser::AndQuery &alternative : toSqliteSearchQuery(parameters)) {
        QStringList items;
        for (const SearchParser::FieldQuery &term : alternative) {
            // An alternative made up of field terms alone leaves no items and adds no group, so
            // "author:smith OR graph" gives just "graph".
            if (!term.field.isEmpty())
                continue;
            // With the terms "graph" and "tree" included and "binary" excluded, the group reads
            // "graph tree NOT binary".
            items.append(term.include ? term.value : QStringLiteral("NOT ") + term.value);
        }
        if (!items.isEmpty())
            groups.append(items.join(QLatin1Char(' ')));
    }
    // Empty when no alternative has a term without a field.
    return groups.join(QStringLiteral(" OR "));
}
