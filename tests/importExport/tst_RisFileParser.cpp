/*
 * Tests how RIS bytes become entries, from the text stream that decodes them and cuts them into
 * lines, through the parser that turns lines into tag and value, to whole records. Most tests hand
 * bytes to readRisEntries() and look at the entries together with the warnings left on the import
 * job. Two work on the stream alone, for line ends and positions, and one calls the parser for a
 * single field. The fixtures hold the same records in several encodings, so one plain UTF-8
 * reading serves as the measure for the others.
 */
#include "common/LogCapture.h"
#include "common/TestRegistry.h"
#include "importExport/RisReading.h"

#include <QBuffer>
#include <QFile>
#include <QtTest>

class RisFileParserTest : public QObject
{
    Q_OBJECT

    static QByteArray risFixture(const QString &name)
    {
        // The path points into the Qt resources built into the program. A missing fixture gives an
        // empty array and no error, so a test must make sure that it really got bytes or records.
        QFile file(QStringLiteral(":/ris/fixtures/ris/") + name);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    // Every field of every entry as "TAG=value" in file order.
    static QStringList describe(const QList<RisFileParser::Entry> &entries)
    {
        // A record with TY JOUR, AU a, AU b and an empty ER becomes
        // "AU=a|AU=b|ER=|TY=JOUR#JOUR|a|b|". The first half ties values to tags, the second shows
        // the order in the file, so a change in either makes two readings differ.
        QStringList lines;
        for (const RisFileParser::Entry &entry : entries) {
            QStringList tags = entry.fields();
            // fields() names a repeated tag once for each of its lines. Without this step the loop
            // below would list all values of AU once per AU line.
            tags.removeDuplicates();
            const QStringList values = entry.fieldValues(tags);
            QStringList fields;
            for (const QString &tag : tags) {
                for (const QString &value : entry.fieldValues(tag))
                    fields.append(tag + QLatin1Char('=') + value);
            }
            fields.sort();
            // The tags with their values, and all values in file order.
            lines.append(fields.join(QLatin1Char('|')) + QLatin1Char('#')
                         + values.join(QLatin1Char('|')));
        }
        return lines;
    }

private slots:
    // The same records whatever the byte-order mark and line ends.
    void encodingsAndLineEndsGiveTheSameEntries_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("UTF-8 with mark") << "utf8-bom-lf.ris";
        QTest::newRow("UTF-16LE with mark, CRLF") << "utf16le-bom-crlf.ris";
        QTest::newRow("UTF-16BE with mark") << "utf16be-bom-lf.ris";
        QTest::newRow("UTF-8, CRLF") << "utf8-crlf.ris";
        QTest::newRow("UTF-8, lone CR") << "utf8-cr.ris";
    }

    void encodingsAndLineEndsGiveTheSameEntries()
    {
        QFETCH(QString, name);
        const QList<RisFileParser::Entry> plain = readRisEntries(risFixture("utf8-lf.ris"));
        // The plain reading is checked against fixed values first. Otherwise two readings that are
        // wrong in the same way, or both empty, would still count as equal.
        QCOMPARE(plain.size(), 2);
        QCOMPARE(plain.at(0).firstValue("T1"),
                 QString::fromUtf8("Caf\u00e9 na\u00efve r\u00e9sum\u00e9"));
        QCOMPARE(plain.at(0).firstValue("N1"), QStringLiteral("First line\nsecond line"));

        const QByteArray bytes = risFixture(name);
        QVERIFY(!bytes.isEmpty());
        ImportJob::Pointer job(new ImportJob);
        const QList<RisFileParser::Entry> read = readRisEntries(bytes, job);
        QCOMPARE(describe(read), describe(plain));
        // The byte-order mark stands right before the first tag. Were it kept as a character, the
        // record would have no tag with the exact name TY.
        QCOMPARE(read.at(0).firstValue("TY"), QStringLiteral("JOUR"));
        QCOMPARE(job->warnings(), QStringList());
    }

