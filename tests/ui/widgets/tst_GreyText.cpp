/*
 * Draws a grey hint over line edits into images and judges it by its pixels: whether there is any
 * ink, where it lies, and what colour it has. The helpers draw on white and find the bounding box
 * of all that is not white, so a null box means that nothing was drawn. The tests cover focus,
 * italics, position against the line edit's own text, and the state in which the painter is left.
 */
#include "common/TestRegistry.h"
#include "common/TestTime.h"

#include "ui/widgets/GreyText.h"

#include <QLineEdit>
#include <QPainter>
#include <QtTest>

class GreyTextTest : public QObject
{
    Q_OBJECT

    // Draws the hint of the widget into a white image of its size.
    static QImage hintImage(QWidget *widget, const QString &text, int leftTextEdge,
                            const QPoint &offset, GreyText::ItalicMode italicMode,
                            GreyText::FocusMode focusMode)
    {
        QImage image(widget->size(), QImage::Format_RGB32);
        // White is the default background of inkBounds(), and a new QImage holds undefined pixels
        // until it is filled.
        image.fill(Qt::white);
        QPainter painter(&image);
        GreyText::drawGreyText(&painter, widget, text, leftTextEdge, offset, italicMode, focusMode);
        return image;
    }

    // The bounding box of what is not the background colour.
    static QRect inkBounds(const QImage &image, QRgb background = qRgb(255, 255, 255))
    {
        // Starts null, and uniting a null rectangle with a pixel gives that pixel. Ink at (3, 4)
        // and (10, 8) gives a box from column 3 to 10 and row 4 to 8; no ink leaves it null.
        QRect bounds;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                if (image.pixel(x, y) != background)
                    bounds |= QRect(x, y, 1, 1);
            }
        }
        return bounds;
    }

