/*
 * Builds a complete main window through the widget factory in a child process, one for each
 * styling, and checks facts about it. The test starts the child by its registered name; report()
 * then sets the styling, makes, shows and closes the window, and prints key=value lines. The
 * parent reads these into a map and compares them with the row's expectations. The parent requires
 * exactly nine facts, so a fact added to or dropped from report() also changes that number.
 */
#include "common/TestRegistry.h"
#include "common/TestTime.h"
#include "mainWindow/MainWindowFixture.h"

#include "data/ServiceScheduler.h"
#include "importExport/BibtexSyncService.h"
#include "importExport/ImportExportManager.h"
#include "shared/system/Platform.h"
#include "ui/widgets/WidgetFactory.h"
#include "ui/dialogs/ImportExportDialogProvider.h"

#include <QApplication>
#include <QPointer>
#include <QShortcut>
#include <QThread>
#include <QtTest>

#include <cstdio>

namespace WidgetFactoryWindowChild {

// Counts direct children, so an object owned further down, for example by the window, is left out.
// Objects of classes derived from Type are counted too.
template<class Type>
int childrenOfApplication()
{
    return QCoreApplication::instance()
            ->findChildren<Type *>(QString(), Qt::FindDirectChildrenOnly)
            .size();
}

QString yesNo(bool value)
{
    return value ? QStringLiteral("yes") : QStringLiteral("no");
}

// A window from the factory of one styling in a fresh process (the factory
// is process-wide), with or without a provider of the caller's; one fact a
// line ("key=value") on standard output.
int report(Platform::OperatingSystem styling, bool withProvider)
{
    // Comes ahead of everything else, so that whatever the fixture and the factory create already
    // finds this styling.
    Platform::setStylingOperatingSystem(styling);
    MainWindowFixture fixture;
    fixture.library.close();

    ImportExportManager ownManager;
    ImportExportDialogProvider ownProvider(&ownManager);
    // Counted after the caller's own manager and provider exist, so those two cannot show up in
    // the differences below. What remains is what createMainWindow() added to the application.
    const int managersBefore = childrenOfApplication<ImportExportManager>();
    const int providersBefore = childrenOfApplication<ImportExportDialogProvider>();

    // The guarded pointer turns null when the window is destroyed, which is how deletedWhenClosed
    // is found further down.
    QPointer<MainWindow> window(
            WidgetFactory::instance()->createMainWindow(withProvider ? &ownProvider : nullptr));
    QStringList facts;
    // The meta object gives the class of the actual object, so a subclass such as MainWindow_mac
    // is seen through the MainWindow pointer.
    facts << QStringLiteral("window=") + QLatin1String(window->metaObject()->className());
    facts << QStringLiteral("newManagers=")
                    + QString::number(childrenOfApplication<ImportExportManager>()
                                      - managersBefore);
    facts << QStringLiteral("newProviders=")
                    + QString::number(childrenOfApplication<ImportExportDialogProvider>()
                                      - providersBefore);
    ImportExportDialogProvider *provider = window->importExportDialogProvider();
    if (withProvider) {
        facts << QStringLiteral("provider=") + yesNo(provider == &ownProvider);
    } else {
        // Without a provider from the caller, both the provider and its manager must be children
        // of the application. That matches the one new object of each kind expected in those rows.
        facts << QStringLiteral("provider=")
                        + yesNo(provider && provider->parent() == QCoreApplication::instance()
                                && provider->importExportManager()->parent()
                                        == QCoreApplication::instance());
    }

    ServiceScheduler *scheduler = window->serviceScheduler();
    // A missing scheduler gives an empty list, so the child still prints all its facts and the
    // parent fails on a wrong value instead of a crash.
    const QList<DataStoreService *> services
            = scheduler ? scheduler->services() : QList<DataStoreService *>();
    facts << QStringLiteral("services=") + QString::number(services.size());
    auto *bibtex
            = services.isEmpty() ? nullptr : qobject_cast<BibtexSyncService *>(services.first());
    // The service must live on a thread other than this one, and that thread must have been
    // started; a service merely moved to an idle thread gives "no".
    facts << QStringLiteral("bibtexServiceRunning=")
                    + yesNo(bibtex && bibtex->thread() != QThread::currentThread()
                            && bibtex->thread()->isRunning());
    facts << QStringLiteral("schedulerStore=")
                    + yesNo(scheduler && scheduler->dataStore()
                            && scheduler->dataStore() == window->dataStore());

    bool inspector = false;
    // Searches the window's whole object tree, and one shortcut with this key is enough.
    for (QShortcut *shortcut : window->findChildren<QShortcut *>()) {
        inspector = inspector || shortcut->key() == QKeySequence(Qt::CTRL + Qt::SHIFT + Qt::Key_I);
    }
    facts << QStringLiteral("inspectorShortcut=") + yesNo(inspector);

    window->show();
    // What is checked is the close that follows; a window the display did
    // not expose in time closes the same way.
    (void)QTest::qWaitForWindowExposed(window.data(), TestTime::scaled(5000));
    window->close();
    // No event loop runs here, so a deleteLater() caused by the close would stay pending. Sending
    // the deferred deletes by hand carries it out before the pointer is tested.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    facts << QStringLiteral("deletedWhenClosed=") + yesNo(window.isNull());
    // A window that survived the close has already been reported with "no". It is deleted here,
    // ahead of the provider, manager and fixture on the stack, which it may still refer to.
    if (window)
        delete window.data();

    std::printf("%s\n", qPrintable(facts.join(QLatin1Char('\n'))));
    std::fflush(stdout);
    // The result is 0 even when a fact is "no". The exit code tells the parent that the child ran
    // to its end, and the values are judged there.
    return 0;
}

} // namespace WidgetFactoryWindowChild

