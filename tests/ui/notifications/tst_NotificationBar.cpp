/*
 * Drives a NotificationBar in a window that is really shown and checks how it opens, swaps
 * notifications, flashes, times out and closes; the last slot paints a NotificationPanel without a
 * bar. The bar tests build a BarFixture, wait until its window is exposed, and add the first
 * notification through addAndOpen when they need an open bar, or straight through the bar when
 * timing or an immediate result matters. Child widgets are looked up by object name, so a renamed
 * child makes a lookup return null. Waiting limits go through TestTime::scaled, whereas the delays
 * that the timing tests measure are plain milliseconds.
 */
#include "common/TestRegistry.h"
#include "common/TestTime.h"

#include "ui/notifications/NotificationBar.h"
#include "ui/notifications/NotificationPanel.h"
#include "ui/widgets/CompactLabel.h"
#include "ui/widgets/Throbber.h"
#include "ui/widgets/ThrobberWidget.h"

#include <QElapsedTimer>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTextDocument>
#include <QTimer>
#include <QVBoxLayout>
#include <QtTest>

// Notes the links its text hands it.
class BarLinkRecordingNotification : public Notification
{
    Q_OBJECT

public:
    using Notification::Notification;
    QStringList links;

public slots:
    // Does not call the base class, so the link goes to no handler and stays inside the test.
    void linkActivated(const QString &location) override { links.append(location); }
};

class NotificationBarTest : public QObject
{
    Q_OBJECT

    // A pane with the bar at its top and a label under it.
    struct BarFixture
    {
        QWidget window;
        // Owned by window. A test may still delete it early, because a destroyed child leaves its
        // parent's list and is not deleted a second time.
        NotificationBar *bar;
        QLabel *below;

        BarFixture()
        {
            auto *layout = new QVBoxLayout(&window);
            // Without margins and spacing, below->y() equals the height of the bar, and is 0 when
            // the bar is closed. The tests read the effect of a slide on the layout from that.
            layout->setContentsMargins(0, 0, 0, 0);
            layout->setSpacing(0);
            bar = new NotificationBar(&window);
            below = new QLabel(QStringLiteral("documents"), &window);
            layout->addWidget(bar);
            layout->addWidget(below);
            // Takes up the spare height of the window, so that the layout does not spread it over
            // the bar and the label.
            layout->addStretch();
            window.resize(500, 300);
            window.show();
        }

        // Treats every push button in the bar except the close button as an action button.
        // findChildren ignores visibility, so hidden spare buttons are in the list too, which
        // fewerActionsHideTheSpareButtons relies on.
        QList<QPushButton *> actionButtons() const
        {
            QList<QPushButton *> buttons;
            for (QPushButton *button : bar->findChildren<QPushButton *>()) {
                if (button->objectName() != QLatin1String("notificationBarCloseButton"))
                    buttons.append(button);
            }
            return buttons;
        }

        QPushButton *closeButton() const
        {
            return bar->findChild<QPushButton *>(QStringLiteral("notificationBarCloseButton"));
        }

        QString shownText() const
        {
            return bar->findChild<CompactLabel *>(QStringLiteral("notificationBarTextLabel"))
                    ->text();
        }

        // Adds the notification and waits until the bar is open.
        bool addAndOpen(const Notification::Pointer &notification)
        {
            // Created before the notification is added so that the signal cannot slip past. The
            // height is polled afterwards because a layout may apply the new size only in a later
            // event. The result is false if either wait runs out. The tests call this just for the
            // first notification of a closed bar.
            QSignalSpy finished(bar, &SlidingContainerWidget::slideFinished);
            bar->addNotification(notification);
            return finished.wait(TestTime::scaled(20000))
                    && TestTime::waitFor([this] { return bar->height() > 0; });
        }
    };

