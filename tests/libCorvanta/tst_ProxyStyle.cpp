/*
 * Checks that baseForStyle looks through a proxy to the style beneath it, hands a plain style back
 * as it is, and answers null with null.
 */
#include "common/TestRegistry.h"

#include "libCorvanta/ProxyStyle.h"

#include <QStyleFactory>
#include <QtTest>

class ProxyStyleTest : public QObject
{
    Q_OBJECT

private slots:
    void baseForStyle()
    {
        QStyle *fusion = QStyleFactory::create(QStringLiteral("Fusion"));
        QVERIFY(fusion);
        QCOMPARE(Corvanta::ProxyStyle::baseForStyle(fusion), fusion);

        Corvanta::ProxyStyle proxy(fusion); // takes the base style over
        QCOMPARE(Corvanta::ProxyStyle::baseForStyle(&proxy), fusion);
        QCOMPARE(Corvanta::ProxyStyle::baseForStyle(nullptr), nullptr);
    }
};

CORVANTA_TEST_CLASS(ProxyStyleTest)
#include "tst_ProxyStyle.moc"
