/*
 * Streams a list of documents into one EndNote XML file, one record element each, and copies their
 * attachments into a folder beside it. exportDocuments() sets the state shared by one run (the
 * writer's device, the database name, the flag for the attachments folder) before writeRecord()
 * calls the element writers in turn. Text passes through writeText(), which keeps carriage
 * returns, while the small helpers leave out elements that would be empty. The element names and
 * the attachment layout must stay in step with EndnoteXmlReader, which reads these files back.
 */
#include "importExport/EndnoteXmlExportPlugin.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "importExport/EndnoteXmlImportPlugin.h"
#include "importExport/RisExportPlugin.h"
#include "libCorvanta/RegularFile.h"
#include "shared/text/ExportUtilities.h"
#include "shared/text/NoteFormatter.h"
#include "shared/utils/FileNameGenerator.h"

EndnoteXmlExportPlugin::EndnoteXmlExportPlugin()
    : ExportPlugin(QStringLiteral("endnote-xml"))
{
    setTitle(QStringLiteral("EndNote XML - EndNote v8, X1 or X2"));
    setUrlPattern(QRegExp(QStringLiteral("*.xml"), Qt::CaseInsensitive, QRegExp::Wildcard));
}

EndnoteXmlExportPlugin::~EndnoteXmlExportPlugin() = default;

void EndnoteXmlExportPlugin::exportDocuments(WorkerJob::Pointer job, QIODevice *device,
                                             const QList<Document::Pointer> &documents,
                                             const QHash<QString, QString> &options)
{
    Q_UNUSED(options)

    const QString destination = url().toLocalFile();
    // baseName() stops at the first dot: "refs.v2.xml" gives "refs", hence the database "refs.enl"
    // and the folder "refs.Data/PDF". createsAttachmentsDirectory() cuts the name in the same way,
    // and the reader derives the folder from the database name, so a change to one needs the other
    // or the attachments are not found again.
    const QString baseName = QFileInfo(destination).baseName();
    m_databaseName = baseName + QLatin1String(".enl");
    // The plug-in object can serve several exports, each with its own destination, so the folder
    // of the run before must not be taken over.
    m_attachmentsFolderMade = false;

    m_writer.setDevice(device);
    m_writer.writeStartDocument();
    m_writer.writeStartElement(QStringLiteral("xml"));
    m_writer.writeStartElement(QStringLiteral("records"));
    for (const Document::Pointer &document : documents)
        writeRecord(document);
    // Closes every element still open, here both "records" and "xml".
    m_writer.writeEndDocument();
    // The writer is a member and outlives the device, which belongs to the caller, so the pointer
    // is not kept. The writer's error state can still be asked for afterwards.
    m_writer.setDevice(nullptr);

    // A file holds back what it was given until it is flushed: a full disk
    // or a closed pipe shows only then. A file cut short is a failed export.
    auto *file = qobject_cast<QFileDevice *>(device);
    // A device that is no file, such as a memory buffer, has nothing to flush and counts as
    // flushed.
    const bool flushed = !file || file->flush();
    if ((m_writer.hasError() || !flushed) && job) {
        job->addWarning(QCoreApplication::translate("EndnoteXmlExportPlugin",
                                                    "The exported file could not be written: %1")
                                .arg(device->errorString()));
    }
}

QString EndnoteXmlExportPlugin::createsAttachmentsDirectory(const QUrl &url)
{
    const QString destination = url.toLocalFile();
    if (destination.isEmpty())
        return QString();
    // "/tmp/refs.xml" gives "/tmp/refs.Data/PDF". mkpath() makes both levels and is content with
    // folders that already exist, so exporting again to the same place works.
    const QFileInfo info(destination);
    QString folder
            = info.absolutePath() + QLatin1Char('/') + info.baseName() + QLatin1String(".Data/PDF");
    QDir().mkpath(folder);
    return folder;
}

