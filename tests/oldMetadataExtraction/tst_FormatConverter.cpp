/*
 * Checks how FormatConverter rewrites bibliographic values, first list by list, then text by text,
 * then on whole records. The list tests run from a table in which an operation name selects the
 * converter that gets the input. The record tests pass a journal article through the conversion
 * and look at two things, the new values and the set-field bits. Setters leave bits behind as
 * well, so those records first go through withoutSetFields(), and what is there afterwards comes
 * from the conversion. The last test covers the journal article record itself, whose named fields
 * such as volume and ISSN live among the custom fields.
 */
#include <QDataStream>
#include <QtTest>

#include "common/TestRegistry.h"
#include "old-metadata-extraction/FormatConverter.h"

// Qt Test runs the private slots as tests, and a slot ending in _data supplies the rows for the
// slot of the same name. Helpers therefore stay outside the slots section, as withoutSetFields()
// does, or they would be run as tests too.
class FormatConverterTest : public QObject
{
    Q_OBJECT

private slots:
    void lists_data()
    {
        QTest::addColumn<QString>("operation");
        QTest::addColumn<QStringList>("input");
        QTest::addColumn<QStringList>("expected");
        // When the last word looks like initials, the words before it are the surname, so a comma
        // goes between them and the initials keep their stops.
        QTest::newRow("initials with stops")
                << "authors" << QStringList {"Smith J.A."} << QStringList {"Smith, J.A."};
        QTest::newRow("two capitals")
                << "authors" << QStringList {"Smith JA"} << QStringList {"Smith, JA"};
        QTest::newRow("already with comma")
                << "authors" << QStringList {"Smith, J."} << QStringList {"Smith, J."};
        QTest::newRow("initial first")
                << "authors" << QStringList {"J. Smith"} << QStringList {"Smith, J."};
        // Without initials the last word is taken as the surname and moves to the front; all words
        // before it follow the comma in their old order, as the next row shows with two given
        // names.
        QTest::newRow("given names first")
                << "authors" << QStringList {"John Smith"} << QStringList {"Smith, John"};
        QTest::newRow("two given names")
                << "authors" << QStringList {"Mary Ann Smith"} << QStringList {"Smith, Mary Ann"};
        QTest::newRow("lone surname")
                << "authors" << QStringList {"Smith"} << QStringList {"Smith"};
        QTest::newRow("white space")
                << "authors" << QStringList {"  Smith   J "} << QStringList {"Smith, J"};
        // Capitals are undone only when the whole list is in capitals, since then they say nothing
        // about the single name. The initials stay capital because each word gets its first letter
        // back.
        QTest::newRow("all capitals") << "authors" << QStringList {"SMITH J", "DOE A"}
                                      << QStringList {"Smith, J", "Doe, A"};
        // One name with small letters is enough to keep the list's capitals: Doe has them, so
        // SMITH is left as it is and just gets its comma.
        QTest::newRow("mixed capitals") << "authors" << QStringList {"SMITH J", "Doe A"}
                                        << QStringList {"SMITH, J", "Doe, A"};
        QTest::newRow("no names") << "authors" << QStringList {} << QStringList {};
        // A title wholly in capitals becomes small except for its first letter, so an abbreviation
        // such as X-RAY is lowered with the rest.
        QTest::newRow("title in capitals")
                << "titles" << QStringList {"DEEP LEARNING FOR X-RAY IMAGES"}
                << QStringList {"Deep learning for x-ray images"};
        QTest::newRow("titles kept") << "titles" << QStringList {"A Study Of Cells", "2004"}
                                     << QStringList {"A Study Of Cells", "2004"};
        // Keywords are lowered whatever the rest of the list looks like; unlike names and titles
        // they need no list that is entirely in capitals.
        QTest::newRow("keywords") << "keywords" << QStringList {"Cell DEATH", "dna"}
                                  << QStringList {"cell death", "dna"};
        QTest::newRow("issue in capitals")
                << "issues" << QStringList {"SUPPL 2"} << QStringList {"Suppl 2"};
        // The same IV appears here and in the next row with different results. Beside "Suppl 2"
        // the list has small letters and IV stays; alone it counts as a list in capitals and turns
        // into Iv.
        QTest::newRow("issues kept")
                << "issues" << QStringList {"Suppl 2", "IV"} << QStringList {"Suppl 2", "IV"};
        QTest::newRow("roman issue") << "issues" << QStringList {"IV"} << QStringList {"Iv"};
        // The en dash lies outside ASCII, so the input is built with fromUtf8; the result has a
        // plain hyphen.
        QTest::newRow("en dash") << "pages" << QStringList {QString::fromUtf8("123–130")}
                                 << QStringList {"123-130"};
        QTest::newRow("lettered pages")
                << "pages" << QStringList {QString::fromUtf8("S12–S15")} << QStringList {"S12-S15"};
        // Journal names pass through unchanged, even one in capitals, because their capitals may
        // belong to the name.
        QTest::newRow("journals kept")
                << "journals" << QStringList {"NATURE", "cell"} << QStringList {"NATURE", "cell"};
    }

