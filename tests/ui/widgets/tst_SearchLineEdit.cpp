/*
 * Sends keys and mouse events to a search field and checks when it reports its text, how its icon
 * and clear button react, and how it is styled. A window holds the field and a second line edit
 * that can take the focus away. A recorder stamps key presses and reports on one clock, so delays
 * are measured between events and not between lines of a test. Instead of sleeping to prove that
 * no report follows, tests ask whether the field's timer still has an update pending. The geometry
 * helpers repeat the field's own layout, so they have to change along with it.
 */
#include "common/TestRegistry.h"
#include "common/TestTime.h"

#include "ui/HintProbe.h"

#include "shared/eventloop/UpdateTimer.h"
#include "shared/system/Platform.h"
#include "ui/widgets/SearchLineEdit.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QSignalSpy>
#include <QtTest>

// Records when searchTextChanged came, on the clock the test reads too.
class SearchTextRecorder : public QObject
{
    Q_OBJECT

public:
    // Construct this after any setText() whose report should not count. A recorder declared after
    // its window is destroyed before it, which ends the connection and the event filter.
    explicit SearchTextRecorder(SearchLineEdit *edit)
    {
        m_clock.start();
        connect(edit, &SearchLineEdit::searchTextChanged, this, [this](const QString &text) {
            // Both lists grow together, so one index names the text and the time of the same
            // report.
            texts.append(text);
            times.append(m_clock.elapsed());
        });
        edit->installEventFilter(this);
    }

    // Times from here can be compared with times and lastKeyPress, since all come from one clock.
    qint64 now() const { return m_clock.elapsed(); }

    bool eventFilter(QObject *, QEvent *event) override
    {
        // When the edit got the key, not when the test got control back.
        if (event->type() == QEvent::KeyPress)
            lastKeyPress = m_clock.elapsed();
        // Returning false passes every event on, so the field behaves as it does without the
        // recorder.
        return false;
    }

    QStringList texts;
    QVector<qint64> times;
    // Return and Enter are key presses too and overwrite this value. A test that needs the time of
    // the last typed letter has to read it before sending them.
    qint64 lastKeyPress = -1;

private:
    QElapsedTimer m_clock;
};

// The helpers come before the slots because Qt Test runs private slots as tests; helpers must stay
// outside that section.
class SearchLineEditTest : public QObject
{
    Q_OBJECT

    HintProbe m_hintProbe;

    // Slack on the upper end of the timer's windows: timers fire late on a
    // loaded machine, never early.
    static int timerSlack() { return TestTime::scaled(250); }

    // Whether the edit still has a report to make: once nothing is pending,
    // no more reports come without more typing.
    static bool reportPending(SearchLineEdit *edit)
    {
        // A missing timer counts as pending. The tests check for the opposite, so they fail
        // instead of passing without having looked at anything.
        const auto *timer = edit->findChild<UpdateTimer *>();
        return !timer || timer->isUpdatePending();
    }

    // The window owns both line edits as their parent and deletes them with itself. It has to stay
    // the first member, because the other initialisers use it.
    struct Window
    {
        QWidget window;
        SearchLineEdit *edit = new SearchLineEdit(&window);
        QLineEdit *other = new QLineEdit(&window);

        bool show()
        {
            // The fields are placed by hand, 40 pixels apart, so a click on one does not land on
            // the other.
            edit->move(0, 0);
            other->move(0, 40);
            window.resize(360, 80);
            window.show();
            window.activateWindow();
            // A widget has keyboard focus only in an active window, so the activation has to be
            // waited for before setFocus(). Failure is returned as false, and callers must wrap
            // the call in QVERIFY.
            if (!QTest::qWaitForWindowActive(&window, TestTime::scaled(5000)))
                return false;
            edit->setFocus();
            return edit->hasFocus();
        }
    };

