/*
 * Puts the find bar and the image button through what a user sees: texts, enabled buttons, emitted
 * signals, geometry and painted pixels. Tests of the bar build a fresh fixture and call open()
 * before relying on its contents, since the bar is reached through a slide that runs in the event
 * loop. Signal spies are attached just before the action under test, so their counts leave out the
 * set-up. The image button test needs no bar and works on a plain window of its own.
 */
#include "common/TestRegistry.h"
#include "common/TestTime.h"

#include "pdfViewer/FindPreviousNextWidget.h"
#include "pdfViewer/PushButton.h"
#include "ui/widgets/ImageButton.h"

#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QtTest>

class FindPreviousNextWidgetTest : public QObject
{
    Q_OBJECT

    // A shown viewer stand-in (a scroll area) with the bar as its child.
    struct FindBarFixture
    {
        // Owns the bar through Qt's parent-child relation, so the fixture needs no delete.
        QScrollArea viewer;
        FindPreviousNextWidget *bar;

        FindBarFixture()
        {
            // The width test starts from this 480.
            viewer.resize(480, 300);
            bar = new FindPreviousNextWidget(&viewer);
            viewer.show();
        }

        // Compares the whole caption, case included; a changed caption gives null here.
        QPushButton *button(const QString &text) const
        {
            const QList<QPushButton *> buttons = bar->findChildren<QPushButton *>();
            for (QPushButton *button : buttons) {
                if (button->text() == text)
                    return button;
            }
            return nullptr;
        }
        // findChild searches recursively and returns one hit, so this accessor and the next rely
        // on the bar holding a single child of each type.
        QLabel *label() const { return bar->findChild<QLabel *>(); }
        ImageButton *closeButton() const { return bar->findChild<ImageButton *>(); }

