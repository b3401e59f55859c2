#pragma once

#include "data/DocumentEnums.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QVariant>

// The metadata of a document field, seen from one document type: its data
// type, editor kind, maximum length and caption; and per type, the fields
// shown for it (built-in core fields, then the extra fields the user chose,
// kept in the global settings). Also cuts field values to what the store takes.
class FieldDescriptor
{
public:
    // Codes of the value a field holds; stored by the library store.
    enum DataType {
        NoDataType = -1,
        BoolType = 0,
        DateTimeType = 1,
        FileListType = 2,
        TypeEnumType = 3,
        ImporterEnumType = 4,
        IntType = 5,
        PrivacyEnumType = 6,
        StringType = 7,
        StringSetType = 8,
        // One QStringList per person: the given-name parts, then the family name.
        PeopleType = 9,
        Int64Type = 10,
        UrlListType = 11
    };

    enum EditorType {
        NoEditor = 0,
        LineEditor = 1,
        ShortLineEditor = 2,
        StringListEditor = 4,
        PeopleEditor = 6,
        IdentifierEditor = 7,
        TextEditor = 8,
        UrlListEditor = 9,
        NoteEditor = 10,
        CheckBoxEditor = 11
    };

    FieldDescriptor() = default;
    FieldDescriptor(DocumentEnums::Field field, DocumentEnums::Type type);

    bool isValid() const { return m_field != DocumentEnums::NullField; }
    DocumentEnums::Field field() const { return m_field; }
    EditorType editorType() const;
    // PMID and year only.
    bool isNumeric() const;
    QString fieldCaption() const;

    bool operator==(const FieldDescriptor &other) const
    {
        return m_field == other.m_field && m_type == other.m_type;
    }
    bool operator!=(const FieldDescriptor &other) const { return !(*this == other); }

    // Translated; "Unknown field: %1" with the field's key for a field without one.
    static QString fieldCaption(DocumentEnums::Field field, DocumentEnums::Type type);
    static DataType fieldDataType(DocumentEnums::Field field);
    static bool isScalarType(DataType type);
    static int maxLength(DocumentEnums::Field field);
    static bool fieldExistsInNewApi(DocumentEnums::Field field);

    static QList<FieldDescriptor> coreFieldsForType(DocumentEnums::Type type);
    // Read from the settings on every call.
    static QList<FieldDescriptor> userFieldsForType(DocumentEnums::Type type);
    // Core then extra fields, each field once, at its first position.
    static QList<FieldDescriptor> allFieldsForType(DocumentEnums::Type type);
    static void setUserFieldsForType(DocumentEnums::Type type,
                                     const QList<DocumentEnums::Field> &fields);
    // Writes the default extra fields of every type, once per settings file.
    static void initialiseDefaultUserFields();

    // Values cut to the field's maximum length, with characters outside the
    // Basic Multilingual Plane (which the store does not take) made "?".
    static QVariant truncateField(DocumentEnums::Field field, const QVariant &value);
    static QString truncateStringField(DocumentEnums::Field field, const QString &text);
    static QString truncateDocumentNoteText(const QString &text);
    // How many characters of its markup a general note keeps, and how many
    // the markup counts as there (before any cut).
    static int documentNoteMaxLength();
    static int storedNoteLength(const QString &markup);
    static QStringList truncateStringSetField(DocumentEnums::Field field, const QStringList &list);
    // Each person's name kept within 255 characters; people without a family name dropped.
    static QList<QStringList> truncateNameField(const QList<QStringList> &people);
    // Whole URLs only, as many as fit in 255 characters joined by newlines.
    static QList<QUrl> truncateUrlsField(const QList<QUrl> &urls);

private:
    DocumentEnums::Field m_field = DocumentEnums::NullField;
    DocumentEnums::Type m_type = DocumentEnums::Generic;
};

inline uint qHash(const FieldDescriptor &descriptor, uint seed = 0)
{
    return qHash(static_cast<int>(descriptor.field()), seed);
}
