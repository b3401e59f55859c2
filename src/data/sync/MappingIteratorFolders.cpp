#include "data/sync/MappingIteratorFolders.h"

MappingIteratorFolders::MappingIteratorFolders(QObject *parent)
    : MappingIterator(parent)
{
    qRegisterMetaType<RemoteFolder>("RemoteFolder");
}

void MappingIteratorFolders::startFolders(const QList<RemoteFolder> &folders,
                                          const Callback &callback)
{
    start(foldersListToVariantList(folders), callback);
}

QList<QVariant> MappingIteratorFolders::foldersListToVariantList(const QList<RemoteFolder> &folders)
{
    QList<QVariant> variants;
    variants.reserve(folders.size());
    for (const RemoteFolder &folder : folders)
        variants.append(QVariant::fromValue(folder));
    return variants;
}

#include "moc_MappingIteratorFolders.cpp"
