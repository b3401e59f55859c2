#include "common/TestRegistry.h"

#include "data/sync/SyncAction.h"
#include "data/sync/SyncError.h"
#include "data/sync/SynchronizeJob.h"
#include "localData/Event.h"
#include "shared/application/CorvantaLocale.h"

#include <QSignalSpy>
#include <QtTest>

namespace {

// A step that is only named, never started.
class NamedAction : public SyncAction
{
public:
    explicit NamedAction(int number)
        : SyncAction(nullptr, nullptr, SynchronizeJob::Action(number))
    { }
    void start() override { }
};

ApiError apiError(int status, QNetworkReply::NetworkError code, const QString &message,
                  const QString &traceId)
{
    ApiError error(NetworkError(status, code), ApiError::ConflictError, message);
    error.setTraceId(traceId);
    return error;
}

using Attributes = QMap<QString, QVariant>;

Attributes attributesOf(const Event &event)
{
    Attributes attributes;
    for (const auto &attribute : event.attributes())
        attributes.insert(Event::attributeName(attribute.first), attribute.second);
    return attributes;
}

} // namespace

class SyncTextsTest : public QObject
{
    Q_OBJECT

private slots:
    void actionNames_data()
    {
        QTest::addColumn<int>("number");
        QTest::addColumn<QString>("name");
        QTest::newRow("0") << 0 << QStringLiteral("GetGroups");
        QTest::newRow("20") << 20 << QStringLiteral("GetFolders");
        QTest::newRow("22") << 22 << QStringLiteral("RemoveFolders");
        QTest::newRow("25") << 25 << QStringLiteral("GetDocumentsInFolders");
        QTest::newRow("26") << 26 << QString();
        QTest::newRow("-1") << -1 << QString();
    }

    void actionNames()
    {
        QFETCH(int, number);
        QFETCH(QString, name);
        QCOMPARE(NamedAction(number).name(), name);
    }

    void errorsSaveThemselvesIntoEvents_data()
    {
        QTest::addColumn<SyncError>("error");
        QTest::addColumn<Attributes>("attributes");
        QTest::addColumn<QString>("text");

        QTest::newRow("reason alone") << SyncError(QStringLiteral("sync cancelation requested"))
                                      << Attributes {{QStringLiteral("ErrorMessage"),
                                                      QStringLiteral("sync cancelation requested")}}
                                      << QStringLiteral("sync cancelation requested");
        QTest::newRow("step and reason")
                << SyncError(SynchronizeJob::GetDocumentsInFolders, QStringLiteral("failed"))
                << Attributes {{QStringLiteral("SyncAction"),
                                QStringLiteral("GetDocumentsInFolders")},
                               {QStringLiteral("ErrorMessage"), QStringLiteral("failed")}}
                << QStringLiteral("failed");
        QTest::newRow("step and http error")
                << SyncError(SynchronizeJob::GetNewAndModifiedDocuments,
                             apiError(409, QNetworkReply::ContentConflictError,
                                      QStringLiteral("conflict"), QStringLiteral("trace-1")))
                << Attributes {{QStringLiteral("SyncAction"),
                                QStringLiteral("GetNewAndModifiedDocuments")},
                               {QStringLiteral("ApiRequestStatus"), 409},
                               {QStringLiteral("ApiRequestTraceId"), QStringLiteral("trace-1")},
                               {QStringLiteral("ErrorMessage"), QStringLiteral("conflict")}}
                << QStringLiteral("conflict");
        QTest::newRow("connection failure has no status")
                << SyncError(SynchronizeJob::GetFolders,
                             apiError(0, QNetworkReply::ConnectionRefusedError,
                                      QStringLiteral("refused"), QString()))
                << Attributes {{QStringLiteral("SyncAction"), QStringLiteral("GetFolders")},
                               {QStringLiteral("ApiRequestTraceId"), QString()},
                               {QStringLiteral("ErrorMessage"), QStringLiteral("refused")}}
                << QStringLiteral("refused");
    }

    void errorsSaveThemselvesIntoEvents()
    {
        QFETCH(SyncError, error);
        QFETCH(Attributes, attributes);
        QFETCH(QString, text);

        Event event(Event::SyncFailed);
        error.saveToEvent(event);
        QCOMPARE(attributesOf(event), attributes);
        QCOMPARE(error.toString(), text);
        QCOMPARE(event.type(), Event::SyncFailed);
    }

