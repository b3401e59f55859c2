/*
 * Checks a percentile and a variance function against small lists whose results can be worked out
 * by hand.
 */
#include "common/TestRegistry.h"

#include "shared/utils/MathUtils.h"

#include <QtTest>

class MathUtilsTest : public QObject
{
    Q_OBJECT

private slots:
    void percentiles_data()
    {
        QTest::addColumn<QVector<qint64>>("values");
        QTest::addColumn<double>("p");
        QTest::addColumn<qint64>("expected");
        // Unsorted on purpose: 1 to 10.
        const QVector<qint64> ten {7, 3, 10, 1, 5, 9, 2, 8, 4, 6};
        // The result is a value from the list, not a mean of two: between 5 and 6 the median is 6,
        // not 5.5.
        QTest::newRow("median rounds half up") << ten << 0.5 << qint64(6);
        QTest::newRow("95th") << ten << 0.95 << qint64(10);
        QTest::newRow("lowest") << ten << 0.0 << qint64(1);
        QTest::newRow("84th rounds down") << ten << 0.84 << qint64(9);
        QTest::newRow("single") << QVector<qint64> {42} << 0.99 << qint64(42);
    }

    void percentiles()
    {
        QFETCH(QVector<qint64>, values);
        QFETCH(double, p);
        QFETCH(qint64, expected);
        QCOMPARE(MathUtils::nthPercentile(values, p), expected);
    }

    void populationVariance()
    {
        // The mean is 5 and the squared distances add up to 32; divided by all 8 values that is
        // 4.0, where dividing by 7 would give about 4.57.
        QCOMPARE(MathUtils::variance({2, 4, 4, 4, 5, 5, 7, 9}), 4.0);
        // One value has no spread, and dividing by the count keeps this at 0.0 with no division by
        // zero.
        QCOMPARE(MathUtils::variance({5}), 0.0);
        // Large nanosecond counts stay exact enough.
        QCOMPARE(MathUtils::variance({1000000000000, 1000000000002}), 1.0);
    }
};

CORVANTA_TEST_CLASS(MathUtilsTest)
#include "tst_MathUtils.moc"
