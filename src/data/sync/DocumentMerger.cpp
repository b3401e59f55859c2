#include "DocumentMerger.h"

#include "data/FieldMerger.h"
#include "data/FieldValues.h"
#include "data/MergeDataMapper.h"

DocumentMerger::DocumentMerger(MergeDataMapper *mapper)
    : m_mapper(mapper)
{ }

DocumentMerger::MergeResult DocumentMerger::merge(int documentId, Document::Pointer local,
                                                  Document::Pointer server)
{
    MergeResult result;
    const QVector<QPair<DocumentEnums::Field, QVariant>> baseValues
            = m_mapper->fetchBaseValues(documentId);
    const QHash<DocumentEnums::Field, QVariant> localFields = local->fields();
    const QHash<DocumentEnums::Field, QVariant> serverFields = server->fields();
    FieldMerger fieldMerger;

    for (int f = DocumentEnums::ConfirmedField; f <= DocumentEnums::YearField; ++f) {
        const auto field = DocumentEnums::Field(f);
        // The server's stamp, the attachments and the import source are
        // synced by their own steps.
        if (field == DocumentEnums::ModifiedField || field == DocumentEnums::FilesField
            || field == DocumentEnums::ImporterField)
            continue;
        const QVariant localValue = localFields.value(field);
        const QVariant serverValue = serverFields.value(field);
        if (Corvanta::valueEquals(localValue, serverValue))
            continue;

        auto base = std::find_if(baseValues.cbegin(), baseValues.cend(),
                                 [field](const auto &entry) { return entry.first == field; });
        if (base == baseValues.cend()) {
            // Untouched here since the last sync.
            local->setFieldValue(field, serverValue);
            result.documentChanged = true;
            continue;
        }

        switch (fieldMerger.mergeField(local, field, base->second, localValue, serverValue)) {
        case FieldMerger::TakeRemote:
            local->setFieldValue(field, serverValue);
            result.documentChanged = true;
            break;
        case FieldMerger::Resolved:
            result.needsUpload = true;
            result.documentChanged = true;
            break;
        case FieldMerger::Conflict:
            result.conflicts.append(field);
            result.needsUpload = true;
            result.documentChanged = true;
            m_mapper->recordConflictValue(documentId, field, serverValue);
            break;
        default:
            break;
        }
    }
    return result;
}

QList<int> DocumentMerger::mergeFolderLinks(int documentId, const QList<int> &localFolderIds,
                                            const QList<int> &serverFolderIds)
{
    return mergeSets(m_mapper->fetchBaseFolders(documentId), localFolderIds, serverFolderIds);
}
