/*
 * Holds the data of one record, keeps a mask of the fields that were filled, and converts the
 * record to and from a binary stream. Setters and adders store a value and add its bit to
 * m_setFields; setting a value back does not take the bit away, while Clear empties the mask. The
 * two stream operators are a matched pair that go through the members in one fixed order, with
 * helpers for lists and custom fields. A change to one of them needs the same change in the other.
 */
#include "Metadata.h"

#include <QDataStream>

Metadata::Metadata()
    : m_fuzzyHash(0, 0, 0)
{
    // Clear also drops the values of the hash built above, so a new record starts with an empty
    // value list.
    Clear();
}

Metadata::~Metadata() = default;

void Metadata::Clear()
{
    m_spareNumber1 = 0;
    m_spareNumber2 = 0;
    m_year = 0;
    m_documentType = 0;
    m_setFields = 0;
    m_spareReal = 0.0;
    m_spareFlag = false;
    m_authors.clear();
    m_title.clear();
    m_discipline.clear();
    m_keywords.clear();
    m_referenceIds.clear();
    m_spareText1.clear();
    m_filepaths.clear();
    m_customFields.clear();
    m_tags.clear();
    m_spareText2.clear();
    m_draftFragments.clear();
    m_spareText6.clear();
    m_fuzzyHash.m_values.clear();
}

bool Metadata::operator==(const Metadata &other) const
{
    // Year, keywords and references do not count, so two editions with the same title and authors
    // compare equal. So do two records that have neither title nor authors.
    return m_title == other.m_title && m_authors == other.m_authors;
}

void Metadata::SetTitle(const QString &title)
{
    // An equal value returns early, so giving a new record an empty title leaves TitleField unset.
    // The other setters of single fields follow the same rule.
    if (title == m_title)
        return;
    m_title = title;
    m_setFields |= TitleField;
}

void Metadata::SetAuthors(const QStringList &authors)
{
    if (authors == m_authors)
        return;
    m_authors = authors;
    m_setFields |= AuthorsField;
}

void Metadata::SetDiscipline(const QString &discipline)
{
    if (discipline == m_discipline)
        return;
    m_discipline = discipline;
    m_setFields |= DisciplineField;
}

void Metadata::SetYear(int year)
{
    // The year starts at 0, so SetYear(0) on a new record adds no bit.
    if (year == m_year)
        return;
    m_year = year;
    m_setFields |= YearField;
}

void Metadata::SetDocumentType(int documentType)
{
    if (documentType == m_documentType)
        return;
    m_documentType = documentType;
    m_setFields |= DocumentTypeField;
}

void Metadata::SetKeywords(const QStringList &keywords)
{
    if (keywords == m_keywords)
        return;
    m_keywords = keywords;
    m_setFields |= KeywordsField;
}

void Metadata::AddAuthor(const QString &author)
{
    // Unlike SetAuthors, this compares nothing: the bit is set and the name appended even if the
    // list already holds it.
    m_setFields |= AuthorsField;
    m_authors.append(author);
}

void Metadata::AddKeyword(const QString &keyword)
{
    m_setFields |= KeywordsField;
    m_keywords.append(keyword);
}

void Metadata::AddReferenceID(unsigned int id)
{
    // The bit is shared with AddReference, so it does not tell whether ids or whole records were
    // added.
    m_setFields |= ReferencesField;
    m_referenceIds.append(id);
}

void Metadata::AddReference(const Metadata &reference)
{
    m_setFields |= ReferencesField;
    m_references.append(reference);
}

void Metadata::AddFilepath(const QString &path)
{
    m_setFields |= FilepathsField;
    if (!path.isEmpty())
        m_filepaths.append(path);
}

void Metadata::AddTag(const QString &tag)
{
    // An empty tag leaves both the list and the mask as they were.
    if (tag.isEmpty())
        return;
    m_setFields |= TagsField;
    m_tags.append(tag);
}

void Metadata::AddDraftFragment(const QString &fragment)
{
    m_setFields |= DraftFragmentsField;
    m_draftFragments.append(fragment);
}

void Metadata::AddDraftFragments(const QStringList &fragments)
{
    m_setFields |= DraftFragmentsField;
    m_draftFragments.append(fragments);
}

