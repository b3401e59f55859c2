#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <QVariant>

#include "data/Document.h"
#include "data/search/SearchParameters.h"
#include "shared/text/SearchParser.h"
#include "textExtraction/SqliteSearchIndex.h"

// Carries library documents and searches to the full-text engine: the field
// texts of a document's index entry, and a search as the field query of the
// document index and as the plain query text of the page index.
class DocumentSearchUtils
{
public:
    static SqliteSearchIndex::IndexDocument createIndexDocument(const Document::Pointer &document);
    // Appends the indexed fields among the values; null values are left out.
    static void addFields(SqliteSearchIndex::IndexDocument *indexDocument,
                          const QHash<DocumentEnums::Field, QVariant> &fields);
    // Empty for a field the index does not know.
    static QString indexFieldName(DocumentEnums::Field field);
    // AddedFieldShort for a name no field has.
    static DocumentEnums::Field documentField(const QString &indexFieldName);

    static SearchParser::FieldQuery sqliteSearchFieldTerm(DocumentEnums::Field field,
                                                          const QString &term, bool include);
    static SearchParser::AndQuery sqliteSearchAndTerm(const SearchParameters &parameters);
    static SearchParser::OrQuery toSqliteSearchQuery(const QList<SearchParameters> &parameters);
    // Field terms are left out: pages have no fields.
    static QString toSqliteFullTextQuery(const QList<SearchParameters> &parameters);

private:
    static const QHash<DocumentEnums::Field, QString> &fieldNames();
    static bool shouldIndexField(DocumentEnums::Field field);
    static QString serializeFieldValue(DocumentEnums::Field field, const QVariant &value);
};
