#include "citationFormat/DocumentToCiteprocJson.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTextStream>

#include <algorithm>
#include <mutex>
#include <vector>

#include "citationFormat/CitationCluster.h"
#include "citationFormat/CslEquivalents.h"
#include "data/DocumentFieldTable.h"
#include "libCorvanta/JsonUtils.h"
#include "libCorvanta/StringUtils.h"
#include "shared/settings/Locations.h"
#include "shared/settings/ShippedResources.h"
#include "shared/text/DateTime.h"
#include "shared/text/DateUtils.h"
#include "shared/text/NoteFormatter.h"

namespace {

const int maxSimpleFieldLength = 2500;

// A text as a JSON string, as the JSON utility writes one: quotes,
// backslashes and control characters escaped, everything else as it is.
// False for a text the utility would have to mend (a lone surrogate).
bool writeJsonString(const QString &text, QString *out)
{
    static const char hex[] = "0123456789abcdef";
    out->append(QLatin1Char('"'));
    const QChar *const characters = text.constData();
    const int size = text.size();
    int plain = 0;
    for (int i = 0; i < size; ++i) {
        const ushort u = characters[i].unicode();
        if (u >= 0x20 && u != '"' && u != '\\') {
            if (characters[i].isSurrogate())
                return false;
            continue;
        }
        // The run of characters written as they are, in one piece.
        out->append(characters + plain, i - plain);
        plain = i + 1;
        out->append(QLatin1Char('\\'));
        // The characters JSON names by a letter, then those letters.
        static const char named[] = "\"\\\b\f\n\r\t";
        static const char letters[] = "\"\\bfnrt";
        const char *const found = std::find(named, named + 7, char(u));
        if (found != named + 7) {
            out->append(QLatin1Char(letters[found - named]));
        } else {
            out->append(QLatin1String("u00"));
            out->append(QLatin1Char(hex[u >> 4]));
            out->append(QLatin1Char(hex[u & 0xf]));
        }
    }
    out->append(characters + plain, size - plain);
    out->append(QLatin1Char('"'));
    return true;
}

void writeJson(const QVariant &value, QString *out);

void writeJsonMember(const QString &key, const QVariant &value, QString *out)
{
    const int start = out->size();
    if (!writeJsonString(key, out)) {
        out->truncate(start);
        out->append(QString::fromUtf8(JsonUtils::formatJson(key, false)));
    }
    out->append(QLatin1String(" : "));
    writeJson(value, out);
}

template<class List>
void writeJsonArray(const List &list, QString *out)
{
    out->append(QLatin1Char('['));
    for (int i = 0; i < list.size(); ++i) {
        if (i)
            out->append(QLatin1Char(','));
        writeJson(list.at(i), out);
    }
    out->append(QLatin1Char(']'));
}

// Written in one pass into one text: the item data of a thousand citations
// is built once, not as a text per value joined into a text per level.
void writeJson(const QVariant &value, QString *out)
{
    switch (value.userType()) {
    case QMetaType::QVariantMap: {
        const QVariantMap map = value.toMap();
        out->append(QLatin1Char('{'));
        for (auto it = map.constBegin(); it != map.constEnd(); ++it) {
            if (it != map.constBegin())
                out->append(QLatin1Char(','));
            writeJsonMember(it.key(), it.value(), out);
        }
        out->append(QLatin1Char('}'));
        return;
    }
    case QMetaType::QVariantList:
        writeJsonArray(value.toList(), out);
        return;
    case QMetaType::QStringList:
        writeJsonArray(value.toStringList(), out);
        return;
    case QMetaType::QString: {
        const int start = out->size();
        if (writeJsonString(*static_cast<const QString *>(value.constData()), out))
            return;
        out->truncate(start);
        break;
    }
    case QMetaType::Bool:
        out->append(value.toBool() ? QLatin1String("true") : QLatin1String("false"));
        return;
    default:
        break;
    }
    // Any other scalar: the utility writes it (escaped) without a container.
    out->append(QString::fromUtf8(JsonUtils::formatJson(value, false)));
}

// An item's text without its id, in two halves around where the id goes
// among the keys in their order: the item is the first half, the id
// member, then the second.
struct ItemText
{
    QString beforeId;
    QString afterId;
};

ItemText itemText(const QVariantMap &item)
{
    static const QString idKey = QStringLiteral("id");
    // Room for a typical item, given back at the end: growing a text
    // piece by piece copies it at every step.
    const int room = 2048;
    ItemText text;
    text.beforeId.reserve(room);
    text.afterId.reserve(room);
    text.beforeId.append(QLatin1Char('{'));
    for (auto it = item.constBegin(); it != item.constEnd(); ++it) {
        if (it.key() < idKey) {
            writeJsonMember(it.key(), it.value(), &text.beforeId);
            text.beforeId.append(QLatin1Char(','));
        } else {
            text.afterId.append(QLatin1Char(','));
            writeJsonMember(it.key(), it.value(), &text.afterId);
        }
    }
    text.afterId.append(QLatin1Char('}'));
    text.beforeId.squeeze();
    text.afterId.squeeze();
    return text;
}

// False when the file cannot be read.
bool readParticles(const QString &path, QStringList *particles)
{
    QFile file(path);
    if (path.isEmpty() || !QFileInfo(path).isFile()
        || !file.open(QIODevice::ReadOnly | QIODevice::Text))
        return false;
    QTextStream stream(&file);
    stream.setCodec("UTF-8");
    while (!stream.atEnd()) {
        const QString line = stream.readLine();
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        *particles << line;
    }
    return true;
}

QStringList loadParticles()
{
    const QString userCopy = QStringLiteral("%1/%2").arg(
            Locations::dataLocation(), ShippedResources::path(ShippedResources::ParticleList));
    QStringList particles;
    if (!readParticles(userCopy, &particles))
        readParticles(ShippedResources::find(ShippedResources::ParticleList), &particles);
    std::sort(particles.begin(), particles.end(), DocumentToCiteprocJson::lessIfLongerThan);
    return particles;
}

struct NameSuffix
{
    QString text;
    bool comma = false;
};

// The library keeps a suffix at the end of the family name, as a BibTeX
// name's "jr" part lands there: "Doe III", "Doe, Jr.".
NameSuffix nameSuffix(const QString &family)
{
    NameSuffix found;
    const int blank = family.lastIndexOf(QLatin1Char(' '));
    if (blank <= 0)
        return found;
    const QString last = family.mid(blank + 1);
    found.comma = family.at(blank - 1) == QLatin1Char(',');
    if (!DocumentToCiteprocJson::isNameSuffix(last, found.comma))
        return NameSuffix();
    // Nothing but the suffix left ("Jr." alone, ", III") is no name.
    if (blank - (found.comma ? 1 : 0) <= 0)
        return NameSuffix();
    found.text = last;
    return found;
}

bool isPrunable(const QVariant &value)
{
    if (!value.isValid() || value.isNull())
        return true;
    if (value.userType() == QMetaType::QString)
        return value.toString().isEmpty();
    if (value.userType() == QMetaType::QVariantList)
        return value.toList().isEmpty();
    return false;
}

// An item holds no empty value: one that would be empty takes the key
// out, as a later value of a key replaces the earlier one.
void putValue(QVariantMap *item, const QString &key, const QVariant &value)
{
    if (isPrunable(value))
        item->remove(key);
    else
        item->insert(key, value);
}

// The simple fields' variables with their fields, but for the date
// accessed (a date, not a text): looked up once, not for every document.
const std::vector<std::pair<QString, DocumentEnums::Field>> &simpleTextFields()
{
    static const std::vector<std::pair<QString, DocumentEnums::Field>> fields = [] {
        std::vector<std::pair<QString, DocumentEnums::Field>> list;
        for (const QString &variable : CslEquivalents::simpleFields()) {
            const DocumentEnums::Field field = CslEquivalents::documentField(variable);
            if (field != DocumentEnums::DateAccessedField)
                list.emplace_back(variable, field);
        }
        return list;
    }();
    return fields;
}

} // namespace

