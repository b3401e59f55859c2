/*
 * Checks Notification by itself, without a bar around it: what a new one reports, when its setters
 * emit, which receiver an activated link reaches, and what happens to the widgets handed to it.
 * The link tests create a RecordingDesktopOpener before activating anything, so a link shows up
 * either in its opened list or in the offered list of a test handler. The lifetime tests drop the
 * last shared pointer through destroyNotification and watch the widgets through QPointer, which
 * turns null on deletion. Each slot builds its own notification.
 */
#include "common/RecordingDesktopOpener.h"
#include "common/TestRegistry.h"
#include "common/TestTime.h"

#include "ui/links/ExternalLinkHandler.h"
#include "data/GenericLinkHandler.h"
#include "data/Notification.h"

#include <QLabel>
#include <QPointer>
#include <QSignalSpy>
#include <QtTest>

namespace {

// Answers every link with one result and keeps what it was offered.
class NotificationTestLinkHandler : public GenericLinkHandler
{
public:
    using GenericLinkHandler::handle;
    // The using declaration above keeps any other handle overloads of the base class reachable,
    // which this override would otherwise hide.
    Result handle(const CorvantaUrl &link) override
    {
        offered.append(link.sourceString());
        return Handled;
    }

    QStringList offered;
};

// Takes the caller's pointer by reference because it must be the last one: with another owner
// left, reset() would free nothing. No event loop runs between the statements of a test, so
// without the explicit flush the object and its widgets would still be alive when the next check
// runs.
void destroyNotification(Notification::Pointer &notification)
{
    notification.reset();
    // Notification::create frees through deleteLater().
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

} // namespace

class NotificationTest : public QObject
{
    Q_OBJECT

private slots:
    void newNotificationDefaults()
    {
        const Notification::Pointer notification = Notification::create(QStringLiteral("Hi"), true);
        QCOMPARE(notification->text(), QStringLiteral("Hi"));
        QVERIFY(notification->isBusy());
        QVERIFY(notification->icon().isNull());
        QCOMPARE(notification->closeActionText(), QStringLiteral("Close"));
        QVERIFY(notification->actions().isEmpty());
        QVERIFY(notification->widgets().isEmpty());
        QVERIFY(!notification->doNotShowAgainEnabled());
        QVERIFY(!notification->dismissWhenSync());
        QCOMPARE(notification->backgroundColor(), Notification::Yellow);
        QVERIFY(!notification->linkHandler());
    }

    // The setters do not compare with the present value. Both setText calls pass the text the
    // notification already has and still give two signals, and setBusy(false) on an idle
    // notification gives one.
    void setTextAndBusyAnnounceEveryCall()
    {
        const Notification::Pointer notification
                = Notification::create(QStringLiteral("Same"), false);
        QSignalSpy texts(notification.data(), &Notification::textChanged);
        QSignalSpy busy(notification.data(), &Notification::isBusyChanged);
        notification->setText(QStringLiteral("Same"));
        notification->setText(QStringLiteral("Same"));
        notification->setBusy(false);
        QCOMPARE(texts.count(), 2);
        QCOMPARE(texts.at(1).at(0).toString(), QStringLiteral("Same"));
        QCOMPARE(busy.count(), 1);
        QCOMPARE(busy.at(0).at(0).toBool(), false);
    }

    // Ids need not be unique and do not sort the list. A map keyed by id would put 2 first and
    // keep just one of the two entries for 7.
    void actionsKeepTheirOrderAndRepeats()
    {
        const Notification::Pointer notification = Notification::create(QString(), false);
        notification->addAction(7, QStringLiteral("Retry"));
        notification->addAction(2, QStringLiteral("Help"));
        notification->addAction(7, QStringLiteral("Again"));
        const QList<QPair<int, QString>> expected {{7, QStringLiteral("Retry")},
                                                   {2, QStringLiteral("Help")},
                                                   {7, QStringLiteral("Again")}};
        QCOMPARE(notification->actions(), expected);
    }

    // Both calls must return the same shared object. linkHandler() is null for a notification that
    // was given this default, just as for one that was given nothing, so a non-null result means a
    // handler of its own.
    void sharedDefaultHandlerCountsAsNone()
    {
        QCOMPARE(defaultLinkHandler(), defaultLinkHandler());
        QVERIFY(qobject_cast<ExternalLinkHandler *>(defaultLinkHandler().data()));

        const Notification::Pointer notification = Notification::create(QString(), false);
        notification->setLinkHandler(defaultLinkHandler());
        QVERIFY(!notification->linkHandler());

        QSharedPointer<GenericLinkHandler> own(new NotificationTestLinkHandler);
        notification->setLinkHandler(own);
        QCOMPARE(notification->linkHandler(), own);
    }