    void progressMessages_data()
    {
        QTest::addColumn<QString>("suffix");
        QTest::addColumn<QList<int>>("actions");
        QTest::addColumn<int>("completed");
        QTest::addColumn<int>("total");
        QTest::addColumn<qint64>("fetched");
        QTest::addColumn<qint64>("sent");
        QTest::addColumn<QString>("message");

        const QString mib = CorvantaLocale::formatByteSize(1048577, 1);
        QTest::newRow("folders: suffix, never counts")
                << QStringLiteral("(Lab)") << QList<int> {20} << 3 << 7 << qint64(0) << qint64(0)
                << QStringLiteral("Retrieving folders (Lab)");
        QTest::newRow("folders: empty suffix leaves the blank")
                << QString() << QList<int> {20} << 0 << 0 << qint64(0) << qint64(0)
                << QStringLiteral("Retrieving folders ");
        QTest::newRow("two steps") << QString() << QList<int> {20, 21} << 1 << 4 << qint64(0)
                                   << qint64(0) << QStringLiteral("Synchronizing (25% done)");
        QTest::newRow("no steps, no counts") << QString() << QList<int> {} << 0 << 0 << qint64(0)
                                             << qint64(0) << QStringLiteral("Synchronizing");
        QTest::newRow("step without action of its own")
                << QString() << QList<int> {22} << 1 << 3 << qint64(0) << qint64(0)
                << QStringLiteral("Synchronizing (33% done)");
        QTest::newRow("counts with total 0")
                << QStringLiteral("x") << QList<int> {1} << 5 << 0 << qint64(0) << qint64(0)
                << QStringLiteral("Retrieving documents x (5 of 0 - 0% done)");
        QTest::newRow("counts both 0")
                << QStringLiteral("x") << QList<int> {1} << 0 << 0 << qint64(0) << qint64(0)
                << QStringLiteral("Retrieving documents x");
        QTest::newRow("download at the threshold")
                << QString() << QList<int> {12} << 3 << 10 << qint64(1048576) << qint64(0)
                << QStringLiteral("Downloading files (3 of 10 - 30% done)");
        QTest::newRow("download above the threshold")
                << QString() << QList<int> {12} << 3 << 10 << qint64(1048577) << qint64(0)
                << QStringLiteral("Downloading files (3 of 10 - 30% done) %1 of current file "
                                  "fetched")
                           .arg(mib);
        QTest::newRow("upload counts sent bytes")
                << QString() << QList<int> {13} << 0 << 2 << qint64(5000000) << qint64(1048577)
                << QStringLiteral("Uploading files (0 of 2 - 0% done) %1 of current file sent")
                           .arg(mib);
        QTest::newRow("upload ignores fetched bytes")
                << QString() << QList<int> {13} << 0 << 2 << qint64(5000000) << qint64(10)
                << QStringLiteral("Uploading files (0 of 2 - 0% done)");
        QTest::newRow("document upload has no size text")
                << QStringLiteral("(A)") << QList<int> {4} << 1 << 2 << qint64(0) << qint64(9000000)
                << QStringLiteral("Sending new documents (A) (1 of 2 - 50% done)");
    }

    void progressMessages()
    {
        QFETCH(QString, suffix);
        QFETCH(QList<int>, actions);
        QFETCH(int, completed);
        QFETCH(int, total);
        QFETCH(qint64, fetched);
        QFETCH(qint64, sent);
        QFETCH(QString, message);

        SynchronizeJob::Pointer job = SynchronizeJob::create();
        QSet<SynchronizeJob::Action> current;
        for (int action : actions)
            current.insert(SynchronizeJob::Action(action));
        job->setSuffixTextProgress(suffix);
        job->setCurrentActions(current);
        job->setCurrentActionProgress(completed, total);
        job->setDataFetched(fetched, 0);
        job->setDataSent(sent, 0);
        QCOMPARE(job->progressMessage(), message);
    }

    void jobSignalsWhatChanged()
    {
        SynchronizeJob::Pointer job = SynchronizeJob::create();
        QCOMPARE(job->progressMessage(), QString());
        job->setDataFetched(5000000, 0);
        QCOMPARE(job->progressMessage(), QString());

        QSignalSpy changed(job.data(), &WorkerJob::progressChanged);
        job->setCurrentActions({SynchronizeJob::CreateDocuments});
        QCOMPARE(changed.count(), 1);
        // The step has no size text: byte counts are not worth a redraw.
        job->setDataSent(9000000, 0);
        job->setSuffixTextProgress(QStringLiteral("later"));
        QCOMPARE(changed.count(), 1);
        job->incrementCurrentActionProgress(2);
        job->incrementCurrentActionProgress(1);
        QCOMPARE(changed.count(), 3);
        QCOMPARE(job->currentActionCompleted(), 3);

        job->setCurrentActions({SynchronizeJob::DownloadFiles});
        QCOMPARE(job->currentActionCompleted(), 0);
        changed.clear();
        job->setDataFetched(10, 100);
        QCOMPARE(changed.count(), 1);

        QSignalSpy finished(job.data(), &WorkerJob::finished);
        job->syncFinished();
        QCOMPARE(finished.count(), 1);
    }
};

CORVANTA_TEST_CLASS(SyncTextsTest)
#include "tst_SyncTexts.moc"
