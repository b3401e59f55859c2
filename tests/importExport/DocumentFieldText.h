/*
 * Turns a document's fields into flat text, so that a table row can name a field and give its
 * expected value as one string. A chain of name checks first handles the values that need their
 * own spelling, such as lists, people and dates. Other names are looked up in the field enum at
 * run time. The plain-text variant steps in for the note alone and passes other names on
 * unchanged.
 */
#pragma once

#include "data/Document.h"
#include "data/DocumentFile.h"
#include "shared/text/NoteFormatter.h"

#include <QMetaEnum>
#include <QStringList>
#include <QUrl>

// The value of one document field as the import tests' tables spell it:
// "type", "importer", "date" (year-month-day), "authors", "editors" and
// "translators" (given names then surname joined by "/", people by "|"),
// "keywords", "tags", "urls", "files" (local paths) and "pmid", or any
// field by its key without "Field" ("title", "issn").
inline QString documentFieldText(const Document::Pointer &document, const QString &field)
{
    if (field == QLatin1String("type"))
        return QString::fromLatin1(
                QMetaEnum::fromType<DocumentEnums::Type>().valueToKey(document->type()));
    if (field == QLatin1String("importer"))
        return QString::number(
                document->fieldValue<DocumentEnums::Importer>(DocumentEnums::ImporterField));
    // Numbers are not padded with zeros: 7 March 2011 reads "2011-3-7".
    if (field == QLatin1String("date"))
        return QStringLiteral("%1-%2-%3")
                .arg(document->fieldValue<int>(DocumentEnums::YearField))
                .arg(document->fieldValue<int>(DocumentEnums::MonthField))
                .arg(document->fieldValue<int>(DocumentEnums::DayField));
    // An empty list joins to an empty string, here and in the list branches below.
    if (field == QLatin1String("keywords"))
        return document->keywords().join(QLatin1Char('|'));
    if (field == QLatin1String("tags"))
        return document->tags().join(QLatin1Char('|'));
    if (field == QLatin1String("urls")) {
        QStringList urls;
        for (const QUrl &url : document->urls())
            urls.append(url.toString());
        return urls.join(QLatin1Char('|'));
    }
    if (field == QLatin1String("files")) {
        QStringList paths;
        for (const DocumentFile &file : document->files())
            paths.append(file.localFilePath());
        return paths.join(QLatin1Char('|'));
    }
    if (field == QLatin1String("authors") || field == QLatin1String("editors")
        || field == QLatin1String("translators")) {
        QStringList people;
        // Parts and people keep their stored order: {"Ann", "Lee"} and {"Bo", "Ray"} give
        // "Ann/Lee|Bo/Ray".
        for (const QStringList &person : document->fieldValue<QList<QStringList>>(
                     field == QLatin1String("authors")           ? DocumentEnums::AuthorsField
                             : field == QLatin1String("editors") ? DocumentEnums::EditorsField
                                                                 : DocumentEnums::TranslatorsField))
            people.append(person.join(QLatin1Char('/')));
        return people.join(QLatin1Char('|'));
    }
    // Only the first letter changes case, so "citationKey" becomes "CitationKeyField"; the rest
    // must match the enum key exactly.
    const int number = QMetaEnum::fromType<DocumentEnums::Field>().keyToValue(
            (field.left(1).toUpper() + field.mid(1) + QLatin1String("Field"))
                    .toLatin1()
                    .constData());
    // keyToValue gives -1 for an unknown key; the marker makes a misspelt name show up in a
    // comparison instead of passing as an empty value.
    if (number < 0)
        return QStringLiteral("<no field %1>").arg(field);
    const auto documentField = DocumentEnums::Field(number);
    // Read as an unsigned 64-bit number, so the result is always digits and never empty.
    if (documentField == DocumentEnums::PmidField)
        return QString::number(document->fieldValue<qulonglong>(documentField));
    return document->fieldValue<QString>(documentField);
}

// As documentFieldText, with the note as the plain text its lines read as.
inline QString documentFieldPlainText(const Document::Pointer &document, const QString &field)
{
    // The match is exact: "Note" would go on to the enum look-up and return the stored text
    // unconverted.
    if (field == QLatin1String("note"))
        return NoteFormatter::noteToPlainText(
                document->fieldValue<QString>(DocumentEnums::NoteField));
    return documentFieldText(document, field);
}
