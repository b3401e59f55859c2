#include "common/TestRegistry.h"
#include "common/TestTime.h"
#include "ui/StoredGlobalSetting.h"
#include "ui/UiMouse.h"

#include "shared/jobs/WorkerJob.h"
#include "shared/settings/Settings.h"
#include "ui/chrome/FooterDivider.h"
#include "ui/chrome/StatusBar.h"
#include "ui/chrome/StatusBarController.h"
#include "ui/chrome/WidgetSelectorBar.h"
#include "ui/jobs/JobTracker.h"

#include <QElapsedTimer>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QSplitter>
#include <QVBoxLayout>
#include <QtTest>

namespace {

class StatusBarTestJob : public WorkerJob
{
public:
    void run() override { }
};

// The footer as the main window lays it out: the left-pane splitter over the
// selector bar with its filter pane, the status bar at the bottom, the
// controller wiring them and a real job tracker after the handle.
struct FooterWindow
{
    FooterWindow()
    {
        window.resize(800, 400);
        auto *layout = new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        mainSplitter = new QSplitter(Qt::Horizontal, &window);
        mainSplitter->setObjectName(QStringLiteral("leftPaneSplitter"));
        mainSplitter->addWidget(new QWidget);
        mainSplitter->addWidget(new QWidget);
        selectorBar = new WidgetSelectorBar(&window);
        filterPane = new QLabel(QStringLiteral("Authors, tags, publications"));
        selectorBar->setWidget(WidgetSelectorBar::FilterWidget, filterPane);
        statusBar = new StatusBar(&window);
        layout->addWidget(mainSplitter, 1);
        layout->addWidget(selectorBar);
        layout->addWidget(statusBar);
        controller
                = new StatusBarController(statusBar, selectorBar, mainSplitter, nullptr, &window);
        tracker = new JobTracker;
        statusBar->addWidgetAfterHandle(tracker);
        controller->setJobTracker(tracker);
        QObject::connect(tracker, &JobTracker::allJobsFinished, controller,
                         &StatusBarController::allJobsFinished);
        QObject::connect(tracker, &JobTracker::jobAdded, controller,
                         &StatusBarController::trackerJobAdded);
        window.show();
        mainSplitter->setSizes({200, 600});
    }

    QPushButton *filterButton() const
    {
        return window.findChild<QPushButton *>(QStringLiteral("statusBarFiltersButton"));
    }

    QWidget window;
    QSplitter *mainSplitter;
    WidgetSelectorBar *selectorBar;
    QLabel *filterPane;
    StatusBar *statusBar;
    StatusBarController *controller;
    JobTracker *tracker;
};

QLabel *statusBarMessageLabel(StatusBar *statusBar)
{
    return statusBar->divider()->widget(1)->findChild<QLabel *>(QString(),
                                                                Qt::FindDirectChildrenOnly);
}

void dragSplitterHandle(QSplitter *splitter, int by)
{
    QSplitterHandle *handle = splitter->handle(1);
    const QPoint grip(handle->width() / 2, handle->height() / 2);
    sendUiMouse(handle, QEvent::MouseButtonPress, grip, Qt::LeftButton, Qt::LeftButton);
    sendUiMouse(handle, QEvent::MouseMove, grip + QPoint(by, 0), Qt::NoButton, Qt::LeftButton);
    sendUiMouse(handle, QEvent::MouseButtonRelease, grip + QPoint(by, 0), Qt::LeftButton,
                Qt::NoButton);
}

} // namespace

class StatusBarTest : public QObject
{
    Q_OBJECT

private slots:
    void init() { Settings::global()->clear(); }

    void emptyMessageHidesIt()
    {
        FooterWindow footer;
        QVERIFY(QTest::qWaitForWindowExposed(&footer.window, TestTime::scaled(5000)));
        QLabel *label = statusBarMessageLabel(footer.statusBar);
        QVERIFY(label);
        QCOMPARE(label->width(), 0);

        footer.statusBar->showMessage(QStringLiteral("3 documents successfully imported"));
        QTRY_VERIFY(label->width() > 0);
        QCOMPARE(label->text(), QStringLiteral("3 documents successfully imported"));

        footer.statusBar->showMessage(QString());
        QTRY_COMPARE(label->width(), 0);
        QVERIFY(label->text().isEmpty());
    }

    void timedMessageClearsItselfButBesideAPdf_data()
    {
        QTest::addColumn<bool>("besidePdf");
        QTest::newRow("library") << false;
        QTest::newRow("PDF without jobs") << true;
    }

