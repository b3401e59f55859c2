/*
 * Translates between the numbers, names and captions of the record vocabulary. Fields, importers
 * and privacy values are looked up in the meta-object's enumerations. Types go through the
 * DocumentType registry instead, because types added at run time have no enumeration key; the
 * built-in ones are entered there once, with their keys as names. A type name is thus an
 * untranslated identifier suited to storage, while its caption is meant for display.
 */
#include "DocumentEnums.h"

#include <QCoreApplication>
#include <QMetaEnum>

#include <mutex>

#include "data/DocumentType.h"
#include "shared/utils/EnumUtils.h"

namespace {

struct BuiltInDocumentType
{
    DocumentEnums::Type type;
    // The English source text, only marked for translation here; it is translated when the type is
    // registered.
    const char *caption;
};

// In the order of registration: Generic first, then by increasing id.
const BuiltInDocumentType builtInDocumentTypes[] = {
        {DocumentEnums::Generic, QT_TRANSLATE_NOOP("QObject", "Generic")},
        {DocumentEnums::Bill, QT_TRANSLATE_NOOP("QObject", "Bill")},
        {DocumentEnums::Book, QT_TRANSLATE_NOOP("QObject", "Book")},
        {DocumentEnums::BookSection, QT_TRANSLATE_NOOP("QObject", "Book Section")},
        {DocumentEnums::Case, QT_TRANSLATE_NOOP("QObject", "Case")},
        {DocumentEnums::ComputerProgram, QT_TRANSLATE_NOOP("QObject", "Computer Program")},
        {DocumentEnums::ConferenceProceedings,
         QT_TRANSLATE_NOOP("QObject", "Conference Proceedings")},
        {DocumentEnums::EncyclopediaArticle, QT_TRANSLATE_NOOP("QObject", "Encyclopedia Article")},
        {DocumentEnums::Film, QT_TRANSLATE_NOOP("QObject", "Film")},
        {DocumentEnums::Hearing, QT_TRANSLATE_NOOP("QObject", "Hearing")},
        {DocumentEnums::JournalArticle, QT_TRANSLATE_NOOP("QObject", "Journal Article")},
        {DocumentEnums::MagazineArticle, QT_TRANSLATE_NOOP("QObject", "Magazine Article")},
        {DocumentEnums::NewspaperArticle, QT_TRANSLATE_NOOP("QObject", "Newspaper Article")},
        {DocumentEnums::Patent, QT_TRANSLATE_NOOP("QObject", "Patent")},
        {DocumentEnums::Report, QT_TRANSLATE_NOOP("QObject", "Report")},
        {DocumentEnums::Statute, QT_TRANSLATE_NOOP("QObject", "Statute")},
        {DocumentEnums::Thesis, QT_TRANSLATE_NOOP("QObject", "Thesis")},
        {DocumentEnums::TelevisionBroadcast, QT_TRANSLATE_NOOP("QObject", "Television Broadcast")},
        {DocumentEnums::WebPage, QT_TRANSLATE_NOOP("QObject", "Web Page")},
        {DocumentEnums::WorkingPaper, QT_TRANSLATE_NOOP("QObject", "Working Paper")},
};

// The name must be spelled as in the declaration, and the enumeration must be declared with
// Q_ENUM, or the lookup finds nothing.
QMetaEnum documentMetaEnum(const char *name)
{
    const QMetaObject &metaObject = DocumentEnums::staticMetaObject;
    return metaObject.enumerator(metaObject.indexOfEnumerator(name));
}

QString documentEnumKey(const char *enumName, int value)
{
    // valueToKey returns null for a number without a key, which becomes a null string here.
    return QString::fromLatin1(documentMetaEnum(enumName).valueToKey(value));
}

// Turns a key into a variant holding E itself rather than a plain number, so enumFromVariant can
// read it back directly. The default decides what an unknown name gives: a filled option gives its
// value, an empty one an invalid variant.
template<typename E>
QVariant documentEnumVariant(const char *enumName, const QString &name, Option<E> defaultValue)
{
    const Option<E> value = EnumUtils::enumValue<DocumentEnums, E>(enumName, name, defaultValue,
                                                                   Qt::CaseInsensitive);
    return value ? QVariant::fromValue(value.value()) : QVariant();
}

} // namespace

