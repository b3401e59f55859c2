/*
 * Checks how WordListAbbreviator shortens titles and single words from a tab-separated word list.
 * One abbreviator, filled from a small fixture before the other slots run, answers the title and
 * word tables, while the output form is checked through a static function. The last three tests
 * build abbreviators of their own, because they replace the tables or depend on which list is
 * found. QtTest runs each table-driven slot once per row of the matching _data slot.
 */
#include "common/LogCapture.h"
#include "common/TestRegistry.h"

#include "libCorvanta/FileSystemUtils.h"
#include "localData/AbbreviationsStore.h"
#include "localData/WordListAbbreviator.h"
#include "shared/settings/Settings.h"

#include <QTemporaryDir>
#include <QtTest>

namespace {

// A hyphen at the end of the first field marks a stem, one at its start an ending. The expected
// texts in the title and word tables depend on these records: "Physiology", for one, needs both
// phys- and physiol- here.
const char wordListFixture[] = "# title words\n"
                               "journal\tj.\n"
                               "-ology\t-ol.\n"
                               "phys-\tphys.\n"
                               "physiol-\tphysiol.\n"
                               "nature\tnature\n"
                               "\"quoted\"\t\"quot.\"\n"
                               "Capital\tcap.\n";

} // namespace

class WordListAbbreviatorTest : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    WordListAbbreviator m_abbreviator;

