/*
 * Pins down the exact output of the XmlUtils text helpers, from character clean-up to table
 * parsing and tag stripping, on small literal inputs. All but the first check are table driven: Qt
 * Test calls the slot ending in _data to fill named rows, then runs its partner once per row,
 * where QFETCH reads the columns by name. The column names and types in both slots must therefore
 * stay the same. Several rows hold broken markup on purpose, since what is kept up to an error is
 * part of the expected result.
 */
#include "common/TestRegistry.h"

#include "shared/xml/XmlUtils.h"

#include <QtTest>

class XmlUtilsTest : public QObject
{
    Q_OBJECT

private slots:
    void replaceIllegalChars()
    {
        // Each replaced character becomes one space, so the length stays 8: tab and form feed give
        // two spaces, 0x7f and 0x1f two more. Line feed, carriage return and the accented letter
        // pass through. The tab is replaced although XML allows it.
        const QString text = QStringLiteral("a\t\f\n\r") + QChar(0x7f) + QChar(0x1f)
                + QString::fromUtf8("\xc3\xa9");
        const QString expected = QStringLiteral("a  \n\r  ") + QString::fromUtf8("\xc3\xa9");
        QCOMPARE(XmlUtils::replaceIllegalChars(text), expected);
    }

    void textContent_data()
    {
        QTest::addColumn<QString>("xml");
        QTest::addColumn<bool>("expected");
        QTest::newRow("blank") << "<p> </p>" << false;
        QTest::newRow("nested text") << "<p><b>x</b></p>" << true;
        QTest::newRow("empty") << "" << false;
        // Text read before the mismatched end tag counts; in the next row the error comes first,
        // so the x behind it is never seen.
        QTest::newRow("text before an error") << "<p>x</q>" << true;
        QTest::newRow("error first") << "<p></q>x" << false;
        QTest::newRow("undeclared prefix") << "<a:p>x</a:p>" << true;
    }

    void textContent()
    {
        QFETCH(QString, xml);
        QFETCH(bool, expected);
        QCOMPARE(XmlUtils::xmlHasTextContent(xml), expected);
    }

