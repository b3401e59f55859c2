#pragma once

#include <QMetaType>
#include <QObject>

// One unit of work against the web API (a file transfer, a listing, a
// deletion), run by an ApiWorkQueue. run() returns at once; every end of the
// work is reported through taskFinished().
class ApiTasklet : public QObject
{
    Q_OBJECT

public:
    // A plain pointer, so that it can travel through queued signals.
    using Pointer = ApiTasklet *;

    explicit ApiTasklet(QObject *parent = nullptr);

    virtual void run() = 0;
    virtual void cancel() = 0;

signals:
    void taskFinished(ApiTasklet::Pointer task);
    void taskCanceled();

protected slots:
    void emitTaskFinished();
};

Q_DECLARE_METATYPE(ApiTasklet::Pointer)