    void timedMessageClearsItselfButBesideAPdf()
    {
        QFETCH(bool, besidePdf);
        FooterWindow footer;
        if (besidePdf)
            footer.controller->setViewMode(MainWindow::PdfViewerMode);
        QElapsedTimer clock;
        clock.start();
        footer.statusBar->showMessage(QStringLiteral("Saved"), 5000);
        QCOMPARE(footer.statusBar->message(), QStringLiteral("Saved"));
        if (besidePdf) {
            // Past the time-out: beside a PDF it stays.
            QTest::qWait(5500);
            QCOMPARE(footer.statusBar->message(), QStringLiteral("Saved"));
            return;
        }
        QTRY_COMPARE_WITH_TIMEOUT(footer.statusBar->message(), QString(), 10000);
        // Not before its time (a coarse timer may fire 5 % early).
        QVERIFY2(clock.elapsed() >= 4750, qPrintable(QString::number(clock.elapsed())));
    }

    // A job summary shows for a while; the import's own message that
    // replaces it has no time-out and must not go with the summary's.
    void untimedMessageOutlivesTheTimedOneItReplaces()
    {
        FooterWindow footer;
        footer.statusBar->showMessage(QStringLiteral("2 documents are already in your library"),
                                      300);
        footer.statusBar->showMessage(QStringLiteral("3 documents successfully imported"), 0);
        QTest::qWait(800);
        QCOMPARE(footer.statusBar->message(), QStringLiteral("3 documents successfully imported"));
        QCOMPARE(statusBarMessageLabel(footer.statusBar)->text(),
                 QStringLiteral("3 documents successfully imported"));
    }

    void modeFollowsTheViewAndTheJobs()
    {
        FooterWindow footer;
        QVERIFY(QTest::qWaitForWindowExposed(&footer.window, TestTime::scaled(5000)));
        QCOMPARE(footer.statusBar->mode(), StatusBar::FullMode);

        footer.controller->setViewMode(MainWindow::PdfViewerMode);
        QCOMPARE(footer.statusBar->mode(), StatusBar::MessageMode);
        QVERIFY(footer.statusBar->isMessageVisible());
        QVERIFY(!footer.statusBar->leftAlignedWidget()->isVisible());

        const WorkerJob::Pointer job(new StatusBarTestJob);
        footer.tracker->addJobs({job}, QStringLiteral("Importing file %1 of %2"));
        QCOMPARE(footer.statusBar->mode(), StatusBar::ProgressMode);
        QVERIFY(!footer.statusBar->isMessageVisible());
        QVERIFY(footer.tracker->isVisible());
        QVERIFY(!footer.statusBar->leftAlignedWidget()->isVisible());

        emit job->finished();
        QCoreApplication::sendPostedEvents(footer.tracker, QEvent::MetaCall);
        QCOMPARE(footer.tracker->activeJobs(), 0);
        QCOMPARE(footer.statusBar->mode(), StatusBar::MessageMode);
        QVERIFY(footer.statusBar->isMessageVisible());

        const WorkerJob::Pointer second(new StatusBarTestJob);
        footer.tracker->addJobs({second}, QStringLiteral("Importing file %1 of %2"));
        footer.controller->setViewMode(MainWindow::LibraryMode);
        QCOMPARE(footer.statusBar->mode(), StatusBar::FullMode);
        QVERIFY(footer.statusBar->leftAlignedWidget()->isVisible());
    }

