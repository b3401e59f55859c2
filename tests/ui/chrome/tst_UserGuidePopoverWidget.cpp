/*
 * Walks a user through the three-step guide with real mouse and key events, then checks the
 * visible step, the logged events, the opened links and the place the popover points at. Tests
 * build a GuideFixture, which shows its window before it creates the guide, then call start() and
 * move on with click(). That helper returns once the popover has been shown again or is gone, so
 * the next check sees the new step. Expected log entries come from clickEvent() and are compared
 * with the fake log the fixture gave to the guide.
 */
#include "common/RecordingDesktopOpener.h"
#include "common/TestRegistry.h"

#include "localData/FakeEventLog.h"
#include "ui/chrome/UserGuidePopoverWidget.h"
#include "ui/widgets/PopoverWidget.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QStyle>
#include <QtTest>

class UserGuidePopoverWidgetTest : public QObject
{
    Q_OBJECT

    // A shown window whose anchors sit inside a tool bar and a settings
    // panel, so their own geometry differs from where they are in the window.
    struct GuideFixture
    {
        // Declared first, so it exists before the tool bar and the panel take it as their parent.
        // As their parent it also deletes them, so the raw pointers below need no delete.
        QWidget window;
        QWidget *toolBar;
        QWidget *panel;
        QPushButton *add;
        QPushButton *storage;
        QPushButton *help;
        FakeEventLog log;
        // Guarded, because closing the guide destroys it while the fixture lives on; the pointer
        // then turns null, and tests wait for that.
        QPointer<UserGuidePopoverWidget> guide;
        QPointer<PopoverWidget> popover;

        GuideFixture()
            : toolBar(new QWidget(&window))
            , panel(new QWidget(&window))
            , add(new QPushButton(QStringLiteral("Add"), toolBar))
            , storage(new QPushButton(QStringLiteral("Edit Settings"), panel))
            , help(new QPushButton(QStringLiteral("Help"), toolBar))
        {
            window.setGeometry(100, 100, 1100, 800);
            toolBar->setGeometry(20, 10, 1000, 40);
            // Relative to the tool bar: in the window this is 20 + 30 and 10 + 5, so (50, 15).
            add->setGeometry(30, 5, 60, 30);
            help->setGeometry(700, 5, 60, 30);
            panel->setGeometry(200, 300, 500, 200);
            // Relative to the panel: in the window this is (220, 320).
            storage->setGeometry(20, 20, 100, 30);
            window.show();
            guide = new UserGuidePopoverWidget(&window, add, storage, help);
            guide->setEventLog(&log);
            popover = guide->popover();
        }

        // Runs while the window and the log still exist. After a test that closed the guide the
        // pointer is null, and deleting null does nothing.
        ~GuideFixture() { delete popover; }

        // The popover may appear after the call returns, hence the wait. A failed wait is recorded
        // but leaves only this helper, not the test that called it.
        void start()
        {
            guide->displayNewOnboarding();
            QTRY_VERIFY(popover->isVisible());
        }

        // Looks below the guide by object name, at any depth. An unknown name gives null, and the
        // guide must still be alive.
        template<typename T>
        T *child(const char *name) const
        {
            return guide->findChild<T *>(QLatin1String(name));
        }

        QString title() const { return child<QLabel>("titleText")->text(); }

        // Clicks a button and waits for the guide to show itself again.
        void click(const char *name)
        {
            QPushButton *button = child<QPushButton>(name);
            QVERIFY(button);
            // Set up before the click, so that a signal sent during the click itself is counted
            // too.
            QSignalSpy shown(popover.data(), &PopoverWidget::shown);
            QTest::mouseClick(button, Qt::LeftButton);
            // Two outcomes end the wait: the popover was shown again, or it was deleted and the
            // pointer is null.
            QTRY_VERIFY(!popover || !shown.isEmpty());
        }