    void lists()
    {
        // The type given to QFETCH has to be the one the column was added with, or the fetch fails
        // at run time.
        QFETCH(QString, operation);
        QFETCH(QStringList, input);
        QFETCH(QStringList, expected);
        const QVector<QString> values = input.toVector();
        QVector<QString> result;
        if (operation == QLatin1String("authors"))
            result = FormatConverter::ConvertAuthorsNamesToRequiredFormat(values);
        else if (operation == QLatin1String("titles"))
            result = FormatConverter::ConvertTitlesToRequiredFormat(values);
        else if (operation == QLatin1String("keywords"))
            result = FormatConverter::ConvertKeywordsToRequiredFormat(values);
        else if (operation == QLatin1String("issues"))
            result = FormatConverter::ConvertIssueNumbersToRequiredFormat(values);
        else if (operation == QLatin1String("pages"))
            result = FormatConverter::ConvertPageNumbersToRequiredFormat(values);
        else
            result = FormatConverter::ConvertPublicationJournalsToRequiredFormat(values);
        // The vector is turned back into a string list because QCOMPARE needs both sides to have
        // the same type.
        QCOMPARE(QStringList(result.toList()), expected);
    }

    void capitals()
    {
        // An apostrophe starts a new word but a hyphen does not: o'neil becomes O'Neil while
        // jean-paul becomes Jean-paul.
        QCOMPARE(FormatConverter::CapitalizeFirstLetterOfAllWords(
                         QStringLiteral("jean-paul o'neil, j.")),
                 QStringLiteral("Jean-paul O'Neil, J."));
        QCOMPARE(FormatConverter::CapitalizeFirstLetterOfFirstWord(QStringLiteral("élan vital")),
                 QStringLiteral("Élan vital"));
        // Empty input must come back empty, without the first letter being touched.
        QVERIFY(FormatConverter::CapitalizeFirstLetterOfFirstWord(QString()).isEmpty());
        // Text without a small letter counts as upper-case, which makes the null text and the
        // empty list true as well. Digits and blanks do not count against it, as "ÉCOLE 12" shows.
        QVERIFY(FormatConverter::IsAllCharactersUppercased(QString()));
        QVERIFY(FormatConverter::IsAllCharactersUppercased(QVector<QString>()));
        QVERIFY(FormatConverter::IsAllCharactersUppercased(QStringLiteral("ÉCOLE 12")));
        QVERIFY(!FormatConverter::IsAllCharactersUppercased(QStringLiteral("ÉCOLe")));
        // A single element with a small letter makes the whole list fail; ß is a small letter
        // although it has no capital of one character in ordinary case mapping.
        QVERIFY(!FormatConverter::IsAllCharactersUppercased(QVector<QString> {"A", "ß"}));
    }

