/*
 * Runs three text helpers through tables of input and expected output: balancing braces, turning
 * dashes in page ranges into hyphens, and writing a person's name in comma form. QTest fills each
 * table from the slot ending in _data before it runs the slot of the same name row by row.
 */
#include "common/TestRegistry.h"

#include "shared/text/ExportUtilities.h"

#include <QtTest>

class ExportUtilitiesTest : public QObject
{
    Q_OBJECT

private slots:
    void balanceBibtexBraces_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("expected");
        QTest::newRow("closing only") << "}}"
                                      << "{{}}";
        QTest::newRow("opening only") << "{{"
                                      << "{{}}";
        QTest::newRow("balanced") << "{a}"
                                  << "{a}";
        // Equal counts aren't enough: a}b{c has one brace of each kind, but the } comes before its
        // {, so a partner is added at both ends.
        QTest::newRow("both ways") << "a}b{c"
                                   << "{a}b{c}";
        QTest::newRow("backslash does not escape") << "\\{x"
                                                   << "\\{x}";
        QTest::newRow("no braces") << "plain"
                                   << "plain";
    }

    void balanceBibtexBraces()
    {
        QFETCH(QString, value);
        QFETCH(QString, expected);
        QCOMPARE(ExportUtilities::balanceBibtexBraces(value), expected);
    }

    void cleanPageRange_data()
    {
        QTest::addColumn<QString>("pages");
        QTest::addColumn<QString>("expected");
        // The literal is split because a hex escape takes in all the hex digits after it: unsplit,
        // \x93 would run on into 15.
        QTest::newRow("en dash") << QString::fromUtf8("12\xe2\x80\x93"
                                                      "15")
                                 << "12-15";
        QTest::newRow("every dash") << QString::fromUtf8("\xe2\x80\x90\xe2\x80\x91\xe2\x80\x92"
                                                         "\xe2\x80\x93\xe2\x80\x94\xe2\x80\x95")
                                    << "------";
        QTest::newRow("double hyphen unchanged") << "12--15"
                                                 << "12--15";
        // U+2212 isn't one of the dashes U+2010 to U+2015 in the row above, so it is left alone.
        QTest::newRow("minus sign unchanged") << QString::fromUtf8("1\xe2\x88\x92"
                                                                   "2")
                                              << QString::fromUtf8("1\xe2\x88\x92"
                                                                   "2");
    }

    void cleanPageRange()
    {
        QFETCH(QString, pages);
        QFETCH(QString, expected);
        QCOMPARE(ExportUtilities::cleanPageRange(pages), expected);
    }

    // How RIS and EndNote XML write a person, so that their readers take
    // it back the same.
    void commaFormName_data()
    {
        QTest::addColumn<QStringList>("person");
        QTest::addColumn<QString>("written");
        // The last element goes first; the others follow the comma, joined by blanks.
        QTest::newRow("person") << QStringList {"Ann", "M.", "Lee"} << "Lee, Ann M.";
        QTest::newRow("one word") << QStringList {"Aristotle"} << "Aristotle";
        // A single element that contains blanks gets a closing comma, so that no part of it is
        // taken for a given name. A single word needs none.
        QTest::newRow("body") << QStringList {"World Health Organization"}
                              << "World Health Organization,";
        QTest::newRow("body with commas")
                << QStringList {"Department of Health, Education, and Welfare"}
                << "Department of Health, Education, and Welfare,";
    }

    void commaFormName()
    {
        QFETCH(QStringList, person);
        QFETCH(QString, written);
        QCOMPARE(ExportUtilities::commaFormName(person), written);
    }
};

CORVANTA_TEST_CLASS(ExportUtilitiesTest)
#include "tst_ExportUtilities.moc"