void EndnoteXmlExportPlugin::writeRecord(const Document::Pointer &document)
{
    m_writer.writeStartElement(QStringLiteral("record"));
    // The database element must come before the URLs: the reader resolves the attachment links of
    // a record against the path it has read by then.
    writeDatabase();
    writeReferenceType(document);
    writeContributors(document);
    writeTitles(document);
    writePeriodical(document);
    writePages(document);
    writeField(QStringLiteral("volume"), document, DocumentEnums::VolumeField);
    writeField(QStringLiteral("issue"), document, DocumentEnums::IssueField);
    writeField(QStringLiteral("edition"), document, DocumentEnums::EditionField);
    writeField(QStringLiteral("reprint-edition"), document, DocumentEnums::ReprintEditionField);
    writeList(QStringLiteral("keywords"), QStringLiteral("keyword"), document->keywords());
    writeDates(document);
    writeField(QStringLiteral("pub-location"), document, DocumentEnums::CityField);
    writeField(QStringLiteral("publisher"), document, DocumentEnums::PublisherField);
    writeField(QStringLiteral("isbn"), document, DocumentEnums::IsbnField);
    // Zero stands for no PubMed id. The reader takes a number of one to nine digits in this
    // element back as the id, and puts other text into the note.
    const qulonglong pmid = document->fieldValue<qulonglong>(DocumentEnums::PmidField);
    if (pmid != 0)
        m_writer.writeTextElement(QStringLiteral("accession-num"), QString::number(pmid));
    writeField(QStringLiteral("electronic-resource-num"), document, DocumentEnums::DoiField);
    QString note = NoteFormatter::noteToPlainText(
            document->fieldValue<QString>(DocumentEnums::NoteField));
    // EndNote XML has no element for an institution, and "publisher" holds
    // the publisher: it goes into the notes under its label, as the reader
    // keeps the elements it has no field for.
    const QString institution = document->fieldValue<QString>(DocumentEnums::InstitutionField);
    if (!institution.isEmpty()) {
        // The line feed is added only between two parts, so an institution without a note does not
        // start with an empty line.
        if (!note.isEmpty())
            note += QLatin1Char('\n');
        note += QCoreApplication::translate("EndnoteXmlExportPlugin", "Institution: %1")
                        .arg(institution);
    }
    writeIfNotEmpty(QStringLiteral("notes"), note);
    // The same text goes into both note elements. The reader maps both to the note field, and
    // appendedNote() drops a text equal to the note so far, so the pair comes back as one note.
    writeIfNotEmpty(QStringLiteral("research-notes"), note);
    writeField(QStringLiteral("language"), document, DocumentEnums::LanguageField);
    writeUrls(document);
    writeField(QStringLiteral("access-date"), document, DocumentEnums::DateAccessedField);
    // The semicolon is one of the separators at which the reader's splitTags() cuts the label into
    // tags again.
    writeIfNotEmpty(QStringLiteral("label"), document->tags().join(QLatin1Char(';')));
    writeField(QStringLiteral("abstract"), document, DocumentEnums::AbstractField);
    m_writer.writeEndElement();
}

void EndnoteXmlExportPlugin::writeDatabase()
{
    m_writer.writeStartElement(QStringLiteral("database"));
    // Attributes have to follow the start tag directly, as the stream writer takes none once text
    // has been written. The path is the bare file name, such as "refs.enl", which the reader looks
    // up beside the XML file, so the export can be moved together with its folder.
    m_writer.writeAttribute(QStringLiteral("name"), m_databaseName);
    m_writer.writeAttribute(QStringLiteral("path"), m_databaseName);
    writeText(m_databaseName);
    m_writer.writeEndElement();
}

void EndnoteXmlExportPlugin::writeReferenceType(const Document::Pointer &document)
{
    // The pair comes from the table the import plug-in owns. On the way back the reader goes by
    // the name attribute alone and passes over the number.
    const QPair<int, QString> type
            = EndnoteXmlImportPlugin::documentToEndnoteType(document->type());
    m_writer.writeStartElement(QStringLiteral("ref-type"));
    m_writer.writeAttribute(QStringLiteral("name"), type.second);
    m_writer.writeCharacters(QString::number(type.first));
    m_writer.writeEndElement();
}

