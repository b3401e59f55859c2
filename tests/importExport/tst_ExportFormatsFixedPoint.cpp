/*
 * Sends records through export and import in BibTeX, RIS and EndNote XML and checks that both the
 * text and the values settle. Input is either literal file bytes in a data row or a document built
 * in the test; it passes through imported() and exported(), and the results are compared as bytes,
 * as held() maps or against a row's "name=value" strings. The comparing helpers return
 * descriptions of what differs, which the tests then turn into failure messages. init() opens a
 * new library with BibTeX escaping on and cleanup() drops it, so no document of one run is left
 * for the next.
 */
#include "common/TestRegistry.h"
#include "importExport/BibtexExportPlugin.h"
#include "importExport/BibtexImportPlugin.h"
#include "importExport/DocumentFieldText.h"
#include "importExport/EndnoteXmlExportPlugin.h"
#include "importExport/EndnoteXmlImportPlugin.h"
#include "importExport/FormatExport.h"
#include "importExport/OpenTestLibrary.h"
#include "importExport/RisExportPlugin.h"
#include "importExport/RisImportPlugin.h"
#include "shared/settings/Settings.h"
#include "shared/text/NoteFormatter.h"

#include <QBuffer>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QSet>
#include <QtTest>

#include <memory>

// The three formats the program both writes and reads, each written by its
// export plug-in and read back by its import plug-in, over a real library
// whose BibTeX escape setting is on: what one pass writes, the next pass
// writes again unchanged, and what the library holds comes back as it was.
class ExportFormatsFixedPointTest : public QObject
{
    Q_OBJECT

    QScopedPointer<OpenTestLibrary> m_library;

    // The format is one of the names in formats(), and the same name selects the reader in
    // imported(), so a test can take both directions from a single data column.
    static QByteArray exported(const QString &format, const QList<Document::Pointer> &documents)
    {
        return exportedInFormat(format, documents);
    }

    static QList<Document::Pointer> imported(const QString &format, const QByteArray &bytes,
                                             QStringList *warnings = nullptr)
    {
        return importedFromFormat(format, bytes, warnings);
    }

    // The first pass's text and the second's, which must be the same.
    static QPair<QByteArray, QByteArray> twoPasses(const QString &format, const QByteArray &file)
    {
        const QByteArray first = exported(format, imported(format, file));
        return qMakePair(first, exported(format, imported(format, first)));
    }

    // The lines where two texts part, for a readable failure.
    static QString firstDifference(const QByteArray &a, const QByteArray &b)
    {
        // Splitting on the line feed leaves a carriage return at the end of its line, so a change
        // of line endings shows up as a difference in the last column.
        const QList<QByteArray> left = a.split('\n');
        const QList<QByteArray> right = b.split('\n');
        // Runs to the longer text. value() gives an empty array past the end of the shorter one,
        // so a line that exists on one side only is shown against an empty one.
        for (int i = 0; i < qMax(left.size(), right.size()); ++i) {
            const QByteArray one = left.value(i);
            const QByteArray two = right.value(i);
            if (one == two)
                continue;
            // The column counts bytes of UTF-8, not characters: after an "é" it is one higher than
            // an editor would show.
            int column = 0;
            while (column < one.size() && column < two.size() && one.at(column) == two.at(column))
                ++column;
            // The two lines go into a single arg() call, which fills both places at once. With
            // separate calls a "%4" inside the first line would be taken for a placeholder. Line
            // and column are given from 1.
            return QStringLiteral("line %1, column %2:\n  %3\n  %4")
                    .arg(i + 1)
                    .arg(column + 1)
                    .arg(QString::fromUtf8(one), QString::fromUtf8(two));
        }
        // Also reached when the texts differ just by a final line feed, because the extra empty
        // line equals the empty value of the missing one. Callers therefore decide by comparing
        // the bytes and use this text only to explain.
        return QString();
    }

    static QList<QByteArray> formats() { return {"bibtex", "ris", "endnote"}; }

    // A row for each format, by its name.
    static void addFormatRows()
    {
        // The column name has to match the QFETCH in the tests that use these rows, and its type
        // too: a QString, although formats() gives byte arrays.
        QTest::addColumn<QString>("format");
        for (const QByteArray &format : formats())
            QTest::newRow(format.constData()) << QString::fromLatin1(format);
    }

    // What the library holds of a document, by name; a note by its text.
    static QMap<QString, QString> held(const Document::Pointer &document)
    {
        // The map is ordered by key, so differences are listed alphabetically by field name and
        // not in the order of the list below.
        QMap<QString, QString> values;
        for (const char *field :
             {"type",     "title",       "authors",  "editors", "translators", "publication",
              "pages",    "volume",      "issue",    "doi",     "publisher",   "city",
              "abstract", "urls",        "keywords", "date",    "isbn",        "issn",
              "medium",   "institution", "series",   "edition"})
            values.insert(QLatin1String(field), documentFieldText(document, QLatin1String(field)));
        // The note is kept apart from the list above because a reader may wrap it in markup; only
        // its text is compared.
        values.insert(QStringLiteral("note"),
                      NoteFormatter::noteToPlainText(
                              document->fieldValue<QString>(DocumentEnums::NoteField)));
        return values;
    }

    // What a reading held that the next reading does not: records, then
    // values, one line each.
    static QStringList heldDifferences(const QList<Document::Pointer> &before,
                                       const QList<Document::Pointer> &after, const QString &name)
    {
        // Returns at once when the counts differ. The loop below uses one index for both lists,
        // and after a lost record every later pair would be reported as changed.
        if (after.size() != before.size())
            return {QStringLiteral("%1: %2 records, then %3")
                            .arg(name)
                            .arg(before.size())
                            .arg(after.size())};
        QStringList differences;
        for (int i = 0; i < before.size(); ++i) {
            const QMap<QString, QString> was = held(before.at(i));
            const QMap<QString, QString> is = held(after.at(i));
            // Going over one map is enough, because held() fills the same keys for any document. A
            // value that appears where none was before is found too, as its old entry is an empty
            // string.
            for (auto it = was.cbegin(); it != was.cend(); ++it) {
                // The record number in the message counts from 0, unlike the line and column in
                // firstDifference(). The values are filled in by the last arg() call together, so
                // percent signs in them do no harm.
                if (is.value(it.key()) != it.value())
                    differences.append(
                            QStringLiteral("%1, record %2: %3 \"%4\" came back as \"%5\"")
                                    .arg(name)
                                    .arg(i)
                                    .arg(it.key(), it.value(), is.value(it.key())));
            }
        }
        return differences;
    }

