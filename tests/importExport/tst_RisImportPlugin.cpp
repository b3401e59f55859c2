/*
 * Feeds small RIS records to the import plugin and compares what lands in the resulting documents,
 * field by field, as text. A slot ending in _data fills a table, and the slot of the same name
 * runs once for each row of it. Bytes go in through a buffer where the content alone matters,
 * through a real file where links need a folder, and through an import job where the whole path is
 * under test. The temporary folder is shared by the tests that write files, so file names must not
 * clash between them.
 */
#include "common/TestRegistry.h"
#include "importExport/RisReading.h"
#include "common/Watchdog.h"
#include "data/DocumentFile.h"
#include "importExport/DocumentFieldText.h"
#include "importExport/ImportJobFixture.h"
#include "importExport/ImportJobFixture.h"
#include "importExport/PubmedNbibImportPlugin.h"
#include "importExport/RisImportPlugin.h"
#include "shared/text/NoteFormatter.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTextCodec>
#include <QtTest>

#include <sys/stat.h>

// Expected texts follow one notation: a bar separates the entries of a list, and in a person's
// name slashes separate the given names and, last, the family name. "Doe, John P." is thus
// "John/P./Doe", while a name without a slash was kept whole.
class RisImportPluginTest : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;

    // The caller may leave out the warnings, in which case a test says nothing about them. Tests
    // that care pass a list and compare it themselves.
    static QList<Document::Pointer> importBytes(const QByteArray &bytes,
                                                QStringList *warnings = nullptr)
    {
        return importBytesWith<RisImportPlugin>(bytes, warnings);
    }

    // Imports a file from the temporary folder through a QFile, so links
    // resolve against its folder.
    static QList<Document::Pointer> importPath(const QString &path)
    {
        // The file is local to this call, so the documents returned must not depend on it. A file
        // that cannot be opened gives an empty list, which the callers notice when they compare
        // the number of documents.
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            return {};
        ImportJob::Pointer job(new ImportJob);
        RisImportPlugin plugin;
        // Declared just before the import, the watchdog lives exactly as long as the call that
        // could block on a link.
        Watchdog watchdog("RIS import with links");
        return plugin.importDocuments(job, &file);
    }

    // The name may carry a subfolder, as "papers/paper.pdf" does. An empty result is taken as a
    // failed write by the test of file links.
    QString writeFile(const QString &name, const QByteArray &content)
    {
        // Creates the subfolder first, since writing a file does not create its folder. For a
        // plain name this is the temporary folder itself, and mkpath succeeds on a folder that
        // exists.
        QDir(m_dir.path()).mkpath(QFileInfo(m_dir.filePath(name)).path());
        return writeImportSource(QDir(m_dir.path()), name, content);
    }

