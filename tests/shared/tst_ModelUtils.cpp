/*
 * Checks two small helpers for item models: one folds a list of row numbers into runs of
 * neighbours, the other tells whether a row or column number exists in a model. QTest runs
 * contiguousRows_data() first and then contiguousRows() once for each of its rows.
 */
#include "common/TestRegistry.h"

#include "shared/utils/ModelUtils.h"

#include <QStandardItemModel>
#include <QtTest>

class ModelUtilsTest : public QObject
{
    Q_OBJECT

private slots:
    void contiguousRows_data()
    {
        QTest::addColumn<QList<int>>("rows");
        QTest::addColumn<QString>("ranges");
        // Both ends belong to a range, so 3, 4, 5 gives 3..5 and the lone 12 gives 12..12. The
        // lists in this table are all in ascending order.
        QTest::newRow("three runs") << QList<int>{3, 4, 5, 9, 10, 12} << "3..5 9..10 12..12";
        QTest::newRow("one row") << QList<int>{7} << "7..7";
        QTest::newRow("repeated row stays in its run") << QList<int>{2, 2, 3} << "2..3";
        QTest::newRow("gap of one row splits") << QList<int>{0, 2} << "0..0 2..2";
        QTest::newRow("empty") << QList<int>() << "";
    }

    void contiguousRows()
    {
        QFETCH(QList<int>, rows);
        QFETCH(QString, ranges);
        QStringList found;
        for (const ModelUtils::RowRange &range : ModelUtils::contiguousRows(rows))
            found << QStringLiteral("%1..%2").arg(range.first).arg(range.last);
        QCOMPARE(found.join(QLatin1Char(' ')), ranges);
    }

    void validRowsAndColumns()
    {
        // With 3 rows and 2 columns the highest valid numbers are 2 and 1; the counts themselves
        // are already out of range.
        QStandardItemModel model(3, 2);
        QVERIFY(ModelUtils::isRowValid(&model, 0));
        QVERIFY(ModelUtils::isRowValid(&model, 2));
        QVERIFY(!ModelUtils::isRowValid(&model, 3));
        QVERIFY(!ModelUtils::isRowValid(&model, -1));
        QVERIFY(ModelUtils::isColumnValid(&model, 1));
        QVERIFY(!ModelUtils::isColumnValid(&model, 2));
        QVERIFY(!ModelUtils::isColumnValid(&model, -1));
        // A null model has no valid rows, so callers need no check of their own before asking.
        QVERIFY(!ModelUtils::isRowValid(nullptr, 0));
    }
};

CORVANTA_TEST_CLASS(ModelUtilsTest)
#include "tst_ModelUtils.moc"