QMap<QString, QVariant> DocumentToCiteprocJson::convert(const Document::Pointer &document,
                                                        const QString &id, bool showAccess)
{
    QVariantMap item;
    const DocumentEnums::Type type = document->type();
    const QString cslType = CslEquivalents::corvantaToCslType(type);

    // The simple fields read under one hold of the record's lock.
    const std::vector<std::pair<QString, DocumentEnums::Field>> &simple = simpleTextFields();
    const std::vector<QString> texts
            = document->readFields([&simple](const DocumentFieldTable &fields) {
                  std::vector<QString> values;
                  values.reserve(simple.size());
                  for (const auto &field : simple)
                      values.push_back(fields.value(field.second).value<QString>());
                  return values;
              });
    for (size_t i = 0; i < simple.size(); ++i) {
        if (!texts[i].isEmpty())
            putValue(&item, simple[i].first,
                     StringUtils::elideText(texts[i], maxSimpleFieldLength));
    }
    // A record without a title holds the placeholder the library shows: the
    // processor would print it as the work's title.
    if (item.value(QStringLiteral("title")).toString() == untitledPlaceholder())
        item.remove(QStringLiteral("title"));
    const QString pages = document->fieldValue<QString>(DocumentEnums::PagesField);
    putValue(&item, CslEquivalents::cslFieldForPages(type, pages), pages);
    putValue(&item, QStringLiteral("type"), cslType);
    putValue(&item, QStringLiteral("id"), id);

    const NameSpellings spellings = document->nameSpellings();
    const auto people = [&](DocumentEnums::Field field) {
        const QList<QStringList> list = document->fieldValue<QList<QStringList>>(field);
        return peopleToVariant(list, spellings.partsOfList(field, list));
    };
    putValue(&item, QStringLiteral("author"), people(DocumentEnums::AuthorsField));
    putValue(&item, QStringLiteral("editor"), people(DocumentEnums::EditorsField));
    putValue(&item, QStringLiteral("translator"), people(DocumentEnums::TranslatorsField));
    putValue(&item, QStringLiteral("producer"), people(DocumentEnums::ProducersField));
    putValue(&item, QStringLiteral("note"),
             NoteFormatter::noteToPlainText(
                     document->fieldValue<QString>(DocumentEnums::NoteField)));

    // The date a work was read stands without its link too (a web page
    // printed from a copy, a link that was lost).
    if (showAccess || type == DocumentEnums::WebPage) {
        const QList<QUrl> urls = document->urls();
        if (!urls.isEmpty())
            putValue(&item, QStringLiteral("URL"), urls.first().toString());
        putValue(
                &item, CslEquivalents::corvantaToCslField(DocumentEnums::DateAccessedField),
                dateTextToVariant(document->fieldValue<QString>(DocumentEnums::DateAccessedField)));
    }
    putValue(&item, QStringLiteral("original-date"),
             dateTextToVariant(
                     document->fieldValue<QString>(DocumentEnums::OriginalPublicationField)));

    // Without a year there is no issue date: a date part "0" would be printed
    // as the year 0 instead of the style's term for no date.
    const int year = document->fieldValue<int>(DocumentEnums::YearField);
    if (year != 0) {
        const DateTime issued = DateTime::fromPartialData(
                year, document->fieldValue<int>(DocumentEnums::MonthField),
                document->fieldValue<int>(DocumentEnums::DayField), -1, -1, -1);
        putValue(&item, QStringLiteral("issued"), dateTimeToVariant(issued));
    }

    putValue(&item, QStringLiteral("PMID"),
             CslEquivalents::corvantaToCslPmid(
                     document->fieldValue<unsigned long long>(DocumentEnums::PmidField)));

    if (type == DocumentEnums::Thesis
        && document->fieldValue<QString>(DocumentEnums::PublisherField).isEmpty()) {
        putValue(&item, QStringLiteral("publisher"),
                 document->fieldValue<QString>(DocumentEnums::InstitutionField));
    }

    const QString city = document->fieldValue<QString>(DocumentEnums::CityField);
    const QString country = document->fieldValue<QString>(DocumentEnums::CountryField);
    putValue(&item, QStringLiteral("publisher-place"),
             !city.isEmpty() && !country.isEmpty() ? QStringLiteral("%1, %2").arg(city, country)
                                                   : city + country);

    return item;
}

