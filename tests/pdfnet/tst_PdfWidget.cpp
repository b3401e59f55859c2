/*
 * Drives a PdfWidgetImpl in a real, shown window over small PDFs written to a temporary folder,
 * and checks scroll ranges, zoom, navigation, signals and painted pixels. A test builds a
 * PdfWidgetFixture, acts on the widget, then compares either scroll bar and renderer values or an
 * image from grab(), which first waits until the pages in view are rendered. Positions given in
 * viewport pixels are turned into page coordinates through the renderer, so zoom and scroll
 * position must be final before that conversion. Each test makes its own fixture; what outlives
 * one is the global Settings object, which a scope guard cleans up.
 */
#include "common/TestRegistry.h"
#include "common/TestTime.h"

#include "data/AnnotationService.h"
#include "data/LibraryGroup.h"
#include "data/TestLibraryStore.h"
#include "localData/EntityAnnotation.h"
#include "localData/NoteCollection.h"
#include "localData/PdfHighlight.h"
#include "localData/PdfNote.h"
#include "pdfViewer/AnnotationSelectionModel.h"
#include "pdfViewer/Annotator.h"
#include "pdfViewer/PdfBackend.h"
#include "pdfViewer/PdfRenderer.h"
#include "pdfViewer/PdfWidgetImpl.h"
#include "pdfnet/PdfWidgetLibrary.h"
#include "shared/settings/Settings.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QInputDialog>
#include <QLineEdit>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QScrollBar>
#include <QSignalSpy>
#include <QSpinBox>
#include <QStyle>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <algorithm>
#include <cmath>

namespace {

// Swallows a timer's own ticks, so that only the steps a test hands it run:
// a slow machine (a sanitizer build) would otherwise let real ticks in
// between and the count of steps would no longer be the test's.
class PdfWidgetTimerTicksBlocked : public QObject
{
public:
    using QObject::QObject;

protected:
    // Returning true drops the event before the timer sees it, so its own ticks emit nothing. The
    // timer itself keeps running, so isActive() and interval() still tell what the widget asked
    // for.
    bool eventFilter(QObject *, QEvent *event) override
    {
        return event->type() == QEvent::Timer;
    }
};

// Filled in during static initialisation, so fileHash() has to work before any test has started.
const QString pdfWidgetTestHash = PdfWidgetLibrary::fileHash();

// The tab's part as far as the view needs it: nothing may be annotated.
class PdfWidgetTestAnnotator : public Annotator
{
public:
    bool canAnnotateDocument() const override { return false; }
    Annotation::Pointer createHighlight(const QList<PdfRect> &) override { return {}; }
    Annotation::Pointer createNote(const PdfPoint &, const QString &) override { return {}; }
    void removeAnnotation(const Annotation::Pointer &) override {}
};

// An A4 PDF of the given pages; each page carries its number and, on the
// pages listed, the word "needle" at 12 pt and at 1 pt.
QString writePdfWidgetTestFile(const QString &folder, int pages, const QList<int> &needlePages = {},
                               QPageSize::PageSizeId size = QPageSize::A4)
{
    // Page count and size are in the name, so an A4 and an A5 file can share one folder. The
    // needle pages are not, so two files in one folder must differ in count or size or the later
    // replaces the earlier.
    const QString path = folder + QStringLiteral("/pages-%1-%2.pdf").arg(pages).arg(int(size));
    QPdfWriter writer(path);
    // At 72 dots per inch one painter unit is one point, so the positions and pixel sizes below
    // are points on the page. With zero margins the origin is the corner of the paper.
    writer.setResolution(72);
    writer.setPageSize(QPageSize(size));
    writer.setPageMargins(QMarginsF(0, 0, 0, 0));
    QPainter painter(&writer);
    QFont font(QStringLiteral("DejaVu Sans"));
    for (int page = 1; page <= pages; ++page) {
        // The writer starts with a first page already open; a new page before page 1 would leave a
        // blank one in front and shift all the numbers.
        if (page > 1)
            writer.newPage();
        // Set again for every page, because a needle page leaves the font at 1.
        font.setPixelSize(12);
        painter.setFont(font);
        painter.drawText(QPointF(60, 60), QStringLiteral("Page %1").arg(page));
        if (needlePages.contains(page)) {
            painter.drawText(QPointF(60, 120), QStringLiteral("needle"));
            font.setPixelSize(1);
            painter.setFont(font);
            painter.drawText(QPointF(300, 300), QStringLiteral("needle"));
        }
    }
    // Ending the painter completes the PDF, so the file can be opened as soon as the path is
    // returned.
    painter.end();
    return path;
}

// A set of a run-only setting that is undone at the end of the scope.
struct PdfWidgetTestSetting
{
    // No earlier value is kept, so two of these for the same key must not be nested: the end of
    // the inner one would also end the outer one's setting. Declare it before the fixture, so that
    // the setting is in force when the widget is built and until it is gone.
    PdfWidgetTestSetting(Settings::Key key, const QVariant &value)
        : key(key)
    {
        Settings::global()->setValue(key, value, Settings::RunOnlyStorage);
    }
    ~PdfWidgetTestSetting() { Settings::global()->remove(key); }
    Settings::Key key;
};

// The view as a user has it: a shown window over a PDF written here.
struct PdfWidgetFixture
{
    // The window is exposed before a file is set, so the first fit to width works with the real
    // viewport size. With pages at 0 no file is set and the widget stays empty.
    explicit PdfWidgetFixture(int pages = 3, const QSize &size = QSize(500, 400),
                              const QList<int> &needlePages = {})
        : widget(&annotator, nullptr)
    {
        widget.resize(size);
        // Jumps then take effect at once and a test can compare scroll bar values right after a
        // call, without waiting for an animation to end.
        widget.setScrollMode(PdfWidget::InstantScroll);
        widget.show();
        QVERIFY(QTest::qWaitForWindowExposed(&widget, TestTime::scaled(5000)));
        if (pages > 0)
            widget.setFileName(writePdfWidgetTestFile(dir.path(), pages, needlePages));
        settle();
    }

