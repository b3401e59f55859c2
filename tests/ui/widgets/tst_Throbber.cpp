/*
 * Checks how a Throbber draws, starts and stops, and how ThrobberWidget shows it. The drawing
 * tests hand the throbber a QPainter on a device whose engine stores the lines it is given, so
 * geometry, pen and transform are compared as numbers and not as pixels. The widget tests work on
 * grabbed images instead and count or enclose the pixels that differ from the corner. A recording
 * is read after its painter has been destroyed, and it lives as long as its device.
 */
#include "common/TestRegistry.h"
#include "common/TestTime.h"

#include "ui/RecordingPaintDevice.h"
#include "ui/widgets/Throbber.h"
#include "ui/widgets/ThrobberWidget.h"

#include <QPaintEngine>
#include <QPainter>
#include <QTimeLine>
#include <QtTest>

namespace {

// One line as the throbber painted it: the line in the painter's own
// coordinates, with the pen and the transform in force.
struct ThrobberRecordedLine
{
    QLineF line;
    QPen pen;
    QTransform transform;
    bool antialiased;
};

// Records lines instead of painting them; it claims every feature, so the
// painter hands over untransformed primitives and their transform.
class ThrobberRecordingEngine : public QPaintEngine
{
public:
    ThrobberRecordingEngine()
        : QPaintEngine(QPaintEngine::AllFeatures)
    { }

    // A false return would leave the painter inactive, and nothing would be recorded.
    bool begin(QPaintDevice *) override { return true; }
    bool end() override { return true; }
    // QPainter reports just the parts that changed, so the last pen, transform and hint are kept
    // and stamped on the lines that follow.
    void updateState(const QPaintEngineState &state) override
    {
        if (state.state() & DirtyPen)
            m_pen = state.pen();
        if (state.state() & DirtyTransform)
            m_transform = state.transform();
        if (state.state() & DirtyHints)
            m_antialiased = state.renderHints() & QPainter::Antialiasing;
    }
    void drawLines(const QLineF *lines, int lineCount) override
    {
        for (int i = 0; i < lineCount; ++i)
            recorded.append({lines[i], m_pen, m_transform, m_antialiased});
    }
    // Which overload is called depends on the kind of line the painter was given; integer lines
    // are widened so that both kinds end up in one list.
    void drawLines(const QLine *lines, int lineCount) override
    {
        for (int i = 0; i < lineCount; ++i)
            recorded.append({QLineF(lines[i]), m_pen, m_transform, m_antialiased});
    }
    // Pure virtual in QPaintEngine, so it has to exist; pixmaps leave no trace in the recording.
    void drawPixmap(const QRectF &, const QPixmap &, const QRectF &) override { }
    Type type() const override { return QPaintEngine::User; }

    QList<ThrobberRecordedLine> recorded;

private:
    QPen m_pen;
    QTransform m_transform;
    bool m_antialiased = false;
};

class ThrobberRecordingDevice : public RecordingPaintDevice
{
public:
    // Bases are built before members, so the base gets the address of an engine that is not
    // constructed yet and can do no more than keep it.
    ThrobberRecordingDevice()
        : RecordingPaintDevice(QSize(100, 100), &engine)
    { }

    mutable ThrobberRecordingEngine engine;
};

// Pixels that differ from the top-left one.
int throbberMarkedPixels(const QImage &image)
{
    // The corner has to be free of content and the image not empty: with a painted corner the
    // background would be counted instead.
    const QRgb background = image.pixel(0, 0);
    int marked = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x)
            marked += image.pixel(x, y) != background ? 1 : 0;
    }
    return marked;
}

} // namespace