void EndnoteXmlExportPlugin::writeContributors(const Document::Pointer &document)
{
    const NameSpellings spellings = document->nameSpellings();
    // Collects the people of one field that have a name to write, and their spelled parts at the
    // same index. Dropping the second of three people keeps entries 0 and 2 in both lists, so
    // writePeople() can pair them by position; value() gives an empty map where no parts exist.
    const auto people = [&](DocumentEnums::Field field, QVector<QVariantMap> *spelled) {
        const QList<QStringList> list = document->fieldValue<QList<QStringList>>(field);
        const QVector<QVariantMap> given = spellings.partsOfList(field, list);
        QList<QStringList> named;
        for (int i = 0; i < list.size(); ++i) {
            if (ExportUtilities::commaFormName(list.at(i)).isEmpty())
                continue;
            named.append(list.at(i));
            spelled->append(given.value(i));
        }
        return named;
    };
    QVector<QVariantMap> authorParts;
    QVector<QVariantMap> editorParts;
    const QList<QStringList> authors = people(DocumentEnums::AuthorsField, &authorParts);
    const QList<QStringList> editors = people(DocumentEnums::EditorsField, &editorParts);
    QVector<QVariantMap> translatorParts;
    const QList<QStringList> translators
            = people(DocumentEnums::TranslatorsField, &translatorParts);
    // Tested after the filter, so a document whose people all lack a name gets no empty group.
    if (authors.isEmpty() && editors.isEmpty() && translators.isEmpty())
        return;
    m_writer.writeStartElement(QStringLiteral("contributors"));
    writePeople(QStringLiteral("authors"), authors, authorParts);
    writePeople(QStringLiteral("secondary-authors"), editors, editorParts);
    writePeople(QStringLiteral("translated-authors"), translators, translatorParts);
    m_writer.writeEndElement();
}

void EndnoteXmlExportPlugin::writePeople(const QString &element, const QList<QStringList> &people,
                                         const QVector<QVariantMap> &spelled)
{
    if (people.isEmpty())
        return;
    m_writer.writeStartElement(element);
    // The comma form RIS writes, suffix and all: one element per person.
    for (int i = 0; i < people.size(); ++i)
        writeIfNotEmpty(QStringLiteral("author"),
                        RisExportPlugin::formatName(people.at(i), spelled.value(i)));
    m_writer.writeEndElement();
}

void EndnoteXmlExportPlugin::writeTitles(const Document::Pointer &document)
{
    const QString title = document->fieldValue<QString>(DocumentEnums::TitleField);
    if (title.isEmpty())
        return;
    m_writer.writeStartElement(QStringLiteral("titles"));
    writeIfNotEmpty(QStringLiteral("title"), title);
    writeField(QStringLiteral("secondary-title"), document, DocumentEnums::PublicationField);
    writeField(QStringLiteral("short-title"), document, DocumentEnums::ShortTitleField);
    m_writer.writeEndElement();
}

void EndnoteXmlExportPlugin::writePeriodical(const Document::Pointer &document)
{
    // Written for every record, whether or not it has a title or a publication. writeTitles()
    // writes nothing for a document without a title, and the publication then reaches the file
    // only through this element; the reader maps it to the same field as "secondary-title".
    m_writer.writeStartElement(QStringLiteral("periodical"));
    writeField(QStringLiteral("full-title"), document, DocumentEnums::PublicationField);
    m_writer.writeEndElement();
}

void EndnoteXmlExportPlugin::writePages(const Document::Pointer &document)
{
    writeIfNotEmpty(QStringLiteral("pages"),
                    ExportUtilities::cleanPageRange(
                            document->fieldValue<QString>(DocumentEnums::PagesField)));
}

void EndnoteXmlExportPlugin::writeDates(const Document::Pointer &document)
{
    const int year = document->fieldValue<int>(DocumentEnums::YearField);
    // Zero stands for no year, and then the month and day are left out too.
    if (year == 0)
        return;
    m_writer.writeStartElement(QStringLiteral("dates"));
    m_writer.writeTextElement(QStringLiteral("year"), QString::number(year));
    // The month and day, which the year cannot hold, as a publication date.
    const int month = document->fieldValue<int>(DocumentEnums::MonthField);
    if (month >= 1 && month <= 12) {
        const int day = document->fieldValue<int>(DocumentEnums::DayField);
        // Year 2010, month 3 and day 5 give "2010-03-05"; a day outside 1 to 31 is left off,
        // giving "2010-03". The reader's readPublicationDate() accepts both forms and compares the
        // year with the one written above, so "year" has to come first.
        QString date
                = document->yearAsYYYYString() + QLatin1Char('-') + document->monthAsMMString();
        if (day >= 1 && day <= 31)
            date += QStringLiteral("-%1").arg(day, 2, 10, QLatin1Char('0'));
        m_writer.writeStartElement(QStringLiteral("pub-dates"));
        m_writer.writeTextElement(QStringLiteral("date"), date);
        m_writer.writeEndElement();
    }
    m_writer.writeEndElement();
}

