#pragma once

#include <QHash>
#include <QList>
#include <QMutex>
#include <QString>

#include "data/DocumentEnums.h"
#include "data/search/SearchParameters.h"
#include "shared/text/SearchParser.h"

// The search box's parser with the names of the document fields ("author:",
// "tag:", "published_in:" ...), turning a parsed query into one
// SearchParameters per alternative.
class DocumentSearchParser : public SearchParser
{
public:
    DocumentSearchParser();
    ~DocumentSearchParser() override;

    // Empty when the text does not parse; errorType() then says why.
    QList<SearchParameters> parse(const QString &text);

    static QList<SearchParameters> toSearchParameters(const SearchParser::OrQuery &query);
    static SearchParser::OrQuery fromSearchParameters(const QList<SearchParameters> &parameters);
    // NullField for an empty or unknown name. Case-sensitive; singular and
    // plural forms both match.
    static DocumentEnums::Field documentField(const QString &name);
    static QString nameForField(DocumentEnums::Field field);

    bool isValidFieldName(const QString &name) const override;
    bool canSearchForTerm(const QString &term) const;
    // Throws ParseException for a term that cannot be searched.
    void checkQuery(const SearchParser::OrQuery &query) override;
    // Empty when every term can be searched.
    QString firstInvalidTerm(const SearchParser::OrQuery &query) const;

private:
    static QHash<QString, DocumentEnums::Field> m_fieldNames;
    static QMutex m_fieldNamesInitMutex;
};
