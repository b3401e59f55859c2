#pragma once

#include <QList>
#include <QVariant>

#include "remote/RemoteFolder.h"
#include "shared/eventloop/MappingIterator.h"

Q_DECLARE_METATYPE(RemoteFolder)

// A MappingIterator that can also walk a list of RemoteFolder values, each
// handed to the callback wrapped in a QVariant.
class MappingIteratorFolders : public MappingIterator
{
    Q_OBJECT

public:
    explicit MappingIteratorFolders(QObject *parent = nullptr);

    void startFolders(const QList<RemoteFolder> &folders, const Callback &callback);

    static QList<QVariant> foldersListToVariantList(const QList<RemoteFolder> &folders);
};