QString DocumentEnums::nameFromField(Field field)
{
    return documentEnumKey("Field", field);
}

QString DocumentEnums::nameFromEnum(const QString &enumName, const QVariant &value)
{
    // Lower-casing lets "Type" and "type" both match. A value that cannot be converted counts as
    // 0, so for "privacy" it gives "NormalDocument".
    const QString word = enumName.toLower();
    // Takes the registry rather than the enumeration, so a type created at run time gets its name
    // as well.
    if (word == QLatin1String("type"))
        return typeName(enumFromVariant<Type>(value));
    if (word == QLatin1String("field"))
        return documentEnumKey("Field", enumFromVariant<Field>(value));
    if (word == QLatin1String("importer"))
        return documentEnumKey("Importer", enumFromVariant<Importer>(value));
    if (word == QLatin1String("privacy"))
        return documentEnumKey("Privacy", enumFromVariant<Privacy>(value));
    return QString();
}

QVariant DocumentEnums::variantFromName(const QString &enumName, const QString &name)
{
    if (enumName == QLatin1String("type"))
        return QVariant::fromValue(typeId(name));
    // An unknown importer name still gives a usable value, unlike the two cases below.
    if (enumName == QLatin1String("importer"))
        return documentEnumVariant<Importer>("Importer", name, Option<Importer>(UnknownImporter));
    // Only damaged or foreign data holds a privacy or field name without a
    // key: the caller gets no value rather than a made-up one.
    if (enumName == QLatin1String("privacy"))
        return documentEnumVariant<Privacy>("Privacy", name, Option<Privacy>());
    if (enumName == QLatin1String("field"))
        return documentEnumVariant<Field>("Field", name, Option<Field>());
    return QVariant();
}

QString DocumentEnums::typeName(int typeId)
{
    registerBuiltInTypes();
    const Option<DocumentType> type = DocumentType::fromId(typeId);
    if (type)
        return type.value().name();
    // Generic is among the built-in types registered above, so this lookup has a value to read. Id
    // 9 gives "JournalArticle"; an id nobody registered gives "Generic".
    return DocumentType::fromId(Generic).value().name();
}

DocumentEnums::Type DocumentEnums::typeId(const QString &name)
{
    registerBuiltInTypes();
    const Option<DocumentType> type = DocumentType::fromName(name);
    // An id such as 1001 has no enumerator, yet Type can hold it: MaxTypeId stretches the range of
    // the enumeration to cover run-time ids. Code that switches over Type must therefore expect
    // values outside the listed ones.
    return type ? static_cast<Type>(type.value().id()) : Generic;
}

int DocumentEnums::registerTypeId(const QString &name)
{
    // The built-in names have to be in the registry first, so that asking for "Book" gives the
    // built-in id 1 and not a new type.
    registerBuiltInTypes();
    return DocumentType::create(name).id();
}

QList<DocumentEnums::Type> DocumentEnums::typeIds()
{
    registerBuiltInTypes();
    QList<Type> ids;
    // Includes the types created at run time, cast to Type in the same way as in typeId.
    for (int id : DocumentType::typeIds())
        ids.append(static_cast<Type>(id));
    return ids;
}

QString DocumentEnums::typeStringFromType(Type type)
{
    const Option<DocumentType> documentType = DocumentType::fromId(type);
    return documentType ? documentType.value().caption() : QObject::tr("Unknown");
}

void DocumentEnums::registerBuiltInTypes()
{
    // Import threads look types up too: every caller waits until the
    // registration has finished.
    static std::once_flag registered;
    // Nothing called in here may come back to typeName, typeId or another function that registers
    // first: entering call_once again on the same flag from within would deadlock.
    std::call_once(registered, [] {
        const QMetaEnum typeEnum = documentMetaEnum("Type");
        for (const BuiltInDocumentType &builtIn : builtInDocumentTypes) {
            // Id 9, for example, is registered under the name "JournalArticle" with the caption
            // "Journal Article". The caption is translated this one time, so the translators must
            // be installed before the first lookup; a later change of language does not reach it.
            DocumentType::registerType(builtIn.type,
                                       QString::fromLatin1(typeEnum.valueToKey(builtIn.type)),
                                       QCoreApplication::translate("QObject", builtIn.caption));
        }
    });
}

#include "moc_DocumentEnums.cpp"