    static int leftArea()
    {
        // actualSize() does not enlarge an icon, so the 100 x 100 limit yields the icon's own
        // width if it is smaller. An icon 15 pixels wide gives an area of 21.
        return QIcon(QStringLiteral(":/icons/misc/actions/search-arrow.png"))
                       .actualSize(QSize(100, 100))
                       .width()
                + 6;
    }

    // The button is a square at the right end with a quarter of the height as margin, rounded
    // down. For a field of 300 x 23 the margin is 5 (5.75 cut), the left edge 300 - 23 - 1 + 5 =
    // 281 and the side 23 - 10 = 13.
    static QRect clearButtonRect(const SearchLineEdit *edit)
    {
        const int h = edit->height();
        const int m = static_cast<int>(static_cast<float>(h) * 0.25f);
        return QRect(edit->width() - h - 1 + m, m, h - 2 * m, h - 2 * m);
    }

private slots:
    void pauseInTypingGivesOneUpdate_data()
    {
        QTest::addColumn<int>("delay");
        // 0 means that the delay is not set, so the row tests the default of 100 ms.
        QTest::newRow("default, 100 ms") << 0;
        QTest::newRow("set to 60 ms") << 60;
    }

    void pauseInTypingGivesOneUpdate()
    {
        QFETCH(int, delay);
        Window w;
        QVERIFY(w.show());
        if (delay > 0)
            w.edit->setUpdateTimerDelay(delay);
        const int quiet = delay > 0 ? delay : 100;
        SearchTextRecorder recorder(w.edit);

        // The letters come 10 ms apart, well within either delay, so the three of them must end in
        // a single report.
        QTest::keyClicks(w.edit, QStringLiteral("abc"), Qt::NoModifier, 10);
        const qint64 lastKey = recorder.lastKeyPress;
        QTRY_COMPARE(recorder.texts.size(), 1);
        // With nothing pending the count of 1 is final; QTRY_COMPARE alone stops at the first
        // report and would miss a second.
        QVERIFY(!reportPending(w.edit));
        QCOMPARE(recorder.texts, QStringList {QStringLiteral("abc")});
        const qint64 after = recorder.times.first() - lastKey;
        // For a delay of 60 ms the report must come 55 to 120 ms after the last key, with the
        // slack added to the upper end.
        QVERIFY2(after >= quiet - 5 && after <= 2 * quiet + timerSlack(),
                 qPrintable(QStringLiteral("reported %1 ms after the last key").arg(after)));
    }

    void heldKeyReportsAtLeastEvery500ms()
    {
        Window w;
        QVERIFY(w.show());
        SearchTextRecorder recorder(w.edit);

        const qint64 start = recorder.now();
        // The presses come about 30 ms apart for two seconds, so the default pause of 100 ms
        // should not occur. Reports during this time have to come from the upper limit on waiting.
        while (recorder.now() - start < 2000) {
            // The last argument marks the event as an automatic repeat, as a held key sends it.
            QKeyEvent press(QEvent::KeyPress, Qt::Key_X, Qt::NoModifier, QStringLiteral("x"), true);
            QApplication::sendEvent(w.edit, &press);
            QKeyEvent release(QEvent::KeyRelease, Qt::Key_X, Qt::NoModifier, QStringLiteral("x"),
                              true);
            QApplication::sendEvent(w.edit, &release);
            QTest::qWait(30);
        }
        const qint64 end = recorder.now();

        // Two seconds with a report every 500 ms give about four; three leaves room for delays.
        QVERIFY2(recorder.texts.size() >= 3, qPrintable(recorder.texts.join(QLatin1Char(','))));
        qint64 previous = start;
        // Reports after the end are left out, because they may come from the pause that follows
        // the last key.
        for (int i = 0; i < recorder.times.size() && recorder.times.at(i) <= end; ++i) {
            QVERIFY2(recorder.times.at(i) - previous <= 500 + timerSlack(),
                     qPrintable(QStringLiteral("%1 ms without a report")
                                        .arg(recorder.times.at(i) - previous)));
            previous = recorder.times.at(i);
            // The field only gains letters here, so each reported text must be a beginning of the
            // final one and longer than the report before it.
            QVERIFY(w.edit->text().startsWith(recorder.texts.at(i)));
            if (i > 0)
                QVERIFY(recorder.texts.at(i).size() > recorder.texts.at(i - 1).size());
        }
    }

