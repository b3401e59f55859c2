/*
 * Checks a handful of small widgets and helpers that have no test class of their own here. What a
 * widget shows is judged by rendering it into a white image and reading one pixel, so an unpainted
 * place reads as white. What happens over time is judged by counting signals or paint events,
 * waiting long enough for an unwanted one to turn up. Each test builds its own widgets, and the
 * helpers keep no state between tests.
 */
#include "common/TestRegistry.h"
#include "common/TestTime.h"

#include "shared/log/CodeLocation.h"
#include "shared/log/SourcePaths.h"
#include "shared/utils/ThreadUtils.h"
#include "ui/widgets/GhostWidget.h"
#include "ui/widgets/HoverFilter.h"
#include "ui/widgets/ImageButton.h"
#include "ui/widgets/RichTextDelegate.h"
#include "ui/widgets/SizeToContentsHeader.h"

#include <QMimeData>
#include <QPainter>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QTableView>
#include <QThread>
#include <QtTest>

#include <atomic>

namespace {

// Answers as its base class does but counts the questions, so a test can tell that the header
// measured nothing at all.
class CountingRichTextDelegate : public RichTextDelegate
{
public:
    // Mutable because sizeHint() is const.
    mutable int sizeHints = 0;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        ++sizeHints;
        return RichTextDelegate::sizeHint(option, index);
    }
};

// Fills itself with one colour, read at paint time. Setting the colour schedules no repaint, so a
// test has to call update() or render anew.
class ColoredSource : public QWidget
{
public:
    QColor color = Qt::red;

protected:
    void paintEvent(QPaintEvent *) override { QPainter(this).fillRect(rect(), color); }
};

// Counts the paint events of the widget it filters.
class SmallWidgetsPaintCounter : public QObject
{
public:
    // The count stays the caller's, who may set it back to zero between phases; the parent owns
    // the filter.
    SmallWidgetsPaintCounter(int *count, QObject *parent)
        : QObject(parent)
        , m_count(count)
    { }

    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            ++*m_count;
        // Returning true would swallow the event, and the widget would not paint.
        return false;
    }

private:
    int *m_count;
};

QPixmap smallWidgetsTestPixmap(const QColor &color)
{
    QPixmap pixmap(16, 16);
    pixmap.fill(color);
    return pixmap;
}

QImage smallWidgetsTestRender(QWidget *widget)
{
    QImage image(widget->size(), QImage::Format_RGB32);
    image.fill(Qt::white);
    // DrawChildren without DrawWindowBackground leaves out the widget's own background, so the
    // white fill remains wherever nothing is painted.
    widget->render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    return image;
}

} // namespace

class SmallWidgetsTest : public QObject
{
    Q_OBJECT

private:
    // A drag enters the widget while the left button is held over it.
    void startDragOver(QWidget *widget)
    {
        const QPoint centre = widget->rect().center();
        // An event's position does not move the cursor, so the real one is placed over the widget
        // as well.
        QCursor::setPos(widget->mapToGlobal(centre));
        QTest::mousePress(widget, Qt::LeftButton, Qt::NoModifier, centre);
        QMimeData data;
        data.setText(QStringLiteral("dragged"));
        // The event keeps only a pointer to the mime data, which dies with this function, so
        // nothing may read it after sendEvent() returns.
        QDragEnterEvent enter(centre, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(widget, &enter);
    }

private slots:
    void dragHoverNeedsTheDragToStay()
    {
        QWidget window;
        window.resize(200, 100);
        auto *target = new QWidget(&window);
        target->setGeometry(10, 10, 60, 40);
        // Drag events reach only widgets that take drops.
        target->setAcceptDrops(true);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window, TestTime::scaled(5000)));
        // Installing a filter does not hand over ownership; the target owns it as its parent.
        auto *filter = new HoverFilter(target);
        target->installEventFilter(filter);
        QSignalSpy hovered(filter, &HoverFilter::hovered);

