#pragma once

#include "data/TestLibraryStore.h"

#include "data/Group.h"
#include "organizer/Organizer.h"

#include <QBuffer>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QUrl>

// A real library store with an organiser over its settings, an organiser
// folder and a folder of the user's own files, all in a temporary folder.
class OrganizerTestLibrary
{
public:
    OrganizerTestLibrary()
        : organizer(library->settings())
    {
        organizerFolder = root.filePath(QStringLiteral("Organised"));
        userFolder = root.filePath(QStringLiteral("User"));
        QDir().mkpath(organizerFolder);
        QDir().mkpath(userFolder);
        organizer.setOrganizerLocation(organizerFolder);
    }

    ~OrganizerTestLibrary() { organizer.waitForFinished(); }

    // Writes the file, making its folders.
    static QString write(const QString &path, const QByteArray &content)
    {
        QDir().mkpath(QFileInfo(path).path());
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size())
            return QString();
        return QFileInfo(path).absoluteFilePath();
    }

    static QByteArray read(const QString &path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
    }

    static DocumentFile attachment(const QString &path)
    {
        QFile file(path);
        file.open(QIODevice::ReadOnly);
        DocumentFile documentFile(Document::generateHash(&file), QUrl::fromLocalFile(path));
        documentFile.updateStatus();
        return documentFile;
    }

    static Document::Pointer paper(const QString &title, int year, const QStringList &paths)
    {
        Document::Pointer document = Document::create();
        document->setFieldValue(DocumentEnums::TitleField, title);
        document->setFieldValue(DocumentEnums::YearField, year);
        document->setFieldValue(
                DocumentEnums::AuthorsField,
                QList<QStringList> {{QStringLiteral("A."), QStringLiteral("Smith")}});
        QList<DocumentFile> files;
        for (const QString &path : paths)
            files.append(attachment(path));
        document->setFiles(files);
        return document;
    }

    // Adds the document to the store's library group.
    Document::Pointer add(const Document::Pointer &document)
    {
        library->groupFromId(0)->addDocuments({document});
        return document;
    }

    // A stored document with one file of the user's own.
    Document::Pointer addWithUserFile(const QString &title, int year, const QString &fileName,
                                      const QByteArray &content)
    {
        return add(paper(title, year, {write(user(fileName), content)}));
    }

    // A job of the type over the documents, with the map of the documents
    // sharing their files as the organiser would hand it over.
    OrganizerJob::Pointer job(const QList<Document::Pointer> &documents,
                              OrganizerJob::OrganizeOperationType type)
    {
        OrganizerJob::Pointer job = OrganizerJob::create(&organizer);
        job->setOperationType(type);
        OrganizerJob::FilesToDocumentsMap map;
        for (const Document::Pointer &document : documents) {
            const auto part = organizer.findDocumentsForFiles(document->files());
            for (auto it = part.cbegin(); it != part.cend(); ++it)
                map[it.key()].append(it.value());
        }
        job->setFilesToDocumentsMap(map);
        job->setDocuments(documents);
        return job;
    }

    QString organised(const QString &relative) const
    {
        return QDir(organizerFolder).absoluteFilePath(relative);
    }
    QString user(const QString &relative) const
    {
        return QDir(userFolder).absoluteFilePath(relative);
    }

    QTemporaryDir root;
    TestLibraryStore library;
    Organizer organizer;
    QString organizerFolder;
    QString userFolder;
};
