#include <QtTest>

#include "common/TestRegistry.h"
#include "oldMetadataExtraction/StyledTestLines.h"
#include "old-metadata-extraction/RecognitionUtil.h"
#include "old-metadata-extraction/TextUtil.h"

using OldClient::Line;
using OldClient::Style;
using OldClient::Word;
using LineBlock = QVector<Line>;

using LinesOperation = std::function<QStringList(const QVector<Line> &)>;
Q_DECLARE_METATYPE(LinesOperation)

class RecognitionUtilTest : public QObject
{
    Q_OBJECT

private slots:
    void personNames_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("middle");
        QTest::addColumn<QString>("last");
        QTest::newRow("surname") << "Smith"
                                 << ""
                                 << ""
                                 << "Smith";
        QTest::newRow("given and surname") << "John Smith"
                                           << "John"
                                           << ""
                                           << "Smith";
        QTest::newRow("initials after") << "Smith JK"
                                        << "J"
                                        << "K"
                                        << "Smith";
        QTest::newRow("one initial after") << "Smith J."
                                           << "J"
                                           << ""
                                           << "Smith";
        QTest::newRow("initials before") << "JK Smith"
                                         << "J"
                                         << "K"
                                         << "Smith";
        QTest::newRow("all capitals") << "JK SMITH"
                                      << "JK"
                                      << ""
                                      << "SMITH";
        QTest::newRow("comma, initials") << "Smith, J. R."
                                         << "J"
                                         << "R"
                                         << "Smith";
        QTest::newRow("comma, two capitals") << "Smith, JK"
                                             << "J"
                                             << "K"
                                             << "Smith";
        QTest::newRow("comma, names") << "Smith., John R."
                                      << "John"
                                      << "R"
                                      << "Smith";
        QTest::newRow("four parts") << "John Roredo Zozer Dadidir"
                                    << "John"
                                    << "Roredo"
                                    << "Zozer";
        QTest::newRow("initial first of three") << "J Robert Smith"
                                                << "Robert"
                                                << "J"
                                                << "Smith";
        QTest::newRow("non-ASCII capital") << "Öberg ÅL"
                                           << "Å"
                                           << "L"
                                           << "Öberg";
        QTest::newRow("nothing") << " . "
                                 << ""
                                 << ""
                                 << "";
    }

    void personNames()
    {
        QFETCH(QString, name);
        QFETCH(QString, first);
        QFETCH(QString, middle);
        QFETCH(QString, last);
        const PersonName person = RecognitionUtil::ExtractPersonName(name);
        QCOMPARE(person.m_firstName, first);
        QCOMPARE(person.m_middleName, middle);
        QCOMPARE(person.m_lastName, last);
    }

    void texts_data()
    {
        QTest::addColumn<QString>("result");
        QTest::addColumn<QString>("expected");
        QTest::newRow("special symbols")
                << TextUtil::RemoveSpecialSymbols(QStringLiteral(" Smith.. "))
                << QStringLiteral("Smith.");
        QTest::newRow("trim chars")
                << RecognitionUtil::TrimChars(QStringLiteral("(Nature),"), QStringLiteral("(),"))
                << QStringLiteral("Nature");
        QTest::newRow("trim chars, only such")
                << RecognitionUtil::TrimChars(QStringLiteral("(),"), QStringLiteral("(),"))
                << QString();
        QTest::newRow("trim chars, inner kept")
                << RecognitionUtil::TrimChars(QStringLiteral(",a,b,"), QStringLiteral(","))
                << QStringLiteral("a,b");
        QTest::newRow("bounded symbols, one each end") << RecognitionUtil::RemoveBoundedSymbols(
                QStringLiteral("..a.."), QStringLiteral("\\."))
                                                       << QStringLiteral(".a.");
        QTest::newRow("bounded symbols, a run") << RecognitionUtil::RemoveBoundedSymbols(
                QStringLiteral("..a.."), QStringLiteral("\\.+"))
                                                << QStringLiteral("a");
        QTest::newRow("bounded symbols, case-insensitive") << RecognitionUtil::RemoveBoundedSymbols(
                QStringLiteral("VOL 3 vol"), QStringLiteral("vol"))
                                                           << QStringLiteral(" 3 ");
    }

    void texts()
    {
        QFETCH(QString, result);
        QFETCH(QString, expected);
        QCOMPARE(result, expected);
    }

    void predicates()
    {
        QVERIFY(TextUtil::IsUpper(QString()));
        QVERIFY(TextUtil::IsUpper(QStringLiteral("12-3")));
        QVERIFY(TextUtil::IsUpper(QStringLiteral("ÅB")));
        QVERIFY(!TextUtil::IsUpper(QStringLiteral("Ab")));
        QVERIFY(RecognitionUtil::HasLetters(QStringLiteral("12é")));
        QVERIFY(!RecognitionUtil::HasLetters(QStringLiteral("12_,;")));
        QVERIFY(!RecognitionUtil::HasLetters(QString()));

        Style a;
        a.fontSize = 10;
        Style b = a;
        b.bold = true;
        b.underlined = true;
        QVERIFY(RecognitionUtil::EqualStyles(a, b, 0));
        QVERIFY(RecognitionUtil::EqualStyles(a, b,
                                             RecognitionUtil::FontSize | RecognitionUtil::Italic));
        QVERIFY(!RecognitionUtil::EqualStyles(a, b, RecognitionUtil::Bold));
    }

    void lines_data()
    {
        QTest::addColumn<QStringList>("input");
        QTest::addColumn<LinesOperation>("operation");
        QTest::addColumn<QStringList>("expected");

        const auto splitBy = [](const QString &pattern) {
            return LinesOperation([pattern](const QVector<Line> &lines) {
                return StyledTestLines::texts(RecognitionUtil::SplitBy(lines, pattern));
            });
        };
        QTest::newRow("split one word")
                << QStringList {"Smith;Jones"} << splitBy(";|,") << QStringList {"Smith", "Jones"};
        QTest::newRow("split across words")
                << QStringList {"Smith, Jones"} << splitBy(";|,") << QStringList {"Smith", "Jones"};
        QTest::newRow("leading separator")
                << QStringList {";Smith A, ,B"} << splitBy(";|,") << QStringList {"Smith A", "B"};
        QTest::newRow("words without separators stay together")
                << QStringList {"J. Smith and M. Jones", "R. Roe"} << splitBy("^and$|&")
                << QStringList {"J. Smith", "M. Jones", "R. Roe"};
        QTest::newRow("case-insensitive separator")
                << QStringList {"aXb"} << splitBy("x") << QStringList {"a", "b"};

        QTest::newRow("variants") << QStringList {
                "w1 w2 w3"} << LinesOperation([](const QVector<Line> &lines) {
            return StyledTestLines::texts(RecognitionUtil::GetVariants(lines.first()));
        }) << QStringList {"w1", "w1 w2", "w1 w2 w3", "w2", "w2 w3", "w3"};
        QTest::newRow("variants of an empty line")
                << QStringList {""} << LinesOperation([](const QVector<Line> &lines) {
                       return StyledTestLines::texts(RecognitionUtil::GetVariants(lines.first()));
                   })
                << QStringList();
        QTest::newRow("trim chars in a line") << QStringList {
                "(Nature), (), 3"} << LinesOperation([](const QVector<Line> &lines) {
            return StyledTestLines::texts({RecognitionUtil::TrimChars(lines.first(), "(),")});
        }) << QStringList {"Nature 3"};
        QTest::newRow("bounded symbols drop empty lines") << QStringList {
                "... .a.", "..", ""} << LinesOperation([](const QVector<Line> &lines) {
            return StyledTestLines::texts(RecognitionUtil::RemoveBoundedSymbols(lines, "\\.+"));
        }) << QStringList {"a"};
        QTest::newRow("empty lines") << QStringList {
                "-- ;", "a", "_", ""} << LinesOperation([](const QVector<Line> &lines) {
            return StyledTestLines::texts(RecognitionUtil::RemoveEmptyLines(lines));
        }) << QStringList {"a", "_"};
        QTest::newRow("get text") << QStringList {
                "  a   b  "} << LinesOperation([](const QVector<Line> &lines) {
            Line line = lines.first();
            line.words.append(Word {QStringLiteral(" c\t "), Style()});
            return QStringList {line.GetText(),
                                RecognitionUtil::ConvertLineToIndexedLine(line).GetText()};
        }) << QStringList {"a b c", "a b c"};

        const auto parts = [](int fontSize, int properties, int filter) {
            return LinesOperation([=](const QVector<Line> &lines) {
                return StyledTestLines::texts(
                        RecognitionUtil::GetPartsByMask(lines, fontSize, properties, filter));
            });
        };
        QTest::newRow("parts by font size")
                << QStringList {"a@10 b@10", "c@12 ,@10 d@12"}
                << parts(0, RecognitionUtil::FontSize, 0) << QStringList {"a b", "c , d"};
        QTest::newRow("parts, only one size")
                << QStringList {"a@10 b@12 c@10 d@10"}
                << parts(10, RecognitionUtil::FontSize, RecognitionUtil::RejectOtherFontSize)
                << QStringList {"a", "c d"};
        QTest::newRow("parts, rejected word breaks the comma rule")
                << QStringList {"a@10 b@12 ,@12 c@10"}
                << parts(10, RecognitionUtil::FontSize, RecognitionUtil::RejectOtherFontSize)
                << QStringList {"a", "c"};
        QTest::newRow("parts, bold only")
                << QStringList {"a@10+b b@10 c@12+b d@12+b"}
                << parts(0, RecognitionUtil::Bold, RecognitionUtil::RejectNotBold)
                << QStringList {"a", "c d"};
        QTest::newRow("parts, untracked filter bits do nothing")
                << QStringList {"a@10+i b@10"}
                << parts(0, RecognitionUtil::FontSize, RecognitionUtil::RejectItalic)
                << QStringList {"a b"};
        QTest::newRow("parts, italic change")
                << QStringList {"a@10+i b@10 c@10"} << parts(0, RecognitionUtil::Italic, 0)
                << QStringList {"a", "b c"};
        QTest::newRow("indexed parts") << QStringList {
                "a@10 b@12"} << LinesOperation([](const QVector<Line> &lines) {
            QStringList texts;
            for (const IndexedLine &line :
                 RecognitionUtil::GetPartsByMask(RecognitionUtil::ConvertLinesToIndexedLines(lines),
                                                 0, RecognitionUtil::FontSize, 0))
                texts.append(line.GetText() + QLatin1Char('/')
                             + QString::number(line.words.first().index));
            return texts;
        }) << QStringList {"a/-1", "b/-1"};

        const auto partsEx = [](int mask) {
            return LinesOperation([mask](const QVector<Line> &lines) {
                return StyledTestLines::blockTexts(RecognitionUtil::GetPartsByMaskEx(lines, mask));
            });
        };
        QTest::newRow("blocks by style")
                << QStringList {"T@14 x@14", "a@10 b@10", "c@10 d@12+b", "e@12+b"} << partsEx(7)
                << QStringList {"T x", "a b|c", "d|e"};
        QTest::newRow("blocks, bold ignored by mask")
                << QStringList {"a@10 b@10+b", "c@10"} << partsEx(1) << QStringList {"a b|c"};
        QTest::newRow("blocks of no lines") << QStringList {} << partsEx(7) << QStringList();
        QTest::newRow("blocks, first line empty")
                << QStringList {"", "a"} << partsEx(7) << QStringList();
    }

    void lines()
    {
        QFETCH(QStringList, input);
        QFETCH(LinesOperation, operation);
        QFETCH(QStringList, expected);
        QCOMPARE(operation(StyledTestLines::lines(input)), expected);
    }

    void blocks()
    {
        const QVector<LineBlock> blocks {StyledTestLines::lines({"Title@14 words@14", "one@14"}),
                                         StyledTestLines::lines({"a@10 b@10", "-- ;", "c@10"}),
                                         StyledTestLines::lines({"x@12"}), LineBlock {Line()},
                                         LineBlock()};
        QCOMPARE(StyledTestLines::blockTexts(RecognitionUtil::RemoveEmptyBlocks(blocks)),
                 (QStringList {"Title words|one", "a b|c", "x"}));
        QCOMPARE(StyledTestLines::blockTexts(RecognitionUtil::RemoveLinesByRegExps(
                         blocks, QRegExp(QStringLiteral("^[a-c]")))),
                 (QStringList {"Title words|one", "-- ;", "x", ""}));
        QCOMPARE(StyledTestLines::blockTexts(RecognitionUtil::RemoveLineWithNWords(blocks, 1)),
                 (QStringList {"Title words", "a b|-- ;"}));
        QCOMPARE(StyledTestLines::blockTexts(RecognitionUtil::RemoveBlockByFontSize(blocks, 10)),
                 (QStringList {"Title words|one", "x"}));

        bool found = false;
        QCOMPARE(StyledTestLines::blockTexts(
                         {RecognitionUtil::GetBlockByFontSize(blocks, 12, found)}),
                 QStringList {"x"});
        QVERIFY(found);
        QVERIFY(RecognitionUtil::GetBlockByFontSize(blocks, 9, found).isEmpty());
        QVERIFY(!found);
        found = true;
        QVERIFY(RecognitionUtil::GetBlockByFontSize({}, 10, found).isEmpty());
        QVERIFY(!found);
    }
};

CORVANTA_TEST_CLASS(RecognitionUtilTest)

#include "tst_RecognitionUtil.moc"
