#pragma once

#include "data/Document.h"

#include <QList>
#include <QString>
#include <QStringList>

// Copies field values from one document into another, optionally turning
// copied text into book case (for metadata found by a lookup).
class DocumentCloner
{
public:
    // Decides what is copied and how.
    class CopyCondition
    {
    public:
        virtual ~CopyCondition();
        virtual bool shouldCopy(Document::Pointer source, Document::Pointer target,
                                DocumentEnums::Field field) const = 0;
        virtual bool shouldConvertPropertyToBookCase(DocumentEnums::Field field) const = 0;
        // Given one lower-cased word.
        virtual bool shouldCapitaliseFirstLetter(const QString &word) const = 0;
    };

    // Without a condition every stored field but the user field and the
    // separator is copied. The target's modified time is always updated.
    static void clone(Document::Pointer source, Document::Pointer target, CopyCondition *condition);

    // Text in mixed case is taken as formatted and returned unchanged.
    static QString toBookCase(const QString &text, const CopyCondition *condition);
    static QStringList toBookCase(const QStringList &texts, const CopyCondition *condition);
    static QList<QStringList> toBookCase(const QList<QStringList> &people,
                                         const CopyCondition *condition);
};