class ThrobberTest : public QObject
{
    Q_OBJECT

private slots:
    void drawsTenSpokesSizedByTheSmallerSide_data()
    {
        QTest::addColumn<QRect>("rect");
        QTest::addColumn<QSize>("fixedSize");
        QTest::addColumn<QPointF>("centre");
        QTest::addColumn<int>("penWidth");
        QTest::addColumn<qreal>("outerRadius");

        // The measures follow from the smaller side n: pen width n / 8 rounded down, outer radius
        // n / 2 - 1. For 20 x 12, n is 12, which gives 1 and 5. The centre (9, 5) is that of
        // QRect::center(), which rounds down for even sides.
        QTest::newRow("20 x 12") << QRect(0, 0, 20, 12) << QSize(-1, -1) << QPointF(9, 5) << 1
                                 << 5.0;
        QTest::newRow("16 x 16") << QRect(0, 0, 16, 16) << QSize(-1, -1) << QPointF(7, 7) << 2
                                 << 7.0;
        QTest::newRow("20 x 20 offset")
                << QRect(10, 30, 20, 20) << QSize(-1, -1) << QPointF(19, 39) << 2 << 9.0;
        QTest::newRow("fixed 16 in 40")
                << QRect(0, 0, 40, 40) << QSize(16, 16) << QPointF(19, 19) << 2 << 7.0;
        // QSize(16, -1) is not valid, so it counts as no fixed size and the rect sets the
        // measures: 40 / 8 = 5 and 40 / 2 - 1 = 19.
        QTest::newRow("half-invalid fixed size")
                << QRect(0, 0, 40, 40) << QSize(16, -1) << QPointF(19, 19) << 5 << 19.0;
    }

    void drawsTenSpokesSizedByTheSmallerSide()
    {
        QFETCH(QRect, rect);
        QFETCH(QSize, fixedSize);
        QFETCH(QPointF, centre);
        QFETCH(int, penWidth);
        QFETCH(qreal, outerRadius);

        Throbber throbber;
        throbber.setFixedSize(fixedSize);
        ThrobberRecordingDevice device;
        {
            // The block ends the painter before the recording is read and while its device still
            // exists.
            QPainter painter(&device);
            throbber.draw(&painter, rect, QColor(Qt::red));
        }
        const QList<ThrobberRecordedLine> &lines = device.engine.recorded;
        QCOMPARE(lines.size(), 10);
        for (int i = 0; i < lines.size(); ++i) {
            const ThrobberRecordedLine &drawn = lines.at(i);
            // The ten spokes are the same upright line, and their direction lies in the transform
            // alone. The size changes the outer end but not the inner one.
            QCOMPARE(drawn.line, QLineF(0, -4.5, 0, -outerRadius));
            QCOMPARE(drawn.pen.width(), penWidth);
            QCOMPARE(drawn.pen.capStyle(), Qt::RoundCap);
            QVERIFY(drawn.antialiased);
            // QColor::rgb() leaves the alpha out, so the fading does not disturb this comparison.
            QCOMPARE(drawn.pen.color().rgb(), QColor(Qt::red).rgb());
            // A stopped time line is at frame 0: the first spoke is the
            // brightest, each next one dimmer.
            QVERIFY(qAbs(drawn.pen.color().alphaF() - (0.9 - 0.07 * i)) < 0.01);
            // Centred, each spoke turned a tenth further anticlockwise.
            QCOMPARE(drawn.transform.map(QPointF(0, 0)), centre);
            const QPointF tip = drawn.transform.map(QPointF(0, -10));
            // When a point is mapped, the rotation acts before the translation. With i = 4 the
            // turn is -180 degrees, so (0, -10) lands 10 below the centre; y grows downwards,
            // which makes negative angles anticlockwise.
            const QPointF expected = QTransform::fromTranslate(centre.x(), centre.y())
                                             .rotate(-36.0 * (i + 1))
                                             .map(QPointF(0, -10));
            QVERIFY2(QLineF(tip, expected).length() < 1e-6, qPrintable(QString::number(i)));
        }
    }

    void invalidColourPaintsBlack()
    {
        Throbber throbber;
        ThrobberRecordingDevice device;
        {
            QPainter painter(&device);
            throbber.draw(&painter, QRect(0, 0, 16, 16), QColor());
        }
        QCOMPARE(device.engine.recorded.size(), 10);
        for (const ThrobberRecordedLine &drawn : device.engine.recorded) {
            // An invalid QColor reports black from rgb() as well, so the next comparison alone
            // would not show that a real colour reached the pen.
            QVERIFY(drawn.pen.color().isValid());
            QCOMPARE(drawn.pen.color().rgb(), QColor(Qt::black).rgb());
        }
    }

