#pragma once

#include <QHash>
#include <QList>
#include <QMetaType>
#include <QStringList>

#include "data/DocumentEnums.h"

// One conjunction of a search: per document field, the terms a document must
// and must not contain (NullField stands for any field). A search is a list
// of these, any one of which may match. No field ever maps to an empty list.
class SearchParameters
{
public:
    SearchParameters() = default;
    SearchParameters(DocumentEnums::Field field, const QStringList &mustContain,
                     const QStringList &mustNotContain);

    // An empty list removes the field.
    void setMustContain(DocumentEnums::Field field, const QStringList &terms);
    void setMustNotContain(DocumentEnums::Field field, const QStringList &terms);
    QStringList mustContain(DocumentEnums::Field field) const;
    QStringList mustNotContain(DocumentEnums::Field field) const;
    // In hash order.
    QList<DocumentEnums::Field> mustContainFields() const;
    QList<DocumentEnums::Field> mustNotContainFields() const;
    QStringList allMustContainTerms() const;
    QStringList allMustNotContainTerms() const;

    // Appends the other's terms field by field, behind this object's own.
    SearchParameters &operator+=(const SearchParameters &other);
    bool operator==(const SearchParameters &other) const;
    bool operator!=(const SearchParameters &other) const { return !(*this == other); }

private:
    using TermMap = QHash<DocumentEnums::Field, QStringList>;

    static void setTerms(TermMap *map, DocumentEnums::Field field, const QStringList &terms);
    static void appendTerms(TermMap *map, const TermMap &other);
    static QStringList allTerms(const TermMap &map);

    TermMap m_mustContain;
    TermMap m_mustNotContain;
};

Q_DECLARE_METATYPE(SearchParameters)
Q_DECLARE_METATYPE(QList<SearchParameters>)
