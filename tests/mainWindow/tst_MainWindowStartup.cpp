/*
 * Checks the calls and the signal that reach the main window by name, where a renamed slot or
 * changed signature still compiles and fails only at run time. Each test opens a window from its
 * own fixture and closes that fixture last.
 */
#include "common/TestRegistry.h"
#include "common/TestTime.h"
#include "mainWindow/MainWindowFixture.h"

#include "data/LibraryGroup.h"
#include "localData/EventLog.h"

#include <QSignalSpy>
#include <QtTest>

// What the start-up manager reaches through the window's meta-object, called
// the way it calls them: by name.
class MainWindowStartupTest : public QObject
{
    Q_OBJECT

private slots:
    // The splash screen closes on it, so it comes once, on the first show.
    void readyOnceOnTheFirstShow()
    {
        MainWindowFixture fixture;
        MainWindow *window = fixture.open();
        // Attached before the first show, so a signal sent during it is counted.
        QSignalSpy ready(window, SIGNAL(mainWindowBecameReady()));
        QVERIFY(ready.isValid());
        QVERIFY(fixture.show());
        QCOMPARE(ready.count(), 1);
        // A second show is the case that could send the signal again; the count must stay at 1.
        window->hide();
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window, TestTime::scaled(5000)));
        QCOMPARE(ready.count(), 1);
        fixture.close();
    }

    void reachableByName()
    {
        MainWindowFixture fixture;
        MainWindow *window = fixture.open();
        EventLog *log = nullptr;
        QVERIFY(QMetaObject::invokeMethod(window, "eventLog", Qt::DirectConnection,
                                          Q_RETURN_ARG(EventLog *, log)));
        QCOMPARE(log, window->eventLog());
        // A non-null start value that is only compared, never dereferenced: were the window's
        // server null, a call that wrote nothing would still fail the comparison.
        PluginServer *server = reinterpret_cast<PluginServer *>(1);
        QVERIFY(QMetaObject::invokeMethod(window, "pluginServer", Qt::DirectConnection,
                                          Q_RETURN_ARG(PluginServer *, server)));
        QCOMPARE(server, window->pluginServer());
        // Looked up, not called; indexOfSlot gives -1 for an unknown signature, and the message
        // then names it.
        for (const char *slot : {"handleLink(QString)", "onboardingCompleted()",
                                 "attachWordPluginDialog()"})
            QVERIFY2(window->metaObject()->indexOfSlot(slot) >= 0, slot);
        fixture.close();
    }

    // The wizard's imports land in the library the window shows.
    void documentsFromTheWizardJoinTheLibrary()
    {
        MainWindowFixture fixture;
        fixture.addDocument(fixture.personal(), QStringLiteral("Already there"));
        MainWindow *window = fixture.open();
        QVERIFY(fixture.show());
        Document::Pointer imported = Document::create();
        imported->setFieldValue(DocumentEnums::TitleField, QStringLiteral("From the wizard"));
        LibraryGroup *library = window->libraryGroup();
        QVERIFY(library);
        QVERIFY(!library->documents().contains(imported));
        // A direct connection runs the slot before invokeMethod returns, so the library can be
        // checked at once.
        QVERIFY(QMetaObject::invokeMethod(window, "addDocumentsToAllDocuments",
                                          Qt::DirectConnection,
                                          Q_ARG(QList<Document::Pointer>, {imported})));
        QVERIFY(library->documents().contains(imported));
        // One document from before the window opened plus one import: 2 also rules out a double
        // entry.
        QCOMPARE(library->documents().size(), 2);
        fixture.close();
    }
};

CORVANTA_TEST_CLASS(MainWindowStartupTest)

#include "tst_MainWindowStartup.moc"