    void returnReportsAtOnceAndAgainWhenTheTimerFires_data()
    {
        QTest::addColumn<int>("key");
        QTest::newRow("Return") << int(Qt::Key_Return);
        QTest::newRow("Enter") << int(Qt::Key_Enter);
    }

    void returnReportsAtOnceAndAgainWhenTheTimerFires()
    {
        QFETCH(int, key);
        Window w;
        QVERIFY(w.show());
        SearchTextRecorder recorder(w.edit);
        QSignalSpy returnPressed(w.edit, &QLineEdit::returnPressed);

        QTest::keyClicks(w.edit, QStringLiteral("ab"));
        // Read before the next key is sent, since the recorder would note Return or Enter as the
        // last key press as well.
        const qint64 lastKey = recorder.lastKeyPress;
        QTest::keyClick(w.edit, Qt::Key(key));
        // Compared directly, without waiting, because the key itself must cause the report. The
        // timer's report is still to come.
        QCOMPARE(recorder.texts, QStringList {QStringLiteral("ab")});
        QCOMPARE(returnPressed.count(), 1);

        // Return does not cancel the timer started by typing, so the same text is reported a
        // second time.
        QTRY_COMPARE(recorder.texts.size(), 2);
        QCOMPARE(recorder.texts.last(), QStringLiteral("ab"));
        const qint64 after = recorder.times.last() - lastKey;
        // The default delay of 100 ms is in use, so the lower end is 95 and the upper 200 plus the
        // slack.
        QVERIFY2(after >= 95 && after <= 200 + timerSlack(),
                 qPrintable(QStringLiteral("timer reported %1 ms after the last key").arg(after)));
    }

    void switchedOffOnlyReturnAndEnterReport()
    {
        Window w;
        QVERIFY(w.show());
        SearchTextRecorder recorder(w.edit);
        w.edit->setUpdateOnTextChange(false);

        QTest::keyClicks(w.edit, QStringLiteral("abc"));
        QCoreApplication::processEvents();
        // An empty list proves little while a report may still come, so the timer is checked
        // first.
        QVERIFY(!reportPending(w.edit));
        QVERIFY(recorder.texts.isEmpty());
        QTest::keyClick(w.edit, Qt::Key_Enter);
        QTest::keyClicks(w.edit, QStringLiteral("d"));
        QTest::keyClick(w.edit, Qt::Key_Return);
        QCoreApplication::processEvents();
        QVERIFY(!reportPending(w.edit));
        // Each text is the content at the moment of Enter or Return. The typed letters added no
        // reports between them, or the list would be longer.
        QCOMPARE(recorder.texts, (QStringList {QStringLiteral("abc"), QStringLiteral("abcd")}));

        // Switched on twice: typing reports again, once.
        w.edit->setUpdateOnTextChange(true);
        // The repeated call must not make typing report twice; the count is checked again below
        // once nothing is pending.
        w.edit->setUpdateOnTextChange(true);
        QTest::keyClicks(w.edit, QStringLiteral("e"));
        QTRY_COMPARE(recorder.texts.size(), 3);
        QVERIFY(!reportPending(w.edit));
        QCOMPARE(recorder.texts.last(), QStringLiteral("abcde"));
        QCOMPARE(recorder.texts.size(), 3);
    }

    void clearButtonClearsOnlyOnAClick_data()
    {
        QTest::addColumn<bool>("pressOnButton");
        QTest::addColumn<bool>("releaseOnButton");
        QTest::addColumn<bool>("cleared");
        QTest::newRow("click") << true << true << true;
        QTest::newRow("press on it, release outside") << true << false << false;
        QTest::newRow("press outside, release on it") << false << true << false;
    }