private slots:
    void initTestCase()
    {
        const QString path = m_dir.filePath(QStringLiteral("ltwa.csv"));
        // When a check fails here QtTest runs none of the test slots, so no row is ever compared
        // against another list.
        QVERIFY(FileSystemUtils::createFileWithText(path, QString::fromUtf8(wordListFixture)));
        // Loaded first, so the fixture replaces the delivered list for good.
        m_abbreviator.load();
        QVERIFY(m_abbreviator.readFile(path));
    }

    void titles_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("expected"); // "<null>" for a null text

        // The null comes from the title being a single word: the same word passed to
        // abbreviationFromWord() gives "J.".
        QTest::newRow("one word, even when listed") << "Journal"
                                                    << "<null>";
        // The ending -ology is replaced by -ol. and the rest of the word stays: "Bi" and "ol."
        // make "Biol.".
        QTest::newRow("ending") << "Journal of Biology"
                                << "J. Biol.";
        QTest::newRow("capitalised article dropped") << "The Journal of Biology"
                                                     << "J. Biol.";
        QTest::newRow("all dropped words") << "Journal in for at the and on & et de il of Biology"
                                           << "J. Biol.";
        QTest::newRow("parenthesised word dropped") << "Journal (London) Biology"
                                                    << "J. Biol.";
        QTest::newRow("colons vanish") << "Journal: Biology"
                                       << "J. Biol.";
        // Both blanks come through to the result; they are not collapsed into one.
        QTest::newRow("two blanks") << "Journal  Biology"
                                    << "J.  Biol.";
        // phys- fits this word too and would give "Phys.". "Letters" is unknown but is kept as it
        // stands, since another word of the title was found.
        QTest::newRow("longer stem wins") << "Physiology Letters"
                                          << "Physiol. Letters";
        QTest::newRow("stem") << "Physics Reports"
                              << "Phys. Reports";
        QTest::newRow("abbreviation equal to the word") << "Nature Reviews"
                                                        << "Nature Reviews";
        // "Acta" is in no record, yet it passes as its own abbreviation, which is enough for a
        // non-null result. The next row has only long unknown words and gives null.
        QTest::newRow("short word counts") << "Acta Unknownish"
                                           << "Acta Unknownish";
        QTest::newRow("nothing known") << "Unknownish Gazette"
                                       << "<null>";
        QTest::newRow("quoted fields") << "Quoted Journal"
                                       << "Quot. J.";
        QTest::newRow("upper-case forms never match") << "Capital Gazette"
                                                      << "<null>";
    }

    void titles()
    {
        QFETCH(QString, title);
        QFETCH(QString, expected);
        const QString result = m_abbreviator.abbreviation(title);
        // QString compares a null text equal to an empty one, so null needs the marker and a check
        // of its own.
        if (expected == QLatin1String("<null>"))
            QVERIFY2(result.isNull(), qPrintable(result));
        else
            QCOMPARE(result, expected);
    }

    void words_data()
    {
        QTest::addColumn<QString>("word");
        QTest::addColumn<QString>("expected");
        QTest::newRow("whole word") << "JOURNAL"
                                    << "J.";
        QTest::newRow("ending after the lower-cased stem") << "Biology"
                                                           << "Biol.";
        QTest::newRow("short word kept") << "Acta"
                                         << "Acta";
        QTest::newRow("long unknown word") << "Gazette" << QString();
    }

    void words()
    {
        QFETCH(QString, word);
        QFETCH(QString, expected);
        QCOMPARE(m_abbreviator.abbreviationFromWord(word), expected);
    }

    void outputForm_data()
    {
        QTest::addColumn<QString>("abbreviation");
        QTest::addColumn<QString>("word");
        QTest::addColumn<QString>("expected");
        // The capital comes from the function, as both inputs are lower-case.
        QTest::newRow("period added") << "biol"
                                      << "biology"
                                      << "Biol.";
        QTest::newRow("period kept") << "j."
                                     << "journal"
                                     << "J.";
        // No period is added when the abbreviation equals the word, and case does not count in
        // that comparison.
        QTest::newRow("the word itself") << "nature"
                                         << "Nature"
                                         << "Nature";
    }

    void outputForm()
    {
        QFETCH(QString, abbreviation);
        QFETCH(QString, word);
        QFETCH(QString, expected);
        QCOMPARE(WordListAbbreviator::normalizeWordForOutput(abbreviation, word), expected);
    }

    void malformedRecords()
    {
        const QString path = m_dir.filePath(QStringLiteral("broken.csv"));
        QVERIFY(FileSystemUtils::createFileWithText(
                path, QStringLiteral("journal\tj.\nlonely\na\tb\tc\n")));
        // Has to exist before readFile() runs, as the skipped lines are looked up in what it
        // captured.
        LogCapture log;
        WordListAbbreviator abbreviator;
        QVERIFY(!abbreviator.readFile(path));
        QVERIFY(log.text().contains(QStringLiteral("loading LTWA, line skipped:  2")));
        QVERIFY(log.text().contains(QStringLiteral("loading LTWA, line skipped:  3")));
        // A false return still leaves the well-formed records usable.
        QCOMPARE(abbreviator.abbreviationFromWord(QStringLiteral("journal")), QStringLiteral("J."));

        // A missing file is no failure, and empties the tables.
        QVERIFY(abbreviator.readFile(m_dir.filePath(QStringLiteral("missing.csv"))));
        QCOMPARE(abbreviator.abbreviationFromWord(QStringLiteral("journal")), QString());
    }

    void deliveredListWinsOverTheUserFolder()
    {
        QTemporaryDir data;
        QTemporaryDir bundled;
        Settings::global()->setValue(Settings::General_UserDataPath, data.path(),
                                     Settings::RunOnlyStorage);
        AbbreviationsStore::setBundledListsDirectory(bundled.path());
        QVERIFY(FileSystemUtils::mkpath(AbbreviationsStore::userListsDirectory()));
        QVERIFY(FileSystemUtils::createFileWithText(AbbreviationsStore::userListsDirectory()
                                                            + QStringLiteral("/ltwa.csv"),
                                                    QStringLiteral("journal\tjour.\n")));
        QVERIFY(FileSystemUtils::createFileWithText(bundled.filePath(QStringLiteral("ltwa.csv")),
                                                    QStringLiteral("journal\tj.\n")));
        // The two lists disagree on "journal", so the result shows which was read: "J. Acta" for
        // the bundled one, "Jour. Acta" for the user's. Both folders are set up before this object
        // is made, and it loads its list without an explicit call.
        WordListAbbreviator abbreviator;
        const QString result = abbreviator.abbreviation(QStringLiteral("Journal Acta"));
        // Both overrides are undone before the comparison, because a failing QCOMPARE returns at
        // once and would leave them in place for later tests.
        AbbreviationsStore::setBundledListsDirectory(QString());
        Settings::global()->remove(Settings::General_UserDataPath);
        QCOMPARE(result, QStringLiteral("J. Acta"));
    }

    void deliveredWordList()
    {
        // The list delivered with the program, found in the resource folder.
        WordListAbbreviator abbreviator;
        QCOMPARE(abbreviator.abbreviation(QStringLiteral("Journal of Biology")),
                 QStringLiteral("J. Biol."));
        QCOMPARE(abbreviator.abbreviationFromWord(QStringLiteral("Biology")),
                 QStringLiteral("Biol."));
    }
};

// The Q_OBJECT class is defined in a .cpp, so its moc output has to be included below for the
// slots to be known to QtTest.
CORVANTA_TEST_CLASS(WordListAbbreviatorTest)
#include "tst_WordListAbbreviator.moc"
