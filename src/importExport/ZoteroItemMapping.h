#pragma once

#include <QHash>
#include <QList>
#include <QPair>
#include <QString>
#include <QUrl>
#include <QVariant>

#include <utility>
#include <vector>

#include "data/Document.h"

// How the values of one Zotero item become document values, alike for the
// local database and the web library: the item type, each field by its own
// name or by its base field's, the people by creator type, the date and the
// labelled lines of "extra". Functions of their inputs alone; the tables are
// built once and only read afterwards.
class ZoteroItemMapping
{
public:
    // Zotero item type name (case-sensitive) to document type.
    static const QHash<QString, DocumentEnums::Type> &typeTable();
    // Zotero base field name to document field.
    static const QHash<QString, DocumentEnums::Field> &fieldTable();

    // The document type of an item type, in its own spelling (the web
    // library's items are also looked up without regard to case); Generic
    // when unknown.
    static DocumentEnums::Type documentType(const QString &itemType,
                                            Qt::CaseSensitivity cs = Qt::CaseSensitive);
    // The same, but an item that comes in as Generic takes the type a line
    // of its "extra" names under documentTypeLabel: the export writes one
    // for a type Zotero has none of.
    static DocumentEnums::Type documentType(const QString &itemType, const QString &extra,
                                            Qt::CaseSensitivity cs);
    static constexpr char documentTypeLabel[] = "Document Type: ";
    // The base field that Zotero's schema gives a type-specific field
    // ("bookTitle" stands for "publicationTitle"); empty for a field that
    // is its own base.
    static QString baseFieldName(const QString &fieldName);
    // The field of the item type that the schema maps to the base field
    // "type", the kind of work (a report's "reportType", a film's "genre",
    // a document's "type"); empty for a type without one. A kind field is
    // read by its own name only, alike on both paths: a thesis's into the
    // type field (its degree), every other into the type of work.
    static QString kindFieldName(const QString &itemType);
    // The document field a value goes to: its own name where the library
    // keeps it apart (a thesis's university is its institution), else its
    // base field's (from the database, else from the schema); NullField for
    // a value the library has no field for.
    static DocumentEnums::Field documentField(const QString &fieldName,
                                              const QString &baseName = QString());
    // Where an item type has two fields for one document field (a
    // hearing's legislative body beside its publisher), the field the
    // second goes to instead, so that neither overwrites the other;
    // NullField for every other field.
    static DocumentEnums::Field typeOwnField(const QString &itemType, const QString &fieldName);
    // Editors and translators have fields of their own; every other
    // creator type (the primary one of any item type, contributors, series
    // editors) counts among the authors.
    static DocumentEnums::Field peopleField(const QString &creatorType);

    // How a date text is written: as the local database stores it (an SQL
    // date, then the text the user typed), or as the web library gives it
    // (the text the user typed, or ISO 8601).
    enum class DateForm { Stored, Written };
    // Year, month and day of a date; a part the text lacks is 0. False when
    // the text sets no part at all.
    static bool readDate(const QString &text, DateForm form, int *year, int *month, int *day);

    // The field names and values of the "Label: value" lines of an item's
    // "extra" whose label names a field (Zotero's camel-case name, its words
    // apart, or the labels this program's export writes), in line order.
    // "URL" lines are named "url".
    static QList<QPair<QString, QString>> labelledExtraFields(const QString &extra);
};

// Where the field rules put an item's values: a record that exists.
class ZoteroRecordFields
{
public:
    explicit ZoteroRecordFields(const Document::Pointer &document)
        : m_document(document)
    { }

    void set(DocumentEnums::Field field, const QVariant &value)
    {
        m_document->setFieldValue(field, value);
    }
    QString text(DocumentEnums::Field field) const
    {
        return m_document->fieldValue<QString>(field);
    }
    void setUrls(const QList<QUrl> &urls) { m_document->setUrls(urls); }
    void appendUrl(const QUrl &url) { m_document->setUrls(m_document->urls() << url); }

private:
    const Document::Pointer &m_document;
};

