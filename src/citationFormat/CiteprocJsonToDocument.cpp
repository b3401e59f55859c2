#include "citationFormat/CiteprocJsonToDocument.h"

#include "citationFormat/CslEquivalents.h"
#include "data/DocumentsModel.h"
#include "libCorvanta/JsonUtils.h"
#include "shared/text/DateTime.h"
#include "shared/text/DateUtils.h"

QList<Document::Pointer> CiteprocJsonToDocument::convert(const QString &json,
                                                         const DocumentsModel *model)
{
    const QVariantMap items = JsonUtils::parseObject(json);
    return convertAndStrip(&items, model);
}

QList<Document::Pointer> CiteprocJsonToDocument::convertAndStrip(const QVariantMap *items,
                                                                 const DocumentsModel *model)
{
    QList<Document::Pointer> documents;
    for (auto it = items->constBegin(); it != items->constEnd(); ++it) {
        if (!it.key().startsWith(QLatin1String("ITEM")))
            continue;
        QVariantMap item = it.value().toMap();
        if (model) {
            const QVariantMap corvanta = item.value(QStringLiteral("corvanta")).toMap();
            if (corvanta.contains(QStringLiteral("uuid"))) {
                const Document::Pointer known = model->documentFromUuid(QStringLiteral("{%1}").arg(
                        corvanta.value(QStringLiteral("uuid")).toString()));
                if (known) {
                    documents << known;
                    continue;
                }
            }
        }
        documents << getDocument(&item);
    }
    return documents;
}

Document::Pointer CiteprocJsonToDocument::getDocument(QVariantMap *item)
{
    Document::Pointer document = Document::create(QString());
    document->setFieldValue(DocumentEnums::TitleField,
                            item->value(QStringLiteral("title")).toString());

    const QList<QPair<DocumentEnums::Field, QString>> peopleFields = {
            {DocumentEnums::AuthorsField, QStringLiteral("author")},
            {DocumentEnums::EditorsField, QStringLiteral("editor")},
            {DocumentEnums::TranslatorsField, QStringLiteral("translator")},
    };
    for (const auto &people : peopleFields) {
        document->setFieldValue(people.first, getContributors(item->take(people.second).toList()));
    }

    const QStringList place
            = item->value(QStringLiteral("publisher-place")).toString().split(QLatin1Char(','));
    document->setFieldValue(DocumentEnums::CityField, place.first());
    if (place.size() > 1)
        document->setFieldValue(DocumentEnums::CountryField,
                                place.mid(1).join(QLatin1Char(',')).trimmed());

    document->setType(
            CslEquivalents::cslToCorvantaType(item->take(QStringLiteral("type")).toString()));
    const quint64 pmid
            = CslEquivalents::cslToCorvantaPmid(item->value(QStringLiteral("PMID")).toString());
    document->setFieldValue(DocumentEnums::PmidField, QVariant::fromValue<qulonglong>(pmid));

    const QVariantMap issued = item->take(QStringLiteral("issued")).toMap();
    if (issued.contains(QStringLiteral("date-parts"))) {
        setDate(document, issued.value(QStringLiteral("date-parts")));
    } else if (issued.contains(QStringLiteral("literal"))) {
        // The library holds a date as year, month and day: a literal date
        // keeps as much of them as it names.
        const DateTime date
                = DateUtils::fromFreeText(issued.value(QStringLiteral("literal")).toString());
        if (date.isYearValid()) {
            document->setFieldValue(DocumentEnums::YearField, date.year());
            if (date.isMonthValid()) {
                document->setFieldValue(DocumentEnums::MonthField, date.month());
                if (date.isDayValid())
                    document->setFieldValue(DocumentEnums::DayField, date.day());
            }
        }
    }

    // The accessed field is text: a date as the program writes one, or a
    // literal date as it stands.
    const QVariantMap accessed = item->take(QStringLiteral("accessed")).toMap();
    const QVariantList accessedParts
            = accessed.value(QStringLiteral("date-parts")).toList().value(0).toList();
    if (!accessedParts.isEmpty() && accessedParts.size() <= 3) {
        QStringList parts {QString::number(accessedParts.at(0).toInt())};
        for (int i = 1; i < accessedParts.size(); ++i)
            parts << QStringLiteral("%1").arg(accessedParts.at(i).toInt(), 2, 10, QLatin1Char('0'));
        document->setFieldValue(DocumentEnums::DateAccessedField, parts.join(QLatin1Char('-')));
    } else if (accessed.contains(QStringLiteral("literal"))) {
        document->setFieldValue(DocumentEnums::DateAccessedField,
                                accessed.value(QStringLiteral("literal")).toString());
    }

    document->setFieldValue(
            DocumentEnums::PagesField,
            item->value(CslEquivalents::cslFieldForPages(document->type())).toString());

    for (const QString &variable : CslEquivalents::simpleFields()) {
        if (!item->contains(variable))
            continue;
        document->setFieldValue(CslEquivalents::documentField(variable),
                                item->take(variable).toString());
    }
    return document;
}

QList<QStringList> CiteprocJsonToDocument::getContributors(const QList<QVariant> &names)
{
    QList<QStringList> people;
    for (const QVariant &element : names) {
        const QVariantMap name = element.toMap();
        // An organisation comes as one literal name: kept as written, as the
        // library keeps a one-part name.
        const QString literal = name.value(QStringLiteral("literal")).toString();
        if (!literal.isEmpty()) {
            people << QStringList {literal};
            continue;
        }
        QString family = name.value(QStringLiteral("family")).toString();
        QString given = name.value(QStringLiteral("given")).toString();
        const QString dropping = name.value(QStringLiteral("dropping-particle")).toString();
        const QString nonDropping = name.value(QStringLiteral("non-dropping-particle")).toString();
        if (!nonDropping.isEmpty())
            family = QStringLiteral("%1 %2").arg(nonDropping, family);
        if (!dropping.isEmpty())
            given = QStringLiteral("%1 %2").arg(given, dropping);
        // A name without any part would reach the processor as a person
        // with nothing to print.
        if (family.isEmpty() && given.isEmpty())
            continue;
        QStringList person;
        if (!given.isEmpty())
            person << given;
        person << family;
        people << person;
    }
    return people;
}

void CiteprocJsonToDocument::setDate(const Document::Pointer &document, const QVariant &dateParts)
{
    const QVariantList dates = dateParts.toList();
    // An empty "date-parts" array has no date to read.
    if (dates.isEmpty())
        return;
    const QVariantList parts = dates.first().toList();
    if (parts.size() < 1 || parts.size() > 3)
        return;
    // A range keeps its start.
    document->setFieldValue(DocumentEnums::YearField, parts.at(0).toInt());
    if (parts.size() >= 2)
        document->setFieldValue(DocumentEnums::MonthField, parts.at(1).toInt());
    if (parts.size() == 3)
        document->setFieldValue(DocumentEnums::DayField, parts.at(2).toInt());
}
