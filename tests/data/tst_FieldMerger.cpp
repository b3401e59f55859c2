#include "common/TestRegistry.h"

#include "data/FieldMerger.h"

#include <QtTest>

class FieldMergerTest : public QObject
{
    Q_OBJECT

private slots:
    void mergeTagList_data()
    {
        QTest::addColumn<QStringList>("base");
        QTest::addColumn<QStringList>("local");
        QTest::addColumn<QStringList>("remote");
        QTest::addColumn<QStringList>("merged");

        QTest::newRow("deleted locally, added on both sides")
                << QStringList {"a", "b"} << QStringList {"a", "c"} << QStringList {"a", "b", "d"}
                << QStringList {"a", "c", "d"};
        QTest::newRow("deleted remotely") << QStringList {"a", "b"} << QStringList {"a", "b"}
                                          << QStringList {"b"} << QStringList {"b"};
        QTest::newRow("deleted on both sides") << QStringList {"a", "b"} << QStringList {"b"}
                                               << QStringList {"b"} << QStringList {"b"};
        QTest::newRow("added alike on both sides")
                << QStringList() << QStringList {"x"} << QStringList {"x"} << QStringList {"x"};
        QTest::newRow("case-sensitive, sorted")
                << QStringList {"tag"} << QStringList {"tag", "Tag"} << QStringList {"tag", "b"}
                << QStringList {"Tag", "b", "tag"};
        QTest::newRow("duplicates once") << QStringList() << QStringList {"z", "z"}
                                         << QStringList {"a"} << QStringList {"a", "z"};
        QTest::newRow("all empty")
                << QStringList() << QStringList() << QStringList() << QStringList();
    }

    void mergeTagList()
    {
        QFETCH(QStringList, base);
        QFETCH(QStringList, local);
        QFETCH(QStringList, remote);
        QFETCH(QStringList, merged);

        FieldMerger merger;
        QStringList result {"stale"};
        QCOMPARE(merger.mergeTagList(base, local, remote, &result), 3);
        QCOMPARE(result, merged);
    }

    void mergeTagListReadsNullAsEmpty()
    {
        FieldMerger merger;
        QStringList result;
        QCOMPARE(merger.mergeTagList(QVariant(), QVariant(QStringList {"a"}), QVariant(), &result),
                 3);
        QCOMPARE(result, QStringList {"a"});
    }
};

CORVANTA_TEST_CLASS(FieldMergerTest)
#include "tst_FieldMerger.moc"
