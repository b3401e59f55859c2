#include "FieldValues.h"

#include <QMetaEnum>

#include "shared/text/NoteFormatter.h"

Q_GLOBAL_STATIC(Corvanta::DefaultValueHash, defaultValueHash)

namespace {

// The meta-type ids of the program types, resolved once: valueEquals runs
// on every field change.
struct FieldValueTypeIds
{
    int people = qMetaTypeId<QList<QStringList>>();
    int privacy = qMetaTypeId<DocumentEnums::Privacy>();
    int type = qMetaTypeId<DocumentEnums::Type>();
    int importer = qMetaTypeId<DocumentEnums::Importer>();
    int urls = qMetaTypeId<QList<QUrl>>();
    int files = qMetaTypeId<QList<DocumentFile>>();
};

const FieldValueTypeIds &fieldValueTypeIds()
{
    static const FieldValueTypeIds ids;
    return ids;
}

template<typename E>
bool fieldValueEnumsEqual(const QVariant &a, const QVariant &b)
{
    return DocumentEnums::enumFromVariant<E>(a) == DocumentEnums::enumFromVariant<E>(b);
}

template<typename L>
bool fieldValueListsEqual(const QVariant &a, const QVariant &b)
{
    return a.value<L>() == b.value<L>();
}

} // namespace