    void clearButtonClearsOnlyOnAClick()
    {
        QFETCH(bool, pressOnButton);
        QFETCH(bool, releaseOnButton);
        QFETCH(bool, cleared);
        Window w;
        QVERIFY(w.show());
        QSignalSpy setTextReport(w.edit, &SearchLineEdit::searchTextChanged);
        w.edit->setText(QStringLiteral("abc"));
        // setText() causes a report as well. It is waited for here so that the recorder created
        // next starts with none outstanding.
        QTRY_COMPARE(setTextReport.count(), 1);
        SearchTextRecorder recorder(w.edit);

        const QRect button = clearButtonRect(w.edit);
        // Two pixels below the top edge of the button and centred, a point where the plain colour
        // of the disc is expected.
        const QPoint discPoint(button.center().x(), button.top() + 2);
        // The grab also paints the field, so the button has been drawn before it is clicked.
        QCOMPARE(w.edit->grab().toImage().pixelColor(discPoint), QColor(186, 186, 186));
        const QPoint outside(w.edit->width() / 2, w.edit->height() / 2);

        // Press and release are sent separately so that each can land on or off the button;
        // clearing needs both on it.
        QTest::mousePress(w.edit, Qt::LeftButton, {}, pressOnButton ? button.center() : outside);
        QTest::mouseRelease(w.edit, Qt::LeftButton, {},
                            releaseOnButton ? button.center() : outside);
        QCOMPARE(w.edit->text().isEmpty(), cleared);
        if (cleared) {
            QTRY_COMPARE(recorder.texts, QStringList {QString()});
            // The disc disappears together with the text, so the same point must now have another
            // colour.
            QVERIFY(w.edit->grab().toImage().pixelColor(discPoint) != QColor(186, 186, 186));
        } else {
            QCoreApplication::processEvents();
            // Nothing pending means that the empty list below is final and that the press and
            // release caused no change.
            QVERIFY(!reportPending(w.edit));
            QVERIFY(recorder.texts.isEmpty());
        }
    }

    // The arrow over the icon and the clear button, the text cursor over the
    // text; the button counts only while there is text to clear.
    void cursorShapeFollowsTheMouse()
    {
        Window w;
        QVERIFY(w.show());
        w.edit->setText(QStringLiteral("abc"));
        w.edit->grab(); // painted: the clear button has its place
        const QRect button = clearButtonRect(w.edit);
        // Two pixels inside the right edge of the icon area, so its full width is tested and not
        // just the icon's middle.
        const QPoint icon(leftArea() - 2, w.edit->height() / 2);
        const QPoint text(w.edit->width() / 2, w.edit->height() / 2);

        QTest::mouseMove(w.edit, icon);
        // Polled, because the move may reach the field only when events are processed.
        QTRY_COMPARE(w.edit->cursor().shape(), Qt::ArrowCursor);
        QTest::mouseMove(w.edit, text);
        QTRY_COMPARE(w.edit->cursor().shape(), Qt::IBeamCursor);
        QTest::mouseMove(w.edit, button.center());
        QTRY_COMPARE(w.edit->cursor().shape(), Qt::ArrowCursor);

        // A press on the button shows it pressed; the release clears and
        // gives the text cursor back.
        QTest::mousePress(w.edit, Qt::LeftButton, {}, button.center());
        // The darker disc is checked between press and release, the only time at which the button
        // is held down.
        QCOMPARE(w.edit->grab().toImage().pixelColor(button.center().x(), button.top() + 2),
                 QColor(138, 138, 138));
        QTest::mouseRelease(w.edit, Qt::LeftButton, {}, button.center());
        QVERIFY(w.edit->text().isEmpty());
        // The mouse is still over the button, but the text is gone, so the shape changes without
        // any further move.
        QCOMPARE(w.edit->cursor().shape(), Qt::IBeamCursor);
        // Moving away first makes the next call a real move onto the button's place.
        QTest::mouseMove(w.edit, text);
        QTest::mouseMove(w.edit, button.center());
        // The shape is expected to stay as it is. A polling check would pass before the move is
        // handled, so time is given to the event first.
        QTest::qWait(50);
        QCOMPARE(w.edit->cursor().shape(), Qt::IBeamCursor);
    }