    static Notification::Pointer barNotice(const QString &text)
    {
        return Notification::create(text, false);
    }

private slots:
    void aSecondNotificationReplacesTheFirstWithoutClosingIt()
    {
        BarFixture f;
        QVERIFY(QTest::qWaitForWindowExposed(&f.window, TestTime::scaled(5000)));
        QCOMPARE(f.bar->height(), 0);
        auto first = barNotice(QStringLiteral("first"));
        auto second = barNotice(QStringLiteral("second"));
        QSignalSpy firstClosed(first.data(), &Notification::closed);
        QVERIFY(f.addAndOpen(first));
        QCOMPARE(f.below->y(), f.bar->height());
        QSignalSpy barClosed(f.bar, &SlidingContainerWidget::closed);
        // The swap takes effect within the call: the checks that follow read the new notification
        // and its text without waiting, and neither the old notification nor the bar reports being
        // closed.
        f.bar->addNotification(second);
        QCOMPARE(f.bar->currentNotification(), second);
        QCOMPARE(f.shownText(), QStringLiteral("second"));
        QCOMPARE(firstClosed.count(), 0);
        QCOMPARE(barClosed.count(), 0);
        QVERIFY(f.bar->contentsVisible());

        // The bar follows the shown notification's text, not the old one's.
        first->setText(QStringLiteral("stale"));
        second->setText(QStringLiteral("updated"));
        QTRY_COMPARE(f.shownText(), QStringLiteral("updated"));
    }

    void flashesOnlyWhenReplacing_data()
    {
        QTest::addColumn<bool>("flashing");
        QTest::addColumn<bool>("replacing");
        // Milliseconds from adding the second notification to each moment the highlight comes on.
        // An empty list means that it never does.
        QTest::addColumn<QList<int>>("highlightStarts");
        QTest::newRow("flashing, replacing") << true << true << QList<int> {500, 1500};
        QTest::newRow("flashing off") << false << true << QList<int> {};
        QTest::newRow("first into a closed bar") << true << false << QList<int> {};
    }

    void flashesOnlyWhenReplacing()
    {
        QFETCH(bool, flashing);
        QFETCH(bool, replacing);
        QFETCH(QList<int>, highlightStarts);
        BarFixture f;
        QVERIFY(QTest::qWaitForWindowExposed(&f.window, TestTime::scaled(5000)));
        f.bar->setFlashingEnabled(flashing);
        // Opens the bar before the clock starts, so the first slide does not count towards the
        // measured times.
        if (replacing)
            QVERIFY(f.addAndOpen(barNotice(QStringLiteral("first"))));

        // Samples the flash state and the colour at the bar's left margin.
        QList<int> starts;
        QList<QColor> highlightedColours;
        QList<QColor> normalColours;
        bool wasFlashing = false;
        QElapsedTimer clock;
        QTimer sampler;
        sampler.setInterval(10);
        connect(&sampler, &QTimer::timeout, [&] {
            const bool now = f.bar->isFlashing();
            // Records only the change from off to on. One flash spans many samples 10 ms apart but
            // must add a single entry.
            if (now && !wasFlashing)
                starts.append(int(clock.elapsed()));
            wasFlashing = now;
            // While the bar is still sliding in, there is too little of it to sample a colour
            // from. The flash state has been recorded by then, so a flash during the slide would
            // still be noticed.
            if (f.bar->height() < 10)
                return;
            const QColor colour = f.bar->grab().toImage().pixelColor(2, f.bar->height() / 2);
            (now ? highlightedColours : normalColours).append(colour);
        });
        // Started ahead of the sampler, whose callback reads it.
        clock.start();
        f.bar->addNotification(barNotice(QStringLiteral("second")));
        sampler.start();
        // Long enough for the latest accepted second start, just under 1750 ms, and for that flash
        // to end, since the bar must no longer be flashing afterwards.
        QTest::qWait(2300);
        sampler.stop();

        // Comes before the loop, which uses one index for both lists.
        QCOMPARE(starts.size(), highlightStarts.size());
        // Both bounds are exclusive: a start expected at 500 ms passes from 421 to 749, and one
        // expected at 1500 ms from 1421 to 1749.
        for (int i = 0; i < starts.size(); ++i) {
            // The bar's coarse timer may run 5 % early, and late on a busy
            // machine.
            QVERIFY2(starts.at(i) > highlightStarts.at(i) - 80
                             && starts.at(i) < highlightStarts.at(i) + 250,
                     qPrintable(QStringLiteral("highlighted at %1 ms").arg(starts.at(i))));
        }
        QVERIFY(!f.bar->isFlashing());
        const QColor highlight = f.bar->palette().color(QPalette::Highlight);
        for (const QColor &colour : highlightedColours)
            QCOMPARE(colour, highlight);
        // Without a sample the loop below would check nothing and still pass.
        QVERIFY(!normalColours.isEmpty());
        for (const QColor &colour : normalColours) {
            // The yellow background, never the highlight.
            QVERIFY(colour != highlight);
            // A range, not one exact colour. The top colour that the panel test expects, about
            // 255, 243, 181, lies within it.
            QVERIFY(colour.red() > 240 && colour.green() > 220 && colour.blue() < 200);
        }
        // The same guard for the highlighted samples, needed only in the row that expects flashes.
        if (!highlightStarts.isEmpty())
            QVERIFY(!highlightedColours.isEmpty());
    }

