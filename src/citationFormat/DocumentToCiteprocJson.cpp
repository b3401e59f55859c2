#include "citationFormat/DocumentToCiteprocJson.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QTextStream>

#include <algorithm>

#include "citationFormat/CitationCluster.h"
#include "citationFormat/CslEquivalents.h"
#include "libCorvanta/JsonUtils.h"
#include "libCorvanta/StringUtils.h"
#include "shared/settings/Locations.h"
#include "shared/settings/ShippedResources.h"
#include "shared/text/DateTime.h"
#include "shared/text/DateUtils.h"
#include "shared/text/NoteFormatter.h"

namespace {

const int maxSimpleFieldLength = 2500;

QString jsonText(const QVariant &value)
{
    switch (value.userType()) {
    case QMetaType::QVariantMap: {
        const QVariantMap map = value.toMap();
        QStringList members;
        for (auto it = map.constBegin(); it != map.constEnd(); ++it)
            members << jsonText(it.key()) + QLatin1String(" : ") + jsonText(it.value());
        return QLatin1Char('{') + members.join(QLatin1Char(',')) + QLatin1Char('}');
    }
    case QMetaType::QVariantList:
    case QMetaType::QStringList: {
        QStringList elements;
        for (const QVariant &element : value.toList())
            elements << jsonText(element);
        return QLatin1Char('[') + elements.join(QLatin1Char(',')) + QLatin1Char(']');
    }
    default:
        // A scalar: the utility writes it (escaped) without a container.
        return QString::fromUtf8(JsonUtils::formatJson(value, false));
    }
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

} // namespace

QMap<QString, QVariant> DocumentToCiteprocJson::convert(const Document::Pointer &document,
                                                        const QString &id, bool showAccess)
{
    QVariantMap item;
    const DocumentEnums::Type type = document->type();
    const QString cslType = CslEquivalents::corvantaToCslType(type);

    for (const QString &variable : CslEquivalents::simpleFields()) {
        const DocumentEnums::Field field = CslEquivalents::documentField(variable);
        if (field == DocumentEnums::DateAccessedField)
            continue;
        item.insert(
                variable,
                StringUtils::elideText(document->fieldValue<QString>(field), maxSimpleFieldLength));
    }
    item.insert(CslEquivalents::cslFieldForPages(type),
                document->fieldValue<QString>(DocumentEnums::PagesField));
    item.insert(QStringLiteral("type"), cslType);
    item.insert(QStringLiteral("id"), id);

    item.insert(
            QStringLiteral("author"),
            peopleToVariant(document->fieldValue<QList<QStringList>>(DocumentEnums::AuthorsField)));
    item.insert(
            QStringLiteral("editor"),
            peopleToVariant(document->fieldValue<QList<QStringList>>(DocumentEnums::EditorsField)));
    item.insert(QStringLiteral("translator"),
                peopleToVariant(
                        document->fieldValue<QList<QStringList>>(DocumentEnums::TranslatorsField)));
    item.insert(QStringLiteral("note"),
                NoteFormatter::noteToPlainText(
                        document->fieldValue<QString>(DocumentEnums::NoteField)));

    const QList<QUrl> urls = document->urls();
    if (!urls.isEmpty() && (showAccess || type == DocumentEnums::WebPage)) {
        item.insert(QStringLiteral("URL"), urls.first().toString());
        const DateTime accessed = DateUtils::fromFreeText(
                document->fieldValue<QString>(DocumentEnums::DateAccessedField));
        item.insert(CslEquivalents::corvantaToCslField(DocumentEnums::DateAccessedField),
                    dateTimeToVariant(accessed));
    }

    // Without a year there is no issue date: a date part "0" would be printed
    // as the year 0 instead of the style's term for no date.
    const int year = document->fieldValue<int>(DocumentEnums::YearField);
    if (year != 0) {
        const DateTime issued = DateTime::fromPartialData(
                year, document->fieldValue<int>(DocumentEnums::MonthField),
                document->fieldValue<int>(DocumentEnums::DayField), -1, -1, -1);
        item.insert(QStringLiteral("issued"), dateTimeToVariant(issued));
    }

    item.insert(QStringLiteral("PMID"),
                CslEquivalents::corvantaToCslPmid(
                        document->fieldValue<unsigned long long>(DocumentEnums::PmidField)));

    if (type == DocumentEnums::Thesis
        && document->fieldValue<QString>(DocumentEnums::PublisherField).isEmpty()) {
        item.insert(QStringLiteral("publisher"),
                    document->fieldValue<QString>(DocumentEnums::InstitutionField));
    }

    const QString city = document->fieldValue<QString>(DocumentEnums::CityField);
    const QString country = document->fieldValue<QString>(DocumentEnums::CountryField);
    item.insert(QStringLiteral("publisher-place"),
                !city.isEmpty() && !country.isEmpty() ? QStringLiteral("%1, %2").arg(city, country)
                                                      : city + country);

    for (auto it = item.begin(); it != item.end();) {
        if (isPrunable(it.value()))
            it = item.erase(it);
        else
            ++it;
    }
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

QString DocumentToCiteprocJson::convert(const QList<QSharedPointer<CitationCluster>> &clusters,
                                        QHash<Document::Pointer, int> *index, bool showAccess)
{
    index->clear();
    int number = 1;
    QVariantMap items;
    for (const QSharedPointer<CitationCluster> &cluster : clusters) {
        for (const Document::Pointer &document : cluster->documents()) {
            if (index->contains(document))
                continue;
            Document::Pointer cited = document;
            if (!cited) {
                const QString missing
                        = QCoreApplication::translate("QObject", "{Document not in library}");
                cited = Document::create(QString());
                cited->setFieldValue(DocumentEnums::TitleField, missing);
                cited->setFieldValue(DocumentEnums::AuthorsField, QList<QStringList> {{missing}});
            }
            index->insert(document, number);
            const QString id = QStringLiteral("ITEM-%1").arg(number);
            items.insert(id, convert(cited, id, showAccess));
            ++number;
        }
    }
    return serialize(items);
}

QString DocumentToCiteprocJson::serialize(const QMap<QString, QVariant> &map)
{
    return jsonText(QVariant(map));
}

QVariant DocumentToCiteprocJson::peopleToVariant(const QList<QStringList> &people)
{
    QVariantList names;
    for (const QStringList &person : people) {
        // A person without any name part has nothing to cite.
        if (person.isEmpty())
            continue;
        QString family = person.last();
        QString given = person.mid(0, person.size() - 1).join(QLatin1Char(' '));
        const QString nonDropping = getNonDroppingParticle(family);
        const QString dropping = getDroppingParticle(given);
        if (!dropping.isEmpty())
            given.chop(dropping.size() + 1);
        if (!nonDropping.isEmpty())
            family.remove(0, nonDropping.size() + 1);

        QVariantMap name;
        name.insert(QStringLiteral("family"), family);
        name.insert(QStringLiteral("given"), given);
        name.insert(QStringLiteral("non-dropping-particle"), nonDropping);
        name.insert(QStringLiteral("dropping-particle"), dropping);
        name.insert(QStringLiteral("suffix"), QString());
        name.insert(QStringLiteral("parse-names"), false);
        names << name;
    }
    return names.isEmpty() ? QVariant() : QVariant(names);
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

QString DocumentToCiteprocJson::getNonDroppingParticle(const QString &familyName)
{
    for (const QString &particle : particles()) {
        if (familyName.startsWith(particle + QLatin1Char(' '), Qt::CaseInsensitive))
            return familyName.left(particle.size());
    }
    return QString();
}

QString DocumentToCiteprocJson::getDroppingParticle(const QString &givenNames)
{
    for (const QString &particle : particles()) {
        if (givenNames.endsWith(QLatin1Char(' ') + particle, Qt::CaseInsensitive))
            return givenNames.right(particle.size());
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