    // The scroll area shows and hides its scroll bars in queued calls.
    void settle()
    {
        // Several rounds, because a call handled in one round can queue the next: a scroll bar
        // that appears narrows the viewport, which in turn can change a fitted zoom.
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents();
    }

    PdfRenderer *renderer() const { return widget.renderer(); }
    QScrollBar *vertical() const { return widget.verticalScrollBar(); }
    // The top of the page in zoomed pixels from the top of the canvas, the same measure as the
    // vertical scroll bar's value, so the two can be compared directly.
    int pageTop(int page) const
    {
        return renderer()->convertCanvasToViewportUnits(renderer()->pageRectInCanvas(page).top());
    }
    // Only an image with the current rotation and scale counts. One left in the cache from before
    // a zoom or turn would otherwise end the wait in grab() too early.
    bool hasImage(int page) const
    {
        const QList<PdfRenderRequest> keys = renderer()->imageCache()->cacheKeys();
        return std::any_of(keys.begin(), keys.end(), [&](const PdfRenderRequest &key) {
            return key.pageNumber == page && key.rotation == renderer()->rotation()
                    && qFuzzyCompare(key.scale, renderer()->pageRenderScaleFactor());
        });
    }
    // Waits for the pages in view and paints them.
    QImage grab()
    {
        // Scroll bars have to settle first, since they decide which pages are in view and at what
        // scale. The pages are then requested and painted once, waited for one by one, and painted
        // again from the finished images.
        settle();
        const QVector<QPair<int, QRectF>> regions = renderer()->calculateVisibleRegions();
        for (const auto &region : regions)
            renderer()->prerender(region.first);
        widget.viewport()->grab();
        QTest::qWait(1);
        for (const auto &region : regions) {
            const int page = region.first;
            // A page that failed ends the wait as well, rather than letting it run until the time
            // is up.
            if (!TestTime::waitFor([&] {
                    return hasImage(page) || renderer()->failedPages().contains(page);
                })) {
                // qFail() records the failure but does not leave the function, hence the explicit
                // return of a null image.
                QTest::qFail("The page was not rendered", __FILE__, __LINE__);
                return QImage();
            }
        }
        // One fixed pixel format, so that whole images can be compared with each other whatever
        // format the grab had.
        return widget.viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    }

    // The order of these members matters: the widget holds a pointer to the annotator and has a
    // file of the folder open. Being last, it is built after both and destroyed before them.
    QTemporaryDir dir;
    PdfWidgetTestAnnotator annotator;
    PdfWidgetImpl widget;
};

// The page rectangle covering the viewport rectangle.
PdfRect pdfWidgetPageRect(PdfRenderer *renderer, const QRect &viewportRect)
{
    const PdfPoint a = renderer->mapViewportToPage(viewportRect.topLeft());
    // QRect::bottomRight() is the last pixel inside, so one more is added to reach the outer edge.
    // For QRect(100, 150, 80, 20) it gives (179, 169), and the corner mapped is (180, 170). The
    // page number comes from the top left corner, so the rectangle must lie on a single page.
    const PdfPoint b = renderer->mapViewportToPage(viewportRect.bottomRight() + QPoint(1, 1));
    return PdfRect(a.pageNumber(), QRectF(a.point(), b.point()));
}

// Compares channel by channel and ignores alpha. The tolerance absorbs rounding from blending;
// pass 0 where the pixels must be identical.
bool pdfWidgetSameColor(QRgb a, QRgb b, int tolerance = 3)
{
    return std::abs(qRed(a) - qRed(b)) <= tolerance && std::abs(qGreen(a) - qGreen(b)) <= tolerance
            && std::abs(qBlue(a) - qBlue(b)) <= tolerance;
}

QByteArray pdfWidgetColorText(QRgb rgb)
{
    return QColor(rgb).name().toLatin1();
}

} // namespace