    void activatedLinkGoesToTheHandler()
    {
        RecordingDesktopOpener desktop;
        const Notification::Pointer notification = Notification::create(
                QStringLiteral("<a href=\"https://example.org/a\">a</a>"), false);
        // The shared pointer made on the next line takes ownership, so this raw pointer may be
        // read only while the notification keeps its copy.
        auto *handler = new NotificationTestLinkHandler;
        notification->setLinkHandler(QSharedPointer<GenericLinkHandler>(handler));
        notification->linkActivated(QStringLiteral("https://example.org/a"));
        QCOMPARE(handler->offered, QStringList {QStringLiteral("https://example.org/a")});
        QVERIFY(desktop.opened.isEmpty());
    }

    // The text is empty, so the link is passed on as it comes, without being looked up in the
    // text.
    void activatedLinkWithoutHandlerGoesToTheDefault()
    {
        RecordingDesktopOpener desktop;
        const Notification::Pointer notification = Notification::create(QString(), false);
        notification->linkActivated(QStringLiteral("https://example.org/b"));
        QCOMPARE(desktop.opened, QList<QUrl> {QUrl(QStringLiteral("https://example.org/b"))});
    }

    void activatedLinkFromARealLabel()
    {
        RecordingDesktopOpener desktop;
        const Notification::Pointer notification = Notification::create(
                QStringLiteral("See <a href=\"https://example.org/c\">the page</a>."), false);
        QLabel label(notification->text());
        label.setTextInteractionFlags(Qt::LinksAccessibleByMouse);
        QObject::connect(&label, &QLabel::linkActivated, notification.data(),
                         &Notification::linkActivated);
        label.show();
        QVERIFY(QTest::qWaitForWindowExposed(&label, TestTime::scaled(5000)));
        // Walk the label until the pointer turns into a hand over the link.
        QPoint onLink;
        // The link starts after the word "See", so its left edge depends on the font. The two
        // extra pixels put the click inside the link instead of on its edge. They also make onLink
        // non-null even for a hit at x = 0, which ends the loop.
        for (int x = 0; x < label.width() && onLink.isNull(); ++x) {
            QTest::mouseMove(&label, QPoint(x, label.height() / 2));
            if (label.cursor().shape() == Qt::PointingHandCursor)
                onLink = QPoint(x + 2, label.height() / 2);
        }
        QVERIFY(!onLink.isNull());
        QTest::mouseClick(&label, Qt::LeftButton, Qt::NoModifier, onLink);
        QTRY_COMPARE(desktop.opened, QList<QUrl> {QUrl(QStringLiteral("https://example.org/c"))});
    }

    void doNotShowAgainNeedsAnObjectName()
    {
        const Notification::Pointer notification = Notification::create(QString(), false);
        // Has to be registered before the call that warns. The test also fails if the message
        // never comes.
        QTest::ignoreMessage(
                QtWarningMsg,
                "Notification object must have a name to support setDoNotShowAgainEnabled()");
        notification->setDoNotShowAgainEnabled(true);
        QVERIFY(!notification->doNotShowAgainEnabled());

        notification->setObjectName(QStringLiteral("monitorHint"));
        notification->setDoNotShowAgainEnabled(true);
        QVERIFY(notification->doNotShowAgainEnabled());
        notification->setDoNotShowAgainEnabled(false);
        QVERIFY(!notification->doNotShowAgainEnabled());
    }

    // Covers both kinds of parentage: loose never gets a parent, while laidOut belongs to view by
    // the time the notification goes. The notification deletes both, and a deleted child takes
    // itself off its parent's list, so view has nothing left to delete.
    void widgetsGoWithTheNotification()
    {
        Notification::Pointer notification = Notification::create(QString(), false);
        QPointer<QWidget> loose = new QLabel(QStringLiteral("loose"));
        QWidget view;
        QPointer<QWidget> laidOut = new QLabel(QStringLiteral("laid out"));
        notification->addWidget(loose);
        notification->addWidget(laidOut);
        laidOut->setParent(&view); // as a view lays it out
        QCOMPARE(notification->widgets(), (QList<QWidget *> {loose, laidOut}));

        destroyNotification(notification);
        QVERIFY(!loose);
        QVERIFY(!laidOut);
        QVERIFY(view.children().isEmpty());
    }

    void widgetsTheViewDeletedAreNotDeletedAgain()
    {
        Notification::Pointer notification = Notification::create(QString(), false);
        // On the heap so that it can be deleted midway, taking its child laidOut along before the
        // notification gets to it.
        auto *view = new QWidget;
        QPointer<QWidget> laidOut = new QLabel(QStringLiteral("laid out"), view);
        QPointer<QWidget> kept = new QLabel(QStringLiteral("kept"));
        notification->addWidget(laidOut);
        notification->addWidget(kept);
        delete view;
        QVERIFY(!laidOut);
        QCOMPARE(notification->widgets(), QList<QWidget *> {kept});

        // Deletes at once: kept is null on the next line although no deferred deletions were
        // flushed. The later destruction then meets an empty list.
        notification->deleteWidgets();
        QVERIFY(!kept);
        QVERIFY(notification->widgets().isEmpty());
        destroyNotification(notification);
    }
};

CORVANTA_TEST_CLASS(NotificationTest)
#include "tst_Notification.moc"
