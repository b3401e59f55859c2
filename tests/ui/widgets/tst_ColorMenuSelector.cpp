/*
 * Tests a colour menu and the round swatches it uses as icons. The swatch tests read pixels and
 * icon sizes directly, and one of them starts a child process because the screen's pixel ratio is
 * set up before the application object exists. The menu tests find an action by its text, click it
 * in the opened menu and wait for the colour signal. The custom entry is followed from hidden to
 * visible and back as colours inside and outside the presets are set.
 */
#include "common/TestRegistry.h"
#include "common/TestTime.h"

#include "ui/widgets/ColorMenuSelector.h"

#include <QApplication>
#include <QProcess>
#include <QSignalSpy>
#include <QtTest>

#include <cstdio>

namespace {

// Gives the sizes in the icon's own order, such as "64x64,128x128", or an empty string for an icon
// without any.
QString colorMenuIconSizes(const QIcon &icon)
{
    QStringList sizes;
    const QList<QSize> available = icon.availableSizes();
    for (const QSize &size : available)
        sizes.append(QStringLiteral("%1x%2").arg(size.width()).arg(size.height()));
    return sizes.join(QLatin1Char(','));
}

// On a screen of device pixel ratio 2, in a process of its own.
int runColorCircleOnDenseScreen(int &argc, char **argv)
{
    // Qt reads both variables while the application object is being constructed, so they must be
    // set before it.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("QT_SCALE_FACTOR", "2");
    QApplication application(argc, argv);
    const QIcon icon = ColorMenuSelector::colorCircleIcon(Qt::red, 64, 64, 28.0, 4);
    // The parent test searches the output for these exact lines, so the format must change in both
    // places.
    std::printf("ratio=%g\nsizes=%s\n", application.devicePixelRatio(),
                qPrintable(colorMenuIconSizes(icon)));
    return 0;
}

// Returns the first match, or null if there is none. The order matters: a new menu has two actions
// named "Yellow", the preset and the hidden custom entry at the end, and the preset comes first.
QAction *colorMenuAction(const QMenu &menu, const QString &text)
{
    const QList<QAction *> actions = menu.actions();
    for (QAction *action : actions) {
        if (action->text() == text)
            return action;
    }
    return nullptr;
}

// Pops the menu up and clicks the entry, as the user picks a colour.
void pickColorMenuEntry(QMenu &menu, QAction *action)
{
    // popup() returns at once, unlike exec(), so the clicks below can follow.
    menu.popup(QPoint(20, 20));
    QVERIFY(QTest::qWaitForWindowExposed(&menu, TestTime::scaled(5000)));
    const QRect geometry = menu.actionGeometry(action);
    // A failed check leaves this helper only; the calling test carries on with its next line.
    QVERIFY(geometry.isValid());
    QTest::mouseMove(&menu, geometry.center());
    QTest::mouseClick(&menu, Qt::LeftButton, {}, geometry.center());
}

} // namespace

// The name given here is the one denseScreenAddsTheLargerSwatch passes to runChild.
CORVANTA_TEST_APPLICATION_CHILD(colorCircleOnDenseScreen, runColorCircleOnDenseScreen)

class ColorMenuSelectorTest : public QObject
{
    Q_OBJECT

private slots:
    void swatchIsADiscOnATransparentSquare()
    {
        const QColor color(QStringLiteral("#3366cc"));
        const QIcon small = ColorMenuSelector::colorCircleIcon(color, 16, 16, 7.0, 1);
        QCOMPARE(colorMenuIconSizes(small), QStringLiteral("16x16"));
        const QImage image = small.pixmap(16, 16).toImage();
        QCOMPARE(image.pixelColor(8, 8), color);
        for (const QPoint corner : {QPoint(0, 0), QPoint(15, 0), QPoint(0, 15), QPoint(15, 15)})
            QCOMPARE(image.pixelColor(corner).alpha(), 0);
        // The outline is grey, not the fill.
        const QColor rim = image.pixelColor(8, 0);
        QVERIFY(rim.alpha() > 0);
        // The fill has channels 51, 102 and 204, whose neighbours differ by 51 and 102, so a rim
        // in the fill colour would fail this limit of 16.
        QVERIFY(qAbs(rim.red() - rim.green()) < 16 && qAbs(rim.green() - rim.blue()) < 16);

        QCOMPARE(colorMenuIconSizes(ColorMenuSelector::colorCircleIcon(color, 64, 64, 28.0, 4)),
                 QStringLiteral("64x64"));
        const QPixmap dense = ColorMenuSelector::colorCirclePixmap(color, 64, 64, 28.0, 4, 1.5);
        // 64 units at a ratio of 1.5 make 96 real pixels, which puts the centre at (48, 48).
        QCOMPARE(dense.size(), QSize(96, 96));
        QCOMPARE(dense.devicePixelRatio(), 1.5);
        QCOMPARE(dense.toImage().pixelColor(48, 48), color);
    }

