#pragma once

#include <QList>
#include <QString>

#include "data/Document.h"
#include "data/DocumentFile.h"

// What the views and commands ask about one document's attachments: which
// file to open, and whether there is anything to open or to download.
// Unlinked attachments never count.
class DocumentFileInfo
{
public:
    explicit DocumentFileInfo(Document::Pointer document);

    Document::Pointer document() const { return m_document; }

    // An empty DocumentFile when there is none.
    DocumentFile primaryLocalFile() const;
    QString primaryLocalFilePath() const;
    DocumentFile primaryRemoteFile() const;

    bool hasLocalFiles() const;
    static bool hasLocalFiles(const QList<Document::Pointer> &documents);
    bool hasRemoteFiles() const;
    bool hasFiles() const;

private:
    Document::Pointer m_document;
};
