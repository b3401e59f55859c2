/*
 * Compares two ways of reading a page of user documents: parsing to a JSON value first, and
 * reading straight from the text. Both fill the same outcome structure, and the first difference
 * is returned as a message.
 */
#include "UserDocumentsFuzzInput.h"

#include "common/SameVariant.h"
#include "libCorvanta/JsonUtils.h"
#include "openapi/OApiCodec.h"
#include "openapi/OApiUserDocuments.h"

namespace {

struct PageOutcome
{
    bool parsed = false;
    bool ok = false;
    QString error;
    QVariantList records; // each written with its nulls
};

QVariantList written(const OApiUserDocuments &records)
{
    // Turning records into variants gives both readers' results one form that can be compared and
    // printed.
    QVariantList list;
    for (const OApiUserDocument &record : records)
        list.append(OApiUserDocument::toQVariant(record, true));
    return list;
}

// The reference: the text parsed as JSON, then read from the parsed value.
PageOutcome readParsed(const QByteArray &page)
{
    PageOutcome outcome;
    const QJsonValue value = JsonUtils::parseJson(page, &outcome.parsed);
    // For text that does not parse, ok stays false and the error and records stay empty. The
    // direct reader has to report exactly the same.
    if (outcome.parsed)
        outcome.records = written(OApiUserDocuments::fromJson(value, &outcome.ok, outcome.error));
    return outcome;
}

PageOutcome readText(const QByteArray &page)
{
    PageOutcome outcome;
    const OApiUserDocuments records = OApiCodec::fromJsonText<OApiUserDocuments>(
            page, &outcome.parsed, &outcome.ok, outcome.error);
    if (outcome.parsed)
        outcome.records = written(records);
    return outcome;
}

} // namespace

QString userDocumentsPageDifferences(const QByteArray &page)
{
    const PageOutcome expected = readParsed(page);
    const PageOutcome actual = readText(page);
    if (actual.parsed != expected.parsed)
        return QStringLiteral("parsed %1, expected %2").arg(actual.parsed).arg(expected.parsed);
    if (actual.ok != expected.ok || actual.error != expected.error)
        return QStringLiteral("ok %1 '%2', expected %3 '%4'")
                .arg(actual.ok)
                .arg(actual.error)
                .arg(expected.ok)
                .arg(expected.error);
    // Records are compared even when both readers reported ok as false, so partial results have to
    // agree too.
    if (!sameVariant(actual.records, expected.records))
        return QStringLiteral("records %1, expected %2")
                .arg(QString::fromUtf8(JsonUtils::formatJson(actual.records)),
                     QString::fromUtf8(JsonUtils::formatJson(expected.records)));
    return QString();
}
