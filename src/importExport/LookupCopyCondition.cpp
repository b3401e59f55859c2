/*
 * Answers, field by field, whether a value moves from a source document to a target, and which
 * fields and words get book-case treatment. The constructor fills three static lists shared by
 * every instance, and the const queries only read them. The copy decision rests on a three-way
 * emptiness test of both values, then on the target's confirmed flag.
 */
#include "importExport/LookupCopyCondition.h"

#include <QMetaEnum>
#include <QUrl>

#include "shared/log/ApplicationLog.h"

QSet<DocumentEnums::Field> LookupCopyCondition::m_fieldBlackList;
QSet<DocumentEnums::Field> LookupCopyCondition::m_fieldToBookCaseList;
QStringList LookupCopyCondition::m_bookCaseBlackList;

LookupCopyCondition::LookupCopyCondition()
{
    // Only the first instance fills the lists; later ones find them non-empty and leave them
    // alone.
    if (m_fieldBlackList.isEmpty()) {
        m_fieldBlackList = {DocumentEnums::UuidField, DocumentEnums::AddedField,
                            DocumentEnums::ConfirmedField, DocumentEnums::DeletionPendingField};
    }
    if (m_fieldToBookCaseList.isEmpty()) {
        m_fieldToBookCaseList = {DocumentEnums::TitleField, DocumentEnums::PublicationField,
                                 DocumentEnums::PublisherField};
    }
    if (m_bookCaseBlackList.isEmpty()) {
        m_bookCaseBlackList = QStringList({"and", "the", "or", "of", "a", "an", "in", "for", "on"});
    }
}

LookupCopyCondition::~LookupCopyCondition() = default;

bool LookupCopyCondition::shouldCopy(Document::Pointer source, Document::Pointer target,
                                     DocumentEnums::Field field) const
{
    LOG_VERBOSE << "copying property"
                << QMetaEnum::fromType<DocumentEnums::Field>().valueToKey(field)
                << "from lookup result to document";
    const QVariant sourceValue = source->fieldValue<QVariant>(field);
    const QVariant targetValue = target->fieldValue<QVariant>(field);
    if (m_fieldBlackList.contains(field))
        return false;
    // This also refuses NotHandled, so a bool or double source value is not copied, even with
    // overwriting on.
    if (isNullOrEmpty(sourceValue) != HasValue)
        return false;
    // A confirmed document keeps what it has unless overwriting was asked
    // for; it only gains values where it has none. A field never set holds
    // no value at all, and is as empty as one set to an empty text.
    const bool targetEmpty = !targetValue.isValid() || isNullOrEmpty(targetValue) == Empty;
    // For a confirmed target with year 2001, a source year of 1999 is refused; with year 0 it is
    // copied.
    return m_overwriteConfirmedFields || targetEmpty
            || !target->fieldValue<bool>(DocumentEnums::ConfirmedField);
}

bool LookupCopyCondition::shouldConvertPropertyToBookCase(DocumentEnums::Field field) const
{
    return m_fieldToBookCaseList.contains(field);
}

bool LookupCopyCondition::shouldCapitaliseFirstLetter(const QString &word) const
{
    // The match is case-sensitive: "the" stays lower case, while "The" counts as a word to
    // capitalise.
    return !m_bookCaseBlackList.contains(word);
}

int LookupCopyCondition::isNullOrEmpty(const QVariant &value)
{
    switch (value.userType()) {
    case QMetaType::Int:
        // Zero stands for an unset number, so it is neither copied nor protected.
        return value.toInt() == 0 ? Empty : HasValue;
    case QMetaType::ULongLong:
        return value.toLongLong() == 0 ? Empty : HasValue;
    case QMetaType::QString:
        return value.toString().isEmpty() ? Empty : HasValue;
    case QMetaType::QStringList:
        return value.toStringList().isEmpty() ? Empty : HasValue;
    default:
        break;
    }
    // List types without a built-in type id can't be case labels, so they are matched by exact
    // type name. An invalid variant may have a null name.
    const QByteArray typeName = value.typeName() ? QByteArray(value.typeName()) : QByteArray();
    if (typeName == "QList<QStringList>")
        return value.value<QList<QStringList>>().isEmpty() ? Empty : HasValue;
    if (typeName == "QList<QUrl>")
        return value.value<QList<QUrl>>().isEmpty() ? Empty : HasValue;
    return NotHandled;
}