    void denseScreenAddsTheLargerSwatch()
    {
        QByteArray output;
        QCOMPARE(TestRegistry::runChild(QStringLiteral("colorCircleOnDenseScreen"), nullptr,
                                        &output),
                 0);
        QVERIFY2(output.contains("ratio=2\n"), output.constData());
        // The ratio of 2 adds a 128-pixel picture beside the 64-pixel one, where the ordinary
        // screen's icon has just the latter.
        QVERIFY2(output.contains("sizes=64x64,128x128\n"), output.constData());
    }

    void menuHoldsThePresetsAndAHiddenCustomEntry()
    {
        ColorMenuSelector menu;
        QVERIFY(menu.property("hasColorActions").toBool());
        QStringList texts;
        const QList<QAction *> actions = menu.actions();
        for (QAction *action : actions)
            texts.append(action->isSeparator() ? QStringLiteral("-") : action->text());
        // The second "Yellow" is the custom entry, which carries that text until a colour outside
        // the presets is set.
        QCOMPARE(texts,
                 QStringList({"Yellow", "Green", "Blue", "Purple", "Pink", "Red", "Orange", "Grey",
                              "-", "Yellow"}));
        QVERIFY(!actions.last()->isVisible());
        QAction *green = actions.at(1);
        QVERIFY(green->property("colorAction").toBool());
        QCOMPARE(green->property("color").value<QColor>(), QColor(QStringLiteral("#dcffb0")));
        QCOMPARE(green->icon().pixmap(64, 64).toImage().pixelColor(32, 32),
                 QColor(QStringLiteral("#dcffb0")));
    }

    void pickingAPresetEmitsItsColour_data()
    {
        QTest::addColumn<QString>("entry");
        QTest::addColumn<QString>("color");
        QTest::newRow("first entry") << "Yellow"
                                     << "#fff5ad";
        QTest::newRow("blue") << "Blue"
                              << "#bae2ff";
        QTest::newRow("last preset") << "Grey"
                                     << "#dbdbdb";
    }

    void pickingAPresetEmitsItsColour()
    {
        QFETCH(QString, entry);
        QFETCH(QString, color);
        ColorMenuSelector menu;
        QSignalSpy changed(&menu, &ColorMenuSelector::colorChanged);
        pickColorMenuEntry(menu, colorMenuAction(menu, entry));
        // The signal may arrive after the click has returned, so the count is polled.
        QTRY_COMPARE(changed.count(), 1);
        QCOMPARE(changed.at(0).at(0).value<QColor>(), QColor(color));
    }

    void customEntryShowsAColourOutsideThePresets()
    {
        ColorMenuSelector menu;
        QAction *custom = menu.actions().last();
        const QColor odd(1, 2, 3);

        menu.setColor(odd);
        QVERIFY(custom->isVisible());
        QCOMPARE(custom->text(), QStringLiteral("Custom"));
        QCOMPARE(custom->icon().pixmap(64, 64).toImage().pixelColor(32, 32), odd);
        // What the native menu draws its swatch from.
        QCOMPARE(custom->property("color").value<QColor>(), odd);

        QSignalSpy changed(&menu, &ColorMenuSelector::colorChanged);
        // The entry can be clicked only because setColor made it visible; picking it must report
        // the odd colour unchanged.
        pickColorMenuEntry(menu, custom);
        QTRY_COMPARE(changed.count(), 1);
        QCOMPARE(changed.at(0).at(0).value<QColor>(), odd);

        // This is the preset "Blue", so the custom entry hides, and the next check then sees it
        // really reappear.
        menu.setColor(QColor(QStringLiteral("#bae2ff")));
        QVERIFY(!custom->isVisible());
        // An invalid colour is none of the presets either.
        menu.setColor(QColor());
        QVERIFY(custom->isVisible());
    }
};

CORVANTA_TEST_CLASS(ColorMenuSelectorTest)
#include "tst_ColorMenuSelector.moc"
