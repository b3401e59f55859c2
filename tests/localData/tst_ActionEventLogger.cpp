/*
 * Drives ActionEventLogger with real QAction objects and looks at what reaches a FakeEventLog when
 * an action is triggered. Misuse shows up as Qt warnings, which ActionLoggerWarnings collects by
 * replacing the global message handler for as long as it lives. The tests therefore compare two
 * results, the recorded events and the collected warning texts.
 */
#include "common/TestRegistry.h"

#include "localData/ActionEventLogger.h"
#include "localData/FakeEventLog.h"

#include <QtTest>

namespace {

// Collects the warnings logged while it lives.
class ActionLoggerWarnings
{
public:
    // Empties the shared list before installing the handler, so each collector starts from
    // nothing. A second collector created while one is alive would wipe the first one's messages.
    ActionLoggerWarnings()
    {
        s_messages.clear();
        m_previous = qInstallMessageHandler(&ActionLoggerWarnings::handle);
    }
    // Puts the earlier handler back, so collectors have to be destroyed in the reverse order of
    // their creation.
    ~ActionLoggerWarnings() { qInstallMessageHandler(m_previous); }

    QStringList messages() const { return s_messages; }

private:
    // Qt takes a plain function pointer here, which is why this method and its list are static.
    // Messages are not passed on to the previous handler, so everything but warnings is dropped
    // while a collector lives.
    static void handle(QtMsgType type, const QMessageLogContext &, const QString &message)
    {
        if (type == QtWarningMsg)
            s_messages.append(message);
    }

    static QStringList s_messages;
    QtMessageHandler m_previous;
};

QStringList ActionLoggerWarnings::s_messages;

const QString actionRegisteredTwiceWarning = QStringLiteral(
        "EventLogAction::setLocationTypePair: Attempting to register an action twice for Logging!");
const QString actionNotRegisteredWarning = QStringLiteral(
        "EventLogAction::unregisterAction: unregistering an action that has not been added!");

} // namespace

class ActionEventLoggerTest : public QObject
{
    Q_OBJECT

private slots:
    // The second registration only causes a warning: the event still carries the location and type
    // given first. Its Action value is the object name "syncAction", not the visible text "Sync".
    void triggerRecordsTheFirstRegistration()
    {
        FakeEventLog log;
        ActionEventLogger logger(QStringLiteral("logger"), nullptr);
        logger.setEventLog(&log);
        QAction action(QStringLiteral("Sync"), nullptr);
        action.setObjectName(QStringLiteral("syncAction"));
        {
            ActionLoggerWarnings warnings;
            logger.registerAction(&action, QStringLiteral("MainWindow"), Event::UserInteraction);
            logger.registerAction(&action, QStringLiteral("Toolbar"), Event::ToolBarAction);
            QCOMPARE(warnings.messages(), QStringList {actionRegisteredTwiceWarning});
        }
        action.trigger();
        QCOMPARE(log.count(), 1);
        Event expected(Event::UserInteraction);
        expected.set(Event::Action, QStringLiteral("syncAction"))
                .set(Event::Location, QStringLiteral("MainWindow"))
                .set(Event::Method, QStringLiteral("Unverified"));
        QVERIFY(log.fetchEvent(0) == expected);
    }

    void nothingWithoutALog()
    {
        ActionEventLogger logger;
        QAction action(nullptr);
        logger.registerAction(&action, QStringLiteral("Menu"), Event::UserInteraction);
        // Installed after the registration, so it judges the trigger alone.
        ActionLoggerWarnings warnings;
        action.trigger();
        QVERIFY(warnings.messages().isEmpty());
        QCOMPARE(logger.eventLog(), nullptr);
    }

    // A null action and the type NoTypeSet are both skipped without a warning, unlike a double
    // registration.
    void ignoredRegistrations()
    {
        FakeEventLog log;
        ActionEventLogger logger;
        logger.setEventLog(&log);
        QAction action(nullptr);
        ActionLoggerWarnings warnings;
        logger.registerAction(nullptr, QStringLiteral("Menu"), Event::UserInteraction);
        logger.registerAction(&action, QStringLiteral("Menu"), Event::NoTypeSet);
        logger.unregisterAction(nullptr);
        action.trigger();
        QCOMPARE(log.count(), 0);
        QVERIFY(warnings.messages().isEmpty());
    }

    void unregistering()
    {
        FakeEventLog log;
        ActionEventLogger logger;
        logger.setEventLog(&log);
        QAction action(nullptr);
        ActionLoggerWarnings warnings;
        logger.unregisterAction(&action);
        QCOMPARE(warnings.messages(), QStringList {actionNotRegisteredWarning});

        logger.registerAction(&action, QStringLiteral("Menu"), Event::UserInteraction);
        logger.unregisterAction(&action);
        action.trigger();
        QCOMPARE(log.count(), 0);
        // Registering again after removal is no double registration.
        logger.registerAction(&action, QStringLiteral("Menu"), Event::UserInteraction);
        action.trigger();
        QCOMPARE(log.count(), 1);
        // Still the one warning from the first unregisterAction call; the later steps added none.
        QCOMPARE(warnings.messages().size(), 1);
    }
};

CORVANTA_TEST_CLASS(ActionEventLoggerTest)
#include "tst_ActionEventLogger.moc"