void EndnoteXmlExportPlugin::writeUrls(const Document::Pointer &document)
{
    m_writer.writeStartElement(QStringLiteral("urls"));
    const QList<DocumentFile> files = document->files();
    if (!files.isEmpty()) {
        // The folder is made at the first document with files, so an export without attachments
        // leaves none behind. The flag and not the path tells that this was done, as the path is
        // empty for a destination that is no local file.
        if (!m_attachmentsFolderMade) {
            m_attachmentsFolder = createsAttachmentsDirectory(url());
            m_attachmentsFolderMade = true;
        }
        m_writer.writeStartElement(QStringLiteral("pdf-urls"));
        // The link holds the name the copy got in the folder, which can differ from the name of
        // the source file, and it is written without percent-encoding because the reader uses it
        // as it stands.
        for (const DocumentFile &file : files)
            writeTextElement(QStringLiteral("url"),
                             QLatin1String("internal-pdf://")
                                     + copyAttachment(file.localFile().toLocalFile()));
        m_writer.writeEndElement();
    }
    const QList<QUrl> urls = links(document);
    if (!urls.isEmpty()) {
        QStringList texts;
        for (const QUrl &link : urls)
            texts.append(link.toString());
        writeList(QStringLiteral("web-urls"), QStringLiteral("url"), texts);
    }
    m_writer.writeEndElement();
}

QString EndnoteXmlExportPlugin::copyAttachment(const QString &localPath)
{
    QString fileName = QFileInfo(localPath).fileName();
    // Here and in the failures below the file's own name is returned, so the record keeps a link
    // that names the attachment although nothing was copied.
    if (localPath.isEmpty() || m_attachmentsFolder.isEmpty())
        return fileName;
    // Two different files of one name (in one document or two) each get a
    // name of their own, or re-import would give both the first one; a
    // copy with the same contents left by an earlier export is reused.
    const QString target = FileNameGenerator::generateUniqueFilePath(
            m_attachmentsFolder + QLatin1Char('/') + fileName, localPath);
    if (target.isEmpty())
        return fileName;
    // Read through the descriptor checked: a FIFO in the file's place would
    // hold the export until a writer came.
    if (!QFileInfo::exists(target) && !RegularFile::copyRegular(localPath, target))
        return fileName;
    return QFileInfo(target).fileName();
}

void EndnoteXmlExportPlugin::writeList(const QString &listElement, const QString &itemElement,
                                       const QStringList &values)
{
    m_writer.writeStartElement(listElement);
    // Empty values are skipped one by one, which can leave the list element without items.
    for (const QString &value : values)
        writeIfNotEmpty(itemElement, value);
    m_writer.writeEndElement();
}

void EndnoteXmlExportPlugin::writeIfNotEmpty(const QString &element, const QString &text)
{
    if (!text.isEmpty())
        writeTextElement(element, text);
}

void EndnoteXmlExportPlugin::writeTextElement(const QString &element, const QString &text)
{
    m_writer.writeStartElement(element);
    writeText(text);
    m_writer.writeEndElement();
}

void EndnoteXmlExportPlugin::writeText(const QString &text)
{
    // A reader turns a raw carriage return into a line feed (XML's line
    // ends), so the next export would differ; a reference keeps it.
    int start = 0;
    // Writes the stretches between carriage returns as text and each return as a reference. For
    // the letter a, a return, a line feed and the letter b, it writes "a", then the reference, and
    // start becomes 2; the rest from there, the line feed and "b", follows after the loop.
    for (int at = text.indexOf(QLatin1Char('\r')); at >= 0;
         at = text.indexOf(QLatin1Char('\r'), start)) {
        if (at > start)
            m_writer.writeCharacters(text.mid(start, at - start));
        m_writer.writeEntityReference(QStringLiteral("#13"));
        start = at + 1;
    }
    // Start is still 0 only when no return was found, since even one at index 0 moves it to 1; the
    // whole text is then written without a copy. A text that ends in a return has nothing left to
    // write.
    if (start == 0)
        m_writer.writeCharacters(text);
    else if (start < text.size())
        m_writer.writeCharacters(text.mid(start));
}

void EndnoteXmlExportPlugin::writeField(const QString &element, const Document::Pointer &document,
                                        DocumentEnums::Field field)
{
    // The field is asked for as a string whatever it holds, and one that comes out empty writes no
    // element.
    writeIfNotEmpty(element, document->fieldValue<QString>(field));
}