    void booleans_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("value");
        QTest::newRow("true") << "true" << true;
        QTest::newRow("one") << "1" << true;
        QTest::newRow("capital") << "True" << false;
        QTest::newRow("yes") << "yes" << false;
        QTest::newRow("empty") << "" << false;
    }

    void booleans()
    {
        QFETCH(QString, text);
        QFETCH(bool, value);
        QCOMPARE(XmlUtils::stringToBool(text), value);
        // Only the true rows tie down the spelling written by boolToString, as any text other than
        // "true" or "1" in these rows reads back as false.
        QCOMPARE(XmlUtils::stringToBool(XmlUtils::boolToString(value)), value);
    }

    void parseTable_data()
    {
        QTest::addColumn<QString>("html");
        QTest::addColumn<QList<QStringList>>("expected");
        // Short rows are filled with empty cells up to the widest row, here from one cell to two.
        QTest::newRow("padded rows")
                << "<table><tr><td>a</td><td>b</td></tr><tr><td>c</td></tr></table>"
                << QList<QStringList> {{"a", "b"}, {"c", ""}};
        QTest::newRow("nested text")
                << "<table><tr><td><b>x</b> y</td></tr></table>" << QList<QStringList> {{"x y"}};
        QTest::newRow("tbody") << "<table><tbody><tr><td>a</td></tr></tbody></table>"
                               << QList<QStringList> {{"a"}};
        // The header row still yields a row; having no td cell, it is padded to the table's width
        // of one.
        QTest::newRow("header cells ignored")
                << "<table><tr><th>h</th></tr><tr><td>a</td></tr></table>"
                << QList<QStringList> {{""}, {"a"}};
        QTest::newRow("nested table is cell text")
                << "<table><tr><td>a<table><tr><td>b</td></tr></table></td></tr></table>"
                << QList<QStringList> {{"ab"}};
        // XML does not predefine nbsp, so parsing fails there, yet the row and cell already begun
        // are kept with empty text.
        QTest::newRow("stops at an error")
                << "<table><tr><td>a</td></tr><tr><td>&nbsp;</td></tr></table>"
                << QList<QStringList> {{"a"}, {""}};
        QTest::newRow("no element") << "just text" << QList<QStringList>();
    }

    void parseTable()
    {
        QFETCH(QString, html);
        QFETCH(QList<QStringList>, expected);
        QCOMPARE(XmlUtils::parseTable(html), expected);
    }

    void removeAllTags_data()
    {
        QTest::addColumn<QString>("html");
        QTest::addColumn<QString>("expected");
        QTest::newRow("simple") << "<p>Hello <i>world</i></p>"
                                << "Hello world";
        // Brackets nest: the depth runs 1, 2, 1, 0, so c is still inside the outer tag and only d
        // is left.
        QTest::newRow("nested angle") << "<a<b>c>d"
                                      << "d";
        // A tag that follows a stray closing bracket stays in the text, while one before it is
        // removed, as in "a<b>c>" below.
        QTest::newRow("stray closing bracket") << "x>y<b>z"
                                               << "x>y<b>z";
        QTest::newRow("entities kept") << "a &amp; <b>b</b>"
                                       << "a &amp; b";
        QTest::newRow("no spaces added") << "a<br/>b"
                                         << "ab";
        QTest::newRow("unclosed tag at end") << "ab<cd"
                                             << "ab";
        QTest::newRow("open bracket last") << "ab<"
                                           << "ab";
        // Text must not vanish because its last character is a stray ">".
        QTest::newRow("stray bracket last") << "x>"
                                            << "x>";
        QTest::newRow("text after stray bracket and tag") << "a<b>c>"
                                                          << "ac>";
        QTest::newRow("empty") << ""
                               << "";
        QTest::newRow("only tags") << "<p></p>"
                                   << "";
    }

    void removeAllTags()
    {
        QFETCH(QString, html);
        QFETCH(QString, expected);
        QCOMPARE(XmlUtils::XmlProcessors::removeAllTags(html), expected);
    }

    void removeTagsSmartly_data()
    {
        QTest::addColumn<QString>("html");
        QTest::addColumn<QString>("expected");
        QTest::newRow("break between words") << "one<br>two"
                                             << "one two";
        QTest::newRow("self-closing") << "a<br/>b"
                                      << "a b";
        QTest::newRow("spaced self-closing") << "a<br />b"
                                             << "a b";
        QTest::newRow("blanks inside") << "a<br   >b"
                                       << "a b";
        // A space already in front of the break is not doubled, and a line feed right after it
        // takes the place of the space.
        QTest::newRow("space before") << "a <br/>b"
                                      << "a b";
        QTest::newRow("line feed after") << "one<br>\ntwo"
                                         << "one\ntwo";
        // Tags ahead of the first text add no space, even when one is a break.
        QTest::newRow("leading run") << "<p><br>text"
                                     << "text";
        QTest::newRow("upper case is not a break") << "a<BR>b"
                                                   << "ab";
        QTest::newRow("attributes are not a break") << "a<br class=x>b"
                                                    << "ab";
        QTest::newRow("other tags") << "a<b>b</b>"
                                    << "ab";
        QTest::newRow("break at the end") << "a<br>"
                                          << "a ";
        QTest::newRow("after the leading run") << "<p>a</p><br>b"
                                               << "a b";
        QTest::newRow("empty") << ""
                               << "";
    }

    void removeTagsSmartly()
    {
        QFETCH(QString, html);
        QFETCH(QString, expected);
        QCOMPARE(XmlUtils::XmlProcessors::removeTagsSmartly(html), expected);
    }
};

// The class is defined in a .cpp file, so the moc output must be included below for its slots to
// be found and linked.
CORVANTA_TEST_CLASS(XmlUtilsTest)
#include "tst_XmlUtils.moc"
