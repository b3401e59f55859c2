/*
 * Checks the text for byte counts from zero to the largest 64-bit value, at the limits between
 * units and with different precisions.
 */
#include "common/TestRegistry.h"

#include <QtTest>

#include "shared/application/CorvantaLocale.h"

class CorvantaLocaleTest : public QObject
{
    Q_OBJECT

private slots:
    void formatByteSize_data()
    {
        QTest::addColumn<quint64>("bytes");
        QTest::addColumn<int>("precision");
        QTest::addColumn<QString>("text");

        QTest::newRow("nothing") << quint64(0) << 2 << "0 bytes";
        QTest::newRow("largest byte count") << quint64(1023) << 1 << "1023 bytes";
        QTest::newRow("one kilobyte") << quint64(1024) << 1 << "1.0 KB";
        // The unit is chosen before rounding: 1048575 / 1024 is 1023.999, which rounds to 1024 but
        // stays in KB.
        QTest::newRow("just below a megabyte") << quint64(1048575) << 0 << "1024 KB";
        QTest::newRow("one megabyte") << quint64(1048576) << 2 << "1.00 MB";
        // The cast comes first, so the product is computed in 64 bits; as int it would overflow.
        QTest::newRow("no unit above megabytes")
                << quint64(5) * 1024 * 1024 * 1024 << 0 << "5120 MB";
        // 1587 / 1024 is 1.5498, shown as 1.55.
        QTest::newRow("rounded") << quint64(1536 + 51) << 2 << "1.55 KB";
        // (2^64 - 1) / 2^20 lies just below 2^44 and rounds up to it, 17592186044416.
        QTest::newRow("largest count")
                << std::numeric_limits<quint64>::max() << 0 << "17592186044416 MB";
    }

    void formatByteSize()
    {
        QFETCH(quint64, bytes);
        QFETCH(int, precision);
        QFETCH(QString, text);
        QCOMPARE(CorvantaLocale::formatByteSize(bytes, precision), text);
    }
};

CORVANTA_TEST_CLASS(CorvantaLocaleTest)
#include "tst_CorvantaLocale.moc"