    // Imports the file, then writes and reads it twice: the second text is
    // the first, and what the first reading held the second holds too.
    static void checkFixedPoint(const QString &format, const QByteArray &file,
                                const QString &name)
    {
        // The QVERIFY2 macros below return from this helper only, not from the test that called
        // it. Callers therefore make it their last step, so that nothing runs on after a failure.
        const QList<Document::Pointer> read = imported(format, file);
        const QByteArray first = exported(format, read);
        const QList<Document::Pointer> again = imported(format, first);
        // Values are checked before text. A value lost in the first writing would leave two equal
        // texts behind it, so comparing the texts alone would not show the loss.
        const QStringList differences = heldDifferences(read, again, name);
        QVERIFY2(differences.isEmpty(), qPrintable(differences.join(QLatin1Char('\n'))));
        const QByteArray second = exported(format, again);
        QVERIFY2(first == second,
                 qPrintable(name + QLatin1String(" changed on the second pass, ")
                            + firstDifference(first, second)));
    }

private slots:
    void init()
    {
        // Qt Test calls init() before each data row as well as before a test without rows, so the
        // setting below is made afresh for each of them.
        m_library.reset(new OpenTestLibrary);
        (*m_library)->settings()->setValue(Settings::Bibtex_EscapeSpecialChars, true);
    }

    void cleanup() { m_library.reset(); }

    void formattedNoteGoesOutAsPlainText_data() { addFormatRows(); }

    void formattedNoteGoesOutAsPlainText()
    {
        QFETCH(QString, format);
        const Document::Pointer document = Document::create();
        document->setType(DocumentEnums::JournalArticle);
        document->setFieldValue(DocumentEnums::CitationKeyField, QStringLiteral("Lee2020"));
        document->setFieldValue(DocumentEnums::TitleField, QStringLiteral("Noted"));
        // Has three kinds of inline markup and a break. The break must become a real line end,
        // which is checked after reading back, since the formats write a second line in different
        // ways.
        const QString note = QStringLiteral(
                "<b>Bold</b> and <i>slanted</i> and <u>lined</u><br/>second line");
        document->setFieldValue(DocumentEnums::NoteField, note);
        m_library->add(document);

        const QString text = QString::fromUtf8(exported(format, {document}));
        // Looks for the tags in three disguises: as they are, escaped for XML as "&lt;", and
        // escaped for LaTeX, where "<" becomes a \textless command.
        for (const char *markup : {"<b>", "&lt;b", "textless", "<br", "&lt;br"})
            QVERIFY2(!text.contains(QLatin1String(markup)), qPrintable(markup + ("\n" + text)));
        // Only the first line is looked for in the written text; the full note with its second
        // line is compared once it has been read again.
        QVERIFY2(text.contains(QLatin1String("Bold and slanted and lined")), qPrintable(text));

        const QList<Document::Pointer> read = imported(format, text.toUtf8());
        QCOMPARE(read.size(), 1);
        QCOMPARE(NoteFormatter::noteToPlainText(read.at(0)->fieldValue<QString>(
                         DocumentEnums::NoteField)),
                 QStringLiteral("Bold and slanted and lined\nsecond line"));
    }

