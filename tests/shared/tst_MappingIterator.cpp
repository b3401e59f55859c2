/*
 * Steps an iterator through short lists, recording what its callback gets and how often finished()
 * is sent. The caller sets the pace: start() hands over the first item before it returns, each
 * next() hands over one more, and the next() after the last item sends finished().
 */
#include "common/TestRegistry.h"

#include <QSignalSpy>
#include <QtTest>

#include "shared/eventloop/MappingIterator.h"

class MappingIteratorTest : public QObject
{
    Q_OBJECT

private slots:
    void handsOutOneItemPerNext()
    {
        MappingIterator iterator;
        QSignalSpy finished(&iterator, &MappingIterator::finished);
        QVariantList seen;
        iterator.start(QVariantList({1, 2, 3}), [&](const QVariant &item) { seen.append(item); });
        QCOMPARE(seen, QVariantList({1}));
        QCOMPARE(iterator.currentItem(), QVariant(1));

        iterator.next();
        iterator.next();
        QCOMPARE(seen, QVariantList({1, 2, 3}));
        QCOMPARE(finished.count(), 0);

        iterator.next();
        QCOMPARE(finished.count(), 1);
        // Each further next() at the end sends the signal again without calling the callback, so a
        // receiver must bear more than one finished().
        iterator.next();
        QCOMPARE(finished.count(), 2);
        QCOMPARE(seen.size(), 3);
    }

    void emptyListFinishesAtOnce()
    {
        MappingIterator iterator;
        QSignalSpy finished(&iterator, &MappingIterator::finished);
        int calls = 0;
        iterator.start(QVariantList(), [&](const QVariant &) { ++calls; });
        QCOMPARE(finished.count(), 1);
        QCOMPARE(calls, 0);
    }

    void stringsBecomeVariants()
    {
        MappingIterator iterator;
        QStringList seen;
        iterator.start(QStringList({"a", "b"}),
                       [&](const QVariant &item) { seen.append(item.toString()); });
        iterator.next();
        QCOMPARE(seen, QStringList({"a", "b"}));
    }

    void restartBeginsAgain()
    {
        MappingIterator iterator;
        QVariantList seen;
        const auto record = [&](const QVariant &item) { seen.append(item); };
        iterator.start(QVariantList({1, 2}), record);
        // Starting again drops the waiting 2 and begins with the new list's first item, giving 1
        // and 7.
        iterator.start(QVariantList({7}), record);
        QCOMPARE(seen, QVariantList({1, 7}));
    }

    void emptyCallbackDoesNothing()
    {
        MappingIterator iterator;
        QSignalSpy finished(&iterator, &MappingIterator::finished);
        // The item counts as handed out even without a callback: start() uses up the 1, and the
        // single next() finishes.
        iterator.start(QVariantList({1}), MappingIterator::Callback());
        iterator.next();
        QCOMPARE(finished.count(), 1);
    }
};

CORVANTA_TEST_CLASS(MappingIteratorTest)
#include "tst_MappingIterator.moc"