    // Not UTF-8 and no mark: Latin-1, said once on the job.
    void latin1FileIsReadAsLatin1WithOneWarning()
    {
        ImportJob::Pointer job(new ImportJob);
        const QList<RisFileParser::Entry> read = readRisEntries(risFixture("latin1-crlf.ris"), job);
        // The same records as in the UTF-8 file must come out, although the bytes of the accented
        // letters and the line ends differ.
        QCOMPARE(describe(read), describe(readRisEntries(risFixture("utf8-lf.ris"))));
        QCOMPARE(read.at(0).fieldValues("AU").at(0), QString::fromUtf8("M\u00fcller, J\u00fcrgen"));
        QCOMPARE(job->warnings().size(), 1);
        QVERIFY(job->warnings().at(0).contains(QLatin1String("Latin-1")));
    }

    // The stream reads in chunks of 64 KiB: a letter cut by a chunk's end
    // stays one letter, and a stray byte of a later chunk is named by its
    // line.
    void strayByteAfterTheFirstChunk()
    {
        // The two beginnings take 17 bytes, so 65518 letters fill the text up to 65535. The byte
        // c3 is then the last of the first chunk and bc the first of the second, which cuts the
        // letter ü in half.
        QByteArray bytes = "TY  - JOUR\nTI  - ";
        bytes += QByteArray(64 * 1024 - 1 - bytes.size(), 'a');
        // The N1 line holds valid UTF-8 letters and the AU line a single byte fc, which is not
        // valid UTF-8. The first must be decoded as UTF-8 and the second as Latin-1, within the
        // same later chunk.
        bytes += "\xc3\xbc end\nN1  - Z\xc3\xbcrich and \xc3\xa0 and \xc3\xa9\nAU  - M\xfc"
                 "ller, Hans\nER  - \n";
        ImportJob::Pointer job(new ImportJob);
        const QList<RisFileParser::Entry> read = readRisEntries(bytes, job);
        QCOMPARE(read.size(), 1);
        QVERIFY(read.at(0).firstValue("TI").endsWith(QString::fromUtf8("a\u00fc end")));
        QCOMPARE(read.at(0).firstValue("N1"),
                 QString::fromUtf8("Z\u00fcrich and \u00e0 and \u00e9"));
        QCOMPARE(read.at(0).firstValue("AU"), QString::fromUtf8("M\u00fcller, Hans"));
        QCOMPARE(job->warnings().size(), 1);
        QVERIFY2(job->warnings().at(0).contains(QLatin1String("line 4")),
                 qPrintable(job->warnings().at(0)));
    }