    // The second notification arrives at 2000 ms and restarts the 3000 ms delay, so the bar should
    // close near 5000 ms. Had the delay kept running from the first one, it would have closed near
    // 3000 ms.
    void autoDismissCountsFromTheLastNotification()
    {
        BarFixture f;
        QVERIFY(QTest::qWaitForWindowExposed(&f.window, TestTime::scaled(5000)));
        f.bar->setAutoDismissDelay(3000);
        auto first = barNotice(QStringLiteral("first"));
        auto second = barNotice(QStringLiteral("second"));
        QSignalSpy firstClosed(first.data(), &Notification::closed);
        QSignalSpy secondClosed(second.data(), &Notification::closed);
        QSignalSpy barClosed(f.bar, &SlidingContainerWidget::closed);
        QElapsedTimer clock;
        clock.start();
        f.bar->addNotification(first);
        // Precise timers keep the test's own moments exact, so the tolerance below is left to the
        // bar's timer. Both callbacks capture locals by reference; with f.bar as their context
        // they are dropped once the bar is gone, which covers a test that returns early.
        QTimer::singleShot(2000, Qt::PreciseTimer, f.bar, [&] { f.bar->addNotification(second); });
        // Well after the first notification's 3000 ms, coarse as they are.
        bool openAt3500 = false;
        QTimer::singleShot(3500, Qt::PreciseTimer, f.bar,
                           [&] { openAt3500 = f.bar->contentsVisible(); });

        QVERIFY(barClosed.wait(TestTime::scaled(6000)));
        // The lower bound is 2000 + 3000, less 150 for a timer that runs 5 % early, less 10 to
        // spare: 4840 ms. Only the 860 ms above it are scaled, because a slow machine makes the
        // timer late, not early.
        const qint64 closedAt = clock.elapsed();
        // The bar's coarse timer may run 5 % early, and late on a busy machine.
        QVERIFY2(closedAt >= 4840 && closedAt < 4840 + TestTime::scaled(860),
                 qPrintable(QStringLiteral("closed at %1 ms").arg(closedAt)));
        QVERIFY(openAt3500);
        // Being replaced is not being closed, so the one closed signal belongs to the notification
        // shown at the end.
        QCOMPARE(firstClosed.count(), 0);
        QCOMPARE(secondClosed.count(), 1);
        QCOMPARE(secondClosed.first().first().value<Notification::CloseReason>(),
                 Notification::Dismissed);
        QVERIFY(f.bar->currentNotification().isNull());
    }

