#include "FieldMerger.h"

#include <QSet>

#include <algorithm>

#include "data/FieldDescriptor.h"
#include "data/FieldValues.h"

int FieldMerger::mergeField(Document::Pointer document, DocumentEnums::Field field,
                            const QVariant &base, const QVariant &local, const QVariant &remote)
{
    if (Corvanta::valueEquals(base, remote))
        return Resolved;
    switch (FieldDescriptor::fieldDataType(field)) {
    case FieldDescriptor::BoolType:
        return base.toBool() == local.toBool() ? TakeRemote : NothingToDo;
    case FieldDescriptor::FileListType:
        return NothingToDo;
    case FieldDescriptor::StringSetType:
        if (field == DocumentEnums::TagsField || field == DocumentEnums::KeywordsField) {
            QStringList merged;
            mergeTagList(base, local, remote, &merged);
            document->setFieldValue(field, QVariant(merged));
            return Resolved;
        }
        return Conflict;
    default:
        return Conflict;
    }
}

int FieldMerger::mergeTagList(const QVariant &base, const QVariant &local, const QVariant &remote,
                              QStringList *result)
{
    const QStringList baseList = base.toStringList();
    const QSet<QString> baseSet(baseList.cbegin(), baseList.cend());
    const QStringList localList = local.toStringList();
    const QSet<QString> localSet(localList.cbegin(), localList.cend());
    const QStringList remoteList = remote.toStringList();
    const QSet<QString> remoteSet(remoteList.cbegin(), remoteList.cend());

    QStringList all = baseList + localList + remoteList;
    all.removeDuplicates();

    QStringList merged;
    for (const QString &tag : qAsConst(all)) {
        const bool inLocal = localSet.contains(tag);
        const bool inRemote = remoteSet.contains(tag);
        // On one side only: that side added it, or the other side deleted it.
        if ((inLocal && inRemote) || ((inLocal || inRemote) && !baseSet.contains(tag)))
            merged.append(tag);
    }
    std::sort(merged.begin(), merged.end());
    *result = merged;
    return Resolved;
}
