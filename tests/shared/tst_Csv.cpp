/*
 * Pins down the CSV dialect of a reader and a writer, first each alone and then together. The
 * reader is pulled one record at a time with readLine and offers the fields of the current record
 * by index, while its static parse returns all records at once and must agree with that. The
 * writer collects fields and row ends into one string, and the round trip requires that the reader
 * gets the same rows back from it.
 */
#include "common/TestRegistry.h"

#include "shared/text/CsvReader.h"
#include "shared/text/CsvWriter.h"

#include <QtTest>

namespace {

// Reads up to the end of the text, so lineNumber gives the final count afterwards. Each record is
// copied out before the next readLine, which replaces the fields.
QList<QStringList> csvTestReadAll(CsvReader &reader)
{
    QList<QStringList> records;
    while (reader.readLine()) {
        QStringList record;
        for (int i = 0; i < reader.fieldCount(); ++i)
            record.append(reader.fieldAt(i));
        records.append(record);
    }
    return records;
}

} // namespace

class CsvTest : public QObject
{
    Q_OBJECT

private slots:
    void read_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("separator");
        QTest::addColumn<QList<QStringList>>("expected");
        // The expected lineNumber at the end. Skipped comment lines count, but a line feed inside
        // quotes does not: the row with the quoted line feed covers three lines of text and
        // expects 2.
        QTest::addColumn<int>("lines");
        const QString comma = QStringLiteral(",");
        QTest::newRow("quoted separator and doubled quote")
                << "a,\"b,c\",\"d\"\"e\"" << comma << QList<QStringList> {{"a", "b,c", "d\"e"}}
                << 1;
        // A quote opens a quoted field only as its first character; later on it is plain text.
        QTest::newRow("quote inside a field is kept")
                << "x\"y,z" << comma << QList<QStringList> {{"x\"y", "z"}} << 1;
        QTest::newRow("text after closing quote joins")
                << "\"ab\"cd" << comma << QList<QStringList> {{"abcd"}} << 1;
        QTest::newRow("quoted line feed is one record")
                << "\"a\nb\",c\nd" << comma << QList<QStringList> {{"a\nb", "c"}, {"d"}} << 2;
        QTest::newRow("trailing line feed adds nothing")
                << "a\nb\n"
                << comma << QList<QStringList> {{"a"}, {"b"}} << 2;
        QTest::newRow("empty line is one empty field")
                << "a\n\nb" << comma << QList<QStringList> {{"a"}, {""}, {"b"}} << 3;
        // Only the line feed ends a record, so text with CRLF line ends keeps a "\r" in the last
        // field of a line.
        QTest::newRow("carriage return stays")
                << "a,b\r\nc" << comma << QList<QStringList> {{"a", "b\r"}, {"c"}} << 2;
        QTest::newRow("comments are skipped") << "#one\n#two\na,b\n#three\n"
                                              << comma << QList<QStringList> {{"a", "b"}} << 4;
        QTest::newRow("hash inside a line is text")
                << "a,#b" << comma << QList<QStringList> {{"a", "#b"}} << 1;
        QTest::newRow("other separator")
                << "a,b;c" << QStringLiteral(";") << QList<QStringList> {{"a,b", "c"}} << 1;
        QTest::newRow("empty fields") << ",," << comma << QList<QStringList> {{"", "", ""}} << 1;
        // Empty text holds no record at all, unlike an empty line between others, which gives a
        // record with one empty field.
        QTest::newRow("empty text") << "" << comma << QList<QStringList>() << 0;
        QTest::newRow("long field")
                << QString(300, QLatin1Char('x')) + ",y" << comma
                << QList<QStringList> {{QString(300, QLatin1Char('x')), "y"}} << 1;
    }

    void read()
    {
        QFETCH(QString, text);
        QFETCH(QString, separator);
        QFETCH(QList<QStringList>, expected);
        QFETCH(int, lines);
        CsvReader reader(text);
        reader.setFieldSeparator(separator.at(0));
        QCOMPARE(csvTestReadAll(reader), expected);
        QCOMPARE(reader.lineNumber(), lines);
        // parse takes no separator and splits at commas, so only the comma rows can be compared
        // with it.
        if (separator == QLatin1String(","))
            QCOMPARE(CsvReader::parse(text), expected);
    }

    void fieldListIsReused()
    {
        CsvReader reader(QStringLiteral("a,b,c\nd"));
        QVERIFY(reader.readLine());
        QCOMPARE(reader.fieldCount(), 3);
        QVERIFY(reader.readLine());
        // The count drops from 3 to 1, so the leftover "b" and "c" of the longer record are not
        // offered as fields.
        QCOMPARE(reader.fieldCount(), 1);
        QCOMPARE(reader.fieldAt(0), QStringLiteral("d"));
        // At the end of the text readLine returns false and leaves the last record readable.
        QVERIFY(!reader.readLine());
        QCOMPARE(reader.fieldAt(0), QStringLiteral("d"));
    }

    void skippedLines()
    {
        CsvReader reader(QStringLiteral("#head\nx\n#tail"));
        QVERIFY(reader.readLine());
        QCOMPARE(reader.skippedLines(), QStringLiteral("#head\n"));
        // The skipped text is that of the latest readLine only: "#head" is gone once "#tail" has
        // been passed.
        QVERIFY(!reader.readLine());
        // The end of the text ends the comment as a U+0000 character.
        QCOMPARE(reader.skippedLines(), QStringLiteral("#tail") + QChar(0));
        QCOMPARE(reader.lineNumber(), 3);
    }

    void write()
    {
        CsvWriter writer;
        writer.addField(QStringLiteral("a"));
        writer.addField(QStringLiteral("b,c"));
        writer.addRow();
        // A second addRow without a field in between adds nothing: the expected output has a
        // single line feed between the two rows.
        writer.addRow();
        writer.addField(QStringLiteral("say \"hi\""));
        QCOMPARE(writer.output(), QStringLiteral("a,\"b,c\"\n\"say \"\"hi\"\"\""));
        writer.addRow();
        // The row end after the last field does not show in the output, so the text never closes
        // with an empty line.
        QVERIFY(!writer.output().endsWith(QLatin1Char('\n')));
    }

    void writeVariantsAndSeparator()
    {
        CsvWriter writer;
        writer.setSeparator(QLatin1Char(';'));
        // Quoting follows the separator in use: with a semicolon set, "a,b" stays bare and "c;d"
        // is quoted. Numbers are written as their plain text.
        writer.addFields(QVariantList {QStringLiteral("a,b"), 42, 1.5, QStringLiteral("c;d")});
        QCOMPARE(writer.output(), QStringLiteral("a,b;42;1.5;\"c;d\""));
    }

    // Whatever the writer writes, the reader reads back unchanged.
    void roundTrip()
    {
        // Many of these rows would be misread if written bare: a leading "#" would make the line a
        // comment, and the single empty field at the end would vanish, because the reader adds no
        // record after a final line feed.
        const QList<QStringList> rows {
                {"plain", "with, comma", "with \"quotes\"", ""},
                {"two\nlines", "\"", "ends with line feed\n"},
                {"#not a comment", "x"},
                {"", "last"},
                {QStringLiteral("quoted, with a U+0000 \u0000 inside"), QString(QChar(0))},
                {""},
                {"between empty rows"},
                {""},
        };
        CsvWriter writer;
        for (const QStringList &row : rows) {
            for (const QString &field : row)
                writer.addField(field);
            writer.addRow();
        }
        QCOMPARE(CsvReader::parse(writer.output()), rows);
    }

    void textTable()
    {
        const QList<QStringList> rows {{"a", "bbb"}, {"cc", "d"}, {"e"}, {"f", "g", "hh"}};
        // Columns are as wide as their longest cell, here 2, 3 and 2, with two spaces between
        // them. Cells are padded even at the end of a row, so "d" is followed by two spaces, but a
        // short row such as "e" gets no filler for the columns it lacks.
        QCOMPARE(CsvReader::textTable(rows), QStringLiteral("a   bbb\ncc  d  \ne \nf   g    hh"));
        QVERIFY(CsvReader::textTable(QList<QStringList>()).isEmpty());
    }
};

CORVANTA_TEST_CLASS(CsvTest)
#include "tst_Csv.moc"
