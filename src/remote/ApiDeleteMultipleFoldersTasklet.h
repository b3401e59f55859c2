/*
 * Binds the list deletion to folders: setParameters() stores the uuids, and createDeletion() turns
 * each into a folder tasklet when run() reaches it.
 */
#pragma once

#include "remote/ApiDeleteMultipleTasklet.h"

// Deletes a list of folders.
class ApiDeleteMultipleFoldersTasklet : public ApiDeleteMultipleTasklet
{
    Q_OBJECT

public:
    explicit ApiDeleteMultipleFoldersTasklet(QObject *parent = nullptr);

    void setParameters(const QList<QString> &uuids) { setUuids(uuids); }

protected:
    QSharedPointer<ApiTasklet> createDeletion(const QString &uuid) override;
};