// The first argument is the name that the data table passes to runChild(), so the two have to
// match. The Windows child is the one given a provider.
CORVANTA_TEST_CHILD(widgetFactoryMacWindow,
                    [] { return WidgetFactoryWindowChild::report(Platform::Mac, false); })
CORVANTA_TEST_CHILD(widgetFactoryWindowsWindow,
                    [] { return WidgetFactoryWindowChild::report(Platform::Windows, true); })
CORVANTA_TEST_CHILD(widgetFactoryLinuxWindow,
                    [] { return WidgetFactoryWindowChild::report(Platform::Linux, false); })

// The whole main window as the factory makes it, under each styling.
class WidgetFactoryWindowTest : public QObject
{
    Q_OBJECT

private slots:
    void factoryFinishesTheWindow_data()
    {
        QTest::addColumn<QString>("child");
        QTest::addColumn<QString>("windowClass");
        // Expected for both newManagers and newProviders: 1 where the factory has to make the pair
        // itself, 0 where it uses the caller's provider.
        QTest::addColumn<int>("newObjects");
        QTest::newRow("macOS, no provider") << "widgetFactoryMacWindow"
                                            << "MainWindow_mac" << 1;
        QTest::newRow("windows, a provider") << "widgetFactoryWindowsWindow"
                                             << "MainWindow_windows" << 0;
        QTest::newRow("linux, no provider") << "widgetFactoryLinuxWindow"
                                            << "MainWindow" << 1;
    }

    void factoryFinishesTheWindow()
    {
        QFETCH(QString, child);
        QFETCH(QString, windowClass);
        QFETCH(int, newObjects);
        QByteArray errors;
        QByteArray output;
        const int exitCode = TestRegistry::runChild(child, &errors, &output);
        QVERIFY2(exitCode == 0, errors.right(4000).constData());
        QMap<QString, QString> facts;
        // Splits at the first equals sign: in "window=MainWindow_mac" it is at index 6, giving the
        // key "window" and the rest as value. Lines without a key, such as the empty piece after
        // the last line break, are passed over.
        for (const QByteArray &line : output.split('\n')) {
            const int equals = line.indexOf('=');
            if (equals > 0)
                facts.insert(QString::fromUtf8(line.left(equals)),
                             QString::fromUtf8(line.mid(equals + 1)));
        }
        // A map keeps one entry for a key, so a fact printed twice counts once. The child's full
        // output is the failure message.
        QVERIFY2(facts.size() == 9, output.constData());
        QCOMPARE(facts.value("window"), windowClass);
        QCOMPARE(facts.value("newManagers").toInt(), newObjects);
        QCOMPARE(facts.value("newProviders").toInt(), newObjects);
        QCOMPARE(facts.value("provider"), QStringLiteral("yes"));
        QCOMPARE(facts.value("services"), QStringLiteral("1"));
        QCOMPARE(facts.value("bibtexServiceRunning"), QStringLiteral("yes"));
        QCOMPARE(facts.value("schedulerStore"), QStringLiteral("yes"));
        QCOMPARE(facts.value("inspectorShortcut"), QStringLiteral("yes"));
        QCOMPARE(facts.value("deletedWhenClosed"), QStringLiteral("yes"));
    }
};

CORVANTA_TEST_CLASS(WidgetFactoryWindowTest)
#include "tst_WidgetFactoryWindow.moc"
