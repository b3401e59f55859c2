#pragma once

#include <QString>
#include <QStringList>
#include <QUrl>
#include <QVariantMap>
#include <QVector>
#include <QXmlStreamWriter>

#include "importExport/ExportPlugin.h"

// Writes documents as an EndNote XML file, with their attached files copied
// into a "<name>.Data/PDF" folder beside it and linked as "internal-pdf://".
// One export at a time: the writer is the plug-in's own.
class EndnoteXmlExportPlugin : public ExportPlugin
{
public:
    EndnoteXmlExportPlugin();
    ~EndnoteXmlExportPlugin() override;

    // The options are not used; the destination URL names the database and
    // the attachments folder. A device that refuses the text (a full disk, a
    // closed pipe) gives the job a warning: the export failed.
    void exportDocuments(WorkerJob::Pointer job, QIODevice *device,
                         const QList<Document::Pointer> &documents,
                         const QHash<QString, QString> &options) override;

    // Makes and returns "<folder>/<base name>.Data/PDF" of a destination;
    // empty for a destination that is no local file.
    static QString createsAttachmentsDirectory(const QUrl &url);

private:
    void writeRecord(const Document::Pointer &document);
    void writeDatabase();
    void writeReferenceType(const Document::Pointer &document);
    void writeContributors(const Document::Pointer &document);
    void writeTitles(const Document::Pointer &document);
    void writePeriodical(const Document::Pointer &document);
    void writePages(const Document::Pointer &document);
    void writeDates(const Document::Pointer &document);
    void writeUrls(const Document::Pointer &document);
    // spelled: the parts of each person (NameSpellings::partsOfList).
    void writePeople(const QString &element, const QList<QStringList> &people,
                     const QVector<QVariantMap> &spelled);
    // The list element is written even when it holds no item.
    void writeList(const QString &listElement, const QString &itemElement,
                   const QStringList &values);
    void writeIfNotEmpty(const QString &element, const QString &text);
    void writeTextElement(const QString &element, const QString &text);
    // The text with its carriage returns as character references.
    void writeText(const QString &text);
    void writeField(const QString &element, const Document::Pointer &document,
                    DocumentEnums::Field field);
    // The name the file is linked by, after copying it into the attachments
    // folder under a name no other file there holds.
    QString copyAttachment(const QString &localPath);

    QXmlStreamWriter m_writer;
    QString m_databaseName;
    QString m_attachmentsFolder;
    bool m_attachmentsFolderMade = false;
};
