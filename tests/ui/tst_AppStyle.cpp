/*
 * Checks the border style sheet builder, the CSS attribute appender, the colour and font lookups
 * and the painter setup behind AppStyle. Qt Test runs a slot once for each row that its _data
 * partner adds, while a slot without one runs once. Enum values travel through the tables as int
 * and are cast back just before the call. The font test changes the application-wide font, so it
 * saves the font first and puts it back at the end.
 */
#include "common/TestRegistry.h"

#include "ui/AppStyle.h"

#include <QApplication>
#include <QPainter>
#include <QtTest>

class AppStyleTest : public QObject
{
    Q_OBJECT

private slots:
    void borderStyleSheet_data()
    {
        QTest::addColumn<int>("borders");
        QTest::addColumn<int>("colour");
        QTest::addColumn<QString>("expected");
        // With no border flag the expected string is empty, without even the semicolon that starts
        // the other rows' strings.
        QTest::newRow("no side") << 0 << int(AppStyle::LinkColor) << QString();
        // The flags are named left, top, right, bottom, yet the string runs top, bottom, left,
        // right. OR-ed flags carry no order, so the function has to supply a fixed one.
        QTest::newRow("all four, fixed order")
                << int(AppStyle::LeftBorder | AppStyle::TopBorder | AppStyle::RightBorder
                       | AppStyle::BottomBorder)
                << int(AppStyle::LinkColor)
                << QStringLiteral(";border-top:1px solid #0f6299;border-bottom:1px solid #0f6299;"
                                  "border-left:1px solid #0f6299;border-right:1px solid #0f6299");
        QTest::newRow("top and bottom")
                << int(AppStyle::TopBorder | AppStyle::BottomBorder) << int(AppStyle::BorderColor)
                << QStringLiteral(";border-top:1px solid #bfbfbf;border-bottom:1px solid #bfbfbf");
        QTest::newRow("right alone")
                << int(AppStyle::RightBorder) << int(AppStyle::DarkTextColor)
                << QStringLiteral(";border-right:1px solid #222222");
    }

    void borderStyleSheet()
    {
        QFETCH(int, borders);
        QFETCH(int, colour);
        QFETCH(QString, expected);
        QCOMPARE(AppStyle::borderStyleSheet(AppStyle::Borders(borders),
                                            AppStyle::color(AppStyle::Color(colour))),
                 expected);
    }

    void appendCssAttrPutsTheSemicolonFirst()
    {
        QString css = QStringLiteral("a");
        // The string is changed in place: "a" becomes "a;b:c". No semicolon follows the value, so
        // the next call has to bring its own.
        appendCssAttr(css, QStringLiteral("b"), QStringLiteral("c"));
        QCOMPARE(css, QStringLiteral("a;b:c"));
        appendCssAttr(css, QStringLiteral("d"), QStringLiteral("e f"));
        QCOMPARE(css, QStringLiteral("a;b:c;d:e f"));
    }

    void colors_data()
    {
        QTest::addColumn<int>("color");
        QTest::addColumn<QString>("name");
        QTest::newRow("border") << int(AppStyle::BorderColor) << QStringLiteral("#bfbfbf");
        QTest::newRow("dark text") << int(AppStyle::DarkTextColor) << QStringLiteral("#222222");
        QTest::newRow("link") << int(AppStyle::LinkColor) << QStringLiteral("#0f6299");
    }

    void colors()
    {
        QFETCH(int, color);
        QFETCH(QString, name);
        const QColor colour = AppStyle::color(AppStyle::Color(color));
        QCOMPARE(colour.name(), name);
        // QColor::name() leaves out the alpha channel, so opacity needs a check of its own.
        QCOMPARE(colour.alpha(), 255);
    }

    void unknownColorAndFontAreDefaults()
    {
        // Values outside the palette, positive or negative, give an invalid QColor instead of some
        // fallback shade. An unknown font gives a default-constructed QFont.
        QVERIFY(!AppStyle::color(AppStyle::Color(3)).isValid());
        QVERIFY(!AppStyle::color(AppStyle::Color(-1)).isValid());
        QCOMPARE(AppStyle::font(AppStyle::Font(2)), QFont());
    }

    void fontsAreElevenPointsWhateverTheApplicationFont()
    {
        const QFont saved = QApplication::font();
        // The sizes lie below, at and above 11, which shows that the size is forced and is neither
        // inherited nor a minimum.
        for (int size : {8, 11, 20}) {
            QFont applicationFont = saved;
            applicationFont.setPointSize(size);
            applicationFont.setItalic(true);
            QApplication::setFont(applicationFont);
            for (auto which : {AppStyle::DefaultFont, AppStyle::PaneFont}) {
                const QFont font = AppStyle::font(which);
                QCOMPARE(font.pointSize(), 11);
                // The rest of the application font is kept.
                QCOMPARE(font.family(), applicationFont.family());
                QVERIFY(font.italic());
            }
        }
        QApplication::setFont(saved);
    }

    void highQualityRenderingTurnsOnSmoothHints()
    {
        QImage image(4, 4, QImage::Format_ARGB32_Premultiplied);
        QPainter painter(&image);
        // Both hints are cleared first, so the checks below can pass only if the call itself turns
        // them on.
        painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform, false);
        AppStyle::enableHighQualityRenderingForPainter(painter);
        QVERIFY(painter.testRenderHint(QPainter::Antialiasing));
        QVERIFY(painter.testRenderHint(QPainter::SmoothPixmapTransform));
    }
};

CORVANTA_TEST_CLASS(AppStyleTest)
#include "tst_AppStyle.moc"
