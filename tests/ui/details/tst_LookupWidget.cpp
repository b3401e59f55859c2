/*
 * Follows the lookup widget through its states: the idle button, the spinner while retrieving, and
 * the result that gives way to the button again after three seconds. Each test builds a form with
 * the widget in an exposed window, sets states as the owner of a lookup would, and looks at what
 * is visible. Labels are found by whether they carry text, while the spinner is judged from
 * grabbed pixels, as no label shows it. Timing matters throughout, so the tests measure or wait in
 * real time.
 */
#include "common/TestRegistry.h"
#include "common/TestTime.h"

#include "ui/details/LookupWidget.h"
#include "ui/widgets/ImageButton.h"

#include <QElapsedTimer>
#include <QHBoxLayout>
#include <QLabel>
#include <QSignalSpy>
#include <QTimeLine>
#include <QtTest>

namespace {

// A lookup widget with its button, beside a field as in the editor.
struct LookupWidgetForm
{
    LookupWidgetForm()
    {
        auto *layout = new QHBoxLayout(&window);
        layout->addWidget(new QLabel(QStringLiteral("DOI:"), &window));
        lookup = new LookupWidget(&window);
        // The button is a child of the lookup widget from the start, and the lookup widget is a
        // child of the window, so destroying the window frees both.
        button = new ImageButton(QSize(16, 16), lookup);
        button->setIcon(QIcon(QStringLiteral(":/icons/16x16/actions/open-external.png")));
        lookup->setLookupButton(button);
        layout->addWidget(lookup);
        window.resize(300, 40);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window, TestTime::scaled(5000)));
    }

    // Gives the one visible label with text, or the one without, and null both for no match and
    // for more than one, so a result also proves it is unique. With withText true, a label reading
    // "Lookup Failed" matches, since false != true. The field's "DOI:" label belongs to the window
    // and is not searched.
    QLabel *visibleLabel(bool withText) const
    {
        QLabel *found = nullptr;
        for (QLabel *label : lookup->findChildren<QLabel *>()) {
            if (label->isVisible() && label->text().isEmpty() != withText) {
                if (found)
                    return nullptr;
                found = label;
            }
        }
        return found;
    }

    bool showsText(const QString &text) const
    {
        QLabel *label = visibleLabel(true);
        return label && label->text() == text;
    }

    // Without a visible icon label this is a null image, which differs from any icon that loaded.
    QImage shownIcon() const
    {
        QLabel *label = visibleLabel(false);
        return label ? label->pixmap(Qt::ReturnByValue).toImage() : QImage();
    }

    QWidget window;
    LookupWidget *lookup;
    ImageButton *button;
};

// Drawn at 16 by 16, the size of the widget's icons, so the images can be compared pixel by pixel.
// A path that does not load gives a null image.
QImage iconImage(const QString &path)
{
    return QIcon(path).pixmap(16, 16).toImage();
}

// Each comparison adds 0 or 1, so the sum is the number of pixels in the darker half of the grey
// range.
int darkPixelCount(const QImage &image)
{
    int dark = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x)
            dark += qGray(image.pixel(x, y)) < 128;
    }
    return dark;
}

} // namespace

class LookupWidgetTest : public QObject
{
    Q_OBJECT

private slots:
    // No state is set: a new widget must already be idle. The click goes to the inner button and
    // has to come out as the lookup widget's own signal.
    void idleShowsTheLookupButton()
    {
        LookupWidgetForm form;
        QSignalSpy clicked(form.lookup, &LookupWidget::clicked);
        QVERIFY(form.button->isVisible());
        QVERIFY(!form.visibleLabel(true));
        QVERIFY(!form.visibleLabel(false));
        QTest::mouseClick(form.button, Qt::LeftButton);
        QCOMPARE(clicked.count(), 1);
    }

    void resultShowsForThreeSeconds_data()
    {
        // States travel as int and are cast back in the test, which spares the enum from being
        // registered as a meta type.
        QTest::addColumn<int>("state");
        QTest::addColumn<bool>("withText");
        QTest::addColumn<QString>("icon");
        QTest::addColumn<QString>("text");
        const QString tick = QStringLiteral(":/icons/16x16/actions/tick_circle_frame.png");
        const QString offline = QStringLiteral(":/icons/16x16/actions/folder-offline.png");
        QTest::newRow("succeeded")
                << int(LookupWidget::Succeeded) << true << tick << "Lookup Succeeded";
        QTest::newRow("failed") << int(LookupWidget::Failed) << true << offline << "Lookup Failed";
        QTest::newRow("failed, text off") << int(LookupWidget::Failed) << false << offline << "";
    }