        // The dots are enabled up to the current step: the second step gives {true, true, false},
        // and going back to the first turns the later ones off again.
        QVector<bool> dotsEnabled() const
        {
            return {child<QPushButton>("PopoverPage0")->isEnabled(),
                    child<QPushButton>("PopoverPage1")->isEnabled(),
                    child<QPushButton>("PopoverPage2")->isEnabled()};
        }

        // Keeps the size and moves the corner into window coordinates, the system targetRect()
        // uses. The Add button becomes (50, 15), 60 by 30, while its own geometry says (30, 5).
        QRect inWindow(QWidget *anchor) const
        {
            return QRect(anchor->mapTo(&window, QPoint(0, 0)), anchor->size());
        }
    };

    // The number goes into the location, so clickEvent(3, ...) expects "UserGuidePopover_Page3".
    // It is the page number the guide logs, which is not the position of the step: the second step
    // logs 3.
    static Event clickEvent(int content, const QString &action)
    {
        Event event(Event::UserInteraction);
        event.set(Event::Location, QStringLiteral("UserGuidePopover_Page%1").arg(content));
        event.set(Event::Action, action);
        event.set(Event::Method, QStringLiteral("unverified"));
        return event;
    }

    // QIcon has no comparison operator, so icons are compared through the pixmap they give for one
    // size. Equal keys mean the same shared pixmap, not merely a similar picture.
    static qint64 iconKey(const QIcon &icon) { return icon.pixmap(62, 25).cacheKey(); }

    // Moves over the label until the cursor turns into a hand (a link) and
    // clicks there, as a user would.
    static bool clickLink(QLabel *label)
    {
        // Scans a grid, 4 pixels down and 3 across, which finds any link that covers a grid point.
        // The topmost link wins, so a label with several links would get just that one clicked.
        for (int y = 2; y < label->height(); y += 4) {
            for (int x = 0; x < label->width(); x += 3) {
                QMouseEvent move(QEvent::MouseMove, QPointF(x, y),
                                 QPointF(label->mapToGlobal(QPoint(x, y))), Qt::NoButton,
                                 Qt::NoButton, Qt::NoModifier);
                // Delivered at once, so the label has already updated its cursor when it is read
                // below.
                QApplication::sendEvent(label, &move);
                if (label->cursor().shape() == Qt::PointingHandCursor) {
                    QTest::mouseClick(label, Qt::LeftButton, {}, QPoint(x, y));
                    return true;
                }
            }
        }
        // No link found; callers must check this, since nothing was clicked.
        return false;
    }

private slots:
    void firstDisplayShowsTheAddStep()
    {
        GuideFixture f;
        f.start();
        QCOMPARE(f.title(), QStringLiteral("Add and Create"));
        QVERIFY(f.child<QWidget>("page0")->isVisible());
        QVERIFY(!f.child<QWidget>("page1")->isVisible());
        QVERIFY(!f.child<QWidget>("page2")->isVisible());
        QCOMPARE(f.dotsEnabled(), (QVector<bool> {true, false, false}));
        QCOMPARE(iconKey(f.child<QPushButton>("nextButton")->icon()),
                 iconKey(UserGuidePopoverWidget::nextIcon()));
        // Showing the guide is not an interaction, so nothing is logged before the first click.
        QCOMPARE(f.log.count(), 0);
        // The arrow points at the Add button where it is in the window.
        QCOMPARE(f.popover->currentTarget(), &f.window);
        // A rectangle left in tool bar coordinates would start at (30, 5) and fail here.
        QCOMPARE(f.popover->targetRect(), f.inWindow(f.add));
        QCOMPARE(f.popover->currentArrow(), Qt::UpArrow);
    }

