/*
 * Offers a one-folder deletion as a tasklet that is given a uuid, run once it is set, and answers
 * with success() or failure().
 */
#pragma once

#include <QSharedPointer>
#include <QString>

#include "remote/ApiError.h"
#include "remote/ApiTasklet.h"

class OApiRequestFolders;

// Deletes one folder on the server.
class ApiDeleteFolderTasklet : public ApiTasklet
{
    Q_OBJECT

public:
    explicit ApiDeleteFolderTasklet(QObject *parent = nullptr);
    ~ApiDeleteFolderTasklet() override;

    void setParameters(const QString &uuid);

public slots:
    void run() override;
    void cancel() override;

signals:
    void success();
    void failure(ApiError apiError);

private slots:
    void removeFolderResult();
    void removeFolderFailed(const ApiError &apiError);

private:
    // Null until the first run(), which is why cancel() tests it first.
    QSharedPointer<OApiRequestFolders> m_request;
    QString m_uuid;
};
