#include <QtTest>

#include "common/TestRegistry.h"
#include "old-metadata-extraction/ReferenceBlocker.h"
#include "old-metadata-extraction/StringUtils.h"

#include "PagesFormatReader.h"

// Lines of a bibliography joined into one string per reference.
class ReferenceBlockerTest : public QObject
{
    Q_OBJECT

    static QVector<OldClient::Line> lines(const QStringList &texts)
    {
        QVector<OldClient::Line> result;
        for (const QString &text : texts)
            result.append(PagesFormatReader::line(text));
        return result;
    }

private slots:
    void blocksTheThreeLineExample()
    {
        const QStringList texts {"1. Smith J, Jones K (2001) A title of some length,",
                                 "Journal of Things 12: 34-56.",
                                 "2. Brown A (2003) Another title."};
        // The first line ends with a comma; the second is short and ends with
        // a digit and a period (3) before a line that starts with a number
        // and with authors (1.9): 4.9. The last is short and ends with a
        // period: 2.
        const std::vector<TextProcessing::PropertedLine> marked
                = MarkupLines(std::vector<QString>(texts.begin(), texts.end()));
        QCOMPARE(int(marked.size()), 3);
        QCOMPARE(marked.at(0).flags,
                 ReferenceBlocker::EndsWithJoiner | ReferenceBlocker::StartsWithAuthors
                         | ReferenceBlocker::StartsWithNumber);
        QCOMPARE(marked.at(1).flags,
                 ReferenceBlocker::ShortLine | ReferenceBlocker::EndsWithPeriod
                         | ReferenceBlocker::EndsWithDigit);
        QCOMPARE(marked.at(2).flags,
                 ReferenceBlocker::ShortLine | ReferenceBlocker::EndsWithPeriod
                         | ReferenceBlocker::StartsWithAuthors
                         | ReferenceBlocker::StartsWithNumber);

        QCOMPARE(ReferenceBlocker::BlockReferences(lines(texts)),
                 (QVector<QString> {"Smith J, Jones K (2001) A title of some length, Journal of "
                                    "Things 12: 34-56.",
                                    "Brown A (2003) Another title."}));
    }

    void joinsLines_data()
    {
        QTest::addColumn<QStringList>("texts");
        QTest::addColumn<QStringList>("references");
        QTest::newRow("word broken by a hyphen")
                << QStringList {"A study of inter-", "national journal 12, 2001."}
                << QStringList {"A study of international journal 12, 2001."};
        QTest::newRow("hyphen after a digit")
                << QStringList {"Smith J, Jones K. A title. J Things 12-", "15 (2001)."}
                << QStringList {"Smith J, Jones K. A title. J Things 12- 15 (2001)."};
        QTest::newRow("comma before a numbered reference")
                << QStringList {"1. Smith J (2001) A title,", "2. Jones K (2002) Title 12."}
                << QStringList {"Smith J (2001) A title, 2. Jones K (2002) Title 12."};
        QTest::newRow("next line in lower case")
                << QStringList {"1. Smith J (2001) A title.", "and more words of it 12."}
                << QStringList {"Smith J (2001) A title. and more words of it 12."};
        QTest::newRow("unfinished last reference dropped")
                << QStringList {"1. Smith J (2001) A title of things.",
                                "2. Jones K (2002) Another long title without a final period"}
                << QStringList {"Smith J (2001) A title of things."};
        QTest::newRow("short lines dropped") << QStringList {"abc", "12.", " "} << QStringList();
        QTest::newRow("typographic dashes")
                << QStringList {QStringLiteral("Smith J (2001) pp. 1\u20132.")}
                << QStringList {"Smith J (2001) pp. 1-2."};
    }

    void joinsLines()
    {
        QFETCH(QStringList, texts);
        QFETCH(QStringList, references);
        QCOMPARE(ReferenceBlocker::BlockReferences(lines(texts)), references.toVector());
    }

    void startsWithAuthors_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("authors");
        QTest::addColumn<bool>("number");
        QTest::newRow("initials before surnames") << "J. Smith, K. Jones (2001)" << true << false;
        QTest::newRow("name at the very end") << "J. Smith" << false << false;
        QTest::newRow("name after a bracketed number") << "[12] Smith, J., et al." << false << true;
        QTest::newRow("name after a short number") << "1. Smith J, Jones K" << true << true;
        QTest::newRow("dashes") << "--- (2003) Another study." << true << false;
        QTest::newRow("surname with en dash")
                << QStringLiteral("Smith\u2013Jones AB, Brown C") << true << false;
        QTest::newRow("plain words") << "the results of this study" << false << false;
    }

    void startsWithAuthors()
    {
        QFETCH(QString, text);
        QFETCH(bool, authors);
        QFETCH(bool, number);
        QCOMPARE(TextStartsWithAuthors(text, GenerateAuthorRegExps()), authors);
        QCOMPARE(StringUtils::TextStartsWithNumber(text), number);
    }
};

CORVANTA_TEST_CLASS(ReferenceBlockerTest)

#include "tst_ReferenceBlocker.moc"