    void records_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("pages");
        QTest::addColumn<QString>("issue");
        QTest::addColumn<QString>("convertedTitle");
        QTest::addColumn<QString>("convertedPages");
        QTest::addColumn<QString>("convertedIssue");
        // The expected bits are kept as int so that they match the return type that QCOMPARE sees
        // in records().
        QTest::addColumn<int>("setFields");
        // Nothing needs converting here, so no bit may appear: a field written back with the value
        // it already had does not count as set.
        QTest::newRow("clean") << "Cell Biology"
                               << "1-5"
                               << "3"
                               << "Cell Biology"
                               << "1-5"
                               << "3" << 0;
        QTest::newRow("capitals in the title") << "CELL BIOLOGY"
                                               << "1-5"
                                               << "3"
                                               << "Cell biology"
                                               << "1-5"
                                               << "3" << int(Metadata::TitleField);
        // Two values change but one bit is expected, because pages and issue number are both
        // custom fields and share CustomField.
        QTest::newRow("issue and pages") << "Cell Biology" << QString::fromUtf8("1–5") << "SUPPL 2"
                                         << "Cell Biology"
                                         << "1-5"
                                         << "Suppl 2" << int(Metadata::CustomField);
    }

    void records()
    {
        QFETCH(QString, title);
        QFETCH(QString, pages);
        QFETCH(QString, issue);
        QFETCH(QString, convertedTitle);
        QFETCH(QString, convertedPages);
        QFETCH(QString, convertedIssue);
        QFETCH(int, setFields);

        JournalArticleMetadata record;
        record.SetTitle(title);
        record.AddKeyword(QStringLiteral("cell"));
        record.SetPublicationJournal(QStringLiteral("Cell"));
        record.SetPagesNumbers(pages);
        record.SetIssueNumber(issue);
        record.SetVolumeNumber(QStringLiteral("12"));
        record.AddAuthor(QStringLiteral("SMITH J"));
        // The setters above have left their own bits in the record, so they are cleared here; the
        // check for 0 also proves that withoutSetFields() hit the right place in the stream.
        JournalArticleMetadata article(withoutSetFields(record));
        QCOMPARE(article.GetSetFields(), 0);

        // ConvertMetadata changes the record in place, whereas ConvertMetadataToRequiredFormat
        // further down returns a converted one.
        ConvertMetadata(article);
        QCOMPARE(article.GetSetFields(), setFields);
        QCOMPARE(article.GetTitle(), convertedTitle);
        QCOMPARE(article.GetPagesNumbers(), convertedPages);
        QCOMPARE(article.GetIssueNumber(), convertedIssue);
        QCOMPARE(article.GetKeywords(), QStringList {QStringLiteral("cell")});
        // Authors of a record are left alone, although the list "SMITH J" on its own would become
        // "Smith, J" in the author conversion.
        QCOMPARE(article.GetAuthors(), QStringList {QStringLiteral("SMITH J")});
        QCOMPARE(article.GetVolumeNumber(), QStringLiteral("12"));

        // The plain Metadata copy can carry document type 2, which a journal article built from it
        // would turn into 1. The conversion has to keep the type it is given.
        Metadata typed = record;
        typed.SetDocumentType(2);
        const Metadata converted = FormatConverter::ConvertMetadataToRequiredFormat(typed);
        QCOMPARE(converted.GetDocumentType(), 2);
        QCOMPARE(converted.GetTitle(), convertedTitle);
        // Two references go in and the second is checked, so a conversion that stopped after the
        // first would fail.
        const QVector<JournalArticleMetadata> references
                = FormatConverter::ConvertReferencesToRequiredFormat({record, record});
        QCOMPARE(references.size(), 2);
        QCOMPARE(references.at(1).GetIssueNumber(), convertedIssue);
    }

    void keywordsLowered()
    {
        // The lambda builds the record in one expression. Title, pages and issue stay empty, and
        // the check below expects KeywordsField alone, so converting empty fields must not leave a
        // bit.
        JournalArticleMetadata record(withoutSetFields([] {
            Metadata m;
            m.AddKeyword(QStringLiteral("Cell"));
            m.AddKeyword(QStringLiteral("dna"));
            return m;
        }()));
        ConvertMetadata(record);
        // The list stands in parentheses because the preprocessor would otherwise take the comma
        // between its elements as one between macro arguments.
        QCOMPARE(record.GetKeywords(),
                 (QStringList {QStringLiteral("cell"), QStringLiteral("dna")}));
        QCOMPARE(record.GetSetFields(), int(Metadata::KeywordsField));
    }

    void journalArticleRecord()
    {
        Metadata source;
        source.SetDocumentType(2);
        source.SetTitle(QStringLiteral("Cells"));
        // The key "volume" is the one GetVolumeNumber() reads, so a value stored under it in plain
        // metadata is found again through the article.
        source.SetCustom(QStringLiteral("volume"), QStringLiteral("4"));
        const JournalArticleMetadata article(source);
        // Building an article from other metadata replaces the document type by 1, but takes over
        // title, custom fields and set-field bits.
        QCOMPARE(article.GetDocumentType(), 1);
        QCOMPARE(article.GetTitle(), QStringLiteral("Cells"));
        QCOMPARE(article.GetVolumeNumber(), QStringLiteral("4"));
        QCOMPARE(article.GetSetFields(), source.GetSetFields());
        QCOMPARE(JournalArticleMetadata().GetSetFields(), 0);
        QCOMPARE(JournalArticleMetadata().GetDocumentType(), 1);

        JournalArticleMetadata record;
        // Setting a null text where there is no value must neither create an empty custom entry
        // nor raise a bit.
        record.SetDOI(QString());
        QVERIFY(record.GetCustomFields().isEmpty());
        QCOMPARE(record.GetSetFields(), 0);
        QVERIFY(record.GetDOI().isEmpty());

        JournalArticleMetadata volume(withoutSetFields(JournalArticleMetadata()));
        volume.SetVolumeNumber(QStringLiteral("12"));
        QCOMPARE(volume.GetSetFields(), int(Metadata::CustomField));
        // This copy still holds volume 12 with its bits cleared, so setting 12 again changes
        // nothing and the mask stays 0. The same call on the empty record above gave CustomField.
        JournalArticleMetadata again(withoutSetFields(volume));
        again.SetVolumeNumber(QStringLiteral("12"));
        QCOMPARE(again.GetSetFields(), 0);

        record.SetReviewedItem(QStringLiteral("A book"));
        QCOMPARE(record.GetReviewItem(), QStringLiteral("A book"));
        QCOMPARE(record.GetCustom(QStringLiteral("reviewedItem")).toString(),
                 QStringLiteral("A book"));
        record.SetISSN(QStringLiteral("1234-5678"));
        record.SetURL(QStringLiteral("u"));
        record.SetShortTitle(QStringLiteral("s"));
        // The keys are expected with capitals before small letters, not in the order of the
        // setters above. DOI is missing, since its null text was not stored.
        QCOMPARE(record.GetCustomFields().keys(),
                 (QStringList {QStringLiteral("ISSN"), QStringLiteral("URL"),
                               QStringLiteral("reviewedItem"), QStringLiteral("shortTitle")}));
    }

private:
    // The same record with no set-field bit, so a test sees which bits a
    // conversion adds. The mask is the stream's 20th byte from the end
    // when the spare texts are null and the fuzzy-hash values empty.
    static Metadata withoutSetFields(const Metadata &record)
    {
        QByteArray bytes;
        {
            // The inner block ends the writing stream before the bytes are edited and read again.
            QDataStream out(&bytes, QIODevice::WriteOnly);
            out << record;
        }
        // Four zero bytes replace four, so the length and the 16 bytes behind the mask stay as
        // they were. A field added near the end of the stream format moves the mask, and this
        // offset has to move with it.
        bytes.replace(bytes.size() - 20, 4, QByteArray(4, '\0'));
        Metadata result;
        // Both streams use QDataStream's default version, so the reader takes the bytes in the
        // layout they were written in.
        QDataStream in(bytes);
        in >> result;
        return result;
    }
};

CORVANTA_TEST_CLASS(FormatConverterTest)

#include "tst_FormatConverter.moc"