QMap<QString, QVariant> DocumentToCiteprocJson::convert(const QList<Document::Pointer> &documents,
                                                        bool showAccess)
{
    QVariantMap items;
    for (int i = 0; i < documents.size(); ++i) {
        const QString id = QStringLiteral("ITEM-%1").arg(i + 1);
        items.insert(id, convert(documents.at(i), id, showAccess));
    }
    return items;
}

namespace {

// The item text of each document last converted, while the document holds
// the same values and name spellings (its table's revision, which no two
// living tables share): citing a thousand documents again converts none.
// A document that goes takes its item with it, and the texts together
// stay within a number of bytes, not of documents: one item of thousands
// of authors weighs as much as thousands of items.
struct CachedItem
{
    quint32 revision = 0;
    bool showAccess = false;
    ItemText text;
    qint64 bytes = 0;
};

struct ItemCache
{
    std::mutex mutex;
    QHash<const Document *, CachedItem> items;
    qint64 bytes = 0;
    qint64 limit = DocumentToCiteprocJson::defaultCachedItemByteLimit;
};

// Never destroyed: records still go after the statics at the exit.
ItemCache &itemCache()
{
    static ItemCache *cache = new ItemCache;
    return *cache;
}

qint64 itemBytes(const ItemText &text)
{
    return qint64(text.beforeId.size() + text.afterId.size()) * qint64(sizeof(QChar));
}

void forgetDocument(const Document *document)
{
    ItemCache &cache = itemCache();
    std::lock_guard<std::mutex> locker(cache.mutex);
    const auto it = cache.items.find(document);
    if (it == cache.items.end())
        return;
    cache.bytes -= it->bytes;
    cache.items.erase(it);
}

// Makes room for bytes more: a quarter of the limit is let go at once, so
// that a set of items just over it does not give up one at every request.
void makeRoom(ItemCache *cache, qint64 bytes)
{
    if (cache->bytes + bytes <= cache->limit)
        return;
    const qint64 target = qMax<qint64>(0, cache->limit - cache->limit / 4 - bytes);
    for (auto it = cache->items.begin(); it != cache->items.end() && cache->bytes > target;) {
        cache->bytes -= it->bytes;
        it = cache->items.erase(it);
    }
}

ItemText cachedItemText(const Document::Pointer &document, bool showAccess)
{
    static std::once_flag watching;
    std::call_once(watching, [] { Document::setDestructionWatcher(&forgetDocument); });
    const quint32 revision = document->readFields(
            [](const DocumentFieldTable &fields) { return fields.revision(); });
    ItemCache &cache = itemCache();
    {
        std::lock_guard<std::mutex> locker(cache.mutex);
        const auto it = cache.items.constFind(document.data());
        if (it != cache.items.constEnd() && it->revision == revision
            && it->showAccess == showAccess)
            return it->text;
    }
    CachedItem entry {revision, showAccess,
                      itemText(DocumentToCiteprocJson::convert(document, QString(), showAccess))};
    entry.bytes = itemBytes(entry.text);
    std::lock_guard<std::mutex> locker(cache.mutex);
    const auto old = cache.items.find(document.data());
    if (old != cache.items.end()) {
        cache.bytes -= old->bytes;
        cache.items.erase(old);
    }
    // An item larger than the whole cache is made again when asked for.
    if (entry.bytes > cache.limit)
        return entry.text;
    makeRoom(&cache, entry.bytes);
    cache.bytes += entry.bytes;
    cache.items.insert(document.data(), entry);
    return entry.text;
}

} // namespace

