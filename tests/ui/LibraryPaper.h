#pragma once

#include "data/Document.h"
#include "data/Group.h"

#include <QHash>
#include <QVariant>

// A document of the type titled "A paper", with the values, added to the
// library group as a user's document would be.
inline Document::Pointer addLibraryPaper(Group *library, Document::Type type,
                                         const QHash<Document::Field, QVariant> &values = {})
{
    Document::Pointer document = Document::create();
    document->setType(type);
    document->setFieldValue(Document::TitleField, QStringLiteral("A paper"));
    for (auto it = values.constBegin(); it != values.constEnd(); ++it)
        document->setFieldValue(it.key(), it.value());
    library->addDocuments({document});
    return document;
}
