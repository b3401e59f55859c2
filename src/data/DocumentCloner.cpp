/*
 * Copies a document's fields one by one, asking the condition, if there is one, whether to copy a
 * field and whether to recase it. Recasing depends on the field's data type: lists and people are
 * taken apart down to single strings, which all end in the QString overload of toBookCase. That
 * one lower-cases a text word by word and lets the condition pick the words that get a capital.
 */
#include "DocumentCloner.h"

#include "data/FieldDescriptor.h"

namespace {

// Tells which characters form a word. Digits, spaces, hyphens and apostrophes end one, so "X-RAY"
// is handled as "x" and "ray"; accented and other non-ASCII letters belong to the word.
bool isBookCaseLetter(QChar ch)
{
    const ushort code = ch.unicode();
    return (code >= 'a' && code <= 'z') || (code >= 'A' && code <= 'Z')
            || (code > 0x7f && ch.isLetter());
}

} // namespace

DocumentCloner::CopyCondition::~CopyCondition() = default;

void DocumentCloner::clone(Document::Pointer source, Document::Pointer target,
                           CopyCondition *condition)
{
    const QHash<DocumentEnums::Field, QVariant> fields = source->fields();
    for (auto it = fields.cbegin(); it != fields.cend(); ++it) {
        const DocumentEnums::Field field = it.key();
        if (field == DocumentEnums::UserField || field == DocumentEnums::EditableSeparatorField)
            continue;
        if (!condition) {
            target->setFieldValue(field, it.value());
            continue;
        }
        // The condition sees the target as filled so far, and the fields come in hash order, so
        // its answer should not depend on which fields were copied before.
        if (!condition->shouldCopy(source, target, field))
            continue;
        if (!condition->shouldConvertPropertyToBookCase(field)) {
            target->setFieldValue(field, it.value());
            continue;
        }
        switch (FieldDescriptor::fieldDataType(field)) {
        case FieldDescriptor::StringType:
            target->setFieldValue(field, toBookCase(it.value().toString(), condition));
            break;
        case FieldDescriptor::StringSetType:
            target->setFieldValue(field, toBookCase(it.value().toStringList(), condition));
            break;
        case FieldDescriptor::PeopleType:
            target->setFieldValue(field,
                                  toBookCase(it.value().value<QList<QStringList>>(), condition));
            break;
        default:
            // Book case means nothing for other data: such a field is not copied.
            break;
        }
    }
    target->updateModifiedTime();
}

QString DocumentCloner::toBookCase(const QString &text, const CopyCondition *condition)
{
    // Only A to Z and a to z count here. "Deep learning" has both and is kept, while "DEEP
    // LEARNING" and "deep learning" go on to be recased; so does a text with no ASCII letters.
    bool hasCapital = false;
    bool hasSmall = false;
    for (const QChar ch : text) {
        hasCapital = hasCapital || (ch >= QLatin1Char('A') && ch <= QLatin1Char('Z'));
        hasSmall = hasSmall || (ch >= QLatin1Char('a') && ch <= QLatin1Char('z'));
    }
    if (hasCapital && hasSmall)
        return text;

    QString result = text;
    int start = 0;
    while (start < result.size()) {
        if (!isBookCaseLetter(result.at(start))) {
            ++start;
            continue;
        }
        int end = start;
        while (end < result.size() && isBookCaseLetter(result.at(end)))
            ++end;
        // The word has at least one letter, as the scan began on one, so reading its first
        // character is valid. With a condition that accepts both words, "DEEP LEARNING" becomes
        // "Deep Learning"; without a condition it becomes "deep learning".
        QString word = result.mid(start, end - start).toLower();
        if (condition && condition->shouldCapitaliseFirstLetter(word))
            word[0] = word.at(0).toUpper();
        result.replace(start, end - start, word);
        // Steps by the new length, since lower-casing can change the number of characters.
        start = start + word.size();
    }
    return result;
}

QStringList DocumentCloner::toBookCase(const QStringList &texts, const CopyCondition *condition)
{
    QStringList result;
    result.reserve(texts.size());
    // Each string is judged alone: in a list of "PHYSICS" and "Deep Learning", the first is
    // recased and the second is kept.
    for (const QString &text : texts)
        result.append(toBookCase(text, condition));
    return result;
}

QList<QStringList> DocumentCloner::toBookCase(const QList<QStringList> &people,
                                              const CopyCondition *condition)
{
    QList<QStringList> result;
    result.reserve(people.size());
    for (const QStringList &person : people)
        result.append(toBookCase(person, condition));
    return result;
}