    void anActionButtonTriggersThenDismisses()
    {
        BarFixture f;
        QVERIFY(QTest::qWaitForWindowExposed(&f.window, TestTime::scaled(5000)));
        auto notification = barNotice(QStringLiteral("Sync failed"));
        notification->addAction(7, QStringLiteral("Retry"));
        notification->addAction(9, QStringLiteral("Details"));
        auto *extra = new QLabel(QStringLiteral("3 of 5"));
        notification->addWidget(extra);
        // Both signals write to one list, so the comparison below also checks their order:
        // triggered comes first, with the id of the clicked action, and closed follows.
        QStringList heard;
        connect(notification.data(), &Notification::triggered,
                [&](int id) { heard << QStringLiteral("triggered %1").arg(id); });
        connect(notification.data(), &Notification::closed, [&](Notification::CloseReason reason) {
            heard << QStringLiteral("closed %1").arg(int(reason));
        });
        QVERIFY(f.addAndOpen(notification));
        const QList<QPushButton *> buttons = f.actionButtons();
        QCOMPARE(buttons.size(), 2);
        QCOMPARE(buttons.at(1)->text(), QStringLiteral("Details"));
        // The notification's own widget sits in the bar before the buttons.
        QVERIFY(f.bar->isAncestorOf(extra));
        QVERIFY(extra->isVisible());
        QVERIFY(extra->x() < buttons.at(0)->x());
        QTest::mouseClick(buttons.at(1), Qt::LeftButton);
        QCOMPARE(heard, (QStringList {QStringLiteral("triggered 9"), QStringLiteral("closed 0")}));
        // Checked right after the click, with no wait: the bar counts as closed and has let go of
        // its notification before any slide up could have finished.
        QVERIFY(!f.bar->contentsVisible());
        QVERIFY(f.bar->currentNotification().isNull());
    }

    void closeButtonClosesAndRollsUp()
    {
        BarFixture f;
        QVERIFY(QTest::qWaitForWindowExposed(&f.window, TestTime::scaled(5000)));
        auto notification = barNotice(QStringLiteral("Done"));
        notification->setCloseActionText(QStringLiteral("OK"));
        QSignalSpy closed(notification.data(), &Notification::closed);
        QVERIFY(f.addAndOpen(notification));
        QCOMPARE(f.closeButton()->text(), QStringLiteral("OK"));
        // Created only now so that the slideFinished of the opening is not taken for that of the
        // closing.
        QSignalSpy finished(f.bar, &SlidingContainerWidget::slideFinished);
        QTest::mouseClick(f.closeButton(), Qt::LeftButton);
        // The notification hears of the close during the click itself, while the bar is still
        // collapsing. Only the height and the position of the label have to be waited for.
        QCOMPARE(closed.count(), 1);
        QCOMPARE(closed.first().first().value<Notification::CloseReason>(),
                 Notification::CloseButtonClicked);
        QVERIFY(f.bar->isCollapsing());
        QVERIFY(finished.wait(TestTime::scaled(20000)));
        QTRY_COMPARE(f.bar->height(), 0);
        QCOMPARE(f.below->y(), 0);
        // The text stays for the slide up.
        QCOMPARE(f.shownText(), QStringLiteral("Done"));
    }