    void startAndStopOnlyChangeTheRunningState()
    {
        // Lets QSignalSpy store the state that the signal carries.
        qRegisterMetaType<QTimeLine::State>("QTimeLine::State");
        Throbber throbber;
        QSignalSpy states(throbber.timeLine(), &QTimeLine::stateChanged);
        throbber.stop();
        QCOMPARE(states.count(), 0);
        QVERIFY(!throbber.isActive());

        throbber.setActive(true);
        QVERIFY(throbber.isActive());
        // Waits until the time is well above zero, so that a restart would show as a drop.
        QTRY_VERIFY(throbber.timeLine()->currentTime() >= 200);
        const int running = throbber.timeLine()->currentTime();
        throbber.start();
        // Not restarted: the animation goes on from where it was.
        QVERIFY(throbber.timeLine()->currentTime() >= running);
        QCOMPARE(states.count(), 1);

        throbber.setActive(false);
        QVERIFY(!throbber.isActive());
        throbber.setActive(false);
        // One change for the start and one for the first stop; the repeated calls add none.
        QCOMPARE(states.count(), 2);
    }

    void widgetIsBlankWhileStoppedAndWipedWhenStopped()
    {
        ThrobberWidget widget;
        QCOMPARE(widget.sizeHint(), QSize(16, 16));
        widget.resize(20, 20);
        widget.show();
        QVERIFY(QTest::qWaitForWindowExposed(&widget, TestTime::scaled(5000)));
        QCOMPARE(throbberMarkedPixels(widget.grab().toImage()), 0);

        widget.throbber()->start();
        QVERIFY(throbberMarkedPixels(widget.grab().toImage()) > 20);

        // Stopping alone must bring a repaint, the time line's frames are over.
        int paints = 0;
        QTest::qWait(50);
        struct PaintCounter : QObject
        {
            int *count;
            explicit PaintCounter(int *counter)
                : count(counter)
            { }
            bool eventFilter(QObject *, QEvent *event) override
            {
                if (event->type() == QEvent::Paint)
                    ++*count;
                // False lets the event go on to the widget, which still has to paint.
                return false;
            }
        } counter(&paints);
        widget.throbber()->stop();
        // Installed after stop(), so paints delivered while the animation ran are not counted. The
        // repaint arrives through the event loop that QTRY_VERIFY runs.
        widget.installEventFilter(&counter);
        QTRY_VERIFY(paints > 0);
        // Grabbing paints too, so it comes after the count has been checked.
        QCOMPARE(throbberMarkedPixels(widget.grab().toImage()), 0);
    }

    void widgetContentFollowsTheWidgetOrTheSizeHint()
    {
        ThrobberWidget widget;
        widget.resize(40, 40);
        widget.throbber()->start();
        const QImage following = widget.grab().toImage();
        // With false the content is pinned to the 16 pixel size hint; without this call it follows
        // the widget.
        widget.setFixedSizedContent(false);
        const QImage pinned = widget.grab().toImage();
        // The pinned spinner stays within the 16 pixels around the centre.
        QRect pinnedArea;
        QRect followingArea;
        for (int y = 0; y < 40; ++y) {
            for (int x = 0; x < 40; ++x) {
                // Uniting with a null rectangle yields the other one, so both areas grow from
                // their first marked pixel.
                if (pinned.pixel(x, y) != pinned.pixel(0, 0))
                    pinnedArea |= QRect(x, y, 1, 1);
                if (following.pixel(x, y) != following.pixel(0, 0))
                    followingArea |= QRect(x, y, 1, 1);
            }
        }
        // 16 pixels centred in 40 cover 12 to 27; this rectangle runs from 10 to 29 and leaves 2
        // pixels on either side. A null area is not contained, so a blank image fails too.
        QVERIFY(QRect(10, 10, 20, 20).contains(pinnedArea));
        QVERIFY(followingArea.width() > 30);
    }
};

CORVANTA_TEST_CLASS(ThrobberTest)
#include "tst_Throbber.moc"