QString DocumentToCiteprocJson::convert(const QList<QSharedPointer<CitationCluster>> &clusters,
                                        QHash<Document::Pointer, int> *index, bool showAccess)
{
    index->clear();
    struct Entry
    {
        QString id;
        ItemText text;
    };
    std::vector<Entry> entries;
    int number = 1;
    for (const QSharedPointer<CitationCluster> &cluster : clusters) {
        for (const Document::Pointer &document : cluster->documents()) {
            if (index->contains(document))
                continue;
            index->insert(document, number);
            Entry entry {QStringLiteral("ITEM-%1").arg(number), ItemText()};
            if (document) {
                entry.text = cachedItemText(document, showAccess);
            } else {
                const QString missing
                        = QCoreApplication::translate("QObject", "{Document not in library}");
                Document::Pointer cited = Document::create(QString());
                cited->setFieldValue(DocumentEnums::TitleField, missing);
                cited->setFieldValue(DocumentEnums::AuthorsField, QList<QStringList> {{missing}});
                entry.text = itemText(convert(cited, QString(), showAccess));
            }
            entries.push_back(std::move(entry));
            ++number;
        }
    }
    // In the order of the ids as texts, as a map of the items has them.
    std::sort(entries.begin(), entries.end(),
              [](const Entry &a, const Entry &b) { return a.id < b.id; });
    int size = 2;
    for (const Entry &entry : entries)
        size += entry.text.beforeId.size() + entry.text.afterId.size() + 2 * entry.id.size() + 20;
    QString text;
    text.reserve(size);
    text.append(QLatin1Char('{'));
    for (size_t i = 0; i < entries.size(); ++i) {
        const Entry &entry = entries.at(i);
        if (i)
            text.append(QLatin1Char(','));
        text.append(QLatin1Char('"') + entry.id + QLatin1String("\" : "));
        text.append(entry.text.beforeId);
        text.append(QLatin1String("\"id\" : \"") + entry.id + QLatin1Char('"'));
        text.append(entry.text.afterId);
    }
    text.append(QLatin1Char('}'));
    return text;
}