    // The last column tells how far each line moves the position, its line end included: "ab" with
    // CRLF counts 4, with a single LF or CR 3.
    void lineEndsEndLines_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<QList<int>>("consumed");
        QTest::newRow("LF") << QByteArray("ab\ncd\n") << QStringList {"ab", "cd"}
                            << QList<int> {3, 3};
        QTest::newRow("CRLF") << QByteArray("ab\r\ncd\r\n") << QStringList {"ab", "cd"}
                              << QList<int> {4, 4};
        QTest::newRow("lone CR") << QByteArray("ab\rcd\r") << QStringList {"ab", "cd"}
                                 << QList<int> {3, 3};
        // A CR followed by CRLF is two line ends, not one: "ab" takes 3, the blank line takes the
        // 2 of its CRLF, and "cd" without an end takes 2.
        QTest::newRow("CR then blank LF line")
                << QByteArray("ab\r\r\ncd") << QStringList {"ab", "", "cd"} << QList<int> {3, 2, 2};
        QTest::newRow("no final end") << QByteArray("ab") << QStringList {"ab"} << QList<int> {2};
    }

    void lineEndsEndLines()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QStringList, lines);
        QFETCH(QList<int>, consumed);
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::ReadOnly);
        RisTextStream stream(&buffer);
        QStringList read;
        QList<int> counts;
        int position = 0;
        while (!stream.atEnd()) {
            // Starts at -1, a length no line can have, so a readLine() that left the count alone
            // would be noticed.
            int count = -1;
            read.append(stream.readLine(&count));
            counts.append(count);
            position += count;
            // The reported lengths must add up to the stream's own position after each line, since
            // a caller may use either to find its way back.
            QCOMPARE(stream.pos(), position);
        }
        QCOMPARE(read, lines);
        QCOMPARE(counts, consumed);
    }

    void seekStaysInsideTheBuffer()
    {
        QByteArray bytes("TY  - JOUR\nT1  - Title\n");
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::ReadOnly);
        RisTextStream stream(&buffer);
        stream.readLine();
        // The first line with its line end is 11 long. Clearing the buffer makes 11 the earliest
        // position that seek() can return to.
        stream.clearBuffer();
        QCOMPARE(stream.pos(), 11);
        QCOMPARE(stream.readLine(), QStringLiteral("T1  - Title"));
        // Back to the start of the buffer works; before it fails and stays.
        QVERIFY(stream.seek(11));
        // Peeking does not consume: the position is still 11 in the checks that follow.
        QCOMPARE(stream.peekChar(), QLatin1Char('T'));
        QVERIFY(!stream.seek(10));
        QCOMPARE(stream.pos(), 11);
        QVERIFY(!stream.seek(0));
        QCOMPARE(stream.pos(), 11);
        // Past the end fails and stays too.
        QVERIFY(!stream.seek(500));
        QCOMPARE(stream.pos(), 11);
        // The end itself, 23 here, is a valid target, unlike anything behind it. Reading there
        // gives a null character and leaves the position where it is.
        QVERIFY(stream.seek(bytes.size()));
        QVERIFY(stream.atEnd());
        QCOMPARE(stream.getChar(), QChar());
        QCOMPARE(stream.pos(), bytes.size());
    }

    // An empty tag column means that the line is not a tag line. The number of spaces before the
    // hyphen does not matter here, and a tag may have four letters, but it must start the line and
    // reach up to the hyphen.
    void tagLineForms_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("tag");
        QTest::addColumn<QString>("value");
        QTest::newRow("two spaces") << "TY  - JOUR"
                                    << "TY"
                                    << "JOUR";
        QTest::newRow("one space") << "TY - JOUR"
                                   << "TY"
                                   << "JOUR";
        QTest::newRow("none") << "TY-JOUR"
                              << "TY"
                              << "JOUR";
        QTest::newRow("PMID with hyphen") << "PMID- 12345"
                                          << "PMID"
                                          << "12345";
        QTest::newRow("indented") << "  TY  - JOUR"
                                  << ""
                                  << "";
        QTest::newRow("no hyphen") << "TY JOUR"
                                   << ""
                                   << "";
        QTest::newRow("punctuation first") << "-TY - JOUR"
                                           << ""
                                           << "";
        QTest::newRow("word before hyphen") << "TY JOUR - X"
                                            << ""
                                            << "";
    }

    void tagLineForms()
    {
        QFETCH(QString, line);
        QFETCH(QString, tag);
        QFETCH(QString, value);
        // The form is tested twice: on the bare line, and through parseField(), which also has to
        // take the value and must stop before the ER line that is added below.
        QCOMPARE(RisFileParser::parseTag(line), tag);

        // Read as the first field of a record: the value after the hyphen,
        // or nothing with the not-valid warning.
        ImportJob::Pointer job(new ImportJob);
        QByteArray bytes = (line + QLatin1String("\nER  - \n")).toUtf8();
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::ReadOnly);
        RisTextStream stream(&buffer);
        // PMID is no RIS tag but the PubMed reader's; any tag reads the same.
        RisFileParser parser(job);
        const QPair<QString, QString> field
                = parser.parseField(&stream, RisFileParser::KeepEmptyLines);
        QCOMPARE(field.first, tag);
        QCOMPARE(field.second, value);
        // A line without a tag gives an empty pair, and the warning quotes the line with its
        // number. For lines with a tag the warnings are not looked at.
        if (tag.isEmpty())
            QCOMPARE(job->warnings(),
                     QStringList {"RIS entry is not valid: " + line + " (line 1)"});
    }

    // A continuation line is trimmed and then joined to the value. The joint is a space for most
    // tags shown here and a line feed for N1, N2 and RN.
    void fieldValuesAndContinuations_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("tag");
        QTest::addColumn<QStringList>("values");
        // Only continuation lines are trimmed; the value on the tag line itself keeps its trailing
        // spaces.
        QTest::newRow("trailing spaces of a tag line stay")
                << QByteArray("TY  - JOUR\nT1  - Title  \nER  - \n") << "T1"
                << QStringList {"Title  "};
        QTest::newRow("continuation trimmed, joined by a space")
                << QByteArray("TY  - JOUR\nT1  - A long\n   title  \nER  - \n") << "T1"
                << QStringList {"A long title"};
        QTest::newRow("N1 keeps a blank line")
                << QByteArray("TY  - JOUR\nN1  - first\n\nsecond\nER  - \n") << "N1"
                << QStringList {"first\n\nsecond"};
        QTest::newRow("N2 joined by line feeds")
                << QByteArray("TY  - JOUR\nN2  - a\n b\nER  - \n") << "N2" << QStringList {"a\nb"};
        QTest::newRow("RN joined by line feeds")
                << QByteArray("TY  - JOUR\nRN  - a\nb\nER  - \n") << "RN" << QStringList {"a\nb"};
        // The blank line counts as an empty continuation with a space on each side, hence two
        // spaces between the words.
        QTest::newRow("AB blank line gives two spaces")
                << QByteArray("TY  - JOUR\nAB  - first\n\nsecond\nER  - \n") << "AB"
                << QStringList {"first  second"};
        // Inside a record the form is stricter than for a first field: with one space before the
        // hyphen the line is ordinary text and is added to the author.
        QTest::newRow("tag-like line with one space continues")
                << QByteArray("TY  - JOUR\nAU  - Lee, Ann\nZZ - more\nER  - \n") << "AU"
                << QStringList {"Lee, Ann ZZ - more"};
        // The exporter relies on this rule when it indents tag-like lines of a note. The indent
        // itself is trimmed away, so the text comes back without it.
        QTest::newRow("indented tag line continues")
                << QByteArray("TY  - JOUR\nT1  - A\n  T2  - B\nER  - \n") << "T1"
                << QStringList {"A T2  - B"};
        QTest::newRow("repeated tags in file order")
                << QByteArray("TY  - JOUR\nAU  - C\nAU  - A\nAU  - B\nER  - \n") << "AU"
                << QStringList {"C", "A", "B"};
        // An empty value is still a field. The list holds one empty string and is not an empty
        // list.
        QTest::newRow("empty value")
                << QByteArray("TY  - JOUR\nT1  -\nER  - \n") << "T1" << QStringList {""};
        // White space before the first record is skipped, the indent of its first line included,
        // so TY is found here although an indented line elsewhere is no tag line.
        QTest::newRow("indented first line")
                << QByteArray("\n   TY  - JOUR\nER  - \n") << "TY" << QStringList {"JOUR"};
    }

    void fieldValuesAndContinuations()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, tag);
        QFETCH(QStringList, values);
        ImportJob::Pointer job(new ImportJob);
        const QList<RisFileParser::Entry> read = readRisEntries(bytes, job);
        QCOMPARE(read.size(), 1);
        QCOMPARE(read.at(0).fieldValues(tag), values);
        QCOMPARE(job->warnings(), QStringList());
    }

    // Writers add tags of their own; each line of the tag-line form starts
    // a field, and a tag the reader does not know is counted once a record.
    void unknownTagsAreFieldsOfTheirOwn()
    {
        // ZZ stands on two lines but is reported as one entry, because the count is of records. DO
        // is a tag the reader knows, so it is not named in the warning.
        ImportJob::Pointer job(new ImportJob);
        const QList<RisFileParser::Entry> read = readRisEntries(
                "TY  - JOUR\nAU  - Lee, Ann\nZZ  - more  \nDO  - 10.1/x\nZZ  - again\n"
                "ER  -\n",
                job);
        QCOMPARE(read.size(), 1);
        QCOMPARE(read.at(0).fieldValues(QStringLiteral("AU")), QStringList {"Lee, Ann"});
        QCOMPARE(read.at(0).fieldValues(QStringLiteral("ZZ")), QStringList({"more  ", "again"}));
        QCOMPARE(read.at(0).fieldValues(QStringLiteral("DO")), QStringList {"10.1/x"});
        QCOMPARE(job->warnings(), QStringList {"Tags not imported: ZZ (1 entry)"});
    }

    void entryQueriesKeepFileOrder()
    {
        const QList<RisFileParser::Entry> read
                = readRisEntries("TY  - JOUR\nAU  - one\nA1  - two\nAU  - three\nER  - \n");
        const RisFileParser::Entry &entry = read.at(0);
        // The order of the tags in the question has no influence: A1 is asked for first, yet the
        // AU value "one" leads because it comes first in the file.
        QCOMPARE(entry.fieldValues(QStringList {"A1", "AU"}),
                 (QStringList {"one", "two", "three"}));
        QCOMPARE(entry.firstValue(QStringList {"A1", "AU"}), QStringLiteral("one"));
        QCOMPARE(entry.firstValue("A1"), QStringLiteral("two"));
        // A tag that is absent gives a null string, which can be told apart from the empty string
        // of a tag without a value.
        QVERIFY(entry.firstValue("T1").isNull());
        QCOMPARE(entry.fields().count("AU"), 2);
        // Repeated tags and the closing ER are counted too: TY, AU, A1, AU and ER make five.
        QCOMPARE(entry.fields().size(), 5);
    }

    void recordBoundariesAndTheirTraces()
    {
        // The capture has to exist before the reading starts, since the messages about a missing
        // TY or ER are looked for in the log and not on the job.
        LogCapture log;
        ImportJob::Pointer job(new ImportJob);
        const QList<RisFileParser::Entry> read = readRisEntries(
                "ty  - JOUR\nT1  - First\nER  - \n\n\nTY  - BOOK\nnot a tag line\nT1  - Last", job);
        QCOMPARE(read.size(), 2);
        // Tags keep the case they have in the file. The small "ty" still opens the record, but it
        // is looked up as "ty" and reported as a tag that was not imported.
        QCOMPARE(read.at(0).firstValue("ty"), QStringLiteral("JOUR"));
        // Blank lines after ER continue it, one space each.
        QCOMPARE(read.at(0).firstValue("ER"), QStringLiteral("  "));
        // The text line continues TY; the last record needs no ER.
        QCOMPARE(read.at(1).firstValue("TY"), QStringLiteral("BOOK not a tag line"));
        QCOMPARE(read.at(1).firstValue("T1"), QStringLiteral("Last"));
        QCOMPARE(job->warnings(), QStringList {"Tags not imported: ty (1 entry)"});
        QVERIFY(log.text().contains(QLatin1String("RIS entries should begin with a 'TY' tag")));
        QVERIFY(log.text().contains(QLatin1String("RIS entries should end with an 'ER' tag")));
    }

    // Before the first record there is no field that a plain line could continue, so it is dropped
    // with a warning. The record behind it is read as usual and holds just its TY and ER.
    void lineWithoutTagIsReportedAndDropped()
    {
        ImportJob::Pointer job(new ImportJob);
        const QList<RisFileParser::Entry> read
                = readRisEntries("stray words\nTY  - JOUR\nER  - \n", job);
        QCOMPARE(read.size(), 1);
        QCOMPARE(read.at(0).fields().size(), 2);
        QCOMPARE(read.at(0).firstValue("TY"), QStringLiteral("JOUR"));
        QCOMPARE(job->warnings(), QStringList {"RIS entry is not valid: stray words (line 1)"});
    }

    // Input without any text is not an error: there are no entries and no warning. This includes a
    // file that holds only the two bytes of a UTF-16 mark, which must not be taken for text.
    void whiteSpaceGivesNoEntries_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("blanks") << QByteArray(" \n\r\n\t  \n");
        QTest::newRow("UTF-16 mark only") << QByteArray("\xff\xfe");
    }

    void whiteSpaceGivesNoEntries()
    {
        QFETCH(QByteArray, bytes);
        ImportJob::Pointer job(new ImportJob);
        QCOMPARE(readRisEntries(bytes, job).size(), 0);
        QCOMPARE(job->warnings(), QStringList());
    }
};

CORVANTA_TEST_CLASS(RisFileParserTest)

#include "tst_RisFileParser.moc"
