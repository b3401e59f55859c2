#pragma once

#include "common/ThreadGate.h"
#include "common/Watchdog.h"
#include "importExport/ImportJob.h"
#include "importExport/ImportPlugin.h"
#include "shared/jobs/HandOverOrder.h"
#include "shared/jobs/RunWorkerJobTask.h"
#include "shared/jobs/TaskThread.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QIODevice>
#include <QMutex>
#include <QObject>
#include <QMetaEnum>
#include <QStringList>
#include <QTest>
#include <QUrl>

#include <atomic>
#include <functional>

// An import plug-in that hands back prepared documents and records what each
// call saw: the device's position, the bytes left on it and the job's hash.
class RecordingImportPlugin : public ImportPlugin
{
public:
    explicit RecordingImportPlugin(Type type = BibliographyImport,
                                   const QString &formatName = QStringLiteral("bibtex"))
        : ImportPlugin(formatName)
        , m_type(type)
    { }

    Type type() const override { return m_type; }
    // Takes whatever content it is given.
    bool canImportFrom(QIODevice *) const override { return true; }

    QList<Document::Pointer> importDocuments(ImportJob::Pointer job, QIODevice *device) override
    {
        QMutexLocker locker(&m_mutex);
        ++m_calls;
        m_positionAtCall = device->pos();
        m_dataSeen = device->readAll();
        m_hashAtCall = job->contentHash();
        if (m_duringCall)
            m_duringCall(job);
        return m_documents;
    }

    void setDocuments(const QList<Document::Pointer> &documents) { m_documents = documents; }
    // Runs inside the call on the import thread.
    void setDuringCall(std::function<void(ImportJob::Pointer)> action) { m_duringCall = action; }

    int calls() const
    {
        QMutexLocker locker(&m_mutex);
        return m_calls;
    }
    qint64 positionAtCall() const
    {
        QMutexLocker locker(&m_mutex);
        return m_positionAtCall;
    }
    QByteArray dataSeen() const
    {
        QMutexLocker locker(&m_mutex);
        return m_dataSeen;
    }
    QString hashAtCall() const
    {
        QMutexLocker locker(&m_mutex);
        return m_hashAtCall;
    }

private:
    Type m_type;
    mutable QMutex m_mutex;
    int m_calls = 0;
    qint64 m_positionAtCall = -1;
    QByteArray m_dataSeen;
    QString m_hashAtCall;
    QList<Document::Pointer> m_documents;
    std::function<void(ImportJob::Pointer)> m_duringCall;
};

// A job whose library already holds the given documents for any file.
class LibraryHoldingImportJob : public ImportJob
{
public:
    explicit LibraryHoldingImportJob(const QStringList &uuids)
        : m_uuids(uuids)
    { }

    QString askedHash() const
    {
        QMutexLocker locker(&m_mutex);
        return m_askedHash;
    }

protected:
    QStringList documentsWithContentHash(const QString &contentHash) const override
    {
        QMutexLocker locker(&m_mutex);
        m_askedHash = contentHash;
        return m_uuids;
    }

private:
    QStringList m_uuids;
    mutable QMutex m_mutex;
    mutable QString m_askedHash;
};

// The signals of a job as they reach the GUI thread, in order: "completed N",
// "existing uuid,uuid", "error N" and "finished".
class ImportJobSignalLog : public QObject
{
public:
    explicit ImportJobSignalLog(const ImportJob::Pointer &job)
    {
        // Emitted on the job's thread, written down on this one through a
        // hand-over the thread sanitizer follows.
        onThisThread(job, &ImportJob::importCompleted,
                     [this](const QList<Document::Pointer> &documents) {
                         m_entries.append(QStringLiteral("completed %1").arg(documents.size()));
                         m_completed = documents;
                     });
        onThisThread(job, &ImportJob::importExistingDocuments, [this](const QStringList &uuids) {
            m_entries.append(QStringLiteral("existing ") + uuids.join(QLatin1Char(',')));
        });
        onThisThread(job, &ImportJob::importError, [this](ImportJob::Error error) {
            m_entries.append(QStringLiteral("error %1").arg(int(error)));
        });
        onThisThread(job, &ImportJob::finished,
                     [this] { m_entries.append(QStringLiteral("finished")); });
    }

    QStringList entries() const { return m_entries; }
    QList<Document::Pointer> completedDocuments() const { return m_completed; }

private:
    template<typename Signal, typename Slot>
    void onThisThread(const ImportJob::Pointer &job, Signal signal, Slot slot)
    {
        connect(
                job.data(), signal, this,
                [this, slot](const auto &...arguments) {
                    HandOverOrder::call(this, [slot, arguments...] { slot(arguments...); });
                },
                Qt::DirectConnection);
    }

    QStringList m_entries;
    QList<Document::Pointer> m_completed;
};

// Runs the jobs one after another on a real task thread, as the import
// manager does, and returns once every queued signal has been delivered.
inline void runImportJobsOnTaskThread(const QList<ImportJob::Pointer> &jobs)
{
    TaskThread thread;
    thread.start();
    for (const ImportJob::Pointer &job : jobs)
        thread.enqueue(Task::Pointer(new RunWorkerJobTask(WorkerJob::Pointer(job.data()))));
    thread.waitForDone();
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
}

// Writes an import source into the folder; empty when that fails.
inline QString writeImportSource(const QDir &dir, const QString &name, const QByteArray &content)
{
    const QString path = dir.filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size())
        return QString();
    return path;
}

// The content hash of an attachment, computed independently of the program.
inline QString sha1OfImportSource(const QByteArray &content)
{
    return QString::fromLatin1(QCryptographicHash::hash(content, QCryptographicHash::Sha1).toHex());
}

// Imports a file through the plug-in in a real job on a task thread, as the
// import manager runs it; also gives the job's signals and warnings when
// asked.
inline QList<Document::Pointer> importFileThroughJob(ImportPlugin *plugin, const QString &path,
                                                     QStringList *signalLog = nullptr,
                                                     QStringList *warnings = nullptr)
{
    const ImportJob::Pointer job
            = ImportJob::create(plugin, new QFile(path), QUrl::fromLocalFile(path));
    ImportJobSignalLog log(job);
    {
        Watchdog watchdog("import through a job");
        runImportJobsOnTaskThread({job});
    }
    if (signalLog)
        *signalLog = log.entries();
    if (warnings)
        *warnings = job->warnings();
    return log.completedDocuments();
}

// One row per document type, the type's number in the column "type".
inline void addDocumentTypeRows()
{
    QTest::addColumn<int>("type");
    const QMetaEnum types = QMetaEnum::fromType<DocumentEnums::Type>();
    for (int i = 0; i < types.keyCount(); ++i) {
        if (types.value(i) != DocumentEnums::MaxTypeId)
            QTest::newRow(types.key(i)) << types.value(i);
    }
}