    // Results appear within setState(), so they are checked without waiting; the return to idle
    // comes from the widget's own timer. A 3000 ms timer firing 5 % early ends at 2850 ms, so the
    // lower limit of 2800 leaves 50 ms to spare.
    void resultShowsForThreeSeconds()
    {
        QFETCH(int, state);
        QFETCH(bool, withText);
        QFETCH(QString, icon);
        QFETCH(QString, text);
        LookupWidgetForm form;
        form.lookup->setShowTextLabel(withText);
        form.lookup->setState(LookupWidget::Retrieving);
        QElapsedTimer shown;
        // Started before the state is set, so the measured time cannot come out shorter than the
        // time the result was shown.
        shown.start();
        form.lookup->setState(LookupWidget::State(state));

        // Without this, a missing icon file and a missing label would both give null images and
        // compare as equal.
        QVERIFY(!iconImage(icon).isNull());
        QCOMPARE(form.shownIcon(), iconImage(icon));
        if (withText)
            QVERIFY(form.showsText(text));
        else
            QVERIFY(!form.visibleLabel(true));
        QVERIFY(!form.button->isVisible());
        // The tool tip set by the retrieving state must be gone.
        QVERIFY(form.lookup->toolTip().isEmpty());

        QTRY_VERIFY_WITH_TIMEOUT(form.button->isVisible(), 5000);
        // A coarse timer may fire up to 5 % early.
        QVERIFY2(shown.elapsed() >= 2800, qPrintable(QString::number(shown.elapsed())));
        QCOMPARE(form.lookup->state(), LookupWidget::Idle);
        QVERIFY(!form.visibleLabel(true));
        QVERIFY(!form.visibleLabel(false));
    }

    void retrievingShowsARunningSpinner()
    {
        LookupWidgetForm form;
        form.lookup->setState(LookupWidget::Retrieving);
        QCOMPARE(form.lookup->toolTip(), QStringLiteral("Retrieving"));
        QVERIFY(!form.button->isVisible());
        QVERIFY(!form.visibleLabel(true));
        QVERIFY(!form.visibleLabel(false));
        // With the button hidden and no label visible, nothing else reserves room for the 16 pixel
        // spinner in the layout.
        QVERIFY(form.lookup->minimumSizeHint().width() >= 16);
        QVERIFY(form.lookup->minimumSizeHint().height() >= 16);

        // The animation is found as a child object, so it must be parented to the widget or to
        // something inside it.
        QTimeLine *timeLine = form.lookup->findChild<QTimeLine *>();
        QVERIFY(timeLine);
        QSignalSpy frames(timeLine, &QTimeLine::frameChanged);
        QVERIFY(frames.wait(TestTime::scaled(1000)));
        const QImage first = form.lookup->grab().toImage();
        QVERIFY(darkPixelCount(first) > 0);
        QVERIFY(frames.wait(TestTime::scaled(1000)));
        // Both grabs follow a frame change, so equal images would mean that the time line runs but
        // the painting does not follow it.
        QVERIFY(form.lookup->grab().toImage() != first);

        form.lookup->setState(LookupWidget::Idle);
        QVERIFY(form.button->isVisible());
    }

    // A lookup started while the last result still shows keeps its spinner
    // until the owner reports its end.
    void newLookupOutlastsTheLastResult()
    {
        LookupWidgetForm form;
        form.lookup->setState(LookupWidget::Succeeded);
        // The result's three seconds would end 2500 ms into the second wait. Still retrieving 3500
        // ms after the success shows that the old timer no longer resets the state.
        QTest::qWait(500);
        form.lookup->setState(LookupWidget::Retrieving);
        QTest::qWait(3000);
        QCOMPARE(form.lookup->state(), LookupWidget::Retrieving);
        QVERIFY(!form.button->isVisible());
        QCOMPARE(form.lookup->toolTip(), QStringLiteral("Retrieving"));

        form.lookup->setState(LookupWidget::Failed);
        QTRY_VERIFY_WITH_TIMEOUT(form.button->isVisible(), 5000);
    }
};

CORVANTA_TEST_CLASS(LookupWidgetTest)
#include "tst_LookupWidget.moc"