DocumentToCiteprocJson::CacheUse DocumentToCiteprocJson::cachedItems()
{
    ItemCache &cache = itemCache();
    std::lock_guard<std::mutex> locker(cache.mutex);
    return {cache.items.size(), cache.bytes};
}

void DocumentToCiteprocJson::setCachedItemByteLimit(qint64 bytes)
{
    ItemCache &cache = itemCache();
    std::lock_guard<std::mutex> locker(cache.mutex);
    cache.limit = bytes;
    makeRoom(&cache, 0);
}

QString DocumentToCiteprocJson::serialize(const QMap<QString, QVariant> &map)
{
    QString text;
    serialize(map, &text);
    return text;
}

void DocumentToCiteprocJson::serialize(const QMap<QString, QVariant> &map, QString *out)
{
    writeJson(QVariant(map), out);
}

QVariant DocumentToCiteprocJson::peopleToVariant(const QList<QStringList> &people,
                                                 const QVector<QVariantMap> &spelled)
{
    QVariantList names;
    for (int i = 0; i < people.size(); ++i) {
        // A person without any name part has nothing to cite.
        if (!people.at(i).isEmpty())
            names << personToVariant(people.at(i), spelled.value(i));
    }
    return names.isEmpty() ? QVariant() : QVariant(names);
}

QVariantMap DocumentToCiteprocJson::personToVariant(const QStringList &person,
                                                    const QVariantMap &spelled)
{
    // A name its document holds part by part goes as it was given.
    if (!spelled.isEmpty())
        return spelled;
    return personByRules(person);
}

QVariantMap DocumentToCiteprocJson::nameObject(const NameParts &parts)
{
    QVariantMap name;
    if (parts.commaSuffix && !parts.suffix.isEmpty())
        name.insert(QStringLiteral("comma-suffix"), true);
    name.insert(QStringLiteral("family"), parts.family);
    name.insert(QStringLiteral("given"), parts.given);
    name.insert(QStringLiteral("non-dropping-particle"), parts.nonDropping);
    name.insert(QStringLiteral("dropping-particle"), parts.dropping);
    name.insert(QStringLiteral("suffix"), parts.suffix);
    name.insert(QStringLiteral("parse-names"), false);
    return name;
}

QVariantMap DocumentToCiteprocJson::personByRules(const QStringList &person)
{
    QString family = person.value(person.size() - 1);
    QString given = person.mid(0, person.size() - 1).join(QLatin1Char(' '));

    // A name of one part is sent whole, as it is shown: a word such as
    // "d'Artagnan" or "al-Ghazali" would otherwise lose its particle to the
    // end of the sorted name, and an organisation of several words ("von
    // Neumann Society") is never inverted, initialised or demoted.
    if (given.isEmpty()) {
        if (family.contains(QLatin1Char(' ')))
            return QVariantMap {{QStringLiteral("literal"), family}};
        return QVariantMap {{QStringLiteral("family"), family},
                            {QStringLiteral("given"), QString()},
                            {QStringLiteral("non-dropping-particle"), QString()},
                            {QStringLiteral("dropping-particle"), QString()},
                            {QStringLiteral("suffix"), QString()},
                            {QStringLiteral("parse-names"), false}};
    }

    const QString dropping = getDroppingParticle(given);
    if (!dropping.isEmpty())
        given.chop(dropping.size() + 1);
    QString nonDropping = getNonDroppingParticle(family);
    if (!nonDropping.isEmpty()) {
        // "d’Jones": a particle ending in an apostrophe or hyphen is
        // written against the name, without a blank.
        const bool joined = family.size() > nonDropping.size()
                && family.at(nonDropping.size()) != QLatin1Char(' ');
        const int length = nonDropping.size() + (joined ? 0 : 1);
        nonDropping = trimmedParticle(family.left(length));
        family.remove(0, length);
    }
    const NameSuffix suffix = nameSuffix(family);
    if (!suffix.text.isEmpty())
        family.chop(suffix.text.size() + (suffix.comma ? 2 : 1));

    NameParts parts;
    parts.family = family;
    parts.given = given;
    parts.nonDropping = nonDropping;
    parts.dropping = dropping;
    parts.suffix = suffix.text;
    parts.commaSuffix = suffix.comma;
    return nameObject(parts);
}

