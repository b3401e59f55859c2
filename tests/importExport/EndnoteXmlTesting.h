#pragma once

#include "data/DocumentFile.h"
#include "importExport/EndnoteXmlImportPlugin.h"
#include "importExport/ImportJobFixture.h"

#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <QFile>
#include <QMetaEnum>
#include <QStringList>
#include <QUrl>

// One file around the given record children.
inline QByteArray endnoteXmlRecord(const QByteArray &children)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?><xml><records><record>" + children
            + "</record></records></xml>";
}

// The plug-in straight over the bytes, with a real job that takes the
// warnings (no file behind it).
inline QList<Document::Pointer> importEndnoteXml(const QByteArray &bytes,
                                                 QStringList *warnings = nullptr)
{
    QByteArray data = bytes;
    QBuffer buffer(&data);
    buffer.open(QIODevice::ReadOnly);
    EndnoteXmlImportPlugin plugin;
    const ImportJob::Pointer job(new ImportJob);
    const QList<Document::Pointer> documents = plugin.importDocuments(job, &buffer);
    if (warnings)
        *warnings = job->warnings();
    return documents;
}

// Imports a file through a real job on a task thread, as the import manager
// runs it.
inline QList<Document::Pointer> importEndnoteFileThroughJob(const QString &path,
                                                            QStringList *warnings = nullptr,
                                                            QStringList *signalLog = nullptr)
{
    EndnoteXmlImportPlugin plugin;
    return importFileThroughJob(&plugin, path, signalLog, warnings);
}

// A document's value by a short name ("type", "authors", "tags", "date" as
// year-month-day, …) or by
// its field's key without "Field" ("Title", "Pmid"), as text.
inline QString endnoteDocumentValue(const Document::Pointer &document, const QString &name)
{
    const auto people = [&document](DocumentEnums::Field field) {
        QStringList names;
        for (const QStringList &person : document->fieldValue<QList<QStringList>>(field))
            names.append(person.join(QLatin1Char('/')));
        return names.join(QLatin1Char('|'));
    };
    if (name == QLatin1String("type"))
        return QLatin1String(
                QMetaEnum::fromType<DocumentEnums::Type>().valueToKey(document->type()));
    if (name == QLatin1String("authors"))
        return people(DocumentEnums::AuthorsField);
    if (name == QLatin1String("editors"))
        return people(DocumentEnums::EditorsField);
    if (name == QLatin1String("date"))
        return QStringLiteral("%1-%2-%3")
                .arg(document->fieldValue<int>(DocumentEnums::YearField))
                .arg(document->fieldValue<int>(DocumentEnums::MonthField))
                .arg(document->fieldValue<int>(DocumentEnums::DayField));
    if (name == QLatin1String("keywords"))
        return document->keywords().join(QLatin1Char('|'));
    if (name == QLatin1String("tags"))
        return document->tags().join(QLatin1Char('|'));
    if (name == QLatin1String("urls")) {
        QStringList urls;
        for (const QUrl &url : document->urls())
            urls.append(url.toString());
        return urls.join(QLatin1Char('|'));
    }
    if (name == QLatin1String("hashes")) {
        QStringList hashes;
        for (const DocumentFile &file : document->files())
            hashes.append(file.hash());
        return hashes.join(QLatin1Char('|'));
    }
    const int number = QMetaEnum::fromType<DocumentEnums::Field>().keyToValue(
            (name + QLatin1String("Field")).toLatin1().constData());
    if (number < 0)
        return QStringLiteral("<no field %1>").arg(name);
    const auto field = DocumentEnums::Field(number);
    if (field == DocumentEnums::PmidField)
        return QString::number(document->fieldValue<qulonglong>(field));
    if (field == DocumentEnums::ImporterField)
        return QString::number(document->fieldValue<DocumentEnums::Importer>(field));
    return document->fieldValue<QString>(field);
}

// Writes a file (and its folders) for a test to attach; empty when that fails.
inline QString writeEndnoteTestFile(const QString &path, const QByteArray &content)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size())
        return QString();
    return path;
}