    void hintShowsOnlyWhileEmptyAndUnfocused_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("focused");
        QTest::addColumn<bool>("shown");
        QTest::newRow("empty") << QString() << false << true;
        QTest::newRow("empty, focused") << QString() << true << false;
        QTest::newRow("with text") << QStringLiteral("abc") << false << false;
    }

    void hintShowsOnlyWhileEmptyAndUnfocused()
    {
        QFETCH(QString, text);
        QFETCH(bool, focused);
        QFETCH(bool, shown);
        Window w;
        QVERIFY(w.show());
        // The default hint is checked in every row, since no test sets one.
        QCOMPARE(w.edit->hint(), QStringLiteral("Search..."));
        QTest::keyClicks(w.edit, text);
        // show() left the focus in the search field, so a click on the second field takes it away.
        // An empty text sends no keys above.
        if (!focused)
            QTest::mouseClick(w.other, Qt::LeftButton);
        QTRY_COMPARE(w.edit->hasFocus(), focused);
        QCOMPARE(HintProbe::hintIsShown(w.edit), shown);
    }

    void iconClickWithDropDownLeavesTheTextCursor_data()
    {
        QTest::addColumn<bool>("dropDown");
        QTest::addColumn<int>("x");
        QTest::addColumn<bool>("doubleClick");
        QTest::newRow("on, at the left") << true << 2 << false;
        // The last pixel of the area still has to count as the icon; a click two pixels further
        // right is checked at the end of the test.
        QTest::newRow("on, at the edge") << true << leftArea() - 1 << false;
        QTest::newRow("on, double click") << true << 8 << true;
        QTest::newRow("off") << false << 2 << false;
    }

    void iconClickWithDropDownLeavesTheTextCursor()
    {
        QFETCH(bool, dropDown);
        QFETCH(int, x);
        QFETCH(bool, doubleClick);
        Window w;
        QVERIFY(w.show());
        w.edit->setDropDownEnabled(dropDown);
        QCOMPARE(w.edit->isDropDownEnabled(), dropDown);
        w.edit->setText(QStringLiteral("abcdef"));
        // The middle of the text, so a click that reaches the line edit is visible as a move of
        // the text cursor.
        w.edit->setCursorPosition(3);
        QSignalSpy activated(w.edit, &SearchLineEdit::dropDownActivated);

        const QPoint p(x, w.edit->height() / 2);
        if (doubleClick) {
            QTest::mouseClick(w.edit, Qt::LeftButton, {}, p);
            QTest::mouseDClick(w.edit, Qt::LeftButton, {}, p);
        } else {
            QTest::mouseClick(w.edit, Qt::LeftButton, {}, p);
        }
        if (dropDown) {
            // The click and the double click after it count once each, so a fast second click is
            // not lost.
            QCOMPARE(activated.count(), doubleClick ? 2 : 1);
            QCOMPARE(w.edit->cursorPosition(), 3);
            QVERIFY(!w.edit->hasSelectedText());
        } else {
            QCOMPARE(activated.count(), 0);
            // With the drop-down off the click goes to the line edit, which puts the text cursor
            // before the first letter.
            QCOMPARE(w.edit->cursorPosition(), 0);
        }
        // A click right of the icon area is the line edit's own.
        QTest::mouseClick(w.edit, Qt::LeftButton, {}, QPoint(leftArea() + 1, p.y()));
        // The count stays as it was, and the text cursor goes to 0 even if it stood at 3 until
        // now, so the line edit handled this click.
        QCOMPARE(activated.count(), dropDown ? (doubleClick ? 2 : 1) : 0);
        QCOMPARE(w.edit->cursorPosition(), 0);
    }

    // The icon area shows the arrow icon while the drop-down is on.
    void iconFollowsTheDropDownFlag()
    {
        SearchLineEdit edit;
        // The field is not shown; grab() renders it anyway, so a fixed size is all that is needed.
        edit.resize(300, 23);
        const QRect iconArea(0, 0, leftArea(), edit.height());
        const QImage plain = edit.grab().toImage().copy(iconArea);
        edit.setDropDownEnabled(true);
        const QImage arrow = edit.grab().toImage().copy(iconArea);
        QVERIFY(plain != arrow);
        edit.setDropDownEnabled(false);
        // Exact equality shows that switching the flag off leaves nothing of the arrow behind.
        QCOMPARE(edit.grab().toImage().copy(iconArea), plain);
    }

    void styleSheetFramesTheBoxFromTheStylingFolder_data()
    {
        QTest::addColumn<int>("os");
        QTest::addColumn<QString>("prefix");
        QTest::newRow("mac") << int(Platform::Mac) << QStringLiteral("mac");
        QTest::newRow("linux") << int(Platform::Linux) << QStringLiteral("linux");
    }

    void styleSheetFramesTheBoxFromTheStylingFolder()
    {
        QFETCH(int, os);
        QFETCH(QString, prefix);
        // The setting is global. It is put back right after the field is constructed, before the
        // first check, because a failed check leaves the function and would pass the changed value
        // on to other tests.
        const Platform::OperatingSystem before = Platform::stylingOperatingSystem();
        Platform::setStylingOperatingSystem(Platform::OperatingSystem(os));
        SearchLineEdit edit;
        Platform::setStylingOperatingSystem(before);

        const int w = leftArea() - 6;
        QVERIFY(w > 0);
        // The numbers keep 12 pixels at the sides and 2 at top and bottom unstretched, and the
        // border widths reserve the same space.
        const QString rule
                = QStringLiteral("border-image: url(:images/%1/%2.png) 2 12 2 12 stretch "
                                 "stretch;border-width: 2px 12px 2px 12px;");
        // The 12 pixels of the left border count towards the icon area, so the padding is only the
        // rest. An icon 15 wide gives a padding of 15 + 6 - 12 = 9 and a width of 284 - 15 - 23 =
        // 246.
        const QString expected = QStringLiteral("QLineEdit { ")
                + rule.arg(prefix, QStringLiteral("search-box"))
                + QStringLiteral(
                          "\tpadding-left: %1px;\tpadding-right: 23px;\twidth: %2px;\theight: "
                          "19px;}")
                          .arg(w + 6 - 12)
                          .arg(284 - w - 23)
                + QStringLiteral("QLineEdit:focus { ")
                + rule.arg(prefix, QStringLiteral("search-box-selected"))
                + QStringLiteral("}QLineEdit:disabled {")
                + rule.arg(prefix, QStringLiteral("search-box-disabled")) + QStringLiteral("}");
        QCOMPARE(edit.styleSheet(), expected);
        for (const QString &name :
             {QStringLiteral("search-box"), QStringLiteral("search-box-selected"),
              QStringLiteral("search-box-disabled")}) {
            const QImage frame(QStringLiteral(":images/%1/%2.png").arg(prefix, name));
            // The picture must be larger than its borders, 12 + 12 = 24 across and 2 + 2 = 4 down,
            // to leave a middle part to stretch. A file that cannot be loaded has size 0 and fails
            // here too.
            QVERIFY2(frame.width() > 24 && frame.height() > 4, qPrintable(name));
        }
        // The text starts right of the icon area.
        QCOMPARE(edit.leftTextEdge(), w + 6);
    }
};

// The .moc below serves both Q_OBJECT classes defined above, the recorder and the test, and has to
// follow them.
CORVANTA_TEST_CLASS(SearchLineEditTest)
#include "tst_SearchLineEdit.moc"
