#pragma once

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariant>

#include "data/DocumentCloner.h"

// Decides which fields of an online lookup's record are copied into a
// library document: never its identity and state fields, into a confirmed
// document only where it is empty unless overwriting is asked for, and
// titles and publication names in book case.
class LookupCopyCondition : public DocumentCloner::CopyCondition
{
public:
    LookupCopyCondition();
    ~LookupCopyCondition() override;

    void setOverwriteConfirmedFields(bool overwrite) { m_overwriteConfirmedFields = overwrite; }

    // The source is the lookup's record, the target the library document.
    bool shouldCopy(Document::Pointer source, Document::Pointer target,
                    DocumentEnums::Field field) const override;
    bool shouldConvertPropertyToBookCase(DocumentEnums::Field field) const override;
    bool shouldCapitaliseFirstLetter(const QString &word) const override;

    enum Emptiness { HasValue = 0, Empty = 1, NotHandled = 2 };
    // Values of the types it does not handle count neither as a value to
    // copy nor as an empty place to fill.
    static int isNullOrEmpty(const QVariant &value);

private:
    bool m_overwriteConfirmedFields = false;

    static QSet<DocumentEnums::Field> m_fieldBlackList;
    static QSet<DocumentEnums::Field> m_fieldToBookCaseList;
    static QStringList m_bookCaseBlackList;
};