void Metadata::SetCustom(const QString &key, const QVariant &value)
{
    const auto it = m_customFields.find(key);
    if (it != m_customFields.end()) {
        const QVariant &stored = it.value();
        // Only strings and string lists are compared. A value of another type, even an equal int,
        // or one whose type differs from the stored one is written again and sets CustomField.
        if (stored.userType() == value.userType()) {
            if (value.userType() == QMetaType::QString && stored.toString() == value.toString())
                return;
            if (value.userType() == QMetaType::QStringList
                && stored.toStringList() == value.toStringList())
                return;
        }
        // Empty values are accepted here, so a key that is present can be emptied; its entry stays
        // in the map.
        it.value() = value;
        m_setFields |= CustomField;
        return;
    }
    // An empty value on an absent key would only add noise to the record.
    if (value.userType() == QMetaType::QString && value.toString().isEmpty())
        return;
    if (value.userType() == QMetaType::QStringList && value.toStringList().isEmpty())
        return;
    m_customFields.insert(key, value);
    m_setFields |= CustomField;
}

QVariant Metadata::GetCustom(const QString &key) const
{
    // An absent key gives an invalid QVariant, whose toString() is empty.
    return m_customFields.value(key);
}

QString Metadata::GetDiscipline(int level) const
{
    if (level == -1)
        return m_discipline;
    // "Physics/Optics" gives "Physics" at level 0 and "Optics" at level 1, while level 2 is past
    // the end and gives an empty text. Skipping empty parts keeps "Physics/" from having a second,
    // blank level.
    const QStringList parts = m_discipline.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    return level >= 0 && level < parts.size() ? parts.at(level) : QString();
}

QString Metadata::GetFirstFilepath() const
{
    return m_filepaths.isEmpty() ? QString() : m_filepaths.first();
}

QStringList Metadata::GetAllFields() const
{
    QStringList fields = m_authors;
    fields.append(m_title);
    // A record without a year contributes "0" here, so the list has an entry for the year in
    // either case.
    fields.append(QString::number(m_year));
    fields.append(m_keywords);
    for (auto it = m_customFields.cbegin(); it != m_customFields.cend(); ++it)
        fields.append(it.value().toString());
    return fields;
}

QString Metadata::GetSnapshot() const
{
    // The title "Optics" with the authors "Smith, John", "Ann Lee" and "Plato" gives "Optics J
    // Smith A Lee Plato".
    QString snapshot = m_title;
    for (const QString &author : m_authors) {
        QString surname;
        QString givenNames;
        const int comma = author.indexOf(QLatin1Char(','));
        const int space = author.indexOf(QLatin1Char(' '));
        // The comma is tested first because "Smith, John" also contains a space and would
        // otherwise be split there, with the surname taken for the given name.
        if (comma >= 0) {
            surname = author.left(comma);
            givenNames = author.mid(comma + 1).trimmed();
        } else if (space >= 0) {
            givenNames = author.left(space);
            // Everything after the first space counts as surname, so "John van Dyke" keeps "van
            // Dyke" together.
            surname = author.mid(space + 1);
        } else {
            surname = author;
        }
        for (const QChar c : qAsConst(givenNames)) {
            if (c != QLatin1Char(' ')) {
                snapshot += QLatin1Char(' ');
                snapshot += c;
                break;
            }
        }
        snapshot += QLatin1Char(' ');
        snapshot += surname;
    }
    return snapshot;
}

QString Metadata::GetSpareText(int index) const
{
    // The cast lets the const getter share the lookup with the setter. The pointer is only read
    // through here, so the record does not change.
    const QString *text = const_cast<Metadata *>(this)->spareText(index);
    return text ? *text : QString();
}

void Metadata::SetSpareText(int index, const QString &value)
{
    if (QString *text = spareText(index))
        *text = value;
}

// An index outside 1 to 6 gives null, which the getter turns into an empty text and the setter
// ignores.
QString *Metadata::spareText(int index)
{
    switch (index) {
    case 1:
        return &m_spareText1;
    case 2:
        return &m_spareText2;
    case 3:
        return &m_spareText3;
    case 4:
        return &m_spareText4;
    case 5:
        return &m_spareText5;
    case 6:
        return &m_spareText6;
    default:
        return nullptr;
    }
}

// The containers are read item by item so that one cut short by a damaged
// stream is left empty rather than half filled.
template<typename Container>
static void writeMetadataList(QDataStream &stream, const Container &items)
{
    stream << quint32(items.size());
    for (const auto &item : items)
        stream << item;
}

template<typename Container>
static void readMetadataList(QDataStream &stream, Container &items)
{
    items.clear();
    quint32 count = 0;
    stream >> count;
    // The count comes from the stream and may be wrong, so no memory is reserved from it and the
    // loop ends at the first failed read.
    for (quint32 i = 0; i < count && stream.status() == QDataStream::Ok; ++i) {
        typename Container::value_type item;
        stream >> item;
        if (stream.status() != QDataStream::Ok)
            break;
        items.append(item);
    }
    if (stream.status() != QDataStream::Ok)
        items.clear();
}