// Qt Test runs each private slot as a test, and a slot whose name ends in _data supplies the rows
// for the one it is named after, which then runs once per row with a new fixture.
class PdfWidgetTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { Document::initClass(); }

    void openingSetsPagesAndScrollRange()
    {
        PdfWidgetFixture fixture;
        QCOMPARE(fixture.widget.pageCount(), 3);
        QCOMPARE(fixture.widget.pageNumber(), 1);
        QVERIFY(fixture.widget.fileName().contains(QLatin1String("pages-3")));
        const int canvasHeight =
                fixture.renderer()->convertCanvasToViewportUnits(fixture.renderer()->canvasHeight());
        // Fitted to the width, an A4 page is taller than the 400 pixel window, so three of them
        // must exceed 1200 pixels and there is something to scroll.
        QVERIFY(canvasHeight > 3 * 400);
        // At the greatest value the lower edge of the canvas meets the lower edge of the viewport.
        QCOMPARE(fixture.vertical()->maximum(),
                 canvasHeight - fixture.widget.viewport()->height());
        QCOMPARE(fixture.vertical()->minimum(), 0);
    }

    void missingFileShowsFadingMessage()
    {
        PdfWidgetFixture fixture(0);
        fixture.widget.setFileName(fixture.dir.filePath(QStringLiteral("gone.pdf")));
        // Found by object name, so the widget has to keep giving its timer this name.
        auto *timer = fixture.widget.findChild<QTimer *>(QStringLiteral("messageTimer"));
        QVERIFY(timer);
        QVERIFY(timer->isActive());
        QCOMPARE(timer->interval(), 3000);
        // Installed only after the checks above, and in place for the rest of the test: from here
        // on the message moves forward just when the test emits a timeout.
        PdfWidgetTimerTicksBlocked ticksBlocked;
        timer->installEventFilter(&ticksBlocked);

        // The message box at the top left: the tool tip base colour.
        const QPoint probe(fixture.widget.style()->pixelMetric(QStyle::PM_LayoutLeftMargin) + 4,
                           fixture.widget.style()->pixelMetric(QStyle::PM_LayoutTopMargin) + 3);
        const QRgb box = fixture.widget.palette().color(QPalette::ToolTipBase).rgb();
        // Taken in the same column near the bottom of the view, away from the message box.
        const QRgb background = fixture.grab().pixel(probe.x(), fixture.widget.viewport()->height() - 2);
        QVERIFY(pdfWidgetSameColor(fixture.grab().pixel(probe), box));
        // If the box looked like the background, the fading checks below would pass without
        // showing anything.
        QVERIFY(!pdfWidgetSameColor(box, background, 10));

        // Then 20 steps of 50 ms, each a little fainter.
        int previousDistance = 0;
        for (int step = 1; step <= 20; ++step) {
            // Emits the signal directly, so the widget's handler has run when the call returns.
            // This is not an event and so passes the filter.
            QMetaObject::invokeMethod(timer, "timeout");
            const QRgb shown = fixture.grab().pixel(probe);
            const int distance = std::abs(qBlue(shown) - qBlue(box));
            // The timer must still run after steps 1 to 19. That it stops with step 20 is checked
            // after the loop.
            QVERIFY2(step == 20 || timer->isActive(), QByteArray::number(step));
            if (step < 20) {
                QCOMPARE(timer->interval(), 50);
                // The distance from the full box colour, measured on the blue channel, may stay
                // level because of rounding but must not shrink.
                QVERIFY2(distance >= previousDistance, QByteArray::number(step));
            }
            previousDistance = distance;
        }
        QVERIFY(!timer->isActive());
        QVERIFY2(pdfWidgetSameColor(fixture.grab().pixel(probe), background),
                 pdfWidgetColorText(fixture.grab().pixel(probe)));

        // A second message while one fades: whole strength and the whole 3 s.
        fixture.widget.showMessage(QStringLiteral("First"));
        // Two timeouts bring the first message into its fading phase, with the short interval and
        // less than full strength, so that both have to be reset by the second message.
        QMetaObject::invokeMethod(timer, "timeout");
        QMetaObject::invokeMethod(timer, "timeout");
        fixture.widget.showMessage(QStringLiteral("Second"));
        QCOMPARE(timer->interval(), 3000);
        QVERIFY(pdfWidgetSameColor(fixture.grab().pixel(probe), box));
    }

    void scrollHidesMessage()
    {
        PdfWidgetFixture fixture;
        const QPoint probe(fixture.widget.style()->pixelMetric(QStyle::PM_LayoutLeftMargin) + 4,
                           fixture.widget.style()->pixelMetric(QStyle::PM_LayoutTopMargin) + 3);
        const QRgb box = fixture.widget.palette().color(QPalette::ToolTipBase).rgb();
        const QRgb before = fixture.grab().pixel(probe);
        fixture.widget.showMessage(QStringLiteral("Something went wrong"));
        QVERIFY(pdfWidgetSameColor(fixture.grab().pixel(probe), box));
        // Sent to the scroll bar itself, so the widget learns of the scrolling just as it does
        // when a user moves the bar.
        QTest::keyClick(fixture.vertical(), Qt::Key_Down);
        QVERIFY(fixture.vertical()->value() > 0);
        // Back at the old position the page shows the same pixels as before the message. A match
        // proves that the message is gone, not merely moved, and does not return.
        fixture.vertical()->setValue(0);
        QVERIFY(pdfWidgetSameColor(fixture.grab().pixel(probe), before));
    }

    void nothingPaintedWithoutFile()
    {
        PdfWidgetFixture fixture(0);
        fixture.widget.showMessage(QStringLiteral("Shown over nothing"));
        QImage image(fixture.widget.viewport()->size(), QImage::Format_RGB32);
        image.fill(Qt::magenta);
        // DrawChildren without DrawWindowBackground keeps Qt from filling the background first, so
        // pixels that are still magenta were not touched by the widget's own painting.
        fixture.widget.viewport()->render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
        QCOMPARE(image.pixel(6, 6), QColor(Qt::magenta).rgb());
        QCOMPARE(image.pixel(200, 200), QColor(Qt::magenta).rgb());

        fixture.widget.setFileName(writePdfWidgetTestFile(fixture.dir.path(), 1));
        image.fill(Qt::magenta);
        // The page image is not waited for here; the check is only that something now covers the
        // magenta.
        fixture.widget.viewport()->render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
        QVERIFY(image.pixel(200, 200) != QColor(Qt::magenta).rgb());
    }

    void zoomSteps_data()
    {
        QTest::addColumn<double>("start");
        QTest::addColumn<bool>("in");
        QTest::addColumn<double>("expected");
        QTest::addColumn<bool>("maxIn");
        QTest::addColumn<bool>("maxOut");
        // Steps are powers of 1.2 from -7 to 7, about 0.28 to 3.58. Zooming in from 6 arrives at
        // 7, so that row alone expects the upper limit to be reported.
        for (int i = -7; i < 7; ++i)
            QTest::addRow("in from %d", i) << std::pow(1.2, i) << true << std::pow(1.2, i + 1)
                                           << (i + 1 == 7) << false;
        // The mirror case: zooming out from -6 arrives at -7 and reports the lower limit. Starting
        // at 7 shows that the upper limit is no longer reported after one step out.
        for (int i = -6; i <= 7; ++i)
            QTest::addRow("out from %d", i) << std::pow(1.2, i) << false << std::pow(1.2, i - 1)
                                            << false << (i - 1 == -7);
        // At either end a further step changes nothing and the limit is still reported.
        QTest::newRow("in at 7") << std::pow(1.2, 7) << true << std::pow(1.2, 7) << true << false;
        QTest::newRow("out at -7") << std::pow(1.2, -7) << false << std::pow(1.2, -7) << false
                                   << true;
        // By exponent 1.1 is about 0.52, nearest to step 1. The row expects the step after that,
        // 1.44, and not 1.2.
        QTest::newRow("in between steps") << 1.1 << true << 1.2 * 1.2 << false << false;
    }

    void zoomSteps()
    {
        QFETCH(double, start);
        QFETCH(bool, in);
        QFETCH(double, expected);
        QFETCH(bool, maxIn);
        QFETCH(bool, maxOut);
        PdfWidgetFixture fixture;
        fixture.widget.setZoomMode(PdfViewState::CustomZoom);
        fixture.widget.setZoom(start);
        if (in)
            fixture.widget.zoomIn();
        else
            fixture.widget.zoomOut();
        // Compared loosely, because the same power of 1.2 can differ in its last bits depending on
        // how it was computed.
        QVERIFY2(qFuzzyCompare(fixture.widget.zoom(), expected),
                 QByteArray::number(fixture.widget.zoom()));
        QCOMPARE(fixture.widget.zoomMode(), PdfViewState::CustomZoom);
        QCOMPARE(fixture.widget.maxZoomedIn(), maxIn);
        QCOMPARE(fixture.widget.maxZoomedOut(), maxOut);
    }

    void zoomIsClamped_data()
    {
        QTest::addColumn<double>("asked");
        QTest::addColumn<double>("expected");
        // Zoom set directly may go from 0.2 to 4.0, a little further than the steps of zoomIn()
        // and zoomOut() reach.
        QTest::newRow("above") << 10.0 << 4.0;
        QTest::newRow("below") << 0.05 << 0.2;
        QTest::newRow("inside") << 1.5 << 1.5;
    }

    void zoomIsClamped()
    {
        QFETCH(double, asked);
        QFETCH(double, expected);
        PdfWidgetFixture fixture;
        fixture.widget.setZoom(asked);
        QCOMPARE(fixture.widget.zoom(), expected);
        // The scroll range follows the zoom.
        QCOMPARE(fixture.vertical()->maximum(),
                 qMax(0, fixture.renderer()->convertCanvasToViewportUnits(
                                 fixture.renderer()->canvasHeight())
                                 - fixture.widget.viewport()->height()));
    }

    void zoomModesRememberTheCustomZoom()
    {
        PdfWidgetFixture fixture;
        QCOMPARE(fixture.widget.zoomMode(), PdfViewState::FitWidth);
        // The 0.01 taken off keeps the canvas slightly narrower than the viewport. For a canvas
        // 600 wide in a viewport of 500 the zoom is 0.8233, which makes it 494 pixels wide.
        const double fitWidth = fixture.widget.viewport()->width()
                        / fixture.renderer()->canvasWidth()
                - 0.01;
        QVERIFY(qFuzzyCompare(fixture.widget.zoom(), fitWidth));

        fixture.widget.setZoomMode(PdfViewState::CustomZoom);
        fixture.widget.setZoom(1.7);
        fixture.widget.setZoomMode(PdfViewState::FitWidth);
        QVERIFY(qFuzzyCompare(fixture.widget.zoom(), fitWidth));
        fixture.widget.setZoomMode(PdfViewState::CustomZoom);
        QCOMPARE(fixture.widget.zoom(), 1.7);

        // Two fit modes in a row: what CustomZoom brings back is the zoom held just before the
        // last switch to a fit mode. Going on to FitPage therefore replaces the 1.7 with the
        // fit-width zoom, as the last check expects.
        fixture.widget.setZoomMode(PdfViewState::FitWidth);
        fixture.widget.setZoomMode(PdfViewState::FitPage);
        // Fit page is decided by the height of the first page alone here, with nothing taken off.
        const double fitPage = fixture.widget.viewport()->height()
                / fixture.renderer()->pageRectInCanvas(1).height();
        QVERIFY(qFuzzyCompare(fixture.widget.zoom(), fitPage));
        fixture.widget.setZoomMode(PdfViewState::CustomZoom);
        QVERIFY(qFuzzyCompare(fixture.widget.zoom(), fitWidth));
    }

    void openingAnotherFileFitsItsWidth()
    {
        PdfWidgetFixture fixture;
        const double a4 = fixture.widget.zoom();
        fixture.widget.setFileName(
                writePdfWidgetTestFile(fixture.dir.path(), 3, {}, QPageSize::A5));
        fixture.settle();
        QCOMPARE(fixture.widget.zoomMode(), PdfViewState::FitWidth);
        // An A5 page is 420 points wide and an A4 page 595, a ratio of about 1.42. The factor 1.3
        // leaves room for the parts of the sum that do not scale with the page.
        QVERIFY(fixture.widget.zoom() > a4 * 1.3);
        QVERIFY(qFuzzyCompare(fixture.widget.zoom(), fixture.widget.viewport()->width()
                                                             / fixture.renderer()->canvasWidth()
                                                     - 0.01));
    }

    void fitWidthFollowsWidthOnly()
    {
        PdfWidgetFixture fixture;
        fixture.widget.resize(600, 400);
        QCoreApplication::processEvents();
        const double before = fixture.widget.zoom();
        // Only the height changes, so the zoom must stay exactly as it was.
        fixture.widget.resize(600, 300);
        QCoreApplication::processEvents();
        QCOMPARE(fixture.widget.zoom(), before);
        // No events are processed after this: a shown widget gets its resize event during the
        // call, and the zoom has to follow within it.
        fixture.widget.resize(700, 300);
        const double fitWidth = fixture.widget.viewport()->width()
                        / fixture.renderer()->canvasWidth()
                - 0.01;
        QVERIFY(fixture.widget.zoom() > before);
        QVERIFY(qFuzzyCompare(fixture.widget.zoom(), fitWidth));
    }

    void rotationTurnsInQuarters()
    {
        PdfWidgetFixture fixture;
        const int height = fixture.vertical()->maximum();
        QCOMPARE(fixture.widget.rotation(), 0);
        // Rotation counts quarter turns and returns to 0 after 3. Odd values lay the pages on
        // their side, and since the width is still fitted the canvas gets lower.
        for (int turn : {1, 2, 3, 0}) {
            fixture.widget.rotateClockwise();
            QCOMPARE(fixture.widget.rotation(), turn);
            // Pages on their side make a shorter canvas.
            QCOMPARE(fixture.vertical()->maximum() < height, turn % 2 == 1);
        }
        fixture.widget.rotateAnticlockwise();
        // One turn back from 0 wraps round to 3 rather than going to -1.
        QCOMPARE(fixture.widget.rotation(), 3);
    }

    void pageNavigation_data()
    {
        QTest::addColumn<int>("startPage");
        QTest::addColumn<int>("action");
        QTest::addColumn<int>("expectedPage");
        // At the ends of the document the page number stays, but the jump still takes place: the
        // view goes to the start of that page.
        QTest::newRow("previous on first") << 1 << int(PdfWidget::PreviousPage) << 1;
        QTest::newRow("previous") << 3 << int(PdfWidget::PreviousPage) << 2;
        QTest::newRow("next") << 1 << int(PdfWidget::NextPage) << 2;
        QTest::newRow("next on last") << 3 << int(PdfWidget::NextPage) << 3;
        QTest::newRow("first") << 3 << int(PdfWidget::FirstPage) << 1;
        QTest::newRow("last") << 1 << int(PdfWidget::LastPage) << 3;
    }

    void pageNavigation()
    {
        QFETCH(int, startPage);
        QFETCH(int, action);
        QFETCH(int, expectedPage);
        PdfWidgetFixture fixture(3, QSize(500, 300));
        fixture.widget.setPageNumber(startPage);
        // Somewhere inside the page, not at its start.
        fixture.vertical()->setValue(fixture.vertical()->value() + 40);
        fixture.widget.goToPage(PdfWidget::NavigationAction(action));
        QCOMPARE(fixture.widget.pageNumber(), expectedPage);
        // The offset of 40 must be gone, in the rows where the page stays the same too. The
        // minimum covers a page whose top lies further down than the scroll bar can go.
        QCOMPARE(fixture.vertical()->value(), qMin(fixture.pageTop(expectedPage),
                                                   fixture.vertical()->maximum()));
    }

    void pageNumbersOutsideTheDocumentAreIgnored()
    {
        PdfWidgetFixture fixture;
        fixture.widget.setPageNumber(2);
        const int value = fixture.vertical()->value();
        // Makes sure the view really left the start; otherwise an ignored jump and a jump to the
        // top would look alike.
        QVERIFY(value > 0);
        QSignalSpy pageChanges(&fixture.widget, &PdfWidget::currentPageChanged);
        // The nearest invalid numbers on both sides of 1 to 3, and a negative one. Neither the
        // position nor the page may change, and no signal may be sent.
        for (int page : {0, -1, 4}) {
            fixture.widget.goToPage(page);
            QCOMPARE(fixture.vertical()->value(), value);
            QCOMPARE(fixture.widget.pageNumber(), 2);
        }
        QCOMPARE(pageChanges.count(), 0);
        fixture.widget.goToPage(3);
        QCOMPARE(fixture.widget.pageNumber(), 3);
        QCOMPARE(pageChanges.count(), 1);
    }

    void smallViewportMovesOnePixelPerStep()
    {
        PdfWidgetFixture fixture(3, QSize(500, 40));
        // A horizontal scroll bar would take its height from the viewport, which must be exactly
        // 40 pixels here.
        fixture.widget.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        // What the widget needs around its viewport; added to 40 it gives the window height that
        // leaves 40 pixels for the view.
        const int frame = fixture.widget.height() - fixture.widget.viewport()->height();
        fixture.widget.resize(500, 40 + frame);
        QCOMPARE(fixture.widget.viewport()->height(), 40);
        fixture.vertical()->setValue(500);
        // Even in so low a view a step must move by a whole pixel and not by nothing: 500 goes to
        // 501, then two steps up lead over 500 to 499.
        fixture.widget.goToPage(PdfWidget::Down);
        QCOMPARE(fixture.vertical()->value(), 501);
        fixture.widget.goToPage(PdfWidget::Up);
        fixture.widget.goToPage(PdfWidget::Up);
        QCOMPARE(fixture.vertical()->value(), 499);
    }

    void goToPageDialogJumpsToTypedPage()
    {
        PdfWidgetFixture fixture;
        bool seen = false;
        // The call that shows the dialog returns only once it is closed, so the typing is queued
        // beforehand and runs inside the dialog's own event loop.
        QTimer::singleShot(0, [&] {
            auto *dialog = qobject_cast<QInputDialog *>(QApplication::activeModalWidget());
            QVERIFY(dialog);
            // A failed check inside the lambda leaves only the lambda, so this flag tells the test
            // afterwards that the dialog was found.
            seen = true;
            QCOMPARE(dialog->windowTitle(), QStringLiteral("Go To Page"));
            QCOMPARE(dialog->labelText(),
                     QStringLiteral("Enter the page number (between 1 and 3):"));
            auto *spin = dialog->findChild<QSpinBox *>();
            QVERIFY(spin);
            QCOMPARE(spin->maximum(), 3);
            // With the old number selected, the typed 3 replaces it instead of being added to it.
            spin->selectAll();
            QTest::keyClicks(spin, QStringLiteral("3"));
            // Return accepts the dialog, which lets showGoToPageDialog() come back.
            QTest::keyClick(spin, Qt::Key_Return);
        });
        fixture.widget.showGoToPageDialog();
        QVERIFY(seen);
        QCOMPARE(fixture.widget.pageNumber(), 3);
        QCOMPARE(fixture.vertical()->value(),
                 qMin(fixture.pageTop(3), fixture.vertical()->maximum()));
    }

    void viewStateChangedOnceAfterScrolling()
    {
        PdfWidgetFixture fixture;
        // Lets the signal caused by opening the file pass before the spy starts to count.
        QTest::qWait(300);
        QSignalSpy changes(&fixture.widget, &PdfWidget::viewStateChanged);
        QElapsedTimer sinceLast;
        for (int i = 1; i <= 3; ++i) {
            // The presses follow each other faster than the delay of the signal, so each has to
            // start that delay anew and none may be reported by itself.
            QTest::keyClick(fixture.vertical(), Qt::Key_Down);
            sinceLast.start();
            QTest::qWait(50);
        }
        QCOMPARE(changes.count(), 0);
        QVERIFY(changes.wait(TestTime::scaled(1000)));
        // Measured from the last key press: a delay counted from the first one would end about 100
        // ms too early.
        QVERIFY2(sinceLast.elapsed() >= 195, QByteArray::number(sinceLast.elapsed()));
        // Long enough for a second signal to arrive, had the earlier presses left one pending.
        QTest::qWait(400);
        QCOMPARE(changes.count(), 1);
    }

    void readMarkAfterSixtyPercent_data()
    {
        QTest::addColumn<int>("pages");
        QTest::addColumn<bool>("setting");
        QTest::addColumn<int>("expected");
        QTest::newRow("long document") << 5 << true << 1;
        QTest::newRow("setting off") << 5 << false << 0;
        // A single page at zoom 0.5 is about 420 pixels high in a 900 pixel window, so there is
        // nothing to scroll and reading is never reported.
        QTest::newRow("fits the view") << 1 << true << 0;
    }

    void readMarkAfterSixtyPercent()
    {
        QFETCH(int, pages);
        QFETCH(bool, setting);
        QFETCH(int, expected);
        PdfWidgetTestSetting mark(Settings::General_AutomaticDocumentMarkAsRead, setting);
        PdfWidgetFixture fixture(pages, QSize(500, 900));
        if (pages == 1)
            fixture.widget.setZoom(0.5);
        QSignalSpy read(&fixture.widget, &PdfWidget::markDocumentAsRead);
        // Set before the widget gets the focus, since that is what starts the timer.
        fixture.widget.setMarkAsReadTimeout(50);
        fixture.widget.activateWindow();
        fixture.widget.setFocus();
        QVERIFY(QTest::qWaitForWindowActive(&fixture.widget, TestTime::scaled(5000)));
        QTRY_VERIFY(fixture.widget.hasFocus());
        // Lets the 50 ms run out, so that from here on the scroll position alone decides.
        QTest::qWait(150);

        const double canvas = fixture.renderer()->canvasHeight();
        // Just short of 60 %, then past it, then further.
        const double zoom = fixture.widget.zoom();
        // The position counts from the top of the view: at 0.55 the lower edge of the long
        // document's view is already past 60 %, yet nothing may be sent. Going back to 0.3 and
        // down again must not send the signal a second time. Values beyond the end of the range
        // are cut to its maximum.
        for (double fraction : {0.55, 0.65, 0.8, 0.3, 0.9}) {
            fixture.vertical()->setValue(qMin(fixture.vertical()->maximum(),
                                              int(std::lround(canvas * fraction * zoom))));
            if (fraction == 0.55)
                QCOMPARE(read.count(), 0);
        }
        QTest::qWait(20);
        QCOMPARE(read.count(), expected);
    }

    void readTimerRestartsOnFocus()
    {
        PdfWidgetFixture fixture(5, QSize(500, 900));
        QSignalSpy read(&fixture.widget, &PdfWidget::markDocumentAsRead);
        fixture.widget.setMarkAsReadTimeout(600);
        // Another window takes the focus first, so that the widget's focus afterwards is a real
        // change and starts the timer at a known moment.
        QLineEdit other;
        other.show();
        other.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&other, TestTime::scaled(5000)));
        fixture.widget.activateWindow();
        fixture.widget.setFocus();
        QTRY_VERIFY(fixture.widget.hasFocus());
        QTest::qWait(400);
        other.activateWindow();
        QTRY_VERIFY(!fixture.widget.hasFocus());
        QTest::qWait(400);
        // Timed from just before the focus comes back: the widget restarts
        // its timer when it hears of the focus, which may be well before
        // the wait below sees it on a slow machine.
        QElapsedTimer regained;
        regained.start();
        fixture.widget.activateWindow();
        fixture.widget.setFocus();
        QTRY_VERIFY(fixture.widget.hasFocus());
        // At the end of the document the position no longer holds the signal back, only the timer
        // does.
        fixture.vertical()->setValue(fixture.vertical()->maximum());
        // The 200 ms left when focus went would be over by now.
        QTest::qWait(400);
        // Skipped when the wait itself took so long that the full 600 ms may have passed, because
        // the signal would then be right.
        if (regained.elapsed() < 580)
            QCOMPARE(read.count(), 0);
        QTRY_COMPARE(read.count(), 1);
        // Slightly under 600 to allow for the timers' own precision.
        QVERIFY(regained.elapsed() >= 590);
    }

    void viewStateRecordsAndRestores()
    {
        PdfWidgetFixture fixture;
        fixture.widget.setZoomMode(PdfViewState::CustomZoom);
        fixture.widget.setZoom(1.2);
        fixture.widget.rotateClockwise();
        fixture.widget.rotateAnticlockwise();
        fixture.widget.setPageNumber(2);
        fixture.vertical()->setValue(fixture.vertical()->value() + 100);
        fixture.widget.horizontalScrollBar()->setValue(30);
        fixture.grab();
        const PdfViewState state = fixture.widget.viewState();
        const PdfPoint topLeft = fixture.renderer()->mapViewportToPage(QPoint(0, 0));
        QCOMPARE(int(state.position().pageNumber()), 2);
        QCOMPARE(topLeft.pageNumber(), state.position().pageNumber());
        // Scroll bars hold whole pixels, so the recorded position and the mapped corner may differ
        // by a fraction of a point.
        QVERIFY(std::abs(state.position().point().x() - topLeft.point().x()) < 0.5);
        QVERIFY(std::abs(state.position().point().y() - topLeft.point().y()) < 0.5);
        QCOMPARE(state.zoomMode().value(), PdfViewState::CustomZoom);
        // The state keeps the factor as a float, which is why the restored zoom below is compared
        // with double(1.2f), about 1.20000005, and not with 1.2.
        QCOMPARE(state.zoomFactor().value(), 1.2f);
        QCOMPARE(state.rotation().value(), 0);

        // A fresh view jumps there at once, even though it animates jumps.
        PdfWidgetFixture restored;
        restored.widget.setScrollMode(PdfWidget::AnimatedScroll);
        restored.widget.setViewState(state);
        // The jump is not animated, but the scroll mode set before must still be in place
        // afterwards.
        QCOMPARE(restored.widget.scrollMode(), PdfWidget::AnimatedScroll);
        QCOMPARE(restored.widget.zoomMode(), PdfViewState::CustomZoom);
        QCOMPARE(restored.widget.zoom(), double(1.2f));
        // One pixel of play, because the position passes through page coordinates and is rounded
        // again on the way back.
        QVERIFY(std::abs(restored.vertical()->value() - fixture.vertical()->value()) <= 1);
        QVERIFY(std::abs(restored.widget.horizontalScrollBar()->value() - 30) <= 1);

        PdfViewState rotated = state;
        // The state holds degrees while the widget counts quarter turns, so 90 becomes 1.
        rotated.setRotation(90);
        rotated.setZoomMode(PdfViewState::FitWidth);
        PdfWidgetFixture fitted;
        fitted.widget.setViewState(rotated);
        QCOMPARE(fitted.widget.rotation(), 1);
        QCOMPARE(fitted.widget.zoomMode(), PdfViewState::FitWidth);
        // With FitWidth the stored factor does not apply: the zoom is computed anew from the
        // turned, wider canvas.
        QVERIFY(qFuzzyCompare(fitted.widget.zoom(), fitted.widget.viewport()->width()
                                                            / fitted.renderer()->canvasWidth()
                                                    - 0.01));
    }

    void overlappingHighlightDarkensOnce()
    {
        PdfWidgetFixture fixture;
        PdfWidgetLibrary library;
        fixture.widget.setNoteCollection(library.notes);
        PdfRenderer *renderer = fixture.renderer();
        // One highlight of two rectangles that share the pixels 140 to 179 across and 160 to 169
        // down. Of the points read below, (110, 155) lies in the first only, (160, 168) in both,
        // (210, 175) in the second only and (110, 230) in neither.
        library.addHighlight({pdfWidgetPageRect(renderer, QRect(100, 150, 80, 20)),
                              pdfWidgetPageRect(renderer, QRect(140, 160, 80, 20))});
        QCOMPARE(library.notes->allAnnotations().size(), 1);
        const QImage image = fixture.grab();
        const QRgb single = image.pixel(110, 155);
        const QRgb overlap = image.pixel(160, 168);
        const QRgb blank = image.pixel(110, 230);
        QVERIFY2(!pdfWidgetSameColor(single, blank, 10), pdfWidgetColorText(single));
        // Painting the rectangles one after the other with a see-through colour would make the
        // shared part darker than the rest.
        QVERIFY2(pdfWidgetSameColor(single, overlap, 1),
                 pdfWidgetColorText(single) + " " + pdfWidgetColorText(overlap));
        QVERIFY(pdfWidgetSameColor(image.pixel(210, 175), single, 1));
    }

    void noteIconStandsOnItsPosition()
    {
        PdfWidgetFixture fixture;
        PdfWidgetLibrary library;
        fixture.widget.setNoteCollection(library.notes);
        PdfRenderer *renderer = fixture.renderer();
        const PdfPoint at = renderer->mapViewportToPage(QPoint(100, 200));
        // The way to the page and back must be exact, as the pixel positions below rely on it.
        QCOMPARE(renderer->mapPageToViewport(at), QPoint(100, 200));
        const Annotation::Pointer note = library.addNote(at, QColor(40, 90, 230));
        QVERIFY(note);
        // Both corners belong to the rectangle, so the box is 28 by 26 pixels, with the note's
        // position as its lower left corner.
        QCOMPARE(fixture.widget.noteHitBox(note), QRect(QPoint(100, 175), QPoint(127, 200)));

        const QImage image = fixture.grab();
        image.save(QStringLiteral("/tmp/pdfwidget-note.png"));
        // Inside the bubble, away from its lines: the note's display colour.
        const QRgb tinted = image.pixel(100 + 14, 175 + 16);
        QVERIFY2(pdfWidgetSameColor(tinted, note->color(true).rgb(), 4),
                 pdfWidgetColorText(tinted) + " " + note->color(true).name().toLatin1());
        // Outside the box the page is untouched.
        QVERIFY(pdfWidgetSameColor(image.pixel(140, 190), image.pixel(140, 250), 0));
    }

    void highlightIconOnlyWithNoteText()
    {
        PdfWidgetFixture fixture;
        PdfWidgetLibrary library;
        fixture.widget.setNoteCollection(library.notes);
        PdfRenderer *renderer = fixture.renderer();
        const Annotation::Pointer plain =
                library.addHighlight({pdfWidgetPageRect(renderer, QRect(100, 100, 60, 12))});
        const Annotation::Pointer commented = library.addHighlight(
                {pdfWidgetPageRect(renderer, QRect(100, 250, 60, 12))}, QStringLiteral("Why"));
        QVERIFY(!fixture.widget.noteHitBox(plain).isValid());
        const QRect box = fixture.widget.noteHitBox(commented);
        // The icon stands on the upper left corner of the highlight: the rectangle starts at (100,
        // 250) and the box ends there at the bottom.
        QCOMPARE(box, QRect(QPoint(100, 225), QPoint(127, 250)));
        const QImage image = fixture.grab();
        const QRgb page = image.pixel(140, 80);
        // Above the plain highlight no icon, above the commented one an icon.
        QVERIFY(pdfWidgetSameColor(image.pixel(100 + 14, 75 + 16), page, 0));
        // Both points have the same offset into the box, so the two highlights differ only in
        // their note text.
        QVERIFY(!pdfWidgetSameColor(image.pixel(100 + 14, 225 + 16), page, 10));
    }

    void hiddenAnnotationsAreNotDrawn()
    {
        PdfWidgetFixture fixture;
        QSharedPointer<AnnotationCollection> collection(new AnnotationCollection);
        fixture.widget.setNoteCollection(collection);
        PdfRenderer *renderer = fixture.renderer();
        // Grabbed with the empty collection already set, so that the two annotations are the only
        // difference to the last image.
        const QImage before = fixture.grab();

        Annotation::Pointer entity(EntityAnnotation::create(QString(), pdfWidgetTestHash,
                                                            QString(), QDateTime(),
                                                            Annotation::Linked)
                                           .data());
        entity->setRegion({pdfWidgetPageRect(renderer, QRect(100, 100, 80, 20))});
        // Both get a region and a note text, which for an ordinary highlight would show a colour
        // and an icon. Only their kind and their link state can then be the reason why nothing
        // appears.
        entity->setNote(QStringLiteral("An entity"));
        Annotation::Pointer unlinked(PdfHighlight::create(
                                             {pdfWidgetPageRect(renderer, QRect(100, 200, 80, 20))},
                                             pdfWidgetTestHash, QString(), QDateTime(),
                                             Annotation::Unlinked, QString(), QColor())
                                             .data());
        unlinked->setNote(QStringLiteral("Unlinked"));
        collection->addAnnotation(entity);
        collection->addAnnotation(unlinked);
        QVERIFY(!fixture.widget.isAnnotationVisible(entity));
        QVERIFY(!fixture.widget.isAnnotationVisible(unlinked));
        QVERIFY(!fixture.widget.noteHitBox(entity).isValid());
        QVERIFY(!fixture.widget.noteHitBox(unlinked).isValid());
        QCOMPARE(fixture.grab(), before);
    }

    void smallAndHiddenMatchesAreNotDrawn()
    {
        PdfWidgetFixture fixture(3, QSize(500, 400), {1});
        fixture.widget.setZoomMode(PdfViewState::CustomZoom);
        fixture.widget.setZoom(1.0);
        fixture.vertical()->setValue(0);
        fixture.widget.horizontalScrollBar()->setValue(0);
        // A backend of the test's own opens the same file and finds the matches, so the expected
        // rectangles do not come from the widget.
        QScopedPointer<PdfBackend> backend(PdfBackend::createBackend());
        QVERIFY(backend->openFile(fixture.widget.fileName(), nullptr));
        QScopedPointer<PdfTextSelector> selector(backend->createTextSelector());
        const QList<QList<PdfRect>> matches = selector->findText(QStringLiteral("needle"));
        QCOMPARE(matches.size(), 2);
        PdfRenderer *renderer = fixture.renderer();
        fixture.widget.setSearchString(QStringLiteral("needle"));
        QCOMPARE(fixture.widget.searchString(), QStringLiteral("needle"));
        const QImage after = fixture.grab();
        after.save(QStringLiteral("/tmp/pdfwidget-matches.png"));
        // The order in which the two matches are found is not relied on; the larger is the word at
        // 12 pt.
        const int bigIndex = matches.at(0).first().area() > matches.at(1).first().area() ? 0 : 1;
        const QRect big = renderer->mapPageToViewport(matches.at(bigIndex).first());
        const QRect tiny = renderer->mapPageToViewport(matches.at(1 - bigIndex).first());
        // The two matches lie on either side of the limit: up to 4 square pixels on screen a match
        // is not drawn, above that it is.
        QVERIFY2(tiny.width() * tiny.height() <= 4, QByteArray::number(tiny.width() * tiny.height()));
        QVERIFY(big.width() * big.height() > 4);
        // The image for comparison is taken after the search is cleared, at the same zoom and
        // position, so the marks are the only difference.
        fixture.widget.setSearchString(QString());
        const QImage before = fixture.grab();
        int marked = 0;
        for (int y = big.top(); y <= big.bottom(); ++y) {
            for (int x = big.left(); x <= big.right(); ++x)
                marked += pdfWidgetSameColor(after.pixel(x, y), before.pixel(x, y), 10) ? 0 : 1;
        }
        // More than half is enough, since dark letter strokes under a mark may hardly change
        // colour.
        QVERIFY2(marked > big.width() * big.height() / 2, QByteArray::number(marked));
        // Widened on all sides, so that padding drawn around a match would be noticed too.
        const QRect around = tiny.adjusted(-3, -2, 2, 1);
        for (int y = around.top(); y <= around.bottom(); ++y) {
            for (int x = around.left(); x <= around.right(); ++x)
                QVERIFY2(after.pixel(x, y) == before.pixel(x, y),
                         QByteArray::number(x) + "," + QByteArray::number(y));
        }

        // The big match just left of the view: its padding would reach in.
        QScrollBar *horizontal = fixture.widget.horizontalScrollBar();
        fixture.widget.setSearchString(QStringLiteral("needle"));
        // If the right edge is at 200, scrolling on by 201 puts it at -1, one pixel outside the
        // view. The check below also shows that the bar's range allowed it.
        horizontal->setValue(horizontal->value()
                             + renderer->mapPageToViewport(matches.at(bigIndex).first()).right() + 1);
        const QRect moved = renderer->mapPageToViewport(matches.at(bigIndex).first());
        QCOMPARE(moved.right(), -1);
        const QImage searched = fixture.grab();
        fixture.widget.setSearchString(QString());
        const QImage cleared = fixture.grab();
        // Column 0 is the one that padding would reach, compared a little above and below the
        // match as well.
        for (int y = moved.top() - 2; y <= moved.bottom() + 2; ++y)
            QCOMPARE(searched.pixel(0, y), cleared.pixel(0, y));
    }

    void selectedAnnotationsWashOutTheRest()
    {
        PdfWidgetFixture fixture;
        PdfWidgetLibrary library;
        fixture.widget.setNoteCollection(library.notes);
        const Annotation::Pointer highlight = library.addHighlight(
                {pdfWidgetPageRect(fixture.renderer(), QRect(100, 150, 80, 20))});
        const QImage before = fixture.grab();
        // Left of the page, on the background around it, so the wash must cover the whole view and
        // not just the paper.
        const QPoint margin(2, 200);
        const QPoint inside(120, 160);
        fixture.widget.select({highlight});
        const QImage after = fixture.grab();
        after.save(QStringLiteral("/tmp/pdfwidget-selected.png"));
        QCOMPARE(after.pixel(inside), before.pixel(inside));
        const QRgb was = before.pixel(margin);
        // A background that is nearly white already would not show the wash.
        QVERIFY(qRed(was) < 230);
        // White at 80 % over the old colour: a channel of 160 becomes 0.2 * 160 + 0.8 * 255 = 236.
        const QRgb washed = qRgb(qRound(0.2 * qRed(was) + 0.8 * 255),
                                 qRound(0.2 * qGreen(was) + 0.8 * 255),
                                 qRound(0.2 * qBlue(was) + 0.8 * 255));
        QVERIFY2(pdfWidgetSameColor(after.pixel(margin), washed, 2),
                 pdfWidgetColorText(after.pixel(margin)) + " " + pdfWidgetColorText(washed));
    }
};

// A Q_OBJECT class defined in a source file needs its generated moc code included at the end,
// after the class is complete.
CORVANTA_TEST_CLASS(PdfWidgetTest)
#include "tst_PdfWidget.moc"
