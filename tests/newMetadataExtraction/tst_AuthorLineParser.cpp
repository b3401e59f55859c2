/*
 * Parses lines of text into author names and compares them with expected lists, from plain comma
 * lists to titles, affiliations and combining marks. Qt Test runs initTestCase first; it writes
 * four one-word lists into the temporary folder and reads them back into the member sets. parse()
 * hands these sets to a new detector on each call, then tokenizes, finds features and parses line
 * by line. The string clean-up is tested apart from that path.
 */
#include <QTemporaryDir>
#include <QtTest>

#include "common/TestRegistry.h"
#include "new-metadata-extraction/AuthorLineParser.h"

#include "MetadataTestSupport.h"

class AuthorLineParserTest : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    // The four sets are filled once in initTestCase and only read afterwards, so the data rows
    // cannot influence each other through them.
    WordListReader::WordSet m_titles;
    WordListReader::WordSet m_particles;
    WordListReader::WordSet m_institutions;
    WordListReader::WordSet m_countries;

    // Sends the words through a file, so that the sets are what WordListReader makes of them. A
    // failed write gives an empty set.
    WordListReader::WordSet readList(const QString &name, const QStringList &words)
    {
        const QString path = m_dir.filePath(name);
        if (!MetadataTestSupport::writeWordList(path, words))
            return {};
        return WordListReader::read(path);
    }

    // Names from several lines end up in one list, in line order; a line without an author adds
    // nothing to it.
    QStringList parse(const QString &text)
    {
        const QVector<Token> tokens = Tokenizer().tokenize(text, nullptr);
        auto *wordLists = new WordListFeatureDetector;
        wordLists->addWordList(m_particles, FeatureEnum::WordList_VanName);
        wordLists->addWordList(m_countries, FeatureEnum::WordList_Country);
        wordLists->addWordList(m_titles, FeatureEnum::WordList_Title);
        wordLists->addWordList(m_institutions, FeatureEnum::WordList_Cue_Insitution);
        const TokenFeatureMap features = MetadataTestSupport::findFeatures(tokens, wordLists);
        QStringList names;
        for (const TokenLine &line : Tokenizer::tokenLines(tokens))
            names += AuthorLineParser().parse(line, features);
        return names;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        m_titles = readList("person-titles.txt", {"Prof"});
        m_particles = readList("van-names.txt", {"van"});
        m_institutions = readList("hint-institution.txt", {"University"});
        m_countries = readList("country-names.txt", {"Germany"});
        // readList does not stop on a failed write, so the sizes show it here instead of as a
        // puzzling parse result later.
        QCOMPARE(m_titles.size(), 1);
        QCOMPARE(m_countries.size(), 1);
    }

    void names_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("comma and list") << "John Smith, Mary Jones and Peter Brown"
                                        << QStringList {"John Smith", "Mary Jones", "Peter Brown"};
        QTest::newRow("upper-case AND")
                << "JOHN SMITH AND MARY JONES" << QStringList {"JOHN SMITH", "MARY JONES"};
        // The comma leaves two groups of one word each, and a single word is not taken as an
        // author.
        QTest::newRow("single surnames") << "Smith, Jones" << QStringList {};
        // The comma between the marks 1 and 2 must not produce a name of its own.
        QTest::newRow("affiliation marks")
                << "John Smith1,2, Mary Jones2" << QStringList {"John Smith", "Mary Jones"};
        // Without a separator, four parts are read as two names of two. Three parts stay one name,
        // and of five the last is dropped.
        QTest::newRow("four name parts")
                << "John Smith Mary Jones" << QStringList {"John Smith", "Mary Jones"};
        QTest::newRow("three name parts") << "John Smith Mary" << QStringList {"John Smith Mary"};
        QTest::newRow("five name parts drop the rest")
                << "John Smith Mary Jones Anna" << QStringList {"John Smith", "Mary Jones"};
        QTest::newRow("initials") << "J. R. R. Dadidir" << QStringList {"J R R Dadidir"};
        // The lower-case particle is kept inside the name because it is on the particle list;
        // lower-case words that are on no list give no name, as a later row shows.
        QTest::newRow("particle") << "Vazido van Diridizaz" << QStringList {"Vazido van Diridizaz"};
        QTest::newRow("academic title") << "Prof. John Smith" << QStringList {"John Smith"};
        QTest::newRow("institution")
                << "John Smith, University of Oxford" << QStringList {"John Smith"};
        // Berlin is on no list here. The country beside it is enough to reject the whole group.
        QTest::newRow("city and country")
                << "Anna Schmidt, Berlin Germany" << QStringList {"Anna Schmidt"};
        QTest::newRow("country alone") << "Anna Schmidt, Germany" << QStringList {"Anna Schmidt"};
        // In a parsed line the apostrophe comes out as a space, whereas clean() applied to
        // "O'Brien" closes the gap and gives "OBrien".
        QTest::newRow("semicolon and ampersand")
                << "Anna Schmidt; Jean-Pierre O'Brien & Li Wei"
                << QStringList {"Anna Schmidt", "Jean-Pierre O Brien", "Li Wei"};
        // Text layers give an accented letter as the letter and a combining
        // mark.
        QTest::newRow("a combining mark")
                << "Pierre-Franc\u0327ois Lee, Mary Jones"
                << QStringList {"Pierre-Fran\u00e7ois Lee", "Mary Jones"};
        QTest::newRow("lower-case words") << "john smith" << QStringList {};
        QTest::newRow("empty") << "" << QStringList {};
    }

    void names()
    {
        QFETCH(QString, line);
        QFETCH(QStringList, expected);
        QCOMPARE(parse(line), expected);
    }

    void clean_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        QTest::newRow("apostrophe") << "O'Brien"
                                    << "OBrien";
        QTest::newRow("digits") << "Smith1"
                                << "Smith";
        QTest::newRow("hyphen") << "Jean-Pierre"
                                << "Jean-Pierre";
        QTest::newRow("spaces") << "  J .  R  "
                                << "J R";
        QTest::newRow("non-ASCII") << "Ærø Müller*"
                                   << "Ærø Müller";
        QTest::newRow("a combining mark composed") << "Franc\u0327ois"
                                                   << "Fran\u00e7ois";
    }

    void clean()
    {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        // clean() changes its argument and also returns the result, so both are compared.
        QCOMPARE(AuthorLineParser::clean(text), expected);
        QCOMPARE(text, expected);
    }
};

CORVANTA_TEST_CLASS(AuthorLineParserTest)

#include "tst_AuthorLineParser.moc"
