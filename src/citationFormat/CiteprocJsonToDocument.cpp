#include "citationFormat/CiteprocJsonToDocument.h"

#include "citationFormat/CslEquivalents.h"
#include "citationFormat/DocumentToCiteprocJson.h"
#include "data/DocumentsModel.h"
#include "libCorvanta/JsonUtils.h"
#include "shared/text/DateTime.h"
#include "shared/text/NoteFormatter.h"

#include <QUrl>

namespace {

// A CSL date as the text the library's date fields hold: year, month and
// day as "2003-08-05" (a range keeps its start), or a literal date as it
// stands. Empty when the object names no date.
QString cslDateText(const QVariantMap &date)
{
    const QVariantList parts = date.value(QStringLiteral("date-parts")).toList().value(0).toList();
    if (!parts.isEmpty() && parts.size() <= 3 && parts.at(0).toInt() != 0) {
        QStringList texts {QString::number(parts.at(0).toInt())};
        for (int i = 1; i < parts.size(); ++i)
            texts << QStringLiteral("%1").arg(parts.at(i).toInt(), 2, 10, QLatin1Char('0'));
        return texts.join(QLatin1Char('-'));
    }
    return date.value(QStringLiteral("literal")).toString();
}

QString joinedWithParticle(const QString &particle, const QString &name)
{
    if (particle.isEmpty())
        return name;
    if (name.isEmpty())
        return particle;
    if (DocumentToCiteprocJson::particleJoinsName(particle))
        return particle + name;
    return QStringLiteral("%1 %2").arg(particle, name);
}

} // namespace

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
            {DocumentEnums::ProducersField, QStringLiteral("producer")},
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

    // A film's or broadcast's authors are its directors.
    const QList<QVariant> directors = item->take(QStringLiteral("director")).toList();
    if ((document->type() == DocumentEnums::Film
         || document->type() == DocumentEnums::TelevisionBroadcast)
        && !document->fieldHasValue(DocumentEnums::AuthorsField)) {
        document->setFieldValue(DocumentEnums::AuthorsField, getContributors(directors));
    }

    const QVariantMap issued = item->take(QStringLiteral("issued")).toMap();
    const QVariantList issuedParts
            = issued.value(QStringLiteral("date-parts")).toList().value(0).toList();
    if (!issuedParts.isEmpty()) {
        setDate(document, issued.value(QStringLiteral("date-parts")));
    } else if (issued.contains(QStringLiteral("literal"))) {
        // The library holds a date as year, month and day: a literal date
        // (also one beside an empty "date-parts") keeps as much of them as
        // it names, and a text that is no date ("in press", "n.d.") none.
        const DateTime date = DocumentToCiteprocJson::readDateText(
                issued.value(QStringLiteral("literal")).toString());
        if (date.isYearValid()) {
            document->setFieldValue(DocumentEnums::YearField, date.year());
            if (date.isMonthValid()) {
                document->setFieldValue(DocumentEnums::MonthField, date.month());
                if (date.isDayValid())
                    document->setFieldValue(DocumentEnums::DayField, date.day());
            }
        }
    }

    // The accessed and original dates are text: a date as the program
    // writes one, or a literal date as it stands.
    document->setFieldValue(DocumentEnums::DateAccessedField,
                            cslDateText(item->take(QStringLiteral("accessed")).toMap()));
    document->setFieldValue(DocumentEnums::OriginalPublicationField,
                            cslDateText(item->take(QStringLiteral("original-date")).toMap()));

    const QUrl url(item->take(QStringLiteral("URL")).toString(), QUrl::TolerantMode);
    if (url.isValid() && !url.isEmpty())
        document->setUrls({url});

    // The pages under the type's own variable, else under the other: a
    // book's cited range, a chapter's count.
    const QString pagesVariable = CslEquivalents::cslFieldForPages(document->type());
    const QString otherPagesVariable = pagesVariable == QLatin1String("page")
            ? QStringLiteral("number-of-pages")
            : QStringLiteral("page");
    document->setFieldValue(DocumentEnums::PagesField,
                            item->contains(pagesVariable)
                                    ? item->value(pagesVariable).toString()
                                    : item->value(otherPagesVariable).toString());

    const QString note = item->take(QStringLiteral("note")).toString();
    if (!note.isEmpty())
        document->setFieldValue(DocumentEnums::NoteField, NoteFormatter::fromPlainText(note));

    for (const QString &variable : CslEquivalents::simpleFields()) {
        if (variable == QLatin1String("accessed") || !item->contains(variable))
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
        QString suffix = name.value(QStringLiteral("suffix")).toString();
        bool commaSuffix = name.value(QStringLiteral("comma-suffix")).toBool();
        // Unless a name is marked to be taken as written, the processor reads
        // a suffix after a comma in the given names ("John, III"; "John,! Jr."
        // keeps the comma in print): read it the same way.
        const bool parse = name.value(QStringLiteral("parse-names"), true).toBool();
        const int comma = given.indexOf(QLatin1Char(','));
        if (parse && suffix.isEmpty() && comma > 0) {
            QString after = given.mid(comma + 1);
            const bool bang = after.startsWith(QLatin1Char('!'));
            after = after.mid(bang ? 1 : 0).trimmed();
            if (!after.isEmpty()) {
                suffix = after;
                commaSuffix = bang;
                given = given.left(comma).trimmed();
            }
        }
        family = joinedWithParticle(nonDropping, family);
        if (!dropping.isEmpty())
            given = given.isEmpty() ? dropping : QStringLiteral("%1 %2").arg(given, dropping);
        // The library keeps a suffix at the end of the family name, as a
        // BibTeX name's "jr" part lands there.
        if (!suffix.isEmpty() && !family.isEmpty()) {
            family = QStringLiteral("%1%2 %3").arg(
                    family, commaSuffix ? QStringLiteral(",") : QString(), suffix);
        }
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