    void noticeUnderTheToolBarStaysInView()
    {
        GuideFixture f;
        // A notice as the window shows one, right under the tool bar.
        auto *notice
                = new QLabel(QStringLiteral("Import failed: the file holds no records"), &f.window);
        // Covers y 50 to 79, while the Add button ends at y 44. A popover placed straight below
        // the button would lie on the notice.
        notice->setGeometry(20, 50, 1000, 30);
        notice->setAutoFillBackground(true);
        notice->setStyleSheet(QStringLiteral("background: #fff3b0"));
        notice->show();
        // Set before start(), so that the first placement already takes the notice into account.
        f.guide->setKeepClear(notice);
        f.start();
        // Where the notice's text and the popover's outline are on screen.
        const QRect text = QStyle::alignedRect(Qt::LeftToRight, notice->alignment(),
                                               notice->fontMetrics().size(0, notice->text()),
                                               notice->contentsRect());
        // Screen coordinates serve as common ground, as the popover may be a window of its own.
        const QRect textOnScreen(notice->mapToGlobal(text.topLeft()), text.size());
        // The drawn outline counts, not the widget's rectangle. Rounding goes outwards, so a
        // partly covered pixel counts as covered.
        const QRect outline = f.popover->outlinePath().boundingRect().toAlignedRect();
        const QRect outlineOnScreen(f.popover->mapToGlobal(outline.topLeft()), outline.size());
        const QString pictures = qEnvironmentVariable("CORVANTA_TEST_PICTURES");
        if (!pictures.isEmpty()) {
            QPixmap picture = f.window.grab();
            // A popover that is a window of its own is not part of the main window's grab, so it
            // is painted on top at its place.
            if (f.popover->isWindow()) {
                QPainter painter(&picture);
                painter.drawPixmap(f.window.mapFromGlobal(f.popover->mapToGlobal(QPoint(0, 0))),
                                   f.popover->grab());
            }
            picture.save(QDir(pictures).filePath(QStringLiteral("guide-over-notice.png")));
        }
        // The text has to stay readable; the empty rest of the notice may be covered.
        QVERIFY2(!outlineOnScreen.intersects(textOnScreen),
                 qPrintable(QStringLiteral("outline at %1,%2 %3x%4")
                                    .arg(outlineOnScreen.x())
                                    .arg(outlineOnScreen.y())
                                    .arg(outlineOnScreen.width())
                                    .arg(outlineOnScreen.height())));
        // Still under the Add button, pointing up at it.
        QCOMPARE(f.popover->currentArrow(), Qt::UpArrow);
        // With the notice up the target may be larger than the button, so it just has to contain
        // the button's centre. Once the notice is hidden it must equal the button again.
        const QRect target = f.popover->targetRect();
        QVERIFY(target.contains(f.inWindow(f.add).center()));

        // A closed notice leaves the popover at the button.
        notice->hide();
        // A second call places the popover anew, this time without a visible notice to avoid.
        f.guide->displayNewOnboarding();
        QTRY_COMPARE(f.popover->targetRect(), f.inWindow(f.add));
    }

    void nextWalksTheStepsAndClosesOnTheLast()
    {
        GuideFixture f;
        f.start();
        f.click("nextButton");
        // The entry names the step that was left, so the first Next logs page 0.
        QVERIFY(f.log.isEventRecorded(clickEvent(0, QStringLiteral("nextButton"))));
        QCOMPARE(f.log.count(), 1);
        QCOMPARE(f.title(), QStringLiteral("Storage: Local & Cloud"));
        QVERIFY(f.child<QWidget>("page1")->isVisible());
        QCOMPARE(f.dotsEnabled(), (QVector<bool> {true, true, false}));
        // This step points beside the button: (220, 320) moved by 260 and 60 gives (480, 380),
        // with the size unchanged.
        QCOMPARE(f.popover->targetRect(), f.inWindow(f.storage).translated(260, 60));

        f.click("nextButton");
        // The second step shows the widget "page1" but is logged as page 3.
        QVERIFY(f.log.isEventRecorded(clickEvent(3, QStringLiteral("nextButton"))));
        QCOMPARE(f.title(), QStringLiteral("The help button will always be here"));
        QVERIFY(f.child<QWidget>("page2")->isVisible());
        QCOMPARE(f.dotsEnabled(), (QVector<bool> {true, true, true}));
        // On the last step the same button closes the guide, and its icon says so.
        QCOMPARE(iconKey(f.child<QPushButton>("nextButton")->icon()),
                 iconKey(UserGuidePopoverWidget::closeIcon()));
        QCOMPARE(f.popover->targetRect(), f.inWindow(f.help));

        QTest::mouseClick(f.child<QPushButton>("nextButton"), Qt::LeftButton);
        QTRY_VERIFY(!f.guide);
        QVERIFY(!f.popover);
        // One entry for each of the three Next clicks. The log belongs to the fixture, so it can
        // be read after the guide is gone.
        QCOMPARE(f.log.count(), 3);
        QVERIFY(f.log.isEventRecorded(clickEvent(2, QStringLiteral("nextButton"))));
    }

