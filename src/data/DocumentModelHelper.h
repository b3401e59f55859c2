#pragma once

#include <QIcon>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include "data/Document.h"

class DocumentIconProvider;

// Display and sort values that several document views compute alike: the
// people of a document on one line, the attachment column's sort key and the
// document icon of one shared icon provider.
class DocumentModelHelper
{
public:
    static const QString singleLineStartTag;
    static const QString singleLineEndTag;

    static void initDocumentIconProvider();

    // "Smith, John A; Doe, Jane".
    static QString peopleLine(const QList<QStringList> &people);
    // The authors, else the editors.
    static QString peopleLine(const Document::Pointer &document);
    // The people line marked for the rich-text delegate to keep on one line.
    static QString peopleSingleLine(const Document::Pointer &document);
    // Ascending: PDFs first, then other types by name, then no type, then
    // "Unknown".
    static QVariant dataSortRoleAttachment(const Document::Pointer &document);
    static QIcon iconForDocument(const Document::Pointer &document);

private:
    static DocumentIconProvider *m_documentIconProvider;
};