        // Leaves within 200 ms.
        startDragOver(target);
        QTest::qWait(50);
        QCursor::setPos(window.mapToGlobal(QPoint(150, 80)));
        // With the 50 ms before, this goes well past 200 ms, so a signal that was merely late
        // would be counted.
        QTest::qWait(300);
        QCOMPARE(hovered.count(), 0);
        // The button has to be up again before the next startDragOver() presses it.
        QTest::mouseRelease(target, Qt::LeftButton);

        // Stays: one signal per drag enter.
        startDragOver(target);
        QTRY_COMPARE(hovered.count(), 1);
        // Longer than one hover period, so a signal that repeated while the drag stays would show.
        QTest::qWait(300);
        QCOMPARE(hovered.count(), 1);
        QTest::mouseRelease(target, Qt::LeftButton);

        // Button released before the time is up: no hover.
        startDragOver(target);
        QTest::mouseRelease(target, Qt::LeftButton);
        QTest::qWait(300);
        // The spy is not cleared between phases, so this is still the one signal of the drag that
        // stayed.
        QCOMPARE(hovered.count(), 1);
    }

    void pressedHoveredImageButtonShowsTheOnState()
    {
        QIcon icon;
        // Each pixmap has a colour of its own, so a single pixel tells which mode and state the
        // button asked the icon for.
        icon.addPixmap(smallWidgetsTestPixmap(Qt::red), QIcon::Normal, QIcon::Off);
        icon.addPixmap(smallWidgetsTestPixmap(Qt::green), QIcon::Normal, QIcon::On);
        icon.addPixmap(smallWidgetsTestPixmap(Qt::blue), QIcon::Active, QIcon::Off);
        icon.addPixmap(smallWidgetsTestPixmap(Qt::gray), QIcon::Disabled, QIcon::Off);
        QWidget window;
        window.resize(100, 100);
        auto *button = new ImageButton(QSize(16, 16), &window);
        button->setIcon(icon);
        button->move(20, 20);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window, TestTime::scaled(5000)));
        QCOMPARE(button->sizeHint(), QSize(16, 16));
        QCOMPARE(button->focusPolicy(), Qt::NoFocus);

        const auto shown = [button] { return smallWidgetsTestRender(button).pixelColor(8, 8); };
        QCOMPARE(shown(), QColor(Qt::red));
        QTest::mouseMove(button, QPoint(8, 8));
        // The hover arrives through the event loop, hence the retry before the colour is read.
        QTRY_VERIFY(button->isHovered());
        QCOMPARE(shown(), QColor(Qt::blue));
        QTest::mousePress(button, Qt::LeftButton, Qt::NoModifier, QPoint(8, 8));
        QCOMPARE(shown(), QColor(Qt::green));
        QTest::mouseRelease(button, Qt::LeftButton, Qt::NoModifier, QPoint(8, 8));
        QCOMPARE(shown(), QColor(Qt::blue));
        // The button covers 20 to 35 in both directions, so (80, 80) is inside the window but off
        // the button.
        QTest::mouseMove(&window, QPoint(80, 80));
        QTRY_VERIFY(!button->isHovered());
        QCOMPARE(shown(), QColor(Qt::red));
        button->setEnabled(false);
        QCOMPARE(shown(), QColor(Qt::gray));
    }

    void headerSizesRowsByTheDelegatePlusItsMargin()
    {
        QTableView view;
        auto *header = new SizeToContentsHeader(&view);
        view.setVerticalHeader(header);
        CountingRichTextDelegate delegate;
        header->setSizeHintDelegate(&delegate);
        QStyleOptionViewItem option;
        option.font = view.font();
        option.features |= QStyleOptionViewItem::WrapText;
        header->setSizeHintOption(option);
        header->setSizeHintWidth(120);
        header->setSizeHintColumn(1);
        header->setSizeHintMargin(4);

        // Neither without a model nor with an empty one is a row sized.
        header->resizeRowsToContents();
        // No rows but two columns, so the measured column 1 exists while there is nothing to size.
        QStandardItemModel model(0, 2);
        view.setModel(&model);
        header->resizeRowsToContents();
        QCOMPARE(delegate.sizeHints, 0);
        QCOMPARE(header->count(), 0);

        const QStringList texts {QStringLiteral("One line"),
                                 QStringLiteral("A text long enough to wrap onto several lines "
                                                "at a width of one hundred and twenty pixels"),
                                 QStringLiteral("Two short<br>lines")};
        // Only column 1 holds the texts. Had the header measured column 0, the row with the long
        // text would come out one line high.
        for (const QString &text : texts)
            model.appendRow(
                    {new QStandardItem(QStringLiteral("ignored")), new QStandardItem(text)});
        view.show();
        header->resizeRowsToContents();

        // A second delegate gives the expected heights, apart from the one the header uses.
        RichTextDelegate reference;
        QStyleOptionViewItem measured(option);
        // Its width of 120 matches setSizeHintWidth(). A hint 30 pixels high then has to give a
        // row of 34 with the margin of 4.
        measured.rect = QRect(0, 0, 120, 1);
        for (int row = 0; row < texts.size(); ++row) {
            const QSize hint = reference.sizeHint(measured, model.index(row, 1));
            QCOMPARE(header->sectionSize(row), hint.height() + 4);
            QCOMPARE(view.rowHeight(row), hint.height() + 4);
        }
        // Without this the loop would also pass if both delegates ignored the width and wrapped
        // nothing.
        QVERIFY(header->sectionSize(1) > header->sectionSize(0));
    }

    void ghostShowsItsSourceAtItsOpacity()
    {
        ColoredSource source;
        source.resize(40, 30);
        GhostWidget ghost;
        ghost.resize(40, 30);
        ghost.setSource(&source);
        QCOMPARE(ghost.property("opacity").toDouble(), 1.0);
        QCOMPARE(smallWidgetsTestRender(&ghost).pixelColor(20, 15), QColor(Qt::red));

        // Set by name, which also checks that the property can be written through the meta-object
        // system.
        ghost.setProperty("opacity", 0.0);
        const QImage nothing = smallWidgetsTestRender(&ghost);
        QImage white(nothing.size(), nothing.format());
        white.fill(Qt::white);
        QCOMPARE(nothing, white);

        ghost.setOpacity(0.5);
        const QColor half = smallWidgetsTestRender(&ghost).pixelColor(20, 15);
        QCOMPARE(half.red(), 255);
        // Red at half opacity over white keeps red at 255, while green and blue become 0.5 * 0 +
        // 0.5 * 255 = 127.5. Rounding may go either way, hence the tolerance of one.
        QVERIFY2(qAbs(half.green() - 128) <= 1 && qAbs(half.blue() - 128) <= 1,
                 qPrintable(half.name()));

        // The ghost shows the source as it is now.
        source.color = Qt::blue;
        ghost.setOpacity(1.0);
        QCOMPARE(smallWidgetsTestRender(&ghost).pixelColor(20, 15), QColor(Qt::blue));
    }

    void ghostFollowsTheRepaintsOfAChildSource()
    {
        QWidget window;
        window.resize(100, 100);
        auto *source = new ColoredSource;
        // ColoredSource has no constructor that takes a parent, so it is set here, and the window
        // then owns the source.
        source->setParent(&window);
        source->setGeometry(10, 10, 40, 30);
        GhostWidget ghost;
        ghost.resize(40, 30);
        ghost.setSource(source);
        window.show();
        ghost.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window, TestTime::scaled(5000)));
        QVERIFY(QTest::qWaitForWindowExposed(&ghost, TestTime::scaled(5000)));

        int ghostPaints = 0;
        auto *counter = new SmallWidgetsPaintCounter(&ghostPaints, &ghost);
        ghost.installEventFilter(counter);
        QTest::qWait(50);
        // The paints from showing the windows are over by now, so what is counted from here
        // follows from the source's update().
        ghostPaints = 0;
        source->color = Qt::blue;
        source->update();
        QTRY_VERIFY(ghostPaints > 0);
        // Painting the source into the ghost does not start another round.
        QTest::qWait(100);
        const int settled = ghostPaints;
        QTest::qWait(100);
        // If painting the source made the ghost repaint itself, the count would go on rising
        // during the second wait.
        QCOMPARE(ghostPaints, settled);
    }

    void ghostOfADeletedSourceShowsNothing()
    {
        auto *source = new ColoredSource;
        source->resize(40, 30);
        GhostWidget ghost;
        ghost.resize(40, 30);
        ghost.setSource(source);
        // The ghost is not told to drop its source first. Rendering it afterwards must neither
        // reach the deleted widget nor paint anything.
        delete source;
        QCOMPARE(smallWidgetsTestRender(&ghost).pixelColor(20, 15), QColor(Qt::white));
    }

    void sourcePaths_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("relative");
        QTest::addColumn<QString>("fileName");
        QTest::newRow("one src") << "/home/dev/dorazer/src/ui/widgets/GhostWidget.cpp"
                                 << "ui/widgets/GhostWidget.cpp"
                                 << "/home/dev/dorazer/src/ui/widgets/GhostWidget.cpp";
        // The cut comes after the last src directory, not the first.
        QTest::newRow("src twice") << "/work/src/vendor/src/shared/log/Log.cpp"
                                   << "shared/log/Log.cpp"
                                   << "/work/src/vendor/src/shared/log/Log.cpp";
        // Without a src directory the path comes back unchanged.
        QTest::newRow("no src") << "lib/Thing.cpp"
                                << "lib/Thing.cpp"
                                << "lib/Thing.cpp";
        QTest::newRow("case matters") << "/x/Src/Thing.cpp"
                                      << "/x/Src/Thing.cpp"
                                      << "/x/Src/Thing.cpp";
        // The two functions differ here: the relative path is cut only at forward slashes and
        // stays whole, while the file name is cut after the last backslash. In the rows above it
        // is the other way round or nothing is cut.
        QTest::newRow("backslashes") << "C:\\build\\src\\ui\\Thing.cpp"
                                     << "C:\\build\\src\\ui\\Thing.cpp"
                                     << "Thing.cpp";
    }

    void sourcePaths()
    {
        QFETCH(QString, path);
        QFETCH(QString, relative);
        QFETCH(QString, fileName);
        QCOMPARE(extractRelativeSourcePath(path), relative);
        QCOMPARE(extractFileName(path), fileName);
        // The log's code locations shorten paths the same way.
        const QByteArray file = path.toLatin1();
        // The byte array has a name so that constData() stays valid while the location is used.
        const CodeLocation location("void f()", file.constData(), 7);
        // The signature is reduced to the bare name, so the first row gives "f
        // (ui/widgets/GhostWidget.cpp:7)".
        QCOMPARE(location.toString(CodeLocation::Full), QStringLiteral("f (%1:7)").arg(relative));
        QCOMPARE(location.toString(CodeLocation::FileAndLine),
                 QStringLiteral("%1:7").arg(fileName));
    }

    void mainAppThreadIsTheApplicationsThread()
    {
        QVERIFY(isMainAppThread());
        // Atomic: the thread sanitizer does not see the order QThread::wait
        // gives.
        std::atomic<bool> onWorker {true};
        QScopedPointer<QThread> worker(
                QThread::create([&onWorker] { onWorker = isMainAppThread(); }));
        worker->start();
        QVERIFY(worker->wait(5000));
        // The flag began as true, so false proves that the worker ran and got the other answer.
        QVERIFY(!onWorker);
    }
};

CORVANTA_TEST_CLASS(SmallWidgetsTest)
#include "tst_SmallWidgets.moc"