    // The help step names only the word processor whose plug-in can be
    // set up here.
    void helpStepOffersOnlyLibreOffice()
    {
        GuideFixture f;
        f.start();
        f.click("nextButton");
        f.click("nextButton");
        const QString text = f.child<QLabel>("page2AltContentText")->text();
        QVERIFY2(text.contains(QLatin1String("LibreOffice")), qPrintable(text));
        // The search is case sensitive, so "word processor" in the text would not fail it.
        QVERIFY2(!text.contains(QLatin1String("Word")), qPrintable(text));
        if (qEnvironmentVariableIsSet("CORVANTA_TEST_PICTURES"))
            f.popover->grab().save(qEnvironmentVariable("CORVANTA_TEST_PICTURES")
                                   + "/guide-help-step.png");
    }

    void dotZeroFromTheLastStepGoesBack()
    {
        GuideFixture f;
        f.start();
        f.click("nextButton");
        f.click("nextButton");
        f.click("PopoverPage0");
        // Logged with the page the dot was clicked on, 2, not the page it leads to.
        QVERIFY(f.log.isEventRecorded(clickEvent(2, QStringLiteral("PopoverPage0"))));
        QCOMPARE(f.title(), QStringLiteral("Add and Create"));
        QCOMPARE(f.dotsEnabled(), (QVector<bool> {true, false, false}));
        QCOMPARE(iconKey(f.child<QPushButton>("nextButton")->icon()),
                 iconKey(UserGuidePopoverWidget::nextIcon()));
        // Forward again with Next only.
        f.click("nextButton");
        QCOMPARE(f.title(), QStringLiteral("Storage: Local & Cloud"));
    }

    void closeButtonRecordsAndCloses()
    {
        GuideFixture f;
        f.start();
        QTest::mouseClick(f.child<QPushButton>("PopoverCloseButton"), Qt::LeftButton);
        QTRY_VERIFY(!f.popover);
        QCOMPARE(f.log.count(), 1);
        QVERIFY(f.log.isEventRecorded(clickEvent(0, QStringLiteral("PopoverCloseButton"))));
    }

    void linkIsRecordedAndOpenedOnce_data()
    {
        // "nexts" is how many Next clicks lead to the step with the label, and "content" is the
        // page number expected in the log. The last row repeats a link without an event log.
        QTest::addColumn<int>("nexts");
        QTest::addColumn<QString>("label");
        QTest::addColumn<int>("content");
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("withLog");
        QTest::newRow("web importer") << 0 << "page0AltContentText2" << 0 << "/import/" << true;
        QTest::newRow("cite") << 2 << "page2AltContentText" << 2 << "/guides/using-citation-editor"
                              << true;
        QTest::newRow("annotate") << 2 << "page2AltContentText2" << 2
                                  << "/guides/dorazer/04-read-highlight-annotate" << true;
        QTest::newRow("annotate, no library")
                << 2 << "page2AltContentText2" << 2 << "/guides/dorazer/04-read-highlight-annotate"
                << false;
    }