QStringList DocumentToCiteprocJson::personFromParts(const NameParts &parts)
{
    // As the library writes a name: particles and suffix joined to the
    // given and family names; a particle that keeps its blank ("de' ")
    // already holds it.
    QString family = parts.family;
    if (!parts.nonDropping.isEmpty()) {
        const bool blank = !particleJoinsName(parts.nonDropping)
                && !parts.nonDropping.endsWith(QLatin1Char(' '));
        family = family.isEmpty()
                ? parts.nonDropping.trimmed()
                : parts.nonDropping + (blank ? QStringLiteral(" ") : QString()) + family;
    }
    QString given = parts.given;
    if (!parts.dropping.isEmpty())
        given = given.isEmpty() ? parts.dropping
                                : QStringLiteral("%1 %2").arg(given, parts.dropping);
    if (!parts.suffix.isEmpty() && !family.isEmpty()) {
        family = QStringLiteral("%1%2 %3").arg(
                family, parts.commaSuffix ? QStringLiteral(",") : QString(), parts.suffix);
    }
    // A name without any part would reach the processor as a person with
    // nothing to print.
    if (family.isEmpty() && given.isEmpty())
        return QStringList();
    // Given names alone ("Madonna") are one part too: a person keeps a
    // family name.
    if (family.isEmpty())
        return QStringList {given};
    return given.isEmpty() ? QStringList {family} : QStringList {given, family};
}

QStringList DocumentToCiteprocJson::recordedPerson(const NameParts &parts, QVariantMap *spelled)
{
    spelled->clear();
    const QStringList person = personFromParts(parts);
    if (person.isEmpty())
        return person;
    // A family name alone is sent whole by the rules already.
    const bool familyAlone = parts.given.isEmpty() && parts.nonDropping.isEmpty()
            && parts.dropping.isEmpty() && parts.suffix.isEmpty();
    // Given and family names alone, as most are: the rules read them the
    // same unless they find a particle or a suffix, told without making
    // the two objects.
    const bool namesAlone = parts.nonDropping.isEmpty() && parts.dropping.isEmpty()
            && parts.suffix.isEmpty() && person.size() == 2;
    if (namesAlone && getDroppingParticle(person.first()).isEmpty()
        && getNonDroppingParticle(person.last()).isEmpty()
        && nameSuffix(person.last()).text.isEmpty())
        return person;
    const QVariantMap asGiven = nameObject(parts);
    if (!familyAlone && personByRules(person) != asGiven)
        *spelled = asGiven;
    return person;
}

QVariant DocumentToCiteprocJson::dateTimeToVariant(const DateTime &dateTime)
{
    if (!dateTime.isValid())
        return QVariant();
    QVariantList parts {QString::number(dateTime.year())};
    if (dateTime.isMonthValid()) {
        parts << QString::number(dateTime.month());
        if (dateTime.isDayValid())
            parts << QString::number(dateTime.day());
    }
    QVariantMap date;
    date.insert(QStringLiteral("date-parts"), QVariantList {QVariant(parts)});
    return date;
}

