#include "common/TestRegistry.h"

#include <QtTest>

// The runner gives each function of a class of long functions a Qt Test run
// of its own, so each gets the whole time-out. The class checks it from the
// inside: set-up runs before every function, and no run holds two functions.
class LongFunctionsRunAloneTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { m_functionsInThisRun = 0; }

    void firstFunctionHasARunOfItsOwn() { checkAlone(); }
    void secondFunctionHasARunOfItsOwn() { checkAlone(); }
    void lastFunctionHasARunOfItsOwn() { checkAlone(); }

private:
    void checkAlone()
    {
        ++m_functionsInThisRun;
        QCOMPARE(m_functionsInThisRun, 1);
    }

    int m_functionsInThisRun = 0;
};

CORVANTA_TEST_CLASS_OF_LONG_FUNCTIONS(LongFunctionsRunAloneTest)

#include "tst_TestRegistry.moc"