private slots:
    void focusModeDecidesWhileFocused_data()
    {
        QTest::addColumn<int>("focusMode");
        QTest::addColumn<bool>("focused");
        QTest::addColumn<bool>("drawn");
        // The modes travel as int and are cast back in the test, so the enum needs no registration
        // as a meta type.
        QTest::newRow("hide, unfocused") << int(GreyText::HideWhenFocused) << false << true;
        QTest::newRow("hide, focused") << int(GreyText::HideWhenFocused) << true << false;
        QTest::newRow("show, unfocused") << int(GreyText::ShowWhenFocused) << false << true;
        QTest::newRow("show, focused") << int(GreyText::ShowWhenFocused) << true << true;
    }

    void focusModeDecidesWhileFocused()
    {
        QFETCH(int, focusMode);
        QFETCH(bool, focused);
        QFETCH(bool, drawn);
        QWidget window;
        auto *target = new QLineEdit(&window);
        // Takes the focus in the unfocused rows, so that the target is sure not to have it.
        auto *other = new QLineEdit(&window);
        target->setGeometry(0, 0, 200, 30);
        other->setGeometry(0, 40, 200, 30);
        window.show();
        window.activateWindow();
        // A widget has the focus only while its window is active, so the window is waited for
        // before setFocus() is checked.
        QVERIFY(QTest::qWaitForWindowActive(&window, TestTime::scaled(5000)));
        (focused ? target : other)->setFocus();
        QTRY_COMPARE(target->hasFocus(), focused);

        const QImage image = hintImage(target, QStringLiteral("Search..."), 0, QPoint(),
                                       GreyText::Upright, GreyText::FocusMode(focusMode));
        QCOMPARE(!inkBounds(image).isNull(), drawn);
    }

    void italicModesZeroAndOneDrawUpright_data()
    {
        QTest::addColumn<int>("italicMode");
        QTest::addColumn<bool>("upright");
        QTest::newRow("0") << int(GreyText::Upright) << true;
        QTest::newRow("1") << int(GreyText::UprightToo) << true;
        QTest::newRow("2 keeps the font") << int(GreyText::KeepFontStyle) << false;
    }

    void italicModesZeroAndOneDrawUpright()
    {
        QFETCH(int, italicMode);
        QFETCH(bool, upright);
        // Two line edits of one size that differ only in the italic font, so a difference between
        // the images comes from the slant.
        QLineEdit italicEdit;
        QLineEdit uprightEdit;
        QFont font = italicEdit.font();
        font.setItalic(true);
        italicEdit.setFont(font);
        italicEdit.resize(200, 30);
        uprightEdit.resize(200, 30);
        const QString text = QStringLiteral("Iiiiiiiiiii lll");
        const QImage italic
                = hintImage(&italicEdit, text, 0, QPoint(), GreyText::ItalicMode(italicMode),
                            GreyText::ShowWhenFocused);
        // The upright font drawn as it is: what the modes 0 and 1 have to make of the italic one,
        // pixel for pixel.
        const QImage reference = hintImage(&uprightEdit, text, 0, QPoint(), GreyText::KeepFontStyle,
                                           GreyText::ShowWhenFocused);
        // Two blank images would be equal too, and the upright rows would pass without any text.
        QVERIFY(!inkBounds(italic).isNull());
        QCOMPARE(italic == reference, upright);
    }

    // The hint sits on the line where the line edit draws its own text, and
    // starts two pixels right of the left text edge, moved by the offset.
    void hintSitsOnTheLineEditsTextLine()
    {
        QLineEdit edit;
        edit.resize(200, 30);
        edit.setFrame(true);
        const QString text = QStringLiteral("HgHg");
        const QRect hint = inkBounds(
                hintImage(&edit, text, 0, QPoint(), GreyText::Upright, GreyText::ShowWhenFocused));

        edit.setText(text);
        QImage own(edit.size(), QImage::Format_RGB32);
        // Renders the whole line edit with its frame. The second image, taken after clear(), has
        // the same frame, so comparing the two leaves the text.
        edit.render(&own);
        edit.clear();
        QImage empty(edit.size(), QImage::Format_RGB32);
        edit.render(&empty);
        // Ink of the text alone: pixels that differ from the empty line edit.
        QRect textInk;
        for (int y = 0; y < own.height(); ++y) {
            for (int x = 0; x < own.width(); ++x) {
                if (own.pixel(x, y) != empty.pixel(x, y))
                    textInk |= QRect(x, y, 1, 1);
            }
        }
        QVERIFY(!textInk.isNull());
        // The hint's baseline rounds up where QLineEdit's rounds down: it may
        // sit a pixel higher, never lower.
        const auto rowsAbove = [](int hintRow, int textRow) {
            // For a text row of 8, hint rows 8 and 7 pass with 0 and 1, while 9 gives -1 and
            // fails.
            return textRow - hintRow == 0 || textRow - hintRow == 1;
        };
        // Top and bottom are both compared, so a hint of another font size does not pass by having
        // one edge right.
        QVERIFY2(rowsAbove(hint.top(), textInk.top()) && rowsAbove(hint.bottom(), textInk.bottom()),
                 qPrintable(QStringLiteral("hint rows %1-%2, text rows %3-%4")
                                    .arg(hint.top())
                                    .arg(hint.bottom())
                                    .arg(textInk.top())
                                    .arg(textInk.bottom())));

        const QRect moved = inkBounds(hintImage(&edit, text, 20, QPoint(5, 3), GreyText::Upright,
                                                GreyText::ShowWhenFocused));
        // The left text edge and the offset add up, 20 + 5. Downwards only the offset counts, 3.
        QCOMPARE(moved.left(), hint.left() + 25);
        QCOMPARE(moved.top(), hint.top() + 3);
    }

    void paintsGreyAndLeavesThePainterAsItWas()
    {
        QLineEdit edit;
        edit.resize(200, 30);
        QImage image(edit.size(), QImage::Format_RGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        // A pen and a font unlike the ones the hint needs, so that a painter left changed shows in
        // the comparisons below.
        const QPen pen(Qt::red, 3);
        QFont font = painter.font();
        font.setPointSize(31);
        painter.setPen(pen);
        painter.setFont(font);
        GreyText::drawGreyText(&painter, &edit, QStringLiteral("Search..."), 0, QPoint(),
                               GreyText::Upright, GreyText::ShowWhenFocused);
        QCOMPARE(painter.pen(), pen);
        QCOMPARE(painter.font(), font);
        // Painting has to end before the pixels are read.
        painter.end();

        // Solid strokes of the hint are Qt's grey; anti-aliased edges lie
        // between it and the white background.
        bool sawGrey = false;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                const QColor c = image.pixelColor(x, y);
                // The red of Qt::gray is 160, so 159 still passes to allow for rounding. Anything
                // darker, or the red pen left in use for no pixel but a black one, would fall
                // below it.
                QVERIFY(c.red() >= QColor(Qt::gray).red() - 1);
                sawGrey = sawGrey || c == QColor(Qt::gray);
            }
        }
        // The loop alone would also accept an image that stayed white.
        QVERIFY(sawGrey);
    }
};

CORVANTA_TEST_CLASS(GreyTextTest)
#include "tst_GreyText.moc"