    void fewerActionsHideTheSpareButtons()
    {
        BarFixture f;
        QVERIFY(QTest::qWaitForWindowExposed(&f.window, TestTime::scaled(5000)));
        auto four = barNotice(QStringLiteral("four"));
        for (int id = 1; id <= 4; ++id)
            four->addAction(id, QStringLiteral("Action %1").arg(id));
        QVERIFY(f.addAndOpen(four));
        const QList<QPushButton *> made = f.actionButtons();
        QCOMPARE(made.size(), 4);
        // Guarded pointers, because the point is that the spare buttons are hidden and not
        // deleted. A plain pointer could not show the difference.
        QPointer<QPushButton> third = made.at(2);
        QPointer<QPushButton> fourth = made.at(3);

        auto two = barNotice(QStringLiteral("two"));
        two->addAction(20, QStringLiteral("Open"));
        two->addAction(21, QStringLiteral("Ignore"));
        QSignalSpy triggered(two.data(), &Notification::triggered);
        f.bar->addNotification(two);
        // The same four buttons in the same order: the bar reuses them for the new actions and
        // neither creates nor deletes one.
        QCOMPARE(f.actionButtons(), made);
        QVERIFY(made.at(0)->isVisible());
        QVERIFY(made.at(1)->isVisible());
        QCOMPARE(made.at(0)->text(), QStringLiteral("Open"));
        QCOMPARE(made.at(1)->text(), QStringLiteral("Ignore"));
        QVERIFY(!third.isNull() && !fourth.isNull());
        QVERIFY(third->isHidden());
        QVERIFY(fourth->isHidden());
        // The close button comes after the buttons.
        QTRY_VERIFY(f.closeButton()->x() > made.at(1)->x());
        // This button stood for action 2 of the first notification. One signal with id 21 shows
        // that it now sends the id of the new action.
        QTest::mouseClick(made.at(1), Qt::LeftButton);
        QCOMPARE(triggered.count(), 1);
        QCOMPARE(triggered.first().first().toInt(), 21);
    }

    void busyShowsTheSpinnerAndAnIconItsPlace()
    {
        BarFixture f;
        QVERIFY(QTest::qWaitForWindowExposed(&f.window, TestTime::scaled(5000)));
        auto *throbber
                = f.bar->findChild<ThrobberWidget *>(QStringLiteral("notificationBarThrobber"));
        auto *icon = f.bar->findChild<QLabel *>(QStringLiteral("notificationBarIconLabel"));
        // The names must match those set in the bar; a missing child would otherwise be
        // dereferenced below.
        QVERIFY(throbber && icon);
        auto busy = Notification::create(QStringLiteral("Loading"), true);
        QVERIFY(f.addAndOpen(busy));
        QVERIFY(throbber->isVisible());
        QVERIFY(throbber->throbber()->isActive());
        QVERIFY(icon->isHidden());
        // Changes the notification while it is shown, so the bar must react to its signal. The
        // spinner has to stop as well as disappear, or it would go on animating unseen.
        busy->setBusy(false);
        QTRY_VERIFY(throbber->isHidden());
        QVERIFY(!throbber->throbber()->isActive());

        QPixmap red(22, 22);
        red.fill(Qt::red);
        // Built through the constructor to pass an icon, which Notification::create does not take
        // in the calls used here.
        auto withIcon
                = QSharedPointer<Notification>::create(QIcon(red), QStringLiteral("Hi"), false);
        f.bar->addNotification(withIcon);
        QVERIFY(icon->isVisible());
        QCOMPARE(icon->pixmap(Qt::ReturnByValue).size(), QSize(22, 22));
        QVERIFY(throbber->isHidden());
    }

    void linksOfTheTextGoToTheShownNotification()
    {
        BarFixture f;
        QVERIFY(QTest::qWaitForWindowExposed(&f.window, TestTime::scaled(5000)));
        // Both notifications get the same text, so the click hits a link whichever of them the bar
        // follows, and only the receiver tells them apart.
        const QString text = QStringLiteral("<a href=\"corvanta://sync\">Sync now</a>");
        auto first = QSharedPointer<BarLinkRecordingNotification>::create(QIcon(), text, false);
        auto second = QSharedPointer<BarLinkRecordingNotification>::create(QIcon(), text, false);
        QVERIFY(f.addAndOpen(first));
        f.bar->addNotification(second);
        auto *label = f.bar->findChild<CompactLabel *>(QStringLiteral("notificationBarTextLabel"));
        // The link starts the text at the label's left edge.
        const QPoint link(3, label->height() / 2);
        QTest::mouseMove(label, link);
        QTest::mouseClick(label, Qt::LeftButton, Qt::NoModifier, link);
        QCOMPARE(second->links, QStringList {QStringLiteral("corvanta://sync")});
        QVERIFY(first->links.isEmpty());

        // A bar that goes away releases its notification without closing it.
        QSignalSpy closed(second.data(), &Notification::closed);
        delete f.bar;
        QCOMPARE(closed.count(), 0);
        // Does not keep the object alive. After the test gives up its own reference, this is null
        // only if the deleted bar left no other strong reference behind.
        QWeakPointer<BarLinkRecordingNotification> released = second;
        second.reset();
        QVERIFY(released.isNull());
    }

