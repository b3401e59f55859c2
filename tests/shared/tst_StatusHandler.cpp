/*
 * Checks the stack of status texts behind StatusHandler::instance(), where the newest text is the
 * current one and pop() brings back the text beneath it. The instance is shared by the whole
 * process, so init() deletes it before each case. Each spy is therefore created inside its case,
 * on the new instance and before the first push.
 */
#include "common/TestRegistry.h"

#include <QSignalSpy>
#include <QtTest>

#include "shared/eventloop/StatusHandler.h"
#include "shared/eventloop/StatusMessage.h"

class StatusHandlerTest : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        // Every case starts from an empty stack.
        delete StatusHandler::instance();
    }

    void popShowsTheTextBelow()
    {
        QSignalSpy changed(StatusHandler::instance(), &StatusHandler::statusChanged);
        StatusHandler::push(QStringLiteral("Opening library"));
        StatusHandler::push(QStringLiteral("Repairing"));
        StatusHandler::pop();
        QCOMPARE(changed.last().first().toString(), QStringLiteral("Opening library"));
        StatusHandler::pop();
        QCOMPARE(changed.last().first().toString(), QString());
        // Two pushes and two pops give one signal each; the pop that empties the stack announces
        // an empty text.
        QCOMPARE(changed.count(), 4);
    }

    void emptyStackIgnoresPopAndReplace()
    {
        QSignalSpy changed(StatusHandler::instance(), &StatusHandler::statusChanged);
        StatusHandler::pop();
        StatusHandler::replace(QStringLiteral("nothing to replace"));
        QCOMPARE(changed.count(), 0);
        QCOMPARE(StatusHandler::instance()->currentStatus(), QString());
    }

    void messageLastsForItsScope()
    {
        QSignalSpy changed(StatusHandler::instance(), &StatusHandler::statusChanged);
        StatusHandler::push(QStringLiteral("Starting"));
        {
            // The object pushes its text when created and pops it when the scope ends.
            StatusMessage message(QStringLiteral("Upgrading database"));
            QCOMPARE(StatusHandler::instance()->currentStatus(),
                     QStringLiteral("Upgrading database"));
            // Replacing swaps the top entry without adding one, so the single pop at the end of
            // the scope still uncovers "Starting".
            StatusHandler::replace(QStringLiteral("Upgrading database: step 2"));
            QCOMPARE(changed.last().first().toString(),
                     QStringLiteral("Upgrading database: step 2"));
        }
        QCOMPARE(StatusHandler::instance()->currentStatus(), QStringLiteral("Starting"));
        QCOMPARE(changed.last().first().toString(), QStringLiteral("Starting"));
    }

    void newInstanceAfterDeletion()
    {
        QPointer<StatusHandler> first = StatusHandler::instance();
        StatusHandler::push(QStringLiteral("kept?"));
        delete first;
        QVERIFY(StatusHandler::instance());
        // The text is compared rather than the address, because a new object may be given the
        // address of the deleted one.
        QCOMPARE(StatusHandler::instance()->currentStatus(), QString());
    }
};

CORVANTA_TEST_CLASS(StatusHandlerTest)
#include "tst_StatusHandler.moc"
