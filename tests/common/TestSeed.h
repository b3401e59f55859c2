#pragma once

#include <QByteArray>
#include <QRandomGenerator>
#include <QString>

// The seed of a random crash or fault test. The variable
// CORVANTA_KILL_TEST_SEED replays a run's choices; unset, each run draws a
// fresh seed. The seed is printed at the start, and a test that fails names it
// again when the scope of the seed ends. What a seed fixes is every choice the
// test and its children draw (changes, kill moments): how far a child got
// before a kill still depends on the machine's speed.
class TestSeed
{
public:
    static const char *const Variable;

    TestSeed();
    ~TestSeed();

    TestSeed(const TestSeed &) = delete;
    TestSeed &operator=(const TestSeed &) = delete;

    quint32 value() const { return m_value; }
    // The test's own stream of choices, drawn from the seed.
    QRandomGenerator *random() { return &m_random; }
    // The seed of a child process's stream for one round of the test: each
    // round has a stream of its own, replayed with the test's seed.
    quint32 childSeed(int round) const;
    // "seed N (CORVANTA_KILL_TEST_SEED=N replays it)", for failure messages.
    QString replay() const;
    QByteArray replayText() const { return replay().toLocal8Bit(); }

private:
    quint32 m_value = 0;
    QRandomGenerator m_random;
};
