#include "citationFormat/CiteprocJsonToDocument.h"

#include "citationFormat/CslEquivalents.h"
#include "citationFormat/DocumentToCiteprocJson.h"
#include "data/DocumentsModel.h"
#include "libCorvanta/JsonUtils.h"
#include "shared/text/DateTime.h"
#include "shared/text/NoteFormatter.h"

#include <QRegularExpression>
#include <QUrl>

#include <algorithm>

namespace {

// One date of a CSL date's parts as the library's date fields hold it:
// "2003", "2003-08", "2003-08-05". Empty when it names no year.
QString datePartsText(const QVariantList &parts)
{
    if (parts.isEmpty() || parts.size() > 3 || parts.at(0).toInt() == 0)
        return QString();
    QStringList texts {QString::number(parts.at(0).toInt())};
    for (int i = 1; i < parts.size(); ++i)
        texts << QStringLiteral("%1").arg(parts.at(i).toInt(), 2, 10, QLatin1Char('0'));
    return texts.join(QLatin1Char('-'));
}

// The text of a date the processor would read from a text: a literal date
// as it stands, else its unparsed form ("raw").
QString cslDateWords(const QVariantMap &date)
{
    return date.contains(QStringLiteral("literal"))
            ? date.value(QStringLiteral("literal")).toString()
            : date.value(QStringLiteral("raw")).toString();
}

// A CSL date as the text the library's date fields hold: year, month and
// day as "2003-08-05", a range as its two ends "1998/1999", or a date
// written as text as it stands. Empty when the object names no date.
QString cslDateText(const QVariantMap &date)
{
    const QVariantList dates = date.value(QStringLiteral("date-parts")).toList();
    const QString start = datePartsText(dates.value(0).toList());
    if (!start.isEmpty()) {
        const QString end = datePartsText(dates.value(1).toList());
        return end.isEmpty() || dates.size() != 2 ? start : QStringLiteral("%1/%2").arg(start, end);
    }
    return cslDateWords(date);
}

// The particles the processor reads off a name it parses: the leading
// words of a family name, or the trailing words of the given names, that
// start in lower case ("von dem" in "von dem Busche", "il" in "Giovanni
// il"). Returns the particle and leaves the rest of the name in *name.
QString parsedParticle(QString *name, bool trailing)
{
    static const QRegularExpression leading(
            QStringLiteral("^([^ ]+(?:-|\u02bb|\u2019| |') *)(.+)$"));
    static const QRegularExpression leadingOfReversed(
            QStringLiteral("^([^ ]+(?:\u02bb |\u2019 | |' ) *)(.+)$"));
    static const QRegularExpression firstLetter(QStringLiteral("^[-'\u02bb\u2019\\s]*(.)"));
    QString rest = *name;
    if (trailing)
        std::reverse(rest.begin(), rest.end());
    QString particle;
    for (QRegularExpressionMatch match = (trailing ? leadingOfReversed : leading).match(rest);
         match.hasMatch(); match = (trailing ? leadingOfReversed : leading).match(rest)) {
        QString word = match.captured(1);
        if (trailing)
            std::reverse(word.begin(), word.end());
        const QString letter = firstLetter.match(word).captured(1);
        if (letter.isEmpty() || letter.toUpper() == letter)
            break;
        particle = trailing ? word + particle : particle + word;
        rest = match.captured(2);
    }
    if (trailing)
        std::reverse(rest.begin(), rest.end());
    *name = rest;
    // A family name's particle keeps a blank after its apostrophe, as the
    // processor's does ("de' Frinkle").
    return trailing ? particle.trimmed() : DocumentToCiteprocJson::trimmedParticle(particle);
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
    // How the names were given where their plain text reads otherwise,
    // kept on the document with them.
    NameSpellings spellings;
    for (const auto &people : peopleFields) {
        QVector<QVariantMap> spelled;
        const QList<QStringList> list
                = getContributors(item->take(people.second).toList(), &spelled);
        document->setFieldValue(people.first, list);
        spellings.setList(people.first, list, spelled);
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
        QVector<QVariantMap> spelled;
        const QList<QStringList> list = getContributors(directors, &spelled);
        document->setFieldValue(DocumentEnums::AuthorsField, list);
        spellings.setList(DocumentEnums::AuthorsField, list, spelled);
    }
    document->setNameSpellings(spellings);

    const QVariantMap issued = item->take(QStringLiteral("issued")).toMap();
    const QVariantList issuedParts
            = issued.value(QStringLiteral("date-parts")).toList().value(0).toList();
    if (!issuedParts.isEmpty()) {
        setDate(document, issued.value(QStringLiteral("date-parts")));
    } else if (issued.contains(QStringLiteral("literal"))
               || issued.contains(QStringLiteral("raw"))) {
        // The library holds a date as year, month and day: a date written
        // as text (also one beside an empty "date-parts") keeps as much of
        // them as it names ("Spring 2001" its year, a range its start), and
        // a text that is no date ("in press", "n.d.") none.
        const DateTime date = DocumentToCiteprocJson::readDateText(cslDateWords(issued));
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
    QVector<QVariantMap> spelled;
    return getContributors(names, &spelled);
}

QList<QStringList> CiteprocJsonToDocument::getContributors(const QList<QVariant> &names,
                                                           QVector<QVariantMap> *spelled)
{
    spelled->clear();
    QList<QStringList> people;
    for (const QVariant &element : names) {
        const QVariantMap name = element.toMap();
        // An organisation comes as one literal name: kept as written, as the
        // library keeps a one-part name.
        const QString literal = name.value(QStringLiteral("literal")).toString();
        if (!literal.isEmpty()) {
            people << QStringList {literal};
            spelled->append(QVariantMap());
            continue;
        }
        DocumentToCiteprocJson::NameParts parts;
        parts.family = name.value(QStringLiteral("family")).toString();
        parts.given = name.value(QStringLiteral("given")).toString();
        parts.dropping = name.value(QStringLiteral("dropping-particle")).toString();
        parts.nonDropping = name.value(QStringLiteral("non-dropping-particle")).toString();
        parts.suffix = name.value(QStringLiteral("suffix")).toString();
        parts.commaSuffix = name.value(QStringLiteral("comma-suffix")).toBool();
        // Unless a name is marked to be taken as written, the processor
        // reads it: a family name in double quotes as it stands, without
        // them; else, where the item names no particle of its own, the
        // lower-case words leading the family name and closing the given
        // names as particles, and a suffix after a comma in the given names
        // ("John, III"; "John,! Jr." keeps the comma in print). Read it the
        // same way.
        bool parse = name.value(QStringLiteral("parse-names"), true).toBool();
        if (parse && parts.family.size() >= 2 && parts.family.startsWith(QLatin1Char('"'))
            && parts.family.endsWith(QLatin1Char('"'))) {
            parts.family = parts.family.mid(1, parts.family.size() - 2);
            parse = false;
        }
        if (parse && parts.nonDropping.isEmpty() && !parts.family.isEmpty()
            && !parts.given.isEmpty()) {
            parts.nonDropping = parsedParticle(&parts.family, false);
            const int comma = parts.given.indexOf(QLatin1Char(','));
            if (parts.suffix.isEmpty() && comma > 0) {
                QString after = parts.given.mid(comma + 1);
                const bool bang = after.startsWith(QLatin1Char('!'));
                after = after.mid(bang ? 1 : 0).trimmed();
                if (!after.isEmpty()) {
                    parts.suffix = after;
                    parts.commaSuffix = bang;
                    parts.given = parts.given.left(comma).trimmed();
                }
            }
            const QString dropping = parsedParticle(&parts.given, true);
            if (!dropping.isEmpty()) {
                parts.dropping = dropping;
                parts.given = parts.given.trimmed();
            }
        }
        QVariantMap asGiven;
        const QStringList person = DocumentToCiteprocJson::recordedPerson(parts, &asGiven);
        if (!person.isEmpty()) {
            people << person;
            spelled->append(asGiven);
        }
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