namespace Corvanta {

DefaultValueHash::DefaultValueHash()
{
    insert(qMetaTypeId<QList<QStringList>>(), QVariant::fromValue(QList<QStringList>()));
    insert(qMetaTypeId<DocumentEnums::Privacy>(),
           QVariant::fromValue(DocumentEnums::Privacy(DocumentEnums::NormalDocument)));
    insert(qMetaTypeId<DocumentEnums::Type>(),
           QVariant::fromValue(DocumentEnums::Type(DocumentEnums::Bill)));
    insert(qMetaTypeId<DocumentEnums::Importer>(),
           QVariant::fromValue(DocumentEnums::Importer(DocumentEnums::ManualImporter)));
    insert(qMetaTypeId<QList<QUrl>>(), QVariant::fromValue(QList<QUrl>()));
    insert(qMetaTypeId<QList<DocumentFile>>(), QVariant::fromValue(QList<DocumentFile>()));
}

QVariant defaultConstructed(int typeId)
{
    if (typeId < QMetaType::User)
        return QVariant(QVariant::Type(typeId));
    return defaultValueHash->value(typeId);
}

template<>
bool valueEquals<QVariant>(const QVariant &a, const QVariant &b)
{
    const int ta = a.userType();
    const int tb = b.userType();
    if (ta == QMetaType::UnknownType && tb == QMetaType::UnknownType)
        return true;
    if (ta == QMetaType::UnknownType || tb == QMetaType::UnknownType) {
        const QVariant &set = ta == QMetaType::UnknownType ? b : a;
        const QVariant defaultValue = defaultConstructed(set.userType());
        // A type without a default has nothing an unset value could equal.
        if (!defaultValue.isValid())
            return false;
        return valueEquals(defaultValue, set);
    }
    if (ta == tb) {
        if (ta < QMetaType::User)
            return a == b;
        const FieldValueTypeIds &ids = fieldValueTypeIds();
        if (ta == ids.people)
            return isEqual<QList<QStringList>>(a, b);
        if (ta == ids.privacy)
            return isEqual<DocumentEnums::Privacy>(a, b);
        if (ta == ids.type)
            return isEqual<DocumentEnums::Type>(a, b);
        if (ta == ids.importer)
            return isEqual<DocumentEnums::Importer>(a, b);
        if (ta == ids.urls)
            return isEqual<QList<QUrl>>(a, b);
        if (ta == ids.files)
            return isEqual<QList<DocumentFile>>(a, b);
        return false;
    }
    if (a.canConvert<QString>() && b.canConvert<QString>())
        return a.toString() == b.toString();
    return false;
}

template<>
bool isEqual<QList<QStringList>>(const QVariant &a, const QVariant &b)
{
    return fieldValueListsEqual<QList<QStringList>>(a, b);
}

template<>
bool isEqual<DocumentEnums::Privacy>(const QVariant &a, const QVariant &b)
{
    return fieldValueEnumsEqual<DocumentEnums::Privacy>(a, b);
}

template<>
bool isEqual<DocumentEnums::Type>(const QVariant &a, const QVariant &b)
{
    return fieldValueEnumsEqual<DocumentEnums::Type>(a, b);
}

template<>
bool isEqual<DocumentEnums::Importer>(const QVariant &a, const QVariant &b)
{
    return fieldValueEnumsEqual<DocumentEnums::Importer>(a, b);
}

template<>
bool isEqual<QList<QUrl>>(const QVariant &a, const QVariant &b)
{
    return fieldValueListsEqual<QList<QUrl>>(a, b);
}

template<>
bool isEqual<QList<DocumentFile>>(const QVariant &a, const QVariant &b)
{
    return fieldValueListsEqual<QList<DocumentFile>>(a, b);
}

QString documentVariantToString(const QVariant &value)
{
    QString text = value.toString();
    if (!text.isEmpty())
        return text;

    const int type = value.userType();
    const FieldValueTypeIds &ids = fieldValueTypeIds();
    const QString separator = QStringLiteral("; ");
    if (type == QMetaType::QStringList)
        return value.toStringList().join(separator);
    if (type == ids.people) {
        QStringList people;
        for (const QStringList &person : value.value<QList<QStringList>>())
            people.append(person.join(QLatin1Char(' ')));
        return people.join(separator);
    }
    if (type == ids.urls) {
        QStringList urls;
        for (const QUrl &url : value.value<QList<QUrl>>())
            urls.append(url.toString());
        return urls.join(separator);
    }
    if (type == ids.files) {
        QStringList files;
        for (const DocumentFile &file : value.value<QList<DocumentFile>>())
            files.append(file.localFile().toString());
        return files.join(separator);
    }
    if (type == ids.type)
        return DocumentEnums::typeName(value.value<DocumentEnums::Type>());
    if (type == ids.privacy)
        return DocumentEnums::nameFromEnum(QStringLiteral("privacy"), value);
    if (type == ids.importer)
        return DocumentEnums::nameFromEnum(QStringLiteral("importer"), value);
    return text;
}

bool compareUserField(DocumentEnums::Field field, QVariant a, QVariant b)
{
    switch (field) {
    case DocumentEnums::TagsField:
    case DocumentEnums::KeywordsField: {
        QStringList aList = a.toStringList();
        QStringList bList = b.toStringList();
        aList.sort(Qt::CaseSensitive);
        bList.sort(Qt::CaseSensitive);
        a = aList;
        b = bList;
        break;
    }
    case DocumentEnums::NoteField:
        if (NoteFormatter::isEmpty(a.toString()))
            a = QVariant(QString());
        if (NoteFormatter::isEmpty(b.toString()))
            b = QVariant(QString());
        break;
    case DocumentEnums::UrlsField: {
        QList<QUrl> aUrls = a.value<QList<QUrl>>();
        QList<QUrl> bUrls = b.value<QList<QUrl>>();
        std::sort(aUrls.begin(), aUrls.end());
        std::sort(bUrls.begin(), bUrls.end());
        a = QVariant::fromValue(aUrls);
        b = QVariant::fromValue(bUrls);
        break;
    }
    default:
        break;
    }
    return valueEquals(a, b);
}

bool compareUserFields(const QHash<DocumentEnums::Field, QVariant> &a,
                       const QHash<DocumentEnums::Field, QVariant> &b, UserFieldComparison compare)
{
    bool equal = true;
    for (int field = DocumentEnums::ConfirmedField; field <= DocumentEnums::YearField; ++field) {
        const auto key = static_cast<DocumentEnums::Field>(field);
        if (!compare(key, a.value(key), b.value(key)))
            equal = false;
    }
    return equal;
}

} // namespace Corvanta
