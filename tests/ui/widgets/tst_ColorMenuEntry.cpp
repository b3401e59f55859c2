/*
 * Renders a menu entry with a colour swatch off screen and samples its pixels in the plain,
 * highlighted and sub-menu states, after checking its size hint against the font metrics.
 */
#include "common/TestRegistry.h"

#include "ui/widgets/ColorMenuEntry.h"

#include <QtTest>

class ColorMenuEntryTest : public QObject
{
    Q_OBJECT

private slots:
    void entryPaintsItsSwatchAndSizesForItsText()
    {
        const QColor green(QStringLiteral("#dcffb0"));
        ColorMenuEntry entry(green, QStringLiteral("Green"));
        const QRect bounds = entry.fontMetrics().boundingRect(QStringLiteral("Green"));
        // A text measuring 40 by 14 gives a hint of 114 by 24.
        QCOMPARE(entry.sizeHint(), QSize(bounds.width() + 74, bounds.height() + 10));

        entry.resize(160, 24);
        const QImage plain = entry.grab().toImage();
        QCOMPARE(plain.pixelColor(20, 12), green);
        // Nothing left of the swatch but the background.
        QCOMPARE(plain.pixelColor(3, 12), entry.palette().color(QPalette::Window));

        entry.setHighlighted(true);
        const QImage highlighted = entry.grab().toImage();
        // Highlighting changes the background at x = 3 but must leave the swatch at x = 20 alone.
        QCOMPARE(highlighted.pixelColor(3, 12), entry.palette().color(QPalette::Highlight));
        QCOMPARE(highlighted.pixelColor(20, 12), green);

        // The sub-menu arrow sits at the right end.
        entry.setHighlighted(false);
        // With the highlight off again, the arrow is the one difference from the plain picture.
        entry.setSubMenuEnabled(true);
        const QImage withArrow = entry.grab().toImage();
        QVERIFY(withArrow.copy(144, 6, 16, 12) != plain.copy(144, 6, 16, 12));
    }
};

CORVANTA_TEST_CLASS(ColorMenuEntryTest)
#include "tst_ColorMenuEntry.moc"