    void shapes_data()
    {
        // Each row names a format, gives a small file, the values its first record must have, and
        // texts that must be missing when it is written out. In expected names the parts of a
        // person are joined by "/", with the family name last, and persons by "|".
        QTest::addColumn<QString>("format");
        QTest::addColumn<QByteArray>("file");
        // "field=value" of the first record after the first reading.
        QTest::addColumn<QStringList>("fields");
        // Texts the first writing must not hold.
        QTest::addColumn<QStringList>("absent");

        // Puts the given fields into one article entry. The field text has no comma or line end
        // after its last value, since the wrapper adds the line end and the closing brace.
        const auto bib = [](const QByteArray &fields) {
            return "@article{key1,\n" + fields + "\n}\n";
        };
        // The held value "A \ae b" looks like the LaTeX command for the letter æ. The writer has
        // to put the backslash out in a form that reads as a backslash, or the second reading
        // would turn it into that letter.
        QTest::newRow("literal backslash")
                << "bibtex" << bib("title = {A {\\textbackslash}ae b}")
                << QStringList {"title=A \\ae b"} << QStringList();
        // The file holds two backslashes before the apostrophe, and both stay. Taking the second
        // one with "'e" as an accent command would change the name to one with "é".
        QTest::newRow("doubled backslash in a name")
                << "bibtex" << bib("author = {D\\\\'ecoret, Xavier}")
                << QStringList {"authors=Xavier/D\\\\'ecoret"} << QStringList();
        // The braces guard the hyphens inside each page number, so "---" between them is the range
        // sign and becomes U+2014, while "I-II" and "III-IV" keep their hyphen.
        QTest::newRow("protective braces in pages")
                << "bibtex" << bib("pages = {{I-II}---{III-IV}}")
                << QStringList {"pages=I-II\u2014III-IV"} << QStringList();
        // The held title has an opening brace without a partner. Written bare into a braced field
        // it would upset the entry's brace count, so this row depends on how the writer escapes
        // it.
        QTest::newRow("command whose argument is not closed")
                << "bibtex" << bib("title = {\\foo\\{bar}}") << QStringList {"title=\\foo{bar"}
                << QStringList();
        // Text between dollar signs is held as it was written, commands and braces included. The
        // absent text is a backslash with a grave accent: even with escaping on, the è inside the
        // maths must not go out as an accent command.
        QTest::newRow("accent inside maths")
                << "bibtex" << bib("title = {The $4^{\\textrm{\u00e8me}}$ way}")
                << QStringList {"title=The $4^{\\textrm{\u00e8me}}$ way"}
                << QStringList {"\\`"};
        // The same rule for the other way to mark inline maths: the delimiters stay in the title,
        // and \mu is not replaced by a Greek letter.
        QTest::newRow("inline maths in parentheses")
                << "bibtex" << bib("title = {Mass \\(\\mu\\) here}")
                << QStringList {"title=Mass \\(\\mu\\) here"} << QStringList();
        // The empty name between the two words "and" is dropped and does not become a third author
        // without parts.
        QTest::newRow("and and")
                << "bibtex" << bib("author = {Lee, Ann and and Ek, Bo}")
                << QStringList {"authors=Ann/Lee|Bo/Ek"} << QStringList();
        // Braces around the whole name keep its blanks and make it one part, while the name next
        // to it is split as usual. The editor has braces only around its accent; the row states no
        // expected value for it, so it is covered by the fixed-point check alone.
        QTest::newRow("braced name of several words")
                << "bibtex"
                << bib("author = {{National institute of health} and Lee, Ann},\n"
                       "editor = {Agence bibliographique de l'enseignement sup{\\'{e}}rieur}")
                << QStringList {"authors=National institute of health|Ann/Lee"} << QStringList();
        // A braced group counts as one word when a name is split. In the first name the group
        // holds the given part, in the second "de la" stays one part between "Ann" and "Lee".
        QTest::newRow("braced given names")
                << "bibtex" << bib("author = {{W.M.P. van der} Aalst and Lee, Ann {de la}}")
                << QStringList {"authors=W.M.P. van der/Aalst|Ann/de la/Lee"} << QStringList();
        // The hyphen belongs to an identifier here, and the value has to stay as it is instead of
        // being read as a range.
        QTest::newRow("page id") << "bibtex" << bib("pages = {pages-1}")
                                 << QStringList {"pages=pages-1"} << QStringList();
        // BibTeX takes lower-case words before a surname for a particle such as "von". After the
        // comma they are given names, so "bo b." must still give the two parts bo and b. with the
        // surname Ek alone.
        QTest::newRow("lower-case given names")
                << "bibtex" << bib("author = {Smith, john and Ek, bo b.}")
                << QStringList {"authors=john/Smith|bo/b./Ek"} << QStringList();
        // A command the reader does not know is kept with its argument, so that nothing of the
        // name is lost; the next row shows one that is dropped.
        QTest::newRow("unknown command in a name")
                << "bibtex" << bib("author = {\\foo{Bar}, John}")
                << QStringList {"authors=John/\\foo{Bar}"} << QStringList();
        // \relax prints nothing in TeX, so only "Yu" is left of the braced group, without a
        // leading blank.
        QTest::newRow("relax in a name") << "bibtex" << bib("author = {{\\relax Yu}, Wei}")
                                         << QStringList {"authors=Wei/Yu"} << QStringList();
        // The same signs mean different things by field. In the title "--" and "---" become dashes
        // and "~" a no-break space; in pages "1--2" becomes a plain "1-2"; in a name the tie
        // separates two initials; and in a link "--" and "~" are part of the address and stay.
        QTest::newRow("dashes and ties")
                << "bibtex"
                << bib("title = {1990--2018, A---B, Fig.~3},\npages = {1--2},\n"
                       "author = {Knuth, D.~E.},\nurl = {https://example.org/a--b~c}")
                << QStringList {"title=1990\u20132018, A\u2014B, Fig.\u00a03", "pages=1-2",
                                "authors=D./E./Knuth", "urls=https://example.org/a--b~c"}
                << QStringList();
        // BibTeX splits names at ties as at blanks, but not inside braces.
        QTest::newRow("ties in a braced surname")
                << "bibtex" << bib("author = {{Scholia~in~Oppianum}}")
                << QStringList {"authors=Scholia\u00a0in\u00a0Oppianum"} << QStringList();
        // As with a surname, the tie inside the braces becomes a no-break space, while the blank
        // after the closing brace still separates the parts: {Ann~Marie} Lee gives two parts, not
        // three.
        QTest::newRow("ties in braced given names")
                << "bibtex" << bib("author = {{Ann~Marie} Lee and Ek, Bo {de~la}}")
                << QStringList {"authors=Ann\u00a0Marie/Lee|Bo/de\u00a0la/Ek"} << QStringList();
        // The empty group keeps the two hyphens from being a dash, so the title holds "--" itself.
        // Written back as a bare "--" it would read as U+2013 the next time, and a bare "~" as a
        // no-break space.
        QTest::newRow("dashes written apart")
                << "bibtex" << bib("title = {a-{}-b and c\\~{}d}")
                << QStringList {"title=a--b and c~d"} << QStringList();
        // In a chapter the A2 lines are the book's editors, one per line and in file order, and T2
        // is the book that holds the chapter.
        QTest::newRow("RIS A2 lines")
                << "ris"
                << QByteArray("TY  - CHAP\nTI  - Part\nAU  - Lee, Ann\nA2  - Ek, Bo\n"
                              "A2  - Wu, Tom\nT2  - The Book\nER  - \n")
                << QStringList {"editors=Bo/Ek|Tom/Wu", "publication=The Book"} << QStringList();
        // The comma at the end marks the name as a body's. It is not part of the held value, and
        // A1 and AU both feed the one list of authors.
        QTest::newRow("RIS corporate author")
                << "ris"
                << QByteArray("TY  - RPRT\nTI  - Report\nA1  - World Health Organization,\n"
                              "AU  - Lee, Ann\nER  - \n")
                << QStringList {"authors=World Health Organization|Ann/Lee"} << QStringList();
        QTest::newRow("EndNote XML corporate author")
                << "endnote"
                << QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\"?><xml><records><record>"
                              "<ref-type name=\"Report\">10</ref-type><contributors><authors>"
                              "<author>World Health Organization,</author><author>Lee, Ann"
                              "</author></authors></contributors></record></records></xml>")
                << QStringList {"authors=World Health Organization|Ann/Lee"} << QStringList();
        // Has three ways to put several names on one line. The first is pairs of surname and given
        // names; in the second each piece is a full name already, so it is not paired; the third
        // is pairs with one piece left over, which becomes a name of one part. A person who occurs
        // twice, such as Bo Ek, is kept twice.
        QTest::newRow("RIS A2 line of comma-joined names")
                << "ris"
                << QByteArray("TY  - CHAP\nTI  - Part\nA2  - Ek, Bo, Wu, Tom, Lee, Ann Marie\n"
                              "ED  - Ann Lee, Bo Ek, Tom Wu, Max Roe\n"
                              "A2  - Roe, M., Ek, B., Wu\nER  - \n")
                << QStringList {"editors=Bo/Ek|Tom/Wu|Ann/Marie/Lee|Ann/Lee|Bo/Ek|Tom/Wu|Max/Roe|"
                                "M./Roe|B./Ek|Wu"}
                << QStringList();
        // The held date is year, month and day joined by hyphens without leading zeros, so the
        // month 05 shows as 5.
        QTest::newRow("day of a biblatex date") << "bibtex" << bib("date = {2022-05-17}")
                                                << QStringList {"date=2022-5-17"} << QStringList();
        // Read from biblatex, written as BibTeX readers take it, and a fixed
        // point from there.
        QTest::newRow("biblatex journal, place and e-print")
                << "bibtex"
                << bib("journaltitle = {Journal of Things},\njournalsubtitle = {B},\n"
                       "location = {Oslo},\neprinttype = {arxiv},\neprintclass = {cs.DS},\n"
                       "eprint = {1008.2849v1}")
                << QStringList {"publication=Journal of Things: B", "city=Oslo"}
                << QStringList {"journaltitle", "location", "eprinttype"};
        // The type field says which degree the thesis was for. The document type is just Thesis,
        // so the absent "@phdthesis" makes sure that a master's thesis does not go out as a
        // doctoral one.
        QTest::newRow("biblatex thesis")
                << "bibtex"
                << QByteArray("@thesis{key1,\ntitle = {T},\ntype = {mathesis},\n"
                              "institution = {MIT}\n}\n")
                << QStringList {"type=Thesis", "institution=MIT"}
                << QStringList {"@thesis", "@phdthesis"};
        // Only the first day of the range is held. The written text must not have a "date ="
        // field, although the file that was read did.
        QTest::newRow("biblatex date range")
                << "bibtex" << bib("date = {2020-03-15/2020-04-02}")
                << QStringList {"date=2020-3-15"} << QStringList {"date ="};
        // A decade is not a year: the value reads as no date at all, with zero for each of the
        // three parts, and not as 199 or 1990.
        QTest::newRow("biblatex unspecified date")
                << "bibtex" << bib("date = {199X}") << QStringList {"date=0-0-0"} << QStringList();
        // Neither the set nor the data entry may become a record. The book comes last in the file
        // and still has to be the first record read, with the publisher taken over from the entry
        // its xdata field names.
        QTest::newRow("biblatex set and xdata")
                << "bibtex"
                << QByteArray("@set{s1,\nentryset = {key1}\n}\n@xdata{x1,\npublisher = {Pub}\n}\n"
                              "@book{key1,\ntitle = {One},\nxdata = {x1}\n}\n")
                << QStringList {"title=One", "publisher=Pub"} << QStringList {"No Title"};
        // The link text replaces the command, and its address is left out of the title. The double
        // blank in the last column is searched for in the whole written text, so this row would
        // also fail if the writer indented its fields by two blanks.
        QTest::newRow("\\href with a blank between its arguments")
                << "bibtex" << bib("title = {See \\href{http://x.org/a} {the site} now}")
                << QStringList {"title=See the site now"} << QStringList {"  "};
        // A blank, then a control space, then the parenthesis: the blanks around the command have
        // to fold into one.
        QTest::newRow("control space after a brace")
                << "bibtex" << bib("title = {{ABC} \\ (2nd ed.)}")
                << QStringList {"title=ABC (2nd ed.)"} << QStringList {"  "};
        // The subtitle is joined to the title with a colon, the annotation becomes the note, and
        // the article id takes the place of the pages. Since they are held in those places, the
        // old field names must not show up in the output.
        QTest::newRow("biblatex fields without a place of their own")
                << "bibtex"
                << bib("title = {Main},\nsubtitle = {Sub},\nannotation = {Good.},\n"
                       "eid = {e12},\nlanguage = {english}")
                << QStringList {"title=Main: Sub", "pages=e12", "note=Good."}
                << QStringList {"subtitle", "eid"};
        // The name is given as keys and values. The patronymic has no place among the parts of a
        // person, so the author as written goes to the note as well, and the text there contains
        // equals signs, which the splitting in shapes() allows for.
        QTest::newRow("biblatex name with a part of its own")
                << "bibtex"
                << bib("author = {given=Kebede, patronymic=Daniel, family=Demeke}")
                << QStringList {"authors=Kebede/Demeke",
                                "note=Author as written: given=Kebede, patronymic=Daniel, "
                                "family=Demeke"}
                << QStringList {"author = {given="};
        // Lines without a tag continue the KW tag, and here each is a keyword of its own. The
        // absent text shows the mistake to avoid, which is joining them into one with blanks.
        QTest::newRow("RIS keywords on the lines of one tag")
                << "ris" << QByteArray("TY  - JOUR\nTI  - T\nKW  - kw1\nkw2\nkw3\nER  - \n")
                << QStringList {"keywords=kw1|kw2|kw3"} << QStringList {"kw1 kw2"};
        // An empty expected value is a check too: "city=" demands that the part after the comma is
        // not taken for a place. The address goes to the note under a label.
        QTest::newRow("RIS author address")
                << "ris" << QByteArray("TY  - JOUR\nTI  - T\nAD  - MIT, Cambridge\nER  - \n")
                << QStringList {"city=", "note=Author address: MIT, Cambridge"} << QStringList();
        // The pieces contain blanks, as the full names in the ED line of an earlier row do, yet
        // these alternate between surname and given names. Reading each piece as a full name would
        // make four authors out of two.
        QTest::newRow("RIS list of pairs")
                << "ris"
                << QByteArray("TY  - JOUR\nTI  - T\nAU  - De la Cruz, Maria Elena, Van Dyke, "
                              "John Paul\nER  - \n")
                << QStringList {"authors=Maria/Elena/De la Cruz|John/Paul/Van Dyke"}
                << QStringList();
        // An accession number of another database must not end up as a PubMed id, so pmid stays 0.
        // Both values go to the note, each on its own labelled line.
        QTest::newRow("EndNote XML custom fields and accession number")
                << "endnote"
                << QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\"?><xml><records><record>"
                              "<ref-type name=\"Journal Article\">17</ref-type>"
                              "<titles><title>T</title></titles>"
                              "<accession-num>WOS:000123</accession-num>"
                              "<custom2>PMC1234567</custom2></record></records></xml>")
                << QStringList {"pmid=0", "note=Accession number: WOS:000123\nCustom 2: PMC1234567"}
                << QStringList();
        QTest::newRow("link in \\url")
                << "bibtex" << bib("howpublished = {\\url{http://x.org/~user/a--b_c}}")
                << QStringList {"medium=http://x.org/~user/a--b_c"} << QStringList();
        QTest::newRow("RIS day") << "ris" << QByteArray("TY  - JOUR\nPY  - 2001/02/03\nER  - \n")
                                 << QStringList {"date=2001-2-3"} << QStringList();
        // Lines before the first TY belong to no record. If they made one, its title "Stray" would
        // be the first read.
        QTest::newRow("RIS stray lines before the first record")
                << "ris"
                << QByteArray("TI  - Stray\nPY  - 1999\n\nTY  - JOUR\nTI  - Real\nER  - \n")
                << QStringList {"title=Real"} << QStringList();
        // The entities are decoded on reading and have to be encoded again on writing. The note
        // has a "<" and a line break; it is not among the expected fields, but the fixed-point
        // check compares it.
        QTest::newRow("EndNote XML note and links")
                << "endnote"
                << QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\"?><xml><records><record>"
                              "<ref-type name=\"Journal Article\">17</ref-type>"
                              "<titles><title>One &amp; two</title></titles>"
                              "<notes>a &lt; b\nsecond</notes>"
                              "<urls><related-urls><url>https://example.org/x</url>"
                              "</related-urls></urls></record></records></xml>")
                << QStringList {"title=One & two", "urls=https://example.org/x"}
                << QStringList();
        // The first editor has too many commas to be a person and stays whole as one part. "Lee,
        // Ann, Jr." has a suffix after its second comma, which is held with the family name as
        // "Lee Jr.".
        QTest::newRow("EndNote XML author of many commas")
                << "endnote"
                << QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\"?><xml><records><record>"
                              "<ref-type name=\"Book\">1</ref-type><contributors>"
                              "<secondary-authors><author>(Beloit College, WI, USA), Paul J. "
                              "Campbell, 700 College St.</author><author>Lee, Ann, Jr.</author>"
                              "</secondary-authors></contributors></record></records></xml>")
                << QStringList {"editors=(Beloit College, WI, USA), Paul J. Campbell, 700 College "
                                "St.|Ann/Lee Jr."}
                << QStringList();
        // An XML parser turns a raw carriage return into a line feed, so it survives only as a
        // character reference. The values therefore keep the character after reading, while the
        // written bytes must not contain a raw one.
        QTest::newRow("EndNote XML carriage returns")
                << "endnote"
                << QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\"?><xml><records><record>"
                              "<ref-type name=\"Journal Article\">17</ref-type>"
                              "<titles><title>One&#xD;two</title></titles>"
                              "<periodical><full-title>Journal&#13;&#10;of Things</full-title>"
                              "</periodical><keywords><keyword>k&#xD;w</keyword></keywords>"
                              "<pub-location>Paris&#xD;</pub-location>"
                              "</record></records></xml>")
                << QStringList {"title=One\rtwo", "publication=Journal\r\nof Things",
                                "keywords=k\rw", "city=Paris\r"}
                << QStringList {"\r"};
        // The month and day come without a year, which has to be taken from the year element next
        // to them.
        QTest::newRow("EndNote XML month and day as EndNote writes them")
                << "endnote"
                << QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\"?><xml><records><record>"
                              "<ref-type name=\"Journal Article\">17</ref-type>"
                              "<dates><year>2001</year><pub-dates><date>Mar 15</date>"
                              "</pub-dates></dates></record></records></xml>")
                << QStringList {"date=2001-3-15"} << QStringList();
        // Here the date element repeats the year, and the result is still one date with its month
        // and day.
        QTest::newRow("EndNote XML month and day")
                << "endnote"
                << QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\"?><xml><records><record>"
                              "<ref-type name=\"Journal Article\">17</ref-type>"
                              "<dates><year>2001</year><pub-dates><date>2001-02-03</date>"
                              "</pub-dates></dates></record></records></xml>")
                << QStringList {"date=2001-2-3"} << QStringList();
    }

    void shapes()
    {
        QFETCH(QString, format);
        QFETCH(QByteArray, file);
        QFETCH(QStringList, fields);
        QFETCH(QStringList, absent);
        const QList<Document::Pointer> read = imported(format, file);
        // Only asks for at least one record: the expected fields are those of the first, and a
        // row's file may hold more entries than that.
        QVERIFY(!read.isEmpty());
        for (const QString &check : fields) {
            // Splits at the first equals sign, so a value may contain more of them: "note=Author
            // as written: given=..." has the name "note" and everything after it as the value.
            const int equals = check.indexOf(QLatin1Char('='));
            const QString name = check.left(equals);
            // A note by its text, whatever markup holds it.
            const QString value = name == QLatin1String("note")
                    ? NoteFormatter::noteToPlainText(
                            read.at(0)->fieldValue<QString>(DocumentEnums::NoteField))
                    : documentFieldText(read.at(0), name);
            QCOMPARE(value, check.mid(equals + 1));
        }
        const QString written = QString::fromUtf8(exported(format, read));
        for (const QString &text : absent)
            QVERIFY2(!written.contains(text), qPrintable(written));
        // The row's file is imported anew in there, so this step does not depend on the documents
        // read above. The row's name labels its messages.
        checkFixedPoint(format, file, QString::fromLatin1(QTest::currentDataTag()));
    }

    // Each shape's values, as its first reading holds them, come back the
    // same over three passes of its format and through another format:
    // none grows, moves to another field or comes twice.
    void valuesHoldOverPassesAndFormats_data()
    {
        // These rows differ from the ones above in two ways: they list no absent texts, and each
        // file has to give exactly one record.
        QTest::addColumn<QString>("format");
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QStringList>("fields");
        // Adds a title so that a row states only the lines it is about. The closing ER tag follows
        // those lines directly, so they must end with a line feed, or the tag would become part of
        // the last value.
        const auto ris = [](const QByteArray &type, const QByteArray &lines) {
            return "TY  - " + type + "\nT1  - T\n" + lines + "ER  - \n";
        };
        // The blank lines inside the U3 value are part of it. The address that follows has to
        // start a labelled line of its own and must not be swallowed by that value.
        QTest::newRow("RIS value with blank lines before an address")
                << "ris"
                << ris("JOUR",
                       "U3  - Cited By :9\n\nExport Date: 5 May 2020\n\nArticle\nAD  - Dept X\n")
                << QStringList {"note=User 3: Cited By :9\n\nExport Date: 5 May "
                                "2020\n\nArticle\nAuthor address: Dept X"};
        QTest::newRow("RIS note, then a value with blank lines")
                << "ris"
                << ris("JOUR", "N1  - Read twice\nU3  - Cited By :9\n\nArticle\nAD  - Dept X\n")
                << QStringList {"note=Read twice\n\nUser 3: Cited By :9\n\nArticle\nAuthor "
                                "address: Dept X"};
        // The middle lines look like the labelled lines that the reader writes into a note itself.
        // They belong to the note's text and must stay in place, not move to fields of those
        // names.
        QTest::newRow("RIS note of one paragraph with labelled lines")
                << "ris"
                << ris("JOUR", "N1  - First line\nSection: 3\nCaption: Figure 2\nLast line\n")
                << QStringList {"note=First line\nSection: 3\nCaption: Figure 2\nLast line"};
        // An indented line continues the keyword above it and is joined by one blank, unlike the
        // unindented lines in shapes_data(), which are keywords of their own. The expected
        // keywords are sorted and not in file order, so "Humans" comes first.
        QTest::newRow("RIS keyword wrapped on an indented line")
                << "ris"
                << ris("JOUR", "KW  - Randomized Controlled Trials as\n      Topic\nKW  - Humans\n")
                << QStringList {"keywords=Humans|Randomized Controlled Trials as Topic"};
        // A comma does not separate keywords in RIS, where each has its own line. Going through
        // BibTeX, which does separate them by commas, it must still come back as one.
        QTest::newRow("RIS keyword holding a comma")
                << "ris" << ris("JOUR", "KW  - Trials, Randomized\nKW  - Humans\n")
                << QStringList {"keywords=Humans|Trials, Randomized"};
        // Braces protect the comma within the first keyword, and the other commas separate, with
        // or without a blank after them. "café" sorts last because capitals come before small
        // letters.
        QTest::newRow("BibTeX braced keyword holding a comma")
                << "bibtex"
                << QByteArray("@article{K,\ntitle = {T},\nkeywords = {{Trials, Randomized}, "
                              "Humans,caf\\'e}\n}\n")
                << QStringList {"keywords=Humans|Trials, Randomized|café"};
        QTest::newRow("RIS page range with LaTeX's dash")
                << "ris" << ris("JOUR", "SP  - S43--S55\n") << QStringList {"pages=S43-S55"};
        // The page ids contain hyphens, so a hyphen between them would leave it unclear where the
        // range is divided. The held value therefore has an en dash there, while S43--S55 in the
        // row above is held with a plain hyphen.
        QTest::newRow("RIS page ids with hyphens and LaTeX's dash")
                << "ris" << ris("JOUR", "SP  - M-1--M-4\n")
                << QStringList {QString::fromUtf8("pages=M-1\u2013M-4")};
        QTest::newRow("BibTeX page range of ids")
                << "bibtex" << QByteArray("@article{K,\ntitle = {T},\npages = {S43--S55}\n}\n")
                << QStringList {QString::fromUtf8("pages=S43\u2013S55")};
        // The empty note is part of the check: the translator has a field of its own and must not
        // be repeated as a labelled line in the note.
        QTest::newRow("RIS translator")
                << "ris" << ris("BOOK", "AU  - Roe, Max\nA4  - Doe, Jane\n")
                << QStringList {"authors=Max/Roe", "translators=Jane/Doe", "note="};
        QTest::newRow("BibTeX translator")
                << "bibtex"
                << QByteArray("@book{K,\nauthor = {Roe, Max},\ntitle = {T},\ntranslator = {Doe, "
                              "Jane}\n}\n")
                << QStringList {"authors=Max/Roe", "translators=Jane/Doe"};
        QTest::newRow("EndNote XML translator")
                << "endnote"
                << QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\"?><xml><records><record>"
                              "<ref-type name=\"Book\">6</ref-type><contributors><authors>"
                              "<author>Roe, Max</author></authors><translated-authors><author>"
                              "Doe, Jane</author></translated-authors></contributors><titles>"
                              "<title>T</title></titles></record></records></xml>")
                << QStringList {"authors=Max/Roe", "translators=Jane/Doe"};
        // Puts several of the shapes into one record, to show that they do not disturb each other.
        // In the note the labelled lines come first and the written note after them, with its own
        // "Section: 3" line left alone.
        QTest::newRow("EndNote XML record of these shapes")
                << "endnote"
                << QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\"?><xml><records><record>"
                              "<ref-type name=\"Book\">6</ref-type><contributors><authors>"
                              "<author>Roe, Max</author></authors><translated-authors><author>"
                              "Doe, Jane</author></translated-authors></contributors>"
                              "<auth-address>Dept X</auth-address><titles><title>T</title>"
                              "</titles><pages>S43-S55</pages><keywords><keyword>Trials, "
                              "Randomized</keyword><keyword>Humans</keyword></keywords>"
                              "<custom3>Cited By :9</custom3><notes>Read twice\n\nSection: 3"
                              "</notes></record></records></xml>")
                << QStringList {"translators=Jane/Doe", "pages=S43-S55",
                                "keywords=Humans|Trials, Randomized",
                                "note=Author address: Dept X\nCustom 3: Cited By :9\nRead "
                                "twice\n\nSection: 3"};
    }

    void valuesHoldOverPassesAndFormats()
    {
        QFETCH(QString, format);
        QFETCH(QByteArray, file);
        QFETCH(QStringList, fields);
        // Returns its findings as a list because QVERIFY2 ends the function it stands in with a
        // bare return, which cannot compile in a lambda that returns a value. The path tells at
        // which step the values were off.
        const auto differing = [&fields](const QList<Document::Pointer> &documents,
                                         const QString &path) {
            // Covers a lost record as well as a doubled one, and makes the access to the first
            // document below valid.
            if (documents.size() != 1)
                return QStringList {
                        QStringLiteral("%1: %2 records").arg(path).arg(documents.size())};
            QStringList differences;
            for (const QString &check : fields) {
                const int equals = check.indexOf(QLatin1Char('='));
                const QString value = documentFieldPlainText(documents.at(0), check.left(equals));
                if (value != check.mid(equals + 1))
                    differences.append(QStringLiteral("%1: %2 is \"%3\"")
                                               .arg(path, check.left(equals), value));
            }
            return differences;
        };
        const QList<Document::Pointer> read = imported(format, file);
        // Checks the first reading by itself, so that a fault in the reader is not reported as one
        // of the writing that follows.
        QStringList differences = differing(read, QStringLiteral("read"));
        QVERIFY2(differences.isEmpty(), qPrintable(differences.join(QLatin1Char('\n'))));

        QList<Document::Pointer> current = read;
        QByteArray previous;
        // Each pass writes what the pass before has read, so a value that grows by one line per
        // pass is caught even if a single pass looks right.
        for (int pass = 1; pass <= 3; ++pass) {
            const QByteArray text = exported(format, current);
            current = imported(format, text);
            const QString name = QStringLiteral("%1 pass %2").arg(format).arg(pass);
            // Both comparisons go back to the first reading and not to the previous pass, so small
            // changes cannot add up unnoticed. The second one covers fields that the row does not
            // list, such as one a value has moved to.
            differences = differing(current, name) + heldDifferences(read, current, name);
            QVERIFY2(differences.isEmpty(),
                     qPrintable(differences.join(QLatin1Char('\n')) + "\n" + text));
            // The first pass has no earlier text to compare with. From the second on, the text has
            // to equal the one before it byte for byte.
            QVERIFY2(pass == 1 || text == previous,
                     qPrintable(name + " changed the text, " + firstDifference(previous, text)));
            previous = text;
        }

        // BibTeX and EndNote XML take the way through RIS, and RIS the way through BibTeX, so the
        // other format is never the row's own.
        const QString other
                = format == QLatin1String("ris") ? QStringLiteral("bibtex") : QStringLiteral("ris");
        // Starts again from the first reading. The values are written and read in the other
        // format, then written and read in the row's own, and only the listed fields are compared
        // at the end, not all that the document holds.
        const QByteArray through = exported(other, read);
        const QByteArray back = exported(format, imported(other, through));
        differences = differing(imported(format, back), format + " > " + other + " > " + format);
        QVERIFY2(differences.isEmpty(),
                 qPrintable(differences.join(QLatin1Char('\n')) + "\n" + through + "\n" + back));
    }

    // BibTeX's and biblatex's entry types, and a few other tools'.
    static QStringList bibtexEntryTypes()
    {
        return {"article",      "book",           "booklet",     "conference",     "inbook",
                "incollection", "inproceedings",  "manual",      "mastersthesis",  "misc",
                "phdthesis",    "proceedings",    "techreport",  "unpublished",    "online",
                "www",          "electronic",     "patent",      "thesis",         "report",
                "collection",   "mvcollection",   "mvbook",      "reference",      "mvreference",
                "bookinbook",   "suppbook",       "inreference", "suppcollection", "mvproceedings",
                "periodical",   "suppperiodical", "dataset",     "software",       "artwork",
                "audio",        "image",          "movie",       "music",          "performance",
                "video",        "letter",         "review",      "standard",       "jurisdiction",
                "legislation",  "legal",          "commentary"};
    }

    // Every document type an entry reads as is written as an entry type
    // that reads as it again, and the text is a fixed point.
    void everyEntryTypeReadsBackAsItsType_data()
    {
        // The entry type is the row's name too, so a failure names it directly.
        QTest::addColumn<QString>("entryType");
        for (const QString &type : bibtexEntryTypes())
            QTest::newRow(qPrintable(type)) << type;
    }

    void everyEntryTypeReadsBackAsItsType()
    {
        QFETCH(QString, entryType);
        const QByteArray file = "@" + entryType.toUtf8()
                + "{key1,\n title = {Title},\n author = {Lee, Ann},\n year = {2020}\n}\n";
        // The text is the same for all types, even where a type usually has other fields, so that
        // only the entry type decides what is read.
        const QList<Document::Pointer> read = imported(QStringLiteral("bibtex"), file);
        QCOMPARE(read.size(), 1);
        const QByteArray first = exported(QStringLiteral("bibtex"), read);
        const QList<Document::Pointer> again = imported(QStringLiteral("bibtex"), first);
        QCOMPARE(again.size(), 1);
        // The type is compared with what the first reading gave and not with a fixed table. An
        // entry type that reads as some general document type passes as long as the written entry
        // reads as that same type.
        QVERIFY2(again.at(0)->type() == read.at(0)->type(), first.constData());
        checkFixedPoint(QStringLiteral("bibtex"), file, entryType);
    }

    // The same from the library: a document of a type the reader gives,
    // whatever its origin, comes back as that type.
    void everyTypeTheReaderGivesComesBack()
    {
        // Several entry types can read as one document type; the set keeps each type once, so it
        // is tested once.
        QSet<int> given;
        for (const QString &entryType : bibtexEntryTypes())
            given.insert(BibtexImportPlugin::bibtexToDocumentType(entryType));
        // The const view keeps the loop from detaching the shared container, which a range-based
        // loop over a non-const Qt container can do.
        for (const int type : qAsConst(given)) {
            const Document::Pointer document = Document::create();
            document->setType(DocumentEnums::Type(type));
            document->setFieldValue(DocumentEnums::TitleField, QStringLiteral("Title"));
            m_library->add(document);
            // The document was never read from a file, so the writer cannot lean on anything that
            // an import might have left on it.
            const QByteArray text = exported(QStringLiteral("bibtex"), {document});
            const QList<Document::Pointer> read = imported(QStringLiteral("bibtex"), text);
            QCOMPARE(read.size(), 1);
            QVERIFY2(read.at(0)->type() == type, text.constData());
        }
    }

    // A body's name is one part; written as people are, it would come back
    // as a person with given names.
    void corporateAuthorStaysWhole_data()
    {
        // The second column is text that the export must contain, in the form in which the format
        // marks a body's name.
        QTest::addColumn<QString>("format");
        QTest::addColumn<QString>("written");
        // How a one-part name that holds commas reads back.
        QTest::addColumn<QString>("withCommas");
        QTest::newRow("ris") << "ris"
                             << "A1  - World Health Organization,\n"
                             << "Buynak, William, Chyron Corp";
        QTest::newRow("endnote") << "endnote"
                                 << "<author>World Health Organization,</author>"
                                 << "Buynak, William, Chyron Corp";
        // The closing brace directly after the name shows that the name has braces of its own,
        // because more authors follow it in the field.
        QTest::newRow("bibtex") << "bibtex"
                                << "{World Health Organization}"
                                << "Buynak, William, Chyron Corp";
    }

    void corporateAuthorStaysWhole()
    {
        QFETCH(QString, format);
        QFETCH(QString, written);
        QFETCH(QString, withCommas);
        const Document::Pointer document = Document::create();
        document->setType(DocumentEnums::Report);
        document->setFieldValue(DocumentEnums::CitationKeyField, QStringLiteral("WHO2020"));
        document->setFieldValue(DocumentEnums::TitleField, QStringLiteral("Report"));
        // One list holds three cases: a body of several words, a single word and a person in two
        // parts. The marking has to be decided for each name, not for the whole list.
        document->setFieldValue(
                DocumentEnums::AuthorsField,
                QVariant::fromValue(QList<QStringList> {
                        {"World Health Organization"}, {"Aristotle"}, {"Ann", "Lee"}}));
        document->setFieldValue(
                DocumentEnums::EditorsField,
                QVariant::fromValue(QList<QStringList> {{"Centre for Disease Control"}}));
        m_library->add(document);

        const QByteArray text = exported(format, {document});
        QVERIFY2(QString::fromUtf8(text).contains(written), text.constData());
        // A one-word name reads back whole as it is.
        QVERIFY2(!text.contains("Aristotle,"), text.constData());
        const QList<Document::Pointer> read = imported(format, text);
        QCOMPARE(read.size(), 1);
        QCOMPARE(documentFieldText(read.at(0), QStringLiteral("authors")),
                 QStringLiteral("World Health Organization|Aristotle|Ann/Lee"));
        // The editors take the same check, as they are written to another tag or element than the
        // authors.
        QCOMPARE(documentFieldText(read.at(0), QStringLiteral("editors")),
                 QStringLiteral("Centre for Disease Control"));
        // Here the very first text has to be stable already, because the document holds nothing
        // that a reading would change.
        QCOMPARE(exported(format, read), text);

        // A part that holds commas goes out braced, and reads back whole.
        document->setFieldValue(
                DocumentEnums::AuthorsField,
                QVariant::fromValue(QList<QStringList> {{"Buynak, William, Chyron Corp"}}));
        // Uses the same document again with only its authors replaced; the editor from above is
        // still there.
        const QByteArray first = exported(format, {document});
        const QList<Document::Pointer> again = imported(format, first);
        QCOMPARE(again.size(), 1);
        QCOMPARE(documentFieldText(again.at(0), QStringLiteral("authors")), withCommas);
        // The comparison starts from the second text and leaves the first one free to differ from
        // it; what was read back must be stable from then on.
        const QByteArray second = exported(format, again);
        QCOMPARE(exported(format, imported(format, second)), second);
    }

    // RIS and EndNote have no braces: a body's name that holds commas ends
    // with the comma that marks a body there, as their own tools write it.
    void corporateNameWithCommasAsTheFormatMarksIt_data()
    {
        QTest::addColumn<QString>("format");
        QTest::addColumn<QString>("written");
        // The comma inside the name is part of it, and only the one at the end is the mark. The
        // BibTeX form is covered by the test above, so it has no row here.
        QTest::newRow("ris") << "ris"
                             << "A1  - Ministry of Health, Labour and Welfare,\n";
        QTest::newRow("endnote") << "endnote"
                                 << "<author>Ministry of Health, Labour and Welfare,</author>";
    }

    void corporateNameWithCommasAsTheFormatMarksIt()
    {
        QFETCH(QString, format);
        QFETCH(QString, written);
        const Document::Pointer document = Document::create();
        document->setType(DocumentEnums::Report);
        document->setFieldValue(DocumentEnums::TitleField, QStringLiteral("Report"));
        // A person follows the body, which makes sure that the commas of the first name do not
        // pull parts of the second into it.
        document->setFieldValue(
                DocumentEnums::AuthorsField,
                QVariant::fromValue(QList<QStringList> {{"Ministry of Health, Labour and Welfare"},
                                                        {"Ann", "Lee"}}));
        m_library->add(document);
        const QByteArray text = exported(format, {document});
        QVERIFY2(QString::fromUtf8(text).contains(written), text.constData());
        // Braces would be read as ordinary characters in these two formats and become part of the
        // name.
        QVERIFY2(!text.contains("{Ministry"), text.constData());
        const QList<Document::Pointer> read = imported(format, text);
        QCOMPARE(read.size(), 1);
        QCOMPARE(documentFieldText(read.at(0), QStringLiteral("authors")),
                 QStringLiteral("Ministry of Health, Labour and Welfare|Ann/Lee"));
        QCOMPARE(exported(format, read), text);
    }

    // A link kept outside the document's links (a BibTeX "howpublished")
    // goes out in the formats that have a place for links.
    void everyLinkGoesOut_data()
    {
        // The BibTeX row looks for the bare address, so it does not matter in which field the link
        // is written; the other two rows also require the right tag or element.
        QTest::addColumn<QString>("format");
        QTest::addColumn<QString>("written");
        QTest::newRow("ris") << "ris" << "UR  - https://example.org/data";
        QTest::newRow("endnote") << "endnote" << "<url>https://example.org/data</url>";
        QTest::newRow("bibtex") << "bibtex" << "https://example.org/data";
    }

    void everyLinkGoesOut()
    {
        QFETCH(QString, format);
        QFETCH(QString, written);
        // The source is read as BibTeX in all three rows, and only the format written afterwards
        // changes.
        const QList<Document::Pointer> read = imported(
                QStringLiteral("bibtex"),
                "@misc{data1,\n title = {Data},\n"
                " howpublished = {\\url{https://example.org/data}}\n}\n");
        QCOMPARE(read.size(), 1);
        const QString text = QString::fromUtf8(exported(format, read));
        QVERIFY2(text.contains(written), qPrintable(text));
    }

    // The BibTeX files the machine has (TeX Live's among them), and the RIS
    // and EndNote XML files written from what they hold, each a fixed point
    // after one pass: the text written again is the same, and what its
    // reading holds the next reading holds too. Within a time budget, as
    // there may be many.
    void filesOnThisMachine_data() { addFormatRows(); }

    void filesOnThisMachine()
    {
        QFETCH(QString, format);
        QStringList paths;
        QDirIterator files(QStringLiteral("/usr/share"), {QStringLiteral("*.bib")}, QDir::Files,
                           QDirIterator::Subdirectories);
        while (files.hasNext())
            paths.append(files.next());
        // A machine without such files skips the row, as there is nothing to compare.
        if (paths.isEmpty())
            QSKIP("no BibTeX files under /usr/share");
        // The iterator gives no fixed order. Sorted, the time budget cuts the list at its end, so
        // repeated runs begin with the same files.
        paths.sort();
        QElapsedTimer budget;
        budget.start();
        int checked = 0;
        QStringList changed;
        for (const QString &path : qAsConst(paths)) {
            // The budget is 60 seconds for each format, since the timer starts anew in every row.
            // It is looked at between files only, so a file that has been started is finished even
            // if that takes longer.
            if (budget.elapsed() > 60000)
                break;
            QFile file(path);
            // Files over 2 MiB (2097152 bytes) and files that cannot be opened are passed over.
            // They do not count as checked, so the number reported below can be smaller than the
            // number of files found.
            if (file.size() > 2 * 1024 * 1024 || !file.open(QIODevice::ReadOnly))
                continue;
            QByteArray bytes = file.readAll();
            // For RIS and EndNote XML the test's input is made from the BibTeX file, so what the
            // conversion itself drops is not counted as a change.
            if (format != QLatin1String("bibtex"))
                bytes = exported(format, imported(QStringLiteral("bibtex"), bytes));
            const QByteArray first = exported(format, imported(format, bytes));
            // The comparison begins with the reading of the first text, not of the file. Files
            // found on a machine may use forms that the first pass rewrites, and only what comes
            // after that pass has to stay the same.
            const QList<Document::Pointer> again = imported(format, first);
            const QByteArray second = exported(format, again);
            const QList<Document::Pointer> third = imported(format, second);
            ++checked;
            if (first != second)
                changed.append(path + QLatin1String(": ") + firstDifference(first, second));
            // Appends the whole list, which is empty when nothing changed. Differences are
            // gathered over all files, so one run shows every file that fails.
            changed.append(heldDifferences(again, third, path));
        }
        // Reports how far the budget reached, so a passing run on a machine with many files is not
        // mistaken for a complete one.
        qInfo("%d of %d files checked", checked, int(paths.size()));
        QVERIFY2(changed.isEmpty(), qPrintable(changed.join(QLatin1Char('\n'))));
    }
};

CORVANTA_TEST_CLASS(ExportFormatsFixedPointTest)

#include "tst_ExportFormatsFixedPoint.moc"