    // Beside a PDF the bar paints the message itself, centred over the PDF.
    void messageIsCentredOverThePdf()
    {
        FooterWindow footer;
        QVERIFY(QTest::qWaitForWindowExposed(&footer.window, TestTime::scaled(5000)));
        QSplitter pdfSplitter;
        pdfSplitter.addWidget(new QWidget);
        pdfSplitter.addWidget(new QWidget);
        pdfSplitter.resize(800, 100);
        pdfSplitter.setSizes({500, 300});
        footer.controller->setViewMode(MainWindow::PdfViewerMode);
        footer.controller->setPdfSplitter(&pdfSplitter);
        const int pdfWidth = pdfSplitter.sizes().first();
        QVERIFY(qAbs(pdfWidth - 500) <= 5);
        QCOMPARE(footer.statusBar->widthForMessage(), pdfWidth);
        footer.statusBar->showMessage(QStringLiteral("IIIIIIIIIIIIIIIIIIII"));

        const QImage image = footer.statusBar->grab().toImage();
        int left = image.width();
        int right = -1;
        for (int y = 2; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                if (qGray(image.pixel(x, y)) < 120) {
                    left = qMin(left, x);
                    right = qMax(right, x);
                }
            }
        }
        QVERIFY(right > left);
        QVERIFY2(qAbs((left + right) / 2 - pdfWidth / 2) <= 3,
                 qPrintable(QStringLiteral("text from %1 to %2").arg(left).arg(right)));
    }

    void splittersMoveTogether()
    {
        FooterWindow footer;
        QVERIFY(QTest::qWaitForWindowExposed(&footer.window, TestTime::scaled(5000)));
        QCOMPARE(FooterDivider::handleWidth(), 13);
        QCOMPARE(QImage(QStringLiteral(":/icons/misc/actions/drag-handle.png")).width(), 7);

        FooterDivider *divider = footer.statusBar->divider();
        const int total = divider->sizes().at(0) + divider->sizes().at(1);
        footer.statusBar->moveSplitter(260);
        QCOMPARE(footer.statusBar->footerDividerPosition(), 260);
        QCOMPARE(divider->sizes().at(0) + divider->sizes().at(1), total);

        QSignalSpy mainMoved(footer.mainSplitter, &QSplitter::splitterMoved);
        QSignalSpy footerMoved(footer.statusBar, &StatusBar::splitterMoved);
        dragSplitterHandle(footer.mainSplitter, 80);
        QCOMPARE(mainMoved.count(), 1);
        QCOMPARE(footerMoved.count(), 0);
        const int dragged = footer.mainSplitter->sizes().first();
        QVERIFY(qAbs(dragged - 280) <= 2);
        QCOMPARE(footer.statusBar->footerDividerPosition(), dragged);

        mainMoved.clear();
        dragSplitterHandle(divider, -50);
        QCOMPARE(footerMoved.count(), 1);
        QCOMPARE(mainMoved.count(), 0);
        const int footerDragged = footer.statusBar->footerDividerPosition();
        QVERIFY(qAbs(footerDragged - (dragged - 50)) <= 2);
        QCOMPARE(footer.mainSplitter->sizes().first(), footerDragged);
    }

    void filterButtonTogglesThePane()
    {
        Settings::global()->setValue(Settings::View_filterQuickshareMode,
                                     QStringLiteral("NoWidget"));
        FooterWindow footer;
        QVERIFY(QTest::qWaitForWindowExposed(&footer.window, TestTime::scaled(5000)));
        QPushButton *button = footer.filterButton();
        QVERIFY(button);
        QVERIFY(button->isCheckable());
        QCOMPARE(button->toolTip(),
                 QStringLiteral("Filter documents by author, tag or publication."));
        QVERIFY(!footer.selectorBar->isVisible());
        QSignalSpy visibility(footer.selectorBar, &WidgetSelectorBar::visibilityChange);

        QTest::mouseClick(button, Qt::LeftButton);
        QVERIFY(footer.selectorBar->isVisible());
        QVERIFY(footer.filterPane->isVisible());
        QVERIFY(button->isChecked());
        QCOMPARE(visibility.count(), 1);
        QCOMPARE(visibility.last().first().toBool(), true);

        QTest::mouseClick(button, Qt::LeftButton);
        QVERIFY(!footer.selectorBar->isVisible());
        QVERIFY(!button->isChecked());
        QCOMPARE(visibility.count(), 2);
        QCOMPARE(visibility.last().first().toBool(), false);
    }

    void storedChoiceRestoresThePane_data()
    {
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<bool>("paneShown");

        QTest::newRow("FilterWidget") << QVariant(QStringLiteral("FilterWidget")) << true;
        QTest::newRow("lower case") << QVariant(QStringLiteral("filterwidget")) << true;
        QTest::newRow("upper case") << QVariant(QStringLiteral("FILTERWIDGET")) << true;
        QTest::newRow("missing") << QVariant() << true;
        QTest::newRow("unknown") << QVariant(QStringLiteral("SidePanel")) << true;
        QTest::newRow("NoWidget") << QVariant(QStringLiteral("NoWidget")) << false;
        QTest::newRow("nowidget") << QVariant(QStringLiteral("nowidget")) << false;
    }

    // The choice is read when the controller is built and written back, by
    // key name, when the selector bar goes.
    void storedChoiceRestoresThePane()
    {
        QFETCH(QVariant, stored);
        QFETCH(bool, paneShown);
        if (stored.isValid())
            Settings::global()->setValue(Settings::View_filterQuickshareMode, stored);
        {
            FooterWindow footer;
            QVERIFY(QTest::qWaitForWindowExposed(&footer.window, TestTime::scaled(5000)));
            QCOMPARE(footer.selectorBar->isVisible(), paneShown);
            QCOMPARE(footer.filterButton()->isChecked(), paneShown);
        }
        QCOMPARE(storedGlobalSetting("view/filterQuickshareMode").toString(),
                 paneShown ? QStringLiteral("FilterWidget") : QStringLiteral("NoWidget"));
    }

    void clickedChoiceIsStored()
    {
        {
            FooterWindow footer;
            QVERIFY(QTest::qWaitForWindowExposed(&footer.window, TestTime::scaled(5000)));
            QVERIFY(footer.selectorBar->isVisible());
            QTest::mouseClick(footer.filterButton(), Qt::LeftButton);
        }
        QCOMPARE(storedGlobalSetting("view/filterQuickshareMode").toString(),
                 QStringLiteral("NoWidget"));
        FooterWindow next;
        QVERIFY(QTest::qWaitForWindowExposed(&next.window, TestTime::scaled(5000)));
        QVERIFY(!next.selectorBar->isVisible());
    }
};

CORVANTA_TEST_CLASS(StatusBarTest)
#include "tst_StatusBar.moc"
