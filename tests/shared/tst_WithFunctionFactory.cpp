#include "common/TestRegistry.h"

#include "shared/utils/WithFunctionFactory.h"

#include <QPointer>
#include <QtTest>

#include <functional>

class WithFunctionFactoryTest : public QObject
{
    Q_OBJECT

    static QObject *makeNamedObject()
    {
        auto *object = new QObject;
        object->setObjectName(QStringLiteral("made"));
        return object;
    }

private slots:
    // Each call makes a new object, owned by the shared pointers handed out:
    // it goes with the last of them.
    void bareObjectsAreOwnedBySharedPointer()
    {
        QSharedPointer<Factory<QObject>> factory(
                new WithFunctionFactory<QObject, QObject *(*)()>(&makeNamedObject));
        QSharedPointer<QObject> first = factory->create();
        QSharedPointer<QObject> second = factory->create();
        QVERIFY(first);
        QVERIFY(second);
        QVERIFY(first != second);
        QCOMPARE(first->objectName(), QStringLiteral("made"));

        QPointer<QObject> watched = first.data();
        QWeakPointer<QObject> weak = first;
        QSharedPointer<QObject> copy = first;
        first.reset();
        QVERIFY(watched);
        copy.reset();
        QVERIFY(!watched);
        QVERIFY(weak.isNull());
        QVERIFY(second);
    }

    // A function that hands out shared objects keeps them shared; one that
    // returns null gives a null pointer.
    void sharedAndNullResults()
    {
        const QSharedPointer<QObject> shared(new QObject);
        using Shared = std::function<QSharedPointer<QObject>()>;
        WithFunctionFactory<QObject, Shared> sharing([shared]() { return shared; });
        QCOMPARE(sharing.create(), shared);

        using Bare = std::function<QObject *()>;
        WithFunctionFactory<QObject, Bare> failing([]() -> QObject * { return nullptr; });
        QVERIFY(failing.create().isNull());
    }
};

CORVANTA_TEST_CLASS(WithFunctionFactoryTest)
#include "tst_WithFunctionFactory.moc"
