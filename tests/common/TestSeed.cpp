#include "TestSeed.h"

#include <QtTest>

const char *const TestSeed::Variable = "CORVANTA_KILL_TEST_SEED";

namespace {

quint32 chosenSeed()
{
    bool given = false;
    const quint32 seed = qEnvironmentVariable(TestSeed::Variable).toUInt(&given);
    return given ? seed : QRandomGenerator::system()->generate();
}

} // namespace

TestSeed::TestSeed()
    : m_value(chosenSeed())
    , m_random(m_value)
{
    // Qt Test names the test and its row in front.
    qInfo("%s", replayText().constData());
}

TestSeed::~TestSeed()
{
    // QCOMPARE's message cannot carry the seed: it follows the failure here.
    if (QTest::currentTestFailed())
        qWarning("FAILED with %s", replayText().constData());
}

quint32 TestSeed::childSeed(int round) const
{
    return m_value ^ (quint32(round) * 2654435761u + 17u);
}

QString TestSeed::replay() const
{
    return QStringLiteral("seed %1 (%2=%1 replays it)").arg(m_value).arg(QLatin1String(Variable));
}