QVariant DocumentToCiteprocJson::dateTextToVariant(const QString &text)
{
    if (text.trimmed().isEmpty())
        return QVariant();
    // "2003", "2003-08", "2003-08-05": as many parts as are dates.
    static const QRegularExpression numeric(
            QStringLiteral("^\\s*(\\d{1,4})(?:-(\\d{1,2})(?:-(\\d{1,2}))?)?\\s*$"));
    const auto numericParts = [](const QString &part) {
        const QRegularExpressionMatch match = numeric.match(part);
        if (!match.hasMatch())
            return QVariant();
        const DateTime date
                = DateTime::fromPartialData(match.captured(1).toInt(), match.captured(2).toInt(),
                                            match.captured(3).toInt(), -1, -1, -1);
        return date.isYearValid() && date.year() > 0 ? dateTimeToVariant(date) : QVariant();
    };
    // A range the reverse conversion wrote ("1998/1999", "2003-08/2003-09"):
    // both ends.
    const QStringList ends = dateRangeEnds(text);
    if (!ends.isEmpty()) {
        const QVariant start = numericParts(ends.first());
        const QVariant end = numericParts(ends.last());
        if (start.isValid() && end.isValid()) {
            return QVariantMap {
                    {QStringLiteral("date-parts"),
                     start.toMap().value(QStringLiteral("date-parts")).toList()
                             + end.toMap().value(QStringLiteral("date-parts")).toList()}};
        }
    }
    if (numeric.match(text).hasMatch()) {
        const QVariant parts = numericParts(text);
        if (parts.isValid())
            return parts;
    } else {
        // Other forms only when they name a whole day: "spring 2020" is
        // printed as written rather than as its year.
        const DateTime date = readDateText(text);
        if (date.isDayValid() && date.year() > 0)
            return dateTimeToVariant(date);
    }
    return QVariantMap {{QStringLiteral("literal"), text}};
}

DateTime DocumentToCiteprocJson::readDateText(const QString &text)
{
    // "c. 1850", "circa 1850": an approximate date is still its year.
    static const QRegularExpression circa(QStringLiteral("^\\s*(?:c|ca|circa)\\.?\\s+"),
                                          QRegularExpression::CaseInsensitiveOption);
    QString date = text.trimmed();
    date.remove(circa);
    // A range ("1998/1999", "May 2001 – June 2002") is read as its start
    // where both ends are dates: the library holds one date.
    const QStringList ends = dateRangeEnds(date);
    if (!ends.isEmpty()) {
        const DateTime start = readDateText(ends.first());
        if (start.isYearValid() && readDateText(ends.last()).isYearValid())
            return start;
    }

    const DateTime numeric = DateUtils::fromFreeTextNumericMonth(date);
    if (numeric.isValid())
        return numeric.year() > 0 ? numeric : DateTime();

    // The free-text reader finds a month inside any word ("maybe" is May,
    // "Decade" December) and a year inside "1990s"; here every word must be
    // a month name, a season, a day or a year.
    static const QRegularExpression separators(QStringLiteral("[\\s,./-]+"));
    static const QRegularExpression yearWord(QStringLiteral("^\\d{4}$"));
    static const QRegularExpression dayWord(QStringLiteral("^(\\d{1,2})(?:st|nd|rd|th)?$"));
    static const QStringList seasons {QStringLiteral("spring"), QStringLiteral("summer"),
                                      QStringLiteral("autumn"), QStringLiteral("fall"),
                                      QStringLiteral("winter")};
    int year = -1;
    int month = -1;
    int day = -1;
    bool season = false;
    for (const QString &word : date.toLower().split(separators, Qt::SkipEmptyParts)) {
        if (year < 0 && yearWord.match(word).hasMatch()) {
            year = word.toInt();
            continue;
        }
        const QRegularExpressionMatch dayMatch = dayWord.match(word);
        if (day < 0 && dayMatch.hasMatch()) {
            day = dayMatch.captured(1).toInt();
            continue;
        }
        // A season names no month the library could hold.
        if (!season && seasons.contains(word)) {
            season = true;
            continue;
        }
        int named = -1;
        for (const auto &name : DateUtils::monthNames()) {
            if (name.first == word) {
                named = name.second;
                break;
            }
        }
        if (month >= 0 || named < 0)
            return DateTime();
        month = named;
    }
    if (year <= 0 || (day >= 0 && month < 0) || (season && (month >= 0 || day >= 0)))
        return DateTime();
    return DateTime::fromPartialData(year, month, day, -1, -1, -1);
}

QStringList DocumentToCiteprocJson::dateRangeEnds(const QString &text)
{
    // A slash or a dash between the ends; a hyphen only between two years,
    // since "2003-08" is a month.
    static const QRegularExpression between(
            QStringLiteral("^\\s*(\\S.*?)\\s*(?:/|\u2013|\u2014|\\s-\\s)\\s*(\\S.*?)\\s*$"));
    static const QRegularExpression years(QStringLiteral("^\\s*(\\d{4})-(\\d{4})\\s*$"));
    QRegularExpressionMatch match = years.match(text);
    if (!match.hasMatch())
        match = between.match(text);
    if (!match.hasMatch() || match.captured(1).contains(QLatin1Char('/'))
        || match.captured(2).contains(QLatin1Char('/')))
        return QStringList();
    return {match.captured(1), match.captured(2)};
}

