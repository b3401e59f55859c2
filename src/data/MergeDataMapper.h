#pragma once

#include <QList>
#include <QPair>
#include <QString>
#include <QVariant>
#include <QVector>

#include "data/DocumentEnums.h"
#include "data/FieldDescriptor.h"
#include "data/TwoWayHash.h"
#include "localData/MapperBase.h"

class SqlQuery;

// What a three-way merge of a synced document needs besides the two
// documents: its server version, the base value of every locally changed
// field, the server value of every field left in conflict and its folders
// as last uploaded. Fields are numbered through "DocumentFields".
class MergeDataMapper : public MapperBase
{
public:
    enum FieldSet { AllFields = 0, AllFieldsExceptFiles = 1 };

    using FieldValues = QVector<QPair<DocumentEnums::Field, QVariant>>;

    // Field values to the stored text and back. Lists escape their
    // separators (and the escape character) with a backslash, so a tag
    // holding "," or a name holding ";" reads back unchanged; text written
    // without escapes reads as before.
    class Serializer
    {
    public:
        QString serialize(const QVariant &value) const;
        QVariant deserialize(FieldDescriptor::DataType type, const QString &text) const;

        static QString escape(const QString &text);
        static QString unescape(const QString &text);
        // Splits at separators not preceded by the escape, keeping empty
        // parts; splitRaw leaves the escapes in the parts.
        static QStringList splitRaw(const QString &text, QChar separator);
        static QStringList splitEscaped(const QString &text, QChar separator);
    };

    MergeDataMapper(SqliteDatabase::Pointer database, SqlErrorHandler *errorHandler);
    ~MergeDataMapper();

    void recordVersion(int documentId, quint64 version);
    // 0 when none is recorded.
    quint64 fetchVersion(int documentId);

    // Keeps an existing base: the first value after a sync stays the base.
    void recordBaseValue(int documentId, DocumentEnums::Field field, const QVariant &value);
    FieldValues fetchBaseValues(int documentId);
    // Changes nothing for a field without a base row.
    void recordConflictValue(int documentId, DocumentEnums::Field field, const QVariant &value);
    void clearConflictValues(int documentId);
    FieldValues fetchConflictValues(int documentId);
    QList<int> documentsWithConflicts();
    int countDocumentsWithConflicts();
    void clearBaseValues(int documentId, FieldSet set);
    void clearBaseValue(int documentId, DocumentEnums::Field field);
    void deleteMergeData(int documentId);

    void recordBaseFolders(int documentId, const QList<int> &folderIds);
    QList<int> fetchBaseFolders(int documentId);
    bool clearBaseFolders(int documentId);
    void removeBaseFoldersByFolderId(int folderId);

    // Adds the field's row on first use; 0 when that failed.
    int idFromField(DocumentEnums::Field field);
    // 0 (NullField) for an unknown id.
    DocumentEnums::Field fieldFromId(int fieldId);
    void readFieldsTable();

private:
    FieldValues fetchValues(int documentId, SqlQuery *query);
    SqlQuery *documentQuery(const QString &sql, int documentId);

    TwoWayHash<DocumentEnums::Field, int> m_fieldIds;
    Serializer m_serializer;
};
