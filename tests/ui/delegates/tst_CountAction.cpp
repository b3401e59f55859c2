/*
 * Checks an action that carries a number: when its mode makes it clickable, what it keeps from its
 * constructor, and how large a rectangle it asks for. Each test runs once per row of its matching
 * _data slot. The rectangle depends on a static styling setting, so the second test switches that
 * setting around a single call and then puts it back.
 */
#include "common/TestRegistry.h"

#include "shared/system/Platform.h"
#include "ui/delegates/CountAction.h"

#include <QFontMetrics>
#include <QStandardItemModel>
#include <QtTest>

class CountActionTest : public QObject
{
    Q_OBJECT

private slots:
    void onlyModeOneIsInteractive_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<bool>("clickable");
        QTest::newRow("display only") << 0 << false;
        QTest::newRow("clickable") << 1 << true;
        // Clickable means equal to 1, so a delegate that merely tested for a non-zero mode would
        // fail this row.
        QTest::newRow("unknown mode") << 2 << false;
    }

    void onlyModeOneIsInteractive()
    {
        QFETCH(int, mode);
        QFETCH(bool, clickable);
        QStandardItemModel model(3, 1);
        const QModelIndex index = model.index(2, 0);
        const CountAction action(index, 2, ViewAction::InteractionMode(mode), 7);
        QCOMPARE(action.clickable, clickable);
        // The hand cursor is expected in all three rows, even where the action is not clickable.
        QCOMPARE(action.cursorShape, int(Qt::PointingHandCursor));
        QCOMPARE(action.value(), 7);
        QCOMPARE(action.type, 2);
        QCOMPARE(QModelIndex(action.index), index);
        QVERIFY(!action.animated);
        QVERIFY(action.toolTip.isEmpty());
        // Delegates hold the plain records.
        const ViewAction &record = action;
        QCOMPARE(record.rect, CountAction::rect(7));

        // The index follows its row.
        model.insertRow(0);
        QCOMPARE(action.index.row(), 3);
    }

    void rectIsSizedForTheNumber_data()
    {
        QTest::addColumn<int>("os");
        QTest::addColumn<int>("value");
        QTest::addColumn<QString>("measured");

        QTest::newRow("linux one digit") << int(Platform::Linux) << 5 << "(5)";
        // The template bounds the width from above.
        QTest::newRow("linux four digits") << int(Platform::Linux) << 1234 << "(xx)";
        QTest::newRow("mac one digit") << int(Platform::Mac) << 5 << "5";
        QTest::newRow("mac four digits") << int(Platform::Mac) << 1234 << "xx";
    }

    void rectIsSizedForTheNumber()
    {
        QFETCH(int, os);
        QFETCH(int, value);
        QFETCH(QString, measured);

        const Platform::OperatingSystem previous = Platform::stylingOperatingSystem();
        Platform::setStylingOperatingSystem(Platform::OperatingSystem(os));
        const QRect rect = CountAction::rect(value);
        // Restored before the comparison, because a failing QCOMPARE returns at once and would
        // leave the changed styling to later tests.
        Platform::setStylingOperatingSystem(previous);

        const QFont font = os == Platform::Mac
                ? QFont(QStringLiteral("Lucida Grande"), 10, QFont::Bold)
                : QFont();
        const QFontMetrics metrics(font);
        // For 1234 under Linux styling the width is the advance of "(xx)" plus 12, and the height
        // is one line of the font.
        QCOMPARE(rect, QRect(0, 0, metrics.horizontalAdvance(measured) + 12, metrics.height()));
    }
};

CORVANTA_TEST_CLASS(CountActionTest)
#include "tst_CountAction.moc"