    void linkIsRecordedAndOpenedOnce()
    {
        QFETCH(int, nexts);
        QFETCH(QString, label);
        QFETCH(int, content);
        QFETCH(QString, path);
        QFETCH(bool, withLog);
        RecordingDesktopOpener opener;
        GuideFixture f;
        if (!withLog)
            f.guide->setEventLog(nullptr);
        f.start();
        for (int i = 0; i < nexts; ++i)
            f.click("nextButton");
        // Drops the entries of the Next clicks, so the count below is the link's alone.
        f.log.clear();
        QVERIFY(clickLink(f.child<QLabel>(label.toLatin1().constData())));
        QTRY_COMPARE(opener.opened.size(), 1);
        // The first opening ended the wait above; this pause gives a second one time to show up.
        QTest::qWait(50);
        QCOMPARE(opener.opened.size(), 1);
        const QUrl url = opener.opened.first();
        QCOMPARE(url.path(), path);
        QCOMPARE(url.scheme(), QStringLiteral("https"));
        if (withLog) {
            QCOMPARE(f.log.count(), 1);
            // For links the logged action is the full address and not a widget name.
            QVERIFY(f.log.isEventRecorded(clickEvent(content, url.toString())));
        } else {
            QCOMPARE(f.log.count(), 0);
        }
    }

    void withoutEventLogClicksStillWork()
    {
        GuideFixture f;
        // Takes away the log set by the fixture. That log still exists, so its count shows whether
        // anything is written to it.
        f.guide->setEventLog(nullptr);
        f.start();
        f.click("nextButton");
        QCOMPARE(f.title(), QStringLiteral("Storage: Local & Cloud"));
        f.click("PopoverPage0");
        QCOMPARE(f.title(), QStringLiteral("Add and Create"));
        QCOMPARE(f.log.count(), 0);
    }

    void escapeHidesButClicksElsewhereDoNot()
    {
        GuideFixture f;
        f.start();
        // This point lies outside both the tool bar and the panel, so the bare window gets the
        // click. The next one goes to a button.
        QTest::mouseClick(&f.window, Qt::LeftButton, {}, QPoint(900, 700));
        QTest::mouseClick(f.storage, Qt::LeftButton);
        // Time for a delayed hide to happen before the popover is checked.
        QTest::qWait(50);
        QVERIFY(f.popover->isVisible());
        QVERIFY(f.popover->isActive());

        QTest::keyClick(f.popover, Qt::Key_Escape);
        QVERIFY(!f.popover->isVisible());
        // Only hidden: the guide is still there.
        QTest::qWait(50);
        QVERIFY(f.guide);
        QCOMPARE(f.log.count(), 0);
    }

    void importButtonAsksForItsFormat_data()
    {
        // The button's object name serves twice: to find it and as the action expected in the log.
        // The format is the argument the signal must carry.
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("format");
        QTest::newRow("BibTeX") << "page0AltContentBiTeXButton"
                                << "bibtex";
        QTest::newRow("EndNote") << "page0AltContentEndNoteButton"
                                 << "endnote-xml";
        QTest::newRow("RIS") << "page0AltContentRISButton"
                             << "ris";
    }

    void importButtonAsksForItsFormat()
    {
        QFETCH(QString, button);
        QFETCH(QString, format);
        GuideFixture f;
        f.start();
        QSignalSpy imports(f.guide, &UserGuidePopoverWidget::importRequested);
        QTest::mouseClick(f.child<QPushButton>(button.toLatin1().constData()), Qt::LeftButton);
        QTRY_COMPARE(imports.size(), 1);
        QCOMPARE(imports.first().first().toString(), format);
        QCOMPARE(f.log.count(), 1);
        QVERIFY(f.log.isEventRecorded(clickEvent(0, button)));
    }
};

// The class with Q_OBJECT lives in a source file, so its moc output is included after it.
CORVANTA_TEST_CLASS(UserGuidePopoverWidgetTest)
#include "tst_UserGuidePopoverWidget.moc"
