#pragma once

#include <QExplicitlySharedDataPointer>
#include <QObject>
#include <QSharedData>

// The web calls of one service operation, reported once when all are done:
// the owner keeps the batch until finished() arrives (queued), and cancel()
// ends it with finished() alone.
class ServiceBatch : public QObject, public QSharedData
{
    Q_OBJECT

public:
    using Pointer = QExplicitlySharedDataPointer<ServiceBatch>;

    ~ServiceBatch() override = 0;

public slots:
    virtual void cancel() = 0;

signals:
    void finished(const ServiceBatch::Pointer &batch);

protected:
    explicit ServiceBatch(QObject *parent = nullptr);

    // Emits finished() the first time only: a batch that completed is not
    // finished again by a cancel, nor a cancelled one by a late answer.
    void finish();
    bool isFinished() const { return m_finished; }

private:
    bool m_finished = false;
};

Q_DECLARE_METATYPE(ServiceBatch::Pointer)