private slots:
    // Qt Test runs this slot first and skips the other tests when it fails, so they can write to
    // the folder without checking it again.
    void initTestCase() { QVERIFY(m_dir.isValid()); }

    // Each row holds the lines of one record without its end tag, the field to read, its expected
    // text and the complete list of expected warnings.
    void mapping_data()
    {
        QTest::addColumn<QByteArray>("lines");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<QStringList>("warnings");
        // An empty list is an expectation too: a row that ends in it fails as soon as the import
        // warns about something.
        const QStringList none;

        // A1 stands between two AU lines and its person must stay between theirs. Collecting the
        // tags one after the other would put Doe first or last.
        QTest::newRow("AU, A1, AU in file order")
                << QByteArray("TY  - JOUR\nAU  - Lee, Ann\nA1  - Doe, John P.\nAU  - Roe, Max\n")
                << "authors"
                << "Ann/Lee|John/P./Doe|Max/Roe" << none;
        QTest::newRow("A2 and ED are editors")
                << QByteArray("TY  - BOOK\nED  - Lee, Ann\nA2  - Roe, Max\n") << "editors"
                << "Ann/Lee|Max/Roe" << none;
        QTest::newRow("MGZN reads as a journal article") << QByteArray("TY  - MGZN\n") << "type"
                                                         << "JournalArticle" << none;
        // The general type loses the difference between a magazine and a journal, so the code from
        // the file is kept beside it.
        QTest::newRow("MGZN keeps its code") << QByteArray("TY  - MGZN\n") << "sourceType"
                                             << "MGZN" << none;
        // ELEC ends up with the same type as an unknown code. The empty warning list is what tells
        // the two apart.
        QTest::newRow("ELEC is generic, silently") << QByteArray("TY  - ELEC\n") << "type"
                                                   << "Generic" << none;
        // Type codes are compared with their case: "JOUR" is known, "jour" falls back to the
        // generic type and is named in a warning.
        QTest::newRow("lower-case jour is unknown")
                << QByteArray("TY  - jour\n") << "type"
                << "Generic" << QStringList {"RIS entry type jour is unknown"};
        QTest::newRow("CHAP is a book section") << QByteArray("TY  - CHAP\n") << "type"
                                                << "BookSection" << none;
        // Dates are compared as year-month-day without leading zeros, and a part that is not given
        // is 0. Empty parts between slashes count as not given, so "2010///" becomes 2010-0-0.
        QTest::newRow("date year only") << QByteArray("TY  - JOUR\nY1  - 2010///\n") << "date"
                                        << "2010-0-0" << none;
        // The fourth part of a slashed date is free text. It is left out of the date and raises no
        // warning.
        QTest::newRow("date with other part")
                << QByteArray("TY  - JOUR\nY1  - 2010/03/15/Spring\n") << "date"
                << "2010-3-15" << none;
        // Without a year the 5 must still be read as the day, not as a year: month 3, day 5, year
        // 0.
        QTest::newRow("date month name and day")
                << QByteArray("TY  - JOUR\nPY  - Mar 5\n") << "date"
                << "0-3-5" << none;
        QTest::newRow("date month name alone") << QByteArray("TY  - JOUR\nPY  - Sep\n") << "date"
                                               << "0-9-0" << none;
        QTest::newRow("date with hyphens") << QByteArray("TY  - JOUR\nY1  - 2010-03-15\n") << "date"
                                           << "2010-3-15" << none;
        // One tag supplies the whole date. Keeping the first year and filling its gaps from PY
        // would give 2001-5-6 here, a date that stands nowhere in the file.
        QTest::newRow("PY beats an earlier Y1, month and day from the same date")
                << QByteArray("TY  - JOUR\nY1  - 2001//\nPY  - 2003/05/06\n") << "date"
                << "2003-5-6" << none;
        // RN comes first in the file but last in the note, so the order is by tag here, not by
        // line. The parts are joined as rich text, with an empty line between them.
        QTest::newRow("notes: two N1 then RN, RN last")
                << QByteArray("TY  - JOUR\nRN  - reprint\nN1  - one\nN1  - two\n") << "note"
                << "one<br/><br/>two<br/><br/>reprint" << none;
        // N2 and AB compete for one field and the longer text wins, so that a cut-off abstract
        // does not hide the full one.
        QTest::newRow("AB longer replaces N2")
                << QByteArray("TY  - JOUR\nN2  - short\nAB  - much longer\n") << "abstract"
                << "much longer" << none;
        QTest::newRow("AB shorter keeps N2")
                << QByteArray("TY  - JOUR\nN2  - the longer one\nAB  - short\n") << "abstract"
                << "the longer one" << none;
        // Both texts have five characters. The comparison must be strict, for replacing on equal
        // length would give "bbbbb".
        QTest::newRow("AB of equal length keeps N2")
                << QByteArray("TY  - JOUR\nN2  - aaaaa\nAB  - bbbbb\n") << "abstract"
                << "aaaaa" << none;
        QTest::newRow("AB alone") << QByteArray("TY  - JOUR\nAB  - only\n") << "abstract"
                                  << "only" << none;
        // The end page comes first and both values have spaces around them. The range can thus be
        // put together only once both tags are known, and from trimmed values.
        QTest::newRow("SP and EP give one range")
                << QByteArray("TY  - JOUR\nEP  - 109 \nSP  -  101\n") << "pages"
                << "101-109" << none;
        // A missing start page must not leave a hyphen in front, as in "-109".
        QTest::newRow("EP alone") << QByteArray("TY  - JOUR\nEP  - 109\n") << "pages"
                                  << "109" << none;
        // The meaning of SN depends on the record's type: an ISSN for a journal article, an ISBN
        // for a book.
        QTest::newRow("SN of a journal article is the ISSN")
                << QByteArray("TY  - JOUR\nSN  - 1234-5678\n") << "issn"
                << "1234-5678" << none;
        // Counterpart of the row above. Without it, an import that filled both fields from SN
        // would pass.
        QTest::newRow("SN of a journal article is no ISBN")
                << QByteArray("TY  - JOUR\nSN  - 1234-5678\n") << "isbn"
                << "" << none;
        QTest::newRow("SN of a book is the ISBN")
                << QByteArray("TY  - BOOK\nSN  - 978-3-16\n") << "isbn"
                << "978-3-16" << none;
        // AD is the authors' address, no place of publication.
        QTest::newRow("AD is no city")
                << QByteArray("TY  - BOOK\nAD  - Paris\nCY  - London\n") << "city"
                << "London" << none;
        QTest::newRow("CY alone") << QByteArray("TY  - BOOK\nCY  - London\n") << "city"
                                  << "London" << none;
        QTest::newRow("BT is the title of a book")
                << QByteArray("TY  - BOOK\nBT  - Book title\n") << "title"
                << "Book title" << none;
        // The row reads the publication, not the title: BT must not take that place from JF when
        // the work is unpublished.
        QTest::newRow("BT is the title of unpublished work")
                << QByteArray("TY  - UNPB\nBT  - Draft\nJF  - J\n") << "publication"
                << "J" << none;
        // For a chapter BT names the book around it, while T1 gives the chapter's own title. A
        // whole book has its BT as title instead.
        QTest::newRow("BT is the publication of a chapter")
                << QByteArray("TY  - CHAP\nBT  - The book\nT1  - Chapter\n") << "publication"
                << "The book" << none;
        // Here and in the next row the publication that comes first in the file stays, and a later
        // tag does not replace it.
        QTest::newRow("earlier JF beats BT")
                << QByteArray("TY  - JOUR\nJF  - Journal\nBT  - Other\n") << "publication"
                << "Journal" << none;
        QTest::newRow("earlier BT beats JO")
                << QByteArray("TY  - JOUR\nBT  - Other\nJO  - Journal\n") << "publication"
                << "Other" << none;
        // The abbreviated journal name is used when the record gives no other name for the
        // publication.
        QTest::newRow("JA as a last resort")
                << QByteArray("TY  - JOUR\nJA  - J. Ex.\n") << "publication"
                << "J. Ex." << none;
        QTest::newRow("title from TI")
                << QByteArray("TY  - JOUR\nTI  - Title\nT1  - Later\n") << "title"
                << "Title" << none;
        // A report's volume is checked here in the series number, a field that VL does not
        // suggest.
        QTest::newRow("VL of a report is also the series number")
                << QByteArray("TY  - RPRT\nVL  - 7\n") << "seriesNumber"
                << "7" << none;
        QTest::newRow("CP as issue") << QByteArray("TY  - JOUR\nCP  - 4\n") << "issue"
                                     << "4" << none;
        QTest::newRow("T3 as series") << QByteArray("TY  - BOOK\nT3  - Series\n") << "series"
                                      << "Series" << none;
        // The expected text is in alphabetical order although the file has beta first. New rows
        // must list their keywords sorted as well.
        QTest::newRow("keywords") << QByteArray("TY  - JOUR\nKW  - beta\nKW  - alpha\n")
                                  << "keywords"
                                  << "alpha|beta" << none;
        // Some writers put a list of keywords on the lines of one tag.
        QTest::newRow("keywords on the lines of one tag")
                << QByteArray("TY  - JOUR\nKW  - soil\nclimate change\n\nsnow\nKW  - ice\n")
                << "keywords"
                << "climate change|ice|snow|soil" << none;
        QTest::newRow("DO") << QByteArray("TY  - JOUR\nDO  - 10.1000/x\n") << "doi"
                            << "10.1000/x" << none;
        // Only IN is read back, but the empty warning list also covers LA and ET: both must be
        // accepted silently.
        QTest::newRow("LA, ET, IN")
                << QByteArray("TY  - BOOK\nLA  - en\nET  - 2nd\nIN  - Inst\n") << "institution"
                << "Inst" << none;
        QTest::newRow("PB") << QByteArray("TY  - BOOK\nPB  - Press\n") << "publisher"
                            << "Press" << none;
        // The same name in both tags must not be mistaken for a repetition and dropped from the
        // publisher.
        QTest::newRow("PB equal to IN of a book")
                << QByteArray("TY  - BOOK\nPB  - Oxford University\nIN  - Oxford University\n")
                << "publisher"
                << "Oxford University" << none;
        // The same rule for a report, whose PB comes before IN with another tag between them. The
        // result must not depend on the type or on the tags being neighbours.
        QTest::newRow("PB equal to IN of a report, before it")
                << QByteArray("TY  - RPRT\nPB  - RAND\nCY  - Santa Monica\nIN  - RAND\n")
                << "publisher"
                << "RAND" << none;
        QTest::newRow("RIS importer") << QByteArray("TY  - JOUR\n") << "importer"
                                      << "4" << none;
    }

    // Runs one row of the table: import, read one field, compare the warnings.
    void mapping()
    {
        QFETCH(QByteArray, lines);
        QFETCH(QString, field);
        QFETCH(QString, expected);
        QFETCH(QStringList, warnings);
        QStringList given;
        // The end tag is added here so that the rows can stay short.
        const QList<Document::Pointer> documents = importBytes(lines + "ER  - \n", &given);
        // The size is compared first because a failed QCOMPARE leaves the function. Without it,
        // at(0) would reach into an empty list.
        QCOMPARE(documents.size(), 1);
        QCOMPARE(documentFieldText(documents.at(0), field), expected);
        // The whole list is compared, so a surplus warning fails the row just like a missing one.
        QCOMPARE(given, warnings);
    }

    // A name line is parted into people only where its shape says so.
    void nameLines_data()
    {
        // These rows hold name lines alone; the test puts the type and the end tag around them.
        QTest::addColumn<QByteArray>("lines");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("people");
        // The shapes RIS writers give several people on one line in.
        QTest::newRow("single-word pairs")
                << QByteArray("AU  - Lee, Ann, Ek, Bo, Wu, Tom\n") << "authors"
                << "Ann/Lee|Bo/Ek|Tom/Wu";
        // Capitals written together are separate initials, so "Doe JA" becomes J/A/Doe.
        QTest::newRow("family names with initials")
                << QByteArray("AU  - Smith J, Doe JA, Lee K, Wu T\n") << "authors"
                << "J/Smith|J/A/Doe|K/Lee|T/Wu";
        // Words such as "of" and "the" often mark a body's name, but after a single family name
        // and a comma they belong to the given part. "File, Name of" is still a person.
        QTest::newRow("connector words in the given part")
                << QByteArray("AU  - File, Name of\nAU  - Pliny, the Elder\n") << "authors"
                << "Name/of/File|the/Elder/Pliny";
        // The commas inside the name stay, and just the last one, which has nothing behind it, is
        // removed.
        QTest::newRow("corporate name with commas and the trailing comma")
                << QByteArray("AU  - Ministry of Health, Labour and Welfare,\n") << "authors"
                << "Ministry of Health, Labour and Welfare";
        // The trailing comma goes, yet the rest stays one name. Reading it as pairs would invent
        // people such as Baker/Abbott.
        QTest::newRow("list kept whole, with the trailing comma")
                << QByteArray("AU  - Abbott, Baker, Carter, Dawson, Ellis,\n") << "authors"
                << "Abbott, Baker, Carter, Dawson, Ellis";
        // Runs of spaces shrink to one, and the suffix joins the family name instead of becoming a
        // given name.
        QTest::newRow("suffix spaced twice")
                << QByteArray("AU  - Smith,  John,   Jr.\n") << "authors"
                << "John/Smith Jr.";
        // Spaces inside a family name are kept, while given names are split at theirs: "De la
        // Cruz" stays together and "Maria Elena" becomes Maria/Elena.
        QTest::newRow("pairs of family names with particles and given names")
                << QByteArray("AU  - De la Cruz, Maria Elena, Van Dyke, John Paul\n") << "authors"
                << "Maria/Elena/De la Cruz|John/Paul/Van Dyke";
        // The commas make four parts, an even number, so counting alone would allow two pairs of
        // family and given names. The wording has to decide.
        QTest::newRow("corporate name with commas")
                << QByteArray("AU  - Department of Health, Education, and Welfare, Office of "
                              "Research\n")
                << "authors"
                << "Department of Health, Education, and Welfare, Office of Research";
        // One comma with text on both sides looks just like "Family, Given". Read that way, the
        // campus would become the given name.
        QTest::newRow("university and its campus")
                << QByteArray("AU  - University of California, Berkeley\n") << "authors"
                << "University of California, Berkeley";
        // Seven parts stand between the commas. The suffix has to be set aside before pairing, or
        // each later pair shifts by one and "Jr." is paired with Doe.
        QTest::newRow("suffix after a pair")
                << QByteArray("AU  - Smith, John, Jr., Doe, Jane, Roe, Max\n") << "authors"
                << "John/Smith Jr.|Jane/Doe|Max/Roe";
        // Family names alone cannot tell family from given names: as written.
        const QByteArray familyNames
                = "Abbott, Baker, Carter, Dawson, Ellis, Fisher, Graham, Hughes, Irving, Jensen, "
                  "Keller, Lawson, Morgan, Nolan, Osborne, Palmer, Quinn, Reed, Stone, Turner, "
                  "Underwood, Vance, Walker, Young, Zimmer, Adler, Barker, Cole, Dunn, Ford, "
                  "Grant, Hayes, Ibsen, Jordan, Kerr, Lowe, Mason, Nash";
        // The list has 38 words, which would fit 19 pairs, so an even count is no proof of pairs.
        // The row uses A2 and so shows that editors follow the same rule as authors.
        QTest::newRow("family names only") << QByteArray("A2  - " + familyNames + "\n") << "editors"
                                           << QString::fromUtf8(familyNames);
        // Semicolons split first and each piece is then read by itself. That is why two names in
        // the comma form and a body without a comma can share a line.
        QTest::newRow("semicolons between people")
                << QByteArray("AU  - Lee, Ann; Ek, Bo; World Health Organization\n") << "authors"
                << "Ann/Lee|Bo/Ek|World Health Organization";
        QTest::newRow("corporate name without a comma")
                << QByteArray("AU  - World Health Organization\nAU  - Institute of Medicine\n")
                << "authors"
                << "World Health Organization|Institute of Medicine";
        // Braces mean "take this as it is": they are removed and the commas inside split nothing.
        QTest::newRow("braced name as the export writes it")
                << QByteArray("AU  - {Buynak, William, Chyron Corp}\n") << "authors"
                << "Buynak, William, Chyron Corp";
        // Without a comma the last word is the family name, unless it looks like an initial. "John
        // Smith" gives John/Smith, but "Smith A" gives A/Smith.
        QTest::newRow("given names first, no comma")
                << QByteArray("AU  - John Smith\nAU  - Smith A\n") << "authors"
                << "John/Smith|A/Smith";
        // An RIS line is one person but where its shape lists several.
        QTest::newRow("three family names with initials")
                << QByteArray("AU  - Smith J, Doe JA, Lee K\n") << "authors"
                << "J/Smith|J/A/Doe|K/Lee";
        // Two entries are enough for a list when both sides of the comma are a family name with
        // initials.
        QTest::newRow("two family names with initials")
                << QByteArray("AU  - Smith J, Doe JA\n") << "authors"
                << "J/Smith|J/A/Doe";
        // Counterpart of the row above: "Smith, J A" also has one comma, but a bare family name
        // before it, so the initials behind it belong to the same person.
        QTest::newRow("one person in the comma form")
                << QByteArray("AU  - Smith, John\nAU  - Smith, J A\n") << "authors"
                << "John/Smith|J/A/Smith";
        // Dots stay with their initials, and "J.A." is split although it has no space: J./A./Doe.
        QTest::newRow("family names with dotted initials")
                << QByteArray("AU  - Smith J., Doe J.A., Lee K., Wu T.\n") << "authors"
                << "J./Smith|J./A./Doe|K./Lee|T./Wu";
        // A space after a dotted initial does not end the name. Everything up to the comma belongs
        // to one person.
        QTest::newRow("family names with spaced dotted initials")
                << QByteArray("AU  - Smith J. A., Doe J. B., Lee K., Wu T.\n") << "authors"
                << "J./A./Smith|J./B./Doe|K./Lee|T./Wu";
        // Even four capitals in a row count as initials and not as a short given name: "JABC"
        // gives J/A/B/C.
        QTest::newRow("family names with four initials")
                << QByteArray("AU  - Smith JABC, Doe JA, Lee K, Wu T\n") << "authors"
                << "J/A/B/C/Smith|J/A/Doe|K/Lee|T/Wu";
        // The suffix hides the initials from the end of the entry and must be taken off before
        // they are recognised. It is kept as written, without adding a dot.
        QTest::newRow("family names with initials and a suffix")
                << QByteArray("AU  - Smith J Jr, Doe JA, Lee K, Wu T\n") << "authors"
                << "J/Smith Jr|J/A/Doe|K/Lee|T/Wu";
        // The trailing comma must add neither an empty given name nor a third part, so the result
        // equals that of "Smith, John".
        QTest::newRow("person with a stray trailing comma")
                << QByteArray("AU  - Smith, John,\n") << "authors"
                << "John/Smith";
        // Without the last comma four parts remain, which make two people. An empty fifth part
        // would upset the pairing.
        QTest::newRow("people with a stray trailing comma")
                << QByteArray("AU  - Smith, J., Doe, J.,\n") << "authors"
                << "J./Smith|J./Doe";
        // "LI" has the shape of two initials, like "JA" in "Doe JA". Read so, the first person
        // would be L/I/Wei, whereas here the word in capitals is the family name.
        QTest::newRow("family names in capitals after the given names")
                << QByteArray("AU  - Wei LI, Ming WU, Jun HE, Fang MA\n") << "authors"
                << "Wei/LI|Ming/WU|Jun/HE|Fang/MA";
        // Unlike "the Elder" after a single word above, an article alone behind the comma is no
        // given name, so the line stays whole.
        QTest::newRow("body's name with its article last")
                << QByteArray("AU  - Royal Society, the\n") << "authors"
                << "Royal Society, the";
    }

    // Wraps the name lines into a book record and compares the people found. Warnings are not
    // requested, so these rows make no statement about them.
    void nameLines()
    {
        QFETCH(QByteArray, lines);
        QFETCH(QString, field);
        QFETCH(QString, people);
        const QList<Document::Pointer> documents = importBytes("TY  - BOOK\n" + lines + "ER  - \n");
        QCOMPARE(documents.size(), 1);
        QCOMPARE(documentFieldText(documents.at(0), field), people);
    }

    // The date forms the big databases write.
    void dates_data()
    {
        QTest::addColumn<QByteArray>("lines");
        QTest::addColumn<QString>("date");
        // The date is the same whether month and day come as names or numbers; parts that are
        // missing are 0.
        QTest::newRow("Y1 year, month name and day")
                << QByteArray("Y1  - 2020 Mar 15\n") << "2020-3-15";
        QTest::newRow("PY year and month name") << QByteArray("PY  - 2020 Mar\n") << "2020-3-0";
        QTest::newRow("PY with slashes") << QByteArray("PY  - 2020/03/15/\n") << "2020-3-15";
        QTest::newRow("DA with hyphens") << QByteArray("DA  - 2020-03-15\n") << "2020-3-15";
        // A range is reduced to its beginning: November stays and December is dropped.
        QTest::newRow("month range") << QByteArray("PY  - 2019 Nov-Dec\n") << "2019-11-0";
        // The year comes last here, so the parts must be told apart by their shape and not by
        // their position.
        QTest::newRow("month, day and year") << QByteArray("DA  - March 15, 2020\n") << "2020-3-15";
        // The hyphen separates two years, not year and month. The first year stays, and month and
        // day remain 0.
        QTest::newRow("year range") << QByteArray("PY  - 2005-2006\n") << "2005-0-0";
        QTest::newRow("year and other text") << QByteArray("Y1  - 1999///Spring\n") << "1999-0-0";
        // Eight digits without separators are cut 4-2-2: 2020, 03, 15.
        QTest::newRow("digits only") << QByteArray("PY  - 20200315\n") << "2020-3-15";
        // Everything from the T on is time and must not spoil the day in front of it.
        QTest::newRow("date and time") << QByteArray("DA  - 2020-03-15T10:30:00Z\n") << "2020-3-15";
        QTest::newRow("date and time with slashes")
                << QByteArray("DA  - 2020/03/15T10:30\n") << "2020-3-15";
    }

    void dates()
    {
        QFETCH(QByteArray, lines);
        QFETCH(QString, date);
        const QList<Document::Pointer> documents = importBytes("TY  - JOUR\n" + lines + "ER  - \n");
        QCOMPARE(documents.size(), 1);
        QCOMPARE(documentFieldText(documents.at(0), QStringLiteral("date")), date);
    }

    // The address contains the name of a city, which must not reach the city field. It goes to the
    // note behind a label, next to the text of N1.
    void authorAddressGoesToTheNote()
    {
        const QList<Document::Pointer> documents = importBytes(
                "TY  - JOUR\nAU  - Lee, Ann\nAD  - Dept. of Physics, MIT, Cambridge, MA, USA\n"
                "N1  - Read twice\nER  - \n");
        QCOMPARE(documents.size(), 1);
        QCOMPARE(documentFieldText(documents.at(0), QStringLiteral("city")), QString());
        // The note is stored as rich text, so it is turned into plain text before searching.
        // Markup could otherwise split the expected phrase.
        const QString note = NoteFormatter::noteToPlainText(
                documents.at(0)->fieldValue<QString>(DocumentEnums::NoteField));
        // The two checks look for parts of the note and leave open which comes first. On failure
        // the whole note is printed.
        QVERIFY2(note.contains(QLatin1String("Read twice")), qPrintable(note));
        QVERIFY2(note.contains(QLatin1String(
                         "Author address: Dept. of Physics, MIT, Cambridge, MA, USA")),
                 qPrintable(note));
    }

    // Files without a byte-order mark that are not all UTF-8.
    void encodings_data()
    {
        // The bytes are complete records. The last column is a piece of the warning text, not the
        // full message.
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("authors");
        QTest::addColumn<QString>("warning");
        // The literal is interrupted after \x93 because a hex escape takes in every hex digit that
        // follows, and the C and a of the next word are such digits. The bytes \x93, \x94, \x96
        // and \x80 are quotes, a dash and the euro sign in Windows-1252 but control characters in
        // Latin-1, so the expected title tells the two encodings apart.
        QTest::newRow("Windows-1252")
                << QByteArray("TY  - JOUR\nTI  - \x93"
                              "Caf\xe9\x94 \x96 5 \x80\nAU  - M\xfcller, Hans\n"
                              "ER  - \n")
                << QString::fromUtf8("\u201cCaf\u00e9\u201d \u2013 5 \u20ac")
                << QString::fromUtf8("Hans/M\u00fcller") << "Windows-1252";
        // "\xC9\x94" happens to be UTF-8 too ("ɔ"), as many as the stray bytes.
        QTest::newRow("Windows-1252 with a pair that reads as UTF-8")
                << QByteArray("TY  - JOUR\nTI  - \x93"
                              "CAF\xc9\x94\nAU  - Lee, Hans\nER  - \n")
                << QString::fromUtf8("\u201cCAF\u00c9\u201d") << QString::fromUtf8("Hans/Lee")
                << "Windows-1252";
        // Four letters are proper UTF-8 and one byte is not. The file stays UTF-8, the odd byte is
        // read by itself as a Latin-1 letter, and the warning names its place: the AU line is the
        // third.
        QTest::newRow("UTF-8 with one stray Latin-1 byte")
                << QByteArray("TY  - JOUR\nTI  - Gr\xc3\xbc\xc3\x9f"
                              "e \xc3\xa0 Z\xc3\xbcrich\n"
                              "AU  - M\xfcller, Hans\nER  - \n")
                << QString::fromUtf8("Gr\u00fc\u00dfe \u00e0 Z\u00fcrich")
                << QString::fromUtf8("Hans/M\u00fcller") << "line 3";
        // One UTF-8 letter against one stray byte is a tie, and here UTF-8 wins. The row with
        // \xc9\x94 is just as even but goes to Windows-1252, so counting alone cannot decide.
        QTest::newRow("UTF-8 letter beside as many stray Latin-1 bytes")
                << QByteArray("TY  - JOUR\nTI  - M\xc3\xbcller and caf\xe9\n"
                              "AU  - Lee, Hans\nER  - \n")
                << QString::fromUtf8("M\u00fcller and caf\u00e9") << QString::fromUtf8("Hans/Lee")
                << "line 2";
        // Two quotes in UTF-8 stand against two stray bytes, which become an accented letter and a
        // plus-minus sign. Taking the file as Windows-1252 would turn each quote into three
        // characters.
        QTest::newRow("UTF-8 quotes beside as many stray Latin-1 bytes")
                << QByteArray("TY  - JOUR\nTI  - \xe2\x80\x9c"
                              "Caf\xe9\xe2\x80\x9d \xb1 5\nAU  - Lee, Hans\nER  - \n")
                << QString::fromUtf8("\u201cCaf\u00e9\u201d \u00b1 5")
                << QString::fromUtf8("Hans/Lee") << "line 2";
    }

    // Compares both the title and the authors, since the odd bytes sit in one of them and the
    // other must come through unharmed.
    void encodings()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, title);
        QFETCH(QString, authors);
        QFETCH(QString, warning);
        QStringList warnings;
        const QList<Document::Pointer> documents = importBytes(bytes, &warnings);
        QCOMPARE(documents.size(), 1);
        QCOMPARE(documentFieldText(documents.at(0), QStringLiteral("title")), title);
        QCOMPARE(documentFieldText(documents.at(0), QStringLiteral("authors")), authors);
        // Exactly one warning is expected, also for the row with two stray bytes on its line.
        QCOMPARE(warnings.size(), 1);
        QVERIFY2(warnings.at(0).contains(warning), qPrintable(warnings.at(0)));
    }

    // Some Windows tools write UTF-16 without a byte-order mark.
    void utf16WithoutAMark_data()
    {
        // The codec column holds the name under which Qt knows the encoding; the flag chooses the
        // plugin and the matching text.
        QTest::addColumn<QString>("codec");
        QTest::addColumn<bool>("nbib");
        QTest::newRow("RIS, little-endian") << "UTF-16LE" << false;
        QTest::newRow("RIS, big-endian") << "UTF-16BE" << false;
        QTest::newRow("nbib, little-endian") << "UTF-16LE" << true;
    }

    // Encodes a text without a mark, imports it, and also asks the plugin whether it recognises
    // such bytes.
    void utf16WithoutAMark()
    {
        QFETCH(QString, codec);
        QFETCH(bool, nbib);
        // Both texts give the same title and author, so the comparisons below serve either format.
        // The nbib text has no end tag because that format uses none.
        const QString text = nbib
                ? QStringLiteral("PMID- 123\nTI  - Gr\u00fc\u00dfe \u201cW\u00f6rter\u201d\n"
                                 "FAU - M\u00fcller, Hans\n")
                : QStringLiteral("TY  - JOUR\nTI  - Gr\u00fc\u00dfe \u201cW\u00f6rter\u201d\n"
                                 "AU  - M\u00fcller, Hans\nER  - \n");
        QTextCodec *textCodec = QTextCodec::codecForName(codec.toLatin1());
        // IgnoreHeader keeps the encoder from writing a byte-order mark, which would make the
        // encoding obvious.
        const QByteArray bytes
                = textCodec->makeEncoder(QTextCodec::IgnoreHeader)->fromUnicode(text);
        // Guards the premise of the test: with a mark in front, the rows would pass without any
        // guessing of the encoding.
        QVERIFY(!bytes.startsWith("\xff\xfe") && !bytes.startsWith("\xfe\xff"));
        QStringList warnings;
        const QList<Document::Pointer> documents = nbib
                ? importBytesWith<PubmedNbibImportPlugin>(bytes, &warnings)
                : importBytes(bytes, &warnings);
        QCOMPARE(documents.size(), 1);
        QCOMPARE(documentFieldText(documents.at(0), QStringLiteral("title")),
                 QString::fromUtf8("Gr\u00fc\u00dfe \u201cW\u00f6rter\u201d"));
        QCOMPARE(documentFieldText(documents.at(0), QStringLiteral("authors")),
                 QString::fromUtf8("Hans/M\u00fcller"));
        // In contrast to the mixed encodings above, UTF-16 that was recognised is read without a
        // warning.
        QCOMPARE(warnings, QStringList());
        // Recognition needs its own check, for in UTF-16 a zero byte accompanies each ASCII
        // character and a plain search for the tag in the bytes would find nothing.
        if (nbib)
            QVERIFY(pluginClaims<PubmedNbibImportPlugin>(bytes));
        else
            QVERIFY(pluginClaims<RisImportPlugin>(bytes));
    }

    // The tags the library has no field for are labelled note lines; those
    // it has a field for go there.
    void tagsWithoutAFieldOfTheirOwn_data()
    {
        QTest::addColumn<QByteArray>("lines");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("expected");
        // Each tag becomes one labelled line, and the number in the tag moves into the label: C8
        // gives "Custom 8".
        QTest::newRow("custom, user and misc fields")
                << QByteArray("C1  - PMC123\nC8  - eight\nU2  - mine\nM3  - Journal Article\n")
                << "note"
                << "Custom 1: PMC123\nCustom 8: eight\nUser 2: mine\nMisc 3: Journal Article";
        // The tertiary author is kept as written, "Roe, Max", and not taken apart as the names of
        // authors and editors are.
        QTest::newRow("tertiary author and accession number")
                << QByteArray("A3  - Roe, Max\nAN  - WOS:000123\n") << "note"
                << "Tertiary author: Roe, Max\nAccession number: WOS:000123";
        QTest::newRow("ST is the short title") << QByteArray("ST  - Short\n") << "shortTitle"
                                               << "Short";
        // The access date keeps the spelling of the file, 2021/05/04, while the publication date
        // is broken into numbers.
        QTest::newRow("Y2 is the access date")
                << QByteArray("PY  - 2013\nY2  - 2021/05/04\n") << "dateAccessed"
                << "2021/05/04";
        // Y2 comes after PY and must not overwrite it or lend it a month and day: the date stays
        // 2013-0-0.
        QTest::newRow("Y2 is no publication date")
                << QByteArray("PY  - 2013\nY2  - 2021/05/04\n") << "date"
                << "2013-0-0";
        QTest::newRow("OP is the original publication")
                << QByteArray("OP  - First printed 1901\n") << "originalPublication"
                << "First printed 1901";
    }

    // Reads the field as plain text because the note holds markup, which would stand where the
    // rows have line breaks.
    void tagsWithoutAFieldOfTheirOwn()
    {
        QFETCH(QByteArray, lines);
        QFETCH(QString, field);
        QFETCH(QString, expected);
        QStringList warnings;
        const QList<Document::Pointer> documents
                = importBytes("TY  - JOUR\nTI  - T\n" + lines + "ER  - \n", &warnings);
        QCOMPARE(documents.size(), 1);
        QCOMPARE(documentFieldPlainText(documents.at(0), field), expected);
        // These tags are expected input, so putting them into the note must not be reported.
        QCOMPARE(warnings, QStringList());
    }

    // The first record has no type and the second neither an end tag nor a final line break. Both
    // must still become documents, as dropping one would lose a user's entry.
    void recordsAreNeverRejected()
    {
        QStringList warnings;
        const QList<Document::Pointer> documents
                = importBytes("T1  - No type\nER  - \nTY  - BOOK\nT1  - No end", &warnings);
        QCOMPARE(documents.size(), 2);
        QCOMPARE(documentFieldText(documents.at(0), "title"), QStringLiteral("No type"));
        QCOMPARE(documentFieldText(documents.at(0), "type"), QStringLiteral("Generic"));
        QCOMPARE(documentFieldText(documents.at(1), "title"), QStringLiteral("No end"));
        // The type is empty, hence the two spaces in the message. The missing end tag of the
        // second record adds no warning of its own.
        QCOMPARE(warnings, QStringList {"RIS entry type  is unknown"});
        // Input without a tag gives no document at all, rather than one with empty fields.
        QCOMPARE(importBytes(" \n\t\r\n").size(), 0);
        QCOMPARE(importBytes("").size(), 0);
    }

    // A row expects the web addresses and the PubMed number together, so that a link cannot
    // silently end up in the wrong one of the two.
    void webLinks_data()
    {
        QTest::addColumn<QByteArray>("lines");
        QTest::addColumn<QString>("urls");
        QTest::addColumn<QString>("pmid");
        // The link is really a PubMed number: it moves to that field and leaves no address behind.
        QTest::newRow("PM: number") << QByteArray("UR  - PM:12345\n") << ""
                                    << "12345";
        QTest::newRow("pm: number, any case") << QByteArray("L2  - pm:777\n") << ""
                                              << "777";
        QTest::newRow("http then //")
                << QByteArray("UR  - http\nUR  - //example.org/a\n") << "http://example.org/a"
                << "0";
        // The space after the semicolon must not become part of the second address.
        QTest::newRow("two URLs split by ;") << QByteArray("UR  - http://a.org/1; http://b.org/2\n")
                                             << "http://a.org/1|http://b.org/2"
                                             << "0";
        // The escape ends after \x15 because x is no hex digit, so the address contains one
        // control character followed by a real x.
        QTest::newRow("control characters dropped")
                << QByteArray("UR  - http://a.org/\x15x\n") << "http://a.org/x"
                << "0";
    }

    void webLinks()
    {
        QFETCH(QByteArray, lines);
        QFETCH(QString, urls);
        QFETCH(QString, pmid);
        const QList<Document::Pointer> documents = importBytes("TY  - JOUR\n" + lines + "ER  - \n");
        QCOMPARE(documents.size(), 1);
        QCOMPARE(documentFieldText(documents.at(0), "urls"), urls);
        // A record without a PubMed number reads as "0" here, not as empty text.
        QCOMPARE(documentFieldText(documents.at(0), "pmid"), pmid);
        // Web addresses are stored as links and must not be attached as files.
        QCOMPARE(documents.at(0)->files().size(), 0);
    }

    // Covers an absolute link with a host name and a relative one, which is resolved against the
    // folder of the RIS file.
    void fileLinksAttachReadableFiles()
    {
        // The temporary folder may lie behind a symbolic link. The expected paths are compared as
        // text, so they are built from the resolved folder.
        const QString folder = QFileInfo(m_dir.path()).canonicalFilePath();
        const QString paper = writeFile("papers/paper.pdf", "%PDF-1.4 paper");
        const QString other = writeFile("other.pdf", "%PDF-1.4 other");
        QVERIFY(!paper.isEmpty() && !other.isEmpty());
        // On such a machine "/localhost" could be meant as a real folder and the first link would
        // be ambiguous, so the test is skipped.
        if (QFileInfo::exists(QStringLiteral("/localhost")))
            QSKIP("this machine has a /localhost");

        // Two records with one link each, so that a failure shows which kind of link did not
        // resolve.
        const QString ris = writeFile("links.ris",
                                      ("TY  - JOUR\nL1  - file://localhost" + folder
                                       + "/other.pdf\nER  - \n"
                                         "TY  - JOUR\nL1  - papers/paper.pdf\nER  - \n")
                                              .toUtf8());
        const QList<Document::Pointer> documents = importPath(ris);
        QCOMPARE(documents.size(), 2);
        QCOMPARE(documentFieldText(documents.at(0), "files"), folder + "/other.pdf");
        // The path alone would not prove that the file was read. The checksum is compared with
        // that of the bytes written above.
        QCOMPARE(documents.at(0)->files().at(0).hash(), sha1OfImportSource("%PDF-1.4 other"));
        QCOMPARE(documentFieldText(documents.at(1), "files"), folder + "/papers/paper.pdf");

        // From a buffer the relative link has no folder to resolve against.
        QCOMPARE(importBytes("TY  - JOUR\nL1  - papers/paper.pdf\nER  - \n").at(0)->files().size(),
                 0);
    }

    // Opening a FIFO would wait for a writer for ever; a folder is no file.
    void linksToFifoOrFolderAttachNothing()
    {
        const QString fifo = m_dir.filePath("pipe");
        // The mode 0600 lets the owner read and write, so missing permission cannot be the reason
        // why the pipe is not attached.
        QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
        QVERIFY(QDir(m_dir.path()).mkpath("folder"));
        // The pipe is linked twice, by relative and by absolute path, because both ways of
        // resolving a link must refuse it.
        const QString ris = writeFile(
                "special.ris",
                ("TY  - JOUR\nL1  - pipe\nL1  - folder\nL1  - file://" + fifo + "\nER  - \n")
                        .toUtf8());
        const QList<Document::Pointer> documents = importPath(ris);
        // The links are dropped but the record stays, in keeping with the rule that records are
        // not rejected.
        QCOMPARE(documents.size(), 1);
        QCOMPARE(documents.at(0)->files().size(), 0);
    }

    // The whole way: a file, a job on the import thread, its warnings.
    void importsThroughAJob()
    {
        // The fixtures are Qt resources built into the program. They are copied to the temporary
        // folder below so that the job gets a file on disk.
        QFile utf8(":/ris/fixtures/ris/utf8-lf.ris");
        QFile latin1(":/ris/fixtures/ris/latin1-crlf.ris");
        QVERIFY(utf8.open(QIODevice::ReadOnly) && latin1.open(QIODevice::ReadOnly));
        // One plugin serves both imports, so nothing from the first may influence the second.
        RisImportPlugin plugin;

        QStringList warnings;
        QList<Document::Pointer> documents
                = importFileThroughJob(&plugin, writeFile("utf8.ris", utf8.readAll()), nullptr, &warnings);
        QCOMPARE(documents.size(), 2);
        // This must hold before the second import as well: the same list is passed again, and the
        // final count of one relies on its being empty here.
        QCOMPARE(warnings, QStringList());
        QCOMPARE(documentFieldText(documents.at(0), "authors"),
                 QString::fromUtf8("J\u00fcrgen/M\u00fcller|Ann/Lee"));

        documents = importFileThroughJob(&plugin, writeFile("latin1.ris", latin1.readAll()),
                                         nullptr, &warnings);
        QCOMPARE(documents.size(), 2);
        QCOMPARE(documentFieldText(documents.at(0), "title"),
                 QString::fromUtf8("Caf\u00e9 na\u00efve r\u00e9sum\u00e9"));
        QCOMPARE(documentFieldText(documents.at(1), "title"), QString::fromUtf8("\u00c9tudes"));
        // Reading the Latin-1 file is announced once for the file, not once per record, although
        // both titles contain accented letters.
        QCOMPARE(warnings.size(), 1);
    }

    // Recognition is stricter than the import needs to be, because a wrong claim would take a file
    // away from another format.
    void canImportFrom_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("claimed");
        QTest::newRow("RIS") << QByteArray("TY  - JOUR\n") << true;
        // The tag needs two spaces before the hyphen; with one the data is not taken for RIS.
        QTest::newRow("one space") << QByteArray("TY - JOUR\n") << false;
        // The tag is correct but stands behind 120 spaces. Only the beginning of the data is
        // examined, so a tag deep inside other text is no reason to claim it.
        QTest::newRow("tag after 100 characters") << QByteArray(120, ' ') + "TY  - JOUR\n" << false;
    }

    void canImportFrom()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, claimed);
        QCOMPARE(pluginClaims<RisImportPlugin>(bytes), claimed);
    }
};

// The class uses Q_OBJECT inside a source file, so the moc output has to be included below, after
// the class is complete.
CORVANTA_TEST_CLASS(RisImportPluginTest)

#include "tst_RisImportPlugin.moc"
