/*
 * Translates between the text of a search and the SearchParameters the library searches with. A
 * query is a list of alternatives, each a list of terms; every alternative becomes one
 * SearchParameters, and the way back gives one alternative per entry. Both directions meet in the
 * field names: nameForField makes the canonical name of a field, and documentField looks names up
 * in a process-wide table that is filled on first use from those canonical names and a few
 * aliases.
 */
#include "data/DocumentSearchParser.h"

#include <QMutexLocker>

#include <algorithm>
#include <atomic>

#include "shared/text/ParseException.h"

QHash<QString, DocumentEnums::Field> DocumentSearchParser::m_fieldNames;
QMutex DocumentSearchParser::m_fieldNamesInitMutex;

namespace {

// Set once the name table is complete, so that later look-ups skip the mutex.
std::atomic<bool> documentSearchFieldNamesReady {false};

} // namespace

DocumentSearchParser::DocumentSearchParser() = default;

DocumentSearchParser::~DocumentSearchParser() = default;

QList<SearchParameters> DocumentSearchParser::parse(const QString &text)
{
    return toSearchParameters(parseQuery(text));
}

QList<SearchParameters> DocumentSearchParser::toSearchParameters(const SearchParser::OrQuery &query)
{
    QList<SearchParameters> result;
    for (const SearchParser::AndQuery &alternative : query) {
        SearchParameters parameters;
        for (const SearchParser::FieldQuery &term : alternative) {
            // An empty or unknown name gives NullField, so its term stays in the search as one
            // without a field instead of being dropped.
            const DocumentEnums::Field field = documentField(term.field);
            const QStringList value {term.value};
            if (term.include)
                parameters += SearchParameters(field, value, QStringList());
            else
                parameters += SearchParameters(field, QStringList(), value);
        }
        result.append(parameters);
    }
    return result;
}

SearchParser::OrQuery
DocumentSearchParser::fromSearchParameters(const QList<SearchParameters> &parameters)
{
    const auto appendTerms = [](SearchParser::AndQuery *alternative,
                                QList<DocumentEnums::Field> fields, bool include,
                                const SearchParameters &source) {
        // Sorted so that equal parameters give their terms in the same order, whatever order the
        // fields arrive in.
        std::sort(fields.begin(), fields.end());
        for (DocumentEnums::Field field : qAsConst(fields)) {
            const QStringList terms
                    = include ? source.mustContain(field) : source.mustNotContain(field);
            for (const QString &term : terms)
                alternative->append(SearchParser::FieldQuery {nameForField(field), term, include});
        }
    };

    SearchParser::OrQuery query;
    for (const SearchParameters &entry : parameters) {
        SearchParser::AndQuery alternative;
        appendTerms(&alternative, entry.mustContainFields(), true, entry);
        appendTerms(&alternative, entry.mustNotContainFields(), false, entry);
        // Appended even when it holds no terms, so that entry n stays alternative n.
        query.append(alternative);
    }
    return query;
}

DocumentEnums::Field DocumentSearchParser::documentField(const QString &name)
{
    if (name.isEmpty())
        return DocumentEnums::NullField;

    // The acquire load pairs with the release store below: a thread that reads true also sees the
    // filled table and may read it without the mutex. For that reason the table must not change
    // once the flag is set.
    if (!documentSearchFieldNamesReady.load(std::memory_order_acquire)) {
        QMutexLocker locker(&m_fieldNamesInitMutex);
        // Another thread may have filled the table while this one waited. The mutex already orders
        // the two, so a relaxed load is enough.
        if (!documentSearchFieldNamesReady.load(std::memory_order_relaxed)) {
            m_fieldNames.insert(QStringLiteral("name"), DocumentEnums::AuthorsField);
            m_fieldNames.insert(QStringLiteral("by"), DocumentEnums::AuthorsField);
            m_fieldNames.insert(QStringLiteral("contributor"), DocumentEnums::AuthorsField);
            m_fieldNames.insert(QStringLiteral("published_in"), DocumentEnums::PublicationField);
            // Runs after the aliases, so a field's own name would win over an equal alias.
            for (int value = DocumentEnums::AbstractField; value <= DocumentEnums::YearField;
                 ++value) {
                const auto field = static_cast<DocumentEnums::Field>(value);
                m_fieldNames.insert(nameForField(field), field);
            }
            documentSearchFieldNamesReady.store(true, std::memory_order_release);
        }
    }

    QString key = name;
    // Tries the form without a final s, then the one with it: "author" and "authors" both look for
    // "author" first and then "authors", whichever of them is the key.
    if (key.endsWith(QLatin1Char('s')))
        key.chop(1);
    auto it = m_fieldNames.constFind(key);
    if (it != m_fieldNames.constEnd())
        return it.value();
    key += QLatin1Char('s');
    it = m_fieldNames.constFind(key);
    return it != m_fieldNames.constEnd() ? it.value() : DocumentEnums::NullField;
}

QString DocumentSearchParser::nameForField(DocumentEnums::Field field)
{
    // Mirrors documentField, which turns an empty name back into NullField.
    if (field == DocumentEnums::NullField)
        return QString();
    const QString key = DocumentEnums::nameFromField(field);
    // Cuts the five letters of "Field" off the end, so "YearField" gives "year".
    return key.left(key.size() - 5).toLower();
}

bool DocumentSearchParser::isValidFieldName(const QString &name) const
{
    return documentField(name) != DocumentEnums::NullField;
}

bool DocumentSearchParser::canSearchForTerm(const QString &) const
{
    return true;
}

void DocumentSearchParser::checkQuery(const SearchParser::OrQuery &query)
{
    const QString invalid = firstInvalidTerm(query);
    if (!invalid.isEmpty())
        throw ParseException(ParseException::TokenTooShort, invalid);
}

QString DocumentSearchParser::firstInvalidTerm(const SearchParser::OrQuery &query) const
{
    for (const SearchParser::AndQuery &alternative : query) {
        for (const SearchParser::FieldQuery &term : alternative) {
            QString value = term.value;
            // Quotes around a phrase are not part of what is searched. The size test keeps a
            // single quote character from counting as both the opening and the closing one.
            if (value.size() >= 2 && value.startsWith(QLatin1Char('"'))
                && value.endsWith(QLatin1Char('"')))
                value = value.mid(1, value.size() - 2);
            if (!canSearchForTerm(value))
                return value;
        }
    }
    return QString();
}
