/*
 * Supplies the per-folder step of the list deletion, while the base class keeps the queue, the
 * counts and the final signals.
 */
#include "remote/ApiDeleteMultipleFoldersTasklet.h"

#include "remote/ApiDeleteFolderTasklet.h"

ApiDeleteMultipleFoldersTasklet::ApiDeleteMultipleFoldersTasklet(QObject *parent)
    : ApiDeleteMultipleTasklet(parent)
{ }

QSharedPointer<ApiTasklet> ApiDeleteMultipleFoldersTasklet::createDeletion(const QString &uuid)
{
    QSharedPointer<ApiDeleteFolderTasklet> deletion(new ApiDeleteFolderTasklet(nullptr),
                                                    &QObject::deleteLater);
    // The slots are protected in the base class, so their addresses have to be taken through this
    // class's name; naming the base there would not compile.
    connect(deletion.data(), &ApiDeleteFolderTasklet::success, this,
            &ApiDeleteMultipleFoldersTasklet::deletionSuccess);
    connect(deletion.data(), &ApiDeleteFolderTasklet::failure, this,
            &ApiDeleteMultipleFoldersTasklet::deletionFailure);
    deletion->setParameters(uuid);
    return deletion;
}

#include "moc_ApiDeleteMultipleFoldersTasklet.cpp"