static void writeMetadataCustomFields(QDataStream &stream, const QMap<QString, QVariant> &fields)
{
    stream << quint32(fields.size());
    // Entries go out from the last key to the first. Loading inserts them by key, so another order
    // would read back the same but change the written bytes.
    for (auto it = fields.cend(); it != fields.cbegin();) {
        --it;
        stream << it.key() << it.value();
    }
}

static void readMetadataCustomFields(QDataStream &stream, QMap<QString, QVariant> &fields)
{
    fields.clear();
    quint32 count = 0;
    stream >> count;
    for (quint32 i = 0; i < count && stream.status() == QDataStream::Ok; ++i) {
        QString key;
        QVariant value;
        stream >> key >> value;
        if (stream.status() != QDataStream::Ok)
            break;
        fields.insert(key, value);
    }
    if (stream.status() != QDataStream::Ok)
        fields.clear();
}

QDataStream &operator<<(QDataStream &stream, const Metadata &metadata)
{
    // The order of these writes is the format that operator>> expects. m_spareNumber2, m_spareFlag
    // and m_spareText5 are not part of it.
    stream << metadata.m_spareNumber1;
    writeMetadataList(stream, metadata.m_authors);
    stream << metadata.m_title << metadata.m_discipline << metadata.m_year;
    writeMetadataList(stream, metadata.m_keywords);
    writeMetadataList(stream, metadata.m_referenceIds);
    stream << metadata.m_spareText1;
    writeMetadataList(stream, metadata.m_filepaths);
    writeMetadataCustomFields(stream, metadata.m_customFields);
    stream << metadata.m_documentType;
    writeMetadataList(stream, metadata.m_tags);
    stream << metadata.m_spareText2 << metadata.m_spareReal;
    writeMetadataList(stream, metadata.m_draftFragments);
    stream << metadata.m_spareDateTime;
    // A second copy of the custom fields, matched by a second read in operator>>. Dropping it on
    // one side alone would shift everything that follows.
    writeMetadataCustomFields(stream, metadata.m_customFields);
    writeMetadataList(stream, metadata.m_references);
    stream << metadata.m_setFields << metadata.m_spareText3 << metadata.m_spareText4
           << metadata.m_spareText6;
    stream << quint32(metadata.m_fuzzyHash.m_values.size());
    for (const int value : metadata.m_fuzzyHash.m_values)
        stream << qint32(value);
    return stream;
}

QDataStream &operator>>(QDataStream &stream, Metadata &metadata)
{
    // Members are overwritten one by one, and those missing from the stream keep their old values.
    // A failure shows only in the stream's status, which the caller has to check; lists read after
    // it come out empty.
    stream >> metadata.m_spareNumber1;
    readMetadataList(stream, metadata.m_authors);
    stream >> metadata.m_title >> metadata.m_discipline >> metadata.m_year;
    readMetadataList(stream, metadata.m_keywords);
    readMetadataList(stream, metadata.m_referenceIds);
    stream >> metadata.m_spareText1;
    readMetadataList(stream, metadata.m_filepaths);
    readMetadataCustomFields(stream, metadata.m_customFields);
    stream >> metadata.m_documentType;
    readMetadataList(stream, metadata.m_tags);
    stream >> metadata.m_spareText2 >> metadata.m_spareReal;
    readMetadataList(stream, metadata.m_draftFragments);
    stream >> metadata.m_spareDateTime;
    readMetadataCustomFields(stream, metadata.m_customFields);
    // Each reference is a whole record, so this enters operator>> again for every one of them,
    // including the references they hold themselves.
    readMetadataList(stream, metadata.m_references);
    // The mask is loaded as it was written and not rebuilt from the values, because loading does
    // not go through the setters.
    stream >> metadata.m_setFields >> metadata.m_spareText3 >> metadata.m_spareText4
            >> metadata.m_spareText6;
    QList<int> &values = metadata.m_fuzzyHash.m_values;
    values.clear();
    quint32 count = 0;
    stream >> count;
    for (quint32 i = 0; i < count && stream.status() == QDataStream::Ok; ++i) {
        qint32 value = 0;
        stream >> value;
        if (stream.status() == QDataStream::Ok)
            values.append(value);
    }
    if (stream.status() != QDataStream::Ok)
        values.clear();
    return stream;
}