// Where the field rules put an item's values while its record is made: the
// values in the order set, given to the new record at once. Set on a record
// one by one, each value would take the record's lock, a look-up and the
// observers' calls; a whole library sets about twenty per item.
class ZoteroNewRecordFields
{
public:
    ZoteroNewRecordFields() { m_values.reserve(24); }

    void set(DocumentEnums::Field field, QVariant value)
    {
        m_values.emplace_back(field, std::move(value));
    }
    // The text the record would hold: the last one set.
    QString text(DocumentEnums::Field field) const
    {
        for (auto it = m_values.rbegin(); it != m_values.rend(); ++it) {
            if (it->first == field)
                return it->second.toString();
        }
        return QString();
    }
    // The links replace the ones before, as Document::setUrls does; they are
    // set on the record once it is made, so that they are kept alike.
    void setUrls(const QList<QUrl> &urls) { m_urls = urls; }
    void appendUrl(const QUrl &url) { m_urls.append(url); }
    QList<QUrl> &urls() { return m_urls; }
    std::vector<std::pair<DocumentEnums::Field, QVariant>> &values() { return m_values; }

private:
    std::vector<std::pair<DocumentEnums::Field, QVariant>> m_values;
    QList<QUrl> m_urls;
};

namespace ZoteroFieldRules {

// The name of a value read from "extra": it fills only what the item's own
// fields left empty.
enum class Source { Field, Extra };

// One (field name, value) pair of an item of the given type into the
// target's fields. The base name is the database's for the field, or empty.
template<typename Target>
void apply(Target &target, const QString &fieldName, const QString &value,
           ZoteroItemMapping::DateForm dateForm, const QString &baseName = QString(),
           Source source = Source::Field, const QString &itemType = QString())
{
    const QString base
            = baseName.isEmpty() ? ZoteroItemMapping::baseFieldName(fieldName) : baseName;
    if (fieldName == QLatin1String("date") || base == QLatin1String("date")) {
        if (source == Source::Extra && target.text(DocumentEnums::YearField).toInt() > 0)
            return;
        int year = 0;
        int month = 0;
        int day = 0;
        if (!ZoteroItemMapping::readDate(value, dateForm, &year, &month, &day))
            return;
        target.set(DocumentEnums::YearField, year);
        if (month > 0 || dateForm == ZoteroItemMapping::DateForm::Stored)
            target.set(DocumentEnums::MonthField, month);
        if (day > 0)
            target.set(DocumentEnums::DayField, day);
        return;
    }
    if (fieldName == QLatin1String("url")) {
        const QUrl url(value, QUrl::TolerantMode);
        if (source == Source::Extra) {
            if (!url.isEmpty())
                target.appendUrl(url);
        } else {
            target.setUrls(url.isEmpty() ? QList<QUrl>() : QList<QUrl> {url});
        }
        return;
    }
    if (fieldName == QLatin1String("numPages")) {
        if (target.text(DocumentEnums::PagesField).isEmpty())
            target.set(DocumentEnums::PagesField, value);
        return;
    }
    DocumentEnums::Field field = ZoteroItemMapping::typeOwnField(itemType, fieldName);
    if (field == DocumentEnums::NullField)
        field = ZoteroItemMapping::documentField(fieldName, base);
    if (field == DocumentEnums::NullField)
        return;
    if (source == Source::Extra && !target.text(field).isEmpty())
        return;
    target.set(field, value);
}

// The labelled lines of an item's "extra", after its own fields; their
// values are written as a user types them.
template<typename Target>
void applyExtra(Target &target, const QString &extra, const QString &itemType = QString())
{
    if (extra.isEmpty())
        return;
    const auto fields = ZoteroItemMapping::labelledExtraFields(extra);
    for (const auto &field : fields)
        apply(target, field.first, field.second, ZoteroItemMapping::DateForm::Written, QString(),
              Source::Extra, itemType);
}

} // namespace ZoteroFieldRules
