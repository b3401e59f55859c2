#include "common/TestRegistry.h"

#include "citationFormat/CslStyles.h"
#include "data/DocumentFileFetcher.h"
#include "localData/Annotation.h"
#include "shared/jobs/WorkerJob.h"
#include "shared/settings/Settings.h"
#include "ui/startup/ProgramStartup.h"
#include "ui/dialogs/CitationStyleDialog.h"

#include <QItemSelection>
#include <QThreadPool>
#include <QtTest>

// Takes one value of each type the program registers at start, so that a
// queued call by the registered name shows the name is known.
class ProgramStartupReceiver : public QObject
{
    Q_OBJECT

public:
    QStringList received;

public slots:
    void takeKey(Settings::Key) { received << "Settings::Key"; }
    void takeSelection(QItemSelection) { received << "QItemSelection"; }
    void takeAnnotations(QList<Annotation::Pointer>) { received << "QList<Annotation::Pointer>"; }
    void takeTab(CitationStyleDialog::Tab) { received << "CitationStyleDialog::Tab"; }
    void takeAction(CslStyles::ActionPostDownload) { received << "CslStyles::ActionPostDownload"; }
    void takeConfig(CslStyles::StyleConfig) { received << "CslStyles::StyleConfig"; }
    void takeJob(WorkerJob::Pointer) { received << "WorkerJob::Pointer"; }
    void takeViewer(DocumentFileFetcher::ViewerType) { received << "DocumentFileFetcher::ViewerType"; }
};

class ProgramStartupTest : public QObject
{
    Q_OBJECT

private slots:
    void threadPoolHasAtLeastTwoThreads_data()
    {
        QTest::addColumn<int>("configured");
        QTest::addColumn<int>("expected");
        QTest::newRow("one becomes two") << 1 << 2;
        QTest::newRow("two stays") << 2 << 2;
        QTest::newRow("four stays") << 4 << 4;
    }
    void threadPoolHasAtLeastTwoThreads()
    {
        QFETCH(int, configured);
        QFETCH(int, expected);
        QThreadPool pool;
        pool.setMaxThreadCount(configured);
        ProgramStartup::ensureMinimumThreads(&pool);
        QCOMPARE(pool.maxThreadCount(), expected);
    }

    // Every value crosses a queued call under the name it was registered with.
    void metaTypesTravelQueuedByTheirNames()
    {
        ProgramStartup::registerMetaTypes();
        ProgramStartupReceiver receiver;
        const Settings::Key key = Settings::General_VerboseLogging;
        const QItemSelection selection;
        const QList<Annotation::Pointer> annotations;
        const CitationStyleDialog::Tab tab = CitationStyleDialog::AboutTab;
        const CslStyles::ActionPostDownload action = CslStyles::ActionPostDownload();
        const CslStyles::StyleConfig config;
        const WorkerJob::Pointer job;
        const DocumentFileFetcher::ViewerType viewer = DocumentFileFetcher::ExternalViewer;
        const QList<QPair<const char *, QGenericArgument>> calls{
                {"takeKey", QGenericArgument("Settings::Key", &key)},
                {"takeSelection", QGenericArgument("QItemSelection", &selection)},
                {"takeAnnotations", QGenericArgument("QList<Annotation::Pointer>", &annotations)},
                {"takeTab", QGenericArgument("CitationStyleDialog::Tab", &tab)},
                {"takeAction", QGenericArgument("CslStyles::ActionPostDownload", &action)},
                {"takeConfig", QGenericArgument("CslStyles::StyleConfig", &config)},
                {"takeJob", QGenericArgument("WorkerJob::Pointer", &job)},
                {"takeViewer", QGenericArgument("DocumentFileFetcher::ViewerType", &viewer)}};
        for (const auto &call : calls) {
            QVERIFY2(QMetaType::type(call.second.name()) != QMetaType::UnknownType,
                     call.second.name());
            QVERIFY2(QMetaObject::invokeMethod(&receiver, call.first, Qt::QueuedConnection,
                                               call.second),
                     call.second.name());
        }
        QTRY_COMPARE(receiver.received,
                     QStringList({"Settings::Key", "QItemSelection", "QList<Annotation::Pointer>",
                                  "CitationStyleDialog::Tab", "CslStyles::ActionPostDownload",
                                  "CslStyles::StyleConfig", "WorkerJob::Pointer",
                                  "DocumentFileFetcher::ViewerType"}));
    }

    // Scripts and models walk annotation lists held in a QVariant.
    void annotationListsIterateFromAVariant()
    {
        ProgramStartup::registerMetaTypes();
        const QList<Annotation::Pointer> annotations{Annotation::Pointer(), Annotation::Pointer()};
        const QVariant value = QVariant::fromValue(annotations);
        QCOMPARE(QMetaType::typeName(value.userType()), "QList<Annotation::Pointer>");
        QVERIFY(value.canConvert<QVariantList>());
        QCOMPARE(value.value<QSequentialIterable>().size(), 2);
    }
};

CORVANTA_TEST_CLASS(ProgramStartupTest)

#include "tst_ProgramStartup.moc"