        bool open()
        {
            // The spy has to exist before the slide starts. wait() succeeds only for a signal that
            // arrives while it is waiting, so the slide must end from the event loop, not inside
            // slideDown(). The height is polled afterwards because the signal alone does not prove
            // that the new geometry has been applied.
            QSignalSpy finished(bar, &SlidingContainerWidget::slideFinished);
            bar->slideDown();
            return finished.wait(TestTime::scaled(20000))
                    && TestTime::waitFor([this] { return bar->height() > 0; });
        }
    };

private slots:
    // The index counts from zero and the text from one: index 4 of 12 reads "match 5 of 12".
    void matchStateShowsTextAndButtons_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<int>("count");
        QTest::addColumn<QString>("query");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("enabled");
        QTest::newRow("nothing searched") << 0 << 0 << QString() << "No matches" << false;
        QTest::newRow("no match") << 0 << 0 << "cell"
                                  << "No matches for the phrase 'cell'" << false;
        QTest::newRow("fifth of twelve") << 4 << 12 << "cell"
                                         << "Showing match 5 of 12" << true;
        // Text and buttons follow different conditions: a count of -3 still gets the counting
        // text, with 2 + 1 = 3, but leaves the buttons disabled.
        QTest::newRow("negative count") << 2 << -3 << "cell"
                                        << "Showing match 3 of -3" << false;
    }

    void matchStateShowsTextAndButtons()
    {
        QFETCH(int, index);
        QFETCH(int, count);
        QFETCH(QString, query);
        QFETCH(QString, text);
        QFETCH(bool, enabled);
        FindBarFixture f;
        QVERIFY(f.open());
        // From the opposite state, so that every button has to change.
        f.bar->setMatchState(enabled ? 0 : 1, enabled ? 0 : 3, QStringLiteral("x"));
        // Attached after the opposite state was set, so that call is not counted.
        QSignalSpy changed(f.bar, &FindPreviousNextWidget::matchStateChanged);

        f.bar->setMatchState(index, count, query);
        QCOMPARE(changed.count(), 1);
        QCOMPARE(f.label()->text(), text);
        QCOMPARE(f.button(QStringLiteral("Previous"))->isEnabled(), enabled);
        QCOMPARE(f.button(QStringLiteral("Next"))->isEnabled(), enabled);
        QCOMPARE(f.bar->matchIndex(), index);
        QCOMPARE(f.bar->matchCount(), count);
        QCOMPARE(f.bar->query(), query);
        // The same state again is announced again.
        f.bar->setMatchState(index, count, query);
        QCOMPARE(changed.count(), 2);
    }

    void previousAndNextClicksAskForTheirMatch()
    {
        FindBarFixture f;
        QVERIFY(f.open());
        // The middle one of three matches, with a neighbour in both directions.
        f.bar->setMatchState(1, 3, QStringLiteral("cell"));
        QSignalSpy previous(f.bar, &FindPreviousNextWidget::findPrevious);
        QSignalSpy next(f.bar, &FindPreviousNextWidget::findNext);

        QTest::mouseClick(f.button(QStringLiteral("Next")), Qt::LeftButton);
        QCOMPARE(next.count(), 1);
        // The other signal is checked after both clicks, so swapped connections would fail.
        QCOMPARE(previous.count(), 0);
        QTest::mouseClick(f.button(QStringLiteral("Previous")), Qt::LeftButton);
        QCOMPARE(previous.count(), 1);
        QCOMPARE(next.count(), 1);

        // Without matches the buttons take no clicks.
        f.bar->setMatchState(0, 0, QStringLiteral("cell"));
        QTest::mouseClick(f.button(QStringLiteral("Next")), Qt::LeftButton);
        // Still the 1 from the first click, as the spies add up over the whole test.
        QCOMPARE(next.count(), 1);
    }

    void closeButtonRollsTheBarUp()
    {
        FindBarFixture f;
        QVERIFY(f.open());
        const int openHeight = f.bar->height();
        QSignalSpy closeClicked(f.bar, &FindPreviousNextWidget::closeClicked);
        QSignalSpy closed(f.bar, &SlidingContainerWidget::closed);
        QSignalSpy finished(f.bar, &SlidingContainerWidget::slideFinished);

        // The click is handled before mouseClick() returns, so the checks up to wait() see the
        // very start of the roll-up: both signals are out and the contents hidden, while the
        // height is still the open one.
        QTest::mouseClick(f.closeButton(), Qt::LeftButton);
        QCOMPARE(closeClicked.count(), 1);
        QCOMPARE(closed.count(), 1);
        QVERIFY(!f.bar->contentsVisible());
        QVERIFY(f.bar->isCollapsing());
        QCOMPARE(f.bar->height(), openHeight);

        QVERIFY(finished.wait(TestTime::scaled(20000)));
        QCOMPARE(f.bar->expansionProportion(), 0.0);
        // Retried, because the height may reach 0 only after slideFinished.
        QTRY_COMPARE(f.bar->height(), 0);
        // The end of the slide must not announce closing a second time.
        QCOMPARE(closeClicked.count(), 1);
        QCOMPARE(closed.count(), 1);
    }

    void followsTheViewersWidthClearOfItsScrollBar()
    {
        FindBarFixture f;
        QVERIFY(QTest::qWaitForWindowExposed(&f.viewer, TestTime::scaled(5000)));
        QVERIFY(f.open());
        QCOMPARE(f.bar->width(), 480);
        const int height = f.bar->height();

        f.viewer.resize(640, 320);
        // At once, not after a later layout pass.
        QCOMPARE(f.bar->width(), 640);
        // The inner widget is checked too, since the bar could grow while its contents keep the
        // old width.
        QCOMPARE(f.bar->centralWidget()->width(), 640);
        QCOMPARE(f.bar->height(), height);

        // Delivers pending layout requests, so that the close button has its final place before it
        // is measured.
        QCoreApplication::processEvents();
        const int scrollBarWidth = f.viewer.verticalScrollBar()->sizeHint().width();
        QVERIFY(scrollBarWidth > 0);
        ImageButton *close = f.closeButton();
        // The button's right edge in viewer coordinates; the offset of a full width is one past
        // its last pixel.
        const int closeRight = close->mapTo(&f.viewer, QPoint(close->width(), 0)).x();
        QVERIFY2(closeRight <= 640 - scrollBarWidth,
                 qPrintable(QStringLiteral("%1 > %2").arg(closeRight).arg(640 - scrollBarWidth)));
        // Together with the check above this leaves a 30 pixel window. With a scroll bar 16 wide,
        // the edge has to lie from 595 to 624.
        QVERIFY(closeRight > 640 - scrollBarWidth - 30);
    }

    void imageButtonShowsTheImageOfItsState()
    {
        QWidget window;
        auto *button = new PushButton(&window);
        const QSize defaultHint = button->sizeHint();
        QImage normal(20, 12, QImage::Format_ARGB32);
        normal.fill(Qt::red);
        // The copy shares its pixels only until fill() detaches it, so normal stays red.
        QImage pressed = normal;
        pressed.fill(Qt::blue);
        QImage hover = normal;
        hover.fill(Qt::green);
        button->setPressedImage(pressed);
        button->setHoverImage(hover);
        // Without its normal image the button keeps the widget's defaults.
        QCOMPARE(button->sizeHint(), defaultHint);
        button->setImage(normal);
        QCOMPARE(button->sizeHint(), QSize(20, 12));
        QCOMPARE(button->minimumSizeHint(), QSize(20, 12));
        // Makes the button as large as its image, so that pixel (5, 5) samples the image.
        button->resize(button->sizeHint());
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window, TestTime::scaled(5000)));

        QCOMPARE(button->grab().toImage().pixelColor(5, 5), QColor(Qt::red));
        // Sent directly, so the hover state does not depend on where the real pointer is.
        QEvent enter(QEvent::Enter);
        QCoreApplication::sendEvent(button, &enter);
        QCOMPARE(button->grab().toImage().pixelColor(5, 5), QColor(Qt::green));
        // The button is still hovered here, so blue shows that pressed takes precedence over
        // hover.
        button->setDown(true);
        QCOMPARE(button->grab().toImage().pixelColor(5, 5), QColor(Qt::blue));
        button->setDown(false);
        QEvent leave(QEvent::Leave);
        QCoreApplication::sendEvent(button, &leave);
        QCOMPARE(button->grab().toImage().pixelColor(5, 5), QColor(Qt::red));
    }
};

// The Q_OBJECT class is defined in a .cpp file, so moc's output has to be included after it;
// otherwise its meta-object would be undefined when linking.
CORVANTA_TEST_CLASS(FindPreviousNextWidgetTest)
#include "tst_FindPreviousNextWidget.moc"