    // Quotes escaped into a text without tags still read as quotes.
    void textIsShownAsRichText()
    {
        BarFixture f;
        QVERIFY(QTest::qWaitForWindowExposed(&f.window, TestTime::scaled(5000)));
        QVERIFY(f.addAndOpen(Notification::create(
                QStringLiteral("Showing documents tagged &quot;b&quot; &amp; c"), false)));
        auto *label = f.bar->findChild<CompactLabel *>(QStringLiteral("notificationBarTextLabel"));
        // Compares the text after the entities have been decoded. A label that took the string as
        // plain text would show them as they are written.
        QCOMPARE(label->document()->toPlainText(),
                 QStringLiteral("Showing documents tagged \"b\" & c"));
    }

    void dismissingAnEmptyBarDoesNothing()
    {
        BarFixture f;
        QVERIFY(QTest::qWaitForWindowExposed(&f.window, TestTime::scaled(5000)));
        QSignalSpy started(f.bar, &SlidingContainerWidget::slideStarted);
        QSignalSpy closed(f.bar, &SlidingContainerWidget::closed);
        // There is no current notification yet, so neither a slide nor a closed signal may follow.
        f.bar->dismissNotification();
        QCOMPARE(started.count(), 0);
        QCOMPARE(closed.count(), 0);
        QVERIFY(!f.bar->contentsVisible());

        // Nor does a second dismissal after the first.
        auto notification = barNotice(QStringLiteral("once"));
        QSignalSpy notificationClosed(notification.data(), &Notification::closed);
        f.bar->addNotification(notification);
        // Comes straight after adding, without waiting for the bar to open, and still counts as a
        // full close. The spy on the bar stood at 0 until here, so its final count of 1 comes from
        // this call alone.
        f.bar->dismissNotification();
        f.bar->dismissNotification();
        QCOMPARE(notificationClosed.count(), 1);
        QCOMPARE(closed.count(), 1);
    }

    void panelPaintsTheYellowBackgroundWithABottomLine()
    {
        QWidget window;
        auto *layout = new QVBoxLayout(&window);
        auto *panel = new NotificationPanel(&window);
        // Fixes the coordinates used below: row 0 is the top, row 29 the last one, and column 60
        // lies in the middle, away from the side edges.
        panel->setFixedSize(120, 30);
        layout->addWidget(panel);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window, TestTime::scaled(5000)));
        QCOMPARE(panel->palette().color(QPalette::Active, QPalette::WindowText),
                 QColor(34, 34, 34));
        // The disabled text colour equals the active one, so the text does not turn grey on the
        // yellow background when the panel is disabled.
        QCOMPARE(panel->palette().color(QPalette::Disabled, QPalette::WindowText),
                 QColor(34, 34, 34));
        const QImage image = panel->grab().toImage();
        // The bottom line must match exactly, whereas the background above it may be off by
        // rounding: the top row passes with red from 254, green from 241 to 245 and blue from 179
        // to 183.
        QCOMPARE(image.pixelColor(60, 29), QColor(191, 191, 191));
        const QColor top = image.pixelColor(60, 0);
        QVERIFY(qAbs(top.red() - 255) <= 1 && qAbs(top.green() - 243) <= 2
                && qAbs(top.blue() - 181) <= 2);
    }
};

CORVANTA_TEST_CLASS(NotificationBarTest)
#include "tst_NotificationBar.moc"
