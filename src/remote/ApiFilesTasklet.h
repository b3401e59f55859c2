#pragma once

#include <QPointer>

#include <functional>

#include "remote/ApiError.h"
#include "remote/ApiTasklet.h"
#include "remote/RemoteFile.h"

class OApiRequestFiles;

// A tasklet about one attached file, talking to the server through a file
// request that it makes with a replaceable factory (the fake file storage
// puts its own request in).
class ApiFilesTasklet : public ApiTasklet
{
    Q_OBJECT

public:
    using FilesApiFactory = std::function<OApiRequestFiles *()>;

    // The largest file sent or fetched: 250 MB.
    static constexpr qint64 FileSizeLimit = 262144000;

    explicit ApiFilesTasklet(QObject *parent = nullptr);
    ~ApiFilesTasklet() override;

    // A new file request from the factory, now the current one; its
    // canceled() is relayed as taskCanceled(). Null if it is already gone.
    OApiRequestFiles *createFilesApiEngine();
    OApiRequestFiles *filesApi() const;

    void setRemoteFile(const RemoteFile &remoteFile);
    RemoteFile remoteFile() const;

    // Cancels the current request, if any.
    void cancel() override;

    // Used from the next createFilesApiEngine() on.
    void setFilesApiFactory(FilesApiFactory factory);

protected:
    RemoteFile m_remoteFile;

private:
    FilesApiFactory m_factory;
    QPointer<OApiRequestFiles> m_filesApi;
};