namespace {

// The particles' first and last characters, in the list's order: most
// names share neither with any particle, so most comparisons end there.
struct ParticleEnds
{
    QChar first;
    QChar last;
    bool joins;
};

const std::vector<ParticleEnds> &particleEnds()
{
    static const std::vector<ParticleEnds> ends = [] {
        std::vector<ParticleEnds> list;
        for (const QString &particle : DocumentToCiteprocJson::particles())
            list.push_back({particle.isEmpty() ? QChar() : particle.front(),
                            particle.isEmpty() ? QChar() : particle.back(),
                            DocumentToCiteprocJson::particleJoinsName(particle)});
        return list;
    }();
    return ends;
}

} // namespace

QString DocumentToCiteprocJson::getNonDroppingParticle(const QString &familyName)
{
    // Matched as written: CSL takes a lower-case particle as a particle,
    // while a capitalised one ("De Quincey") is part of the family name.
    // Compared in place: this runs for every name of every citation.
    if (familyName.isEmpty())
        return QString();
    const QStringList &list = particles();
    const std::vector<ParticleEnds> &ends = particleEnds();
    const QChar first = familyName.front();
    for (int i = 0; i < list.size(); ++i) {
        const QString &particle = list.at(i);
        if (ends[size_t(i)].first != first || familyName.size() <= particle.size()
            || !familyName.startsWith(particle))
            continue;
        // Against the name only as written: "D'Angelo" is a family name of
        // its own, "d’Jones" a particle and a name.
        if (familyName.at(particle.size()) == QLatin1Char(' ') || ends[size_t(i)].joins)
            return particle;
    }
    return QString();
}

bool DocumentToCiteprocJson::isNameSuffix(const QString &word, bool afterComma)
{
    static const QStringList suffixes {
            QStringLiteral("Jr."), QStringLiteral("Jr"),   QStringLiteral("Sr."),
            QStringLiteral("Sr"),  QStringLiteral("Jnr."), QStringLiteral("Snr."),
            QStringLiteral("II"),  QStringLiteral("III"),  QStringLiteral("IV")};
    // "Doe Esq." may be a family name of two words; "Doe, Esq." is not.
    static const QStringList afterCommaOnly {QStringLiteral("Esq."), QStringLiteral("Esq")};
    return suffixes.contains(word) || (afterComma && afterCommaOnly.contains(word));
}

bool DocumentToCiteprocJson::particleJoinsName(const QString &particle)
{
    return particle.endsWith(QLatin1Char('\'')) || particle.endsWith(QChar(0x2019))
            || particle.endsWith(QLatin1Char('-'));
}

QString DocumentToCiteprocJson::trimmedParticle(const QString &particle)
{
    const QString trimmed = particle.trimmed();
    const bool apostrophe = trimmed.endsWith(QLatin1Char('\'')) || trimmed.endsWith(QChar(0x2019));
    return apostrophe && particle.endsWith(QLatin1Char(' ')) ? trimmed + QLatin1Char(' ') : trimmed;
}

QString DocumentToCiteprocJson::untitledPlaceholder()
{
    return QObject::tr("No Title");
}

QString DocumentToCiteprocJson::getDroppingParticle(const QString &givenNames)
{
    if (givenNames.isEmpty())
        return QString();
    const QStringList &list = particles();
    const std::vector<ParticleEnds> &ends = particleEnds();
    const QChar last = givenNames.back();
    for (int i = 0; i < list.size(); ++i) {
        const QString &particle = list.at(i);
        if (ends[size_t(i)].last == last && givenNames.size() > particle.size()
            && givenNames.endsWith(particle)
            && givenNames.at(givenNames.size() - particle.size() - 1) == QLatin1Char(' '))
            return particle;
    }
    return QString();
}

const QStringList &DocumentToCiteprocJson::particles()
{
    static const QStringList loaded = loadParticles();
    return loaded;
}

bool DocumentToCiteprocJson::lessIfLongerThan(const QString &a, const QString &b)
{
    if (a.size() != b.size())
        return a.size() > b.size();
    return b < a;
}
