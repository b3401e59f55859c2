/*
 * Checks how similar terms are found for a mistyped word: the vocabulary is scanned from a prefix
 * of the word, candidates too far away are dropped, and the rest are ranked by distance, sound and
 * frequency. A sorted in-memory iterator stands in for the index and counts its seeks and reads,
 * so the last test can also show that the scan stops early. Stop words, sound codes and scores are
 * checked on their own first.
 */
#include "common/TestRegistry.h"

#include "data/search/SimilarTermFinder.h"
#include "textExtraction/IndexTermIterator.h"

#include <QMap>
#include <QtTest>

namespace {

// A vocabulary in memory, sorted as the index sorts it.
class VocabularyIterator : public IndexTermIterator
{
public:
    // Keeps its own copy of the map, so a temporary may be passed and the position stays valid
    // between calls.
    explicit VocabularyIterator(const QMap<QString, int> &terms)
        : m_terms(terms)
    { }

    void find(const QString &term) override
    {
        // Goes to the first term not less than the given one, without making it current: after
        // find("q"), next() yields "qa". A position exists only after find(), so it must come
        // before next().
        m_next = m_terms.lowerBound(term);
        m_current = QString();
        ++finds;
    }

    bool next() override
    {
        // At the end the current term becomes null again, which also makes frequency() return 0.
        // This call is not counted as a read.
        if (m_next == m_terms.cend()) {
            m_current = QString();
            return false;
        }
        m_current = m_next.key();
        m_frequency = m_next.value();
        ++m_next;
        ++reads;
        return true;
    }

    QString currentTerm() const override { return m_current; }
    int frequency() const override { return m_current.isNull() ? 0 : m_frequency; }

    int finds = 0;
    int reads = 0;

private:
    QMap<QString, int> m_terms;
    QMap<QString, int>::const_iterator m_next;
    QString m_current;
    int m_frequency = 0;
};

} // namespace

class SimilarTermFinderTest : public QObject
{
    Q_OBJECT

private slots:
    void stopWords_data()
    {
        QTest::addColumn<QString>("word");
        QTest::addColumn<bool>("stop");
        QTest::newRow("The") << "The" << true;
        QTest::newRow("THEIR") << "THEIR" << true;
        QTest::newRow("with") << "with" << true;
        QTest::newRow("those") << "those" << false;
        QTest::newRow("empty") << "" << false;
    }

    void stopWords()
    {
        QFETCH(QString, word);
        QFETCH(bool, stop);
        QCOMPARE(SimilarTermFinder::isStopWord(word), stop);
    }

    void soundex_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("code");
        // The first letter stays and up to three digits follow. Vowels count as 0: in "robert" o,
        // b and e give 0, 1 and 0, and the rest is cut off. Short words are filled up with zeros.
        QTest::newRow("robert") << "robert"
                                << "r010";
        QTest::newRow("rupert") << "rupert"
                                << "r010";
        QTest::newRow("lloyd") << "lloyd"
                               << "l403";
        QTest::newRow("tymczak") << "tymczak"
                                 << "t052";
        QTest::newRow("a") << "a"
                           << "a000";
        QTest::newRow("first letter kept") << "Robert"
                                           << "R010";
        QTest::newRow("other characters dropped") << "r-b"
                                                  << "r100";
    }

    void soundex()
    {
        QFETCH(QString, text);
        QFETCH(QString, code);
        SimilarTermFinder finder(nullptr);
        QCOMPARE(finder.soundex(text), code);
    }

    void score()
    {
        // Lower scores rank first. Against the 1.5 given below for a rare term at distance 1 with
        // the same sound, being frequent takes off 1 and another sound adds 3.
        QCOMPARE(SimilarTermFinder::score({QStringLiteral("x"), 1, true, 50}), 0.5);
        QCOMPARE(SimilarTermFinder::score({QStringLiteral("x"), 1, false, 3}), 4.5);
    }

    void suggestions_data()
    {
        QTest::addColumn<QString>("term");
        QTest::addColumn<QStringList>("suggestions");
        QTest::newRow("swapped letters, same prefix") << "Thoery" << QStringList {"theory"};
        QTest::newRow("prefix differs") << "tehory" << QStringList();
        // "abcdxyz" needs three added letters and stays; "abcdwxyz" needs four and goes.
        QTest::newRow("distance 3 kept, 4 never") << "abcd" << QStringList {"abcdxyz"};
        // "qwerty" is also under the letter q, but five letters away.
        QTest::newRow("one letter scans its letter") << "q" << QStringList {"qa", "qbc"};
        QTest::newRow("no term under the prefix") << "zz" << QStringList();
    }

    void suggestions()
    {
        QFETCH(QString, term);
        QFETCH(QStringList, suggestions);
        VocabularyIterator iterator({{"theory", 5},
                                     {"abcdxyz", 1},
                                     {"abcdwxyz", 1},
                                     {"qa", 1},
                                     {"qbc", 1},
                                     {"qwerty", 1},
                                     {"zebra", 1}});
        SimilarTermFinder finder(&iterator);
        QStringList found = finder.similarTerms(term);
        // Only the set of suggestions matters here; their ranking has its own test.
        found.sort();
        QCOMPARE(found, suggestions);
    }

    void closerSameSoundingAndFrequentTermsComeFirst()
    {
        VocabularyIterator iterator(
                {{"nets", 2}, {"neta", 50}, {"netted", 50}, {"nut", 1}, {"newt", 1}});
        SimilarTermFinder finder(&iterator);
        // neta: distance 1, same sound, frequent: 0.5; newt: distance 1, same
        // sound: 1.5; netted: distance 3, same sound, frequent: 3.5; nets:
        // distance 1, another sound: 4.5.
        QCOMPARE(finder.similarTerms(QStringLiteral("Net")),
                 (QStringList {QStringLiteral("neta"), QStringLiteral("newt"),
                               QStringLiteral("netted"), QStringLiteral("nets")}));
        // Only the terms under the prefix are read, and one past them.
        QCOMPARE(iterator.finds, 1);
        // The scan covers "neta", "nets", "netted" and "newt", which share "ne"; the fifth read,
        // "nut", ends it.
        QCOMPARE(iterator.reads, 5);
    }
};

CORVANTA_TEST_CLASS(SimilarTermFinderTest)
#include "tst_SimilarTermFinder.moc"
