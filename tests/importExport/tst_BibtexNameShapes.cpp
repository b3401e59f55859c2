/*
 * Checks how author names survive the BibTeX export, mostly from one table of name shapes. The
 * shapes are imported from an entry or built by hand, then exported together into a shared
 * names.bib. Three outside readers, classic bibtex, biber and pybtex, parse that file, and their
 * answers are brought to one "first|von|last|jr" text and compared with the table. Two further
 * tests stay within the program's own import and export: one varies the names beside a fixed parts
 * field, the other repeats the round trip three times. The shared export needs the open library,
 * so the setup of the test case comes first.
 */
#include "common/TestRegistry.h"
#include "importExport/DocumentFieldText.h"
#include "importExport/FormatExport.h"
#include "importExport/OpenTestLibrary.h"

#include "citationFormat/DocumentToCiteprocJson.h"
#include "importExport/BibtexTextDecoder.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QXmlStreamReader>
#include <QtTest>

#include <cstring>
#include <iterator>

namespace {

// A name as another program (or an older export) writes it in "author",
// with a second person after it, or as typed: "typed:" and the person.
struct NameShape
{
    // Names the data row in threePasses and opens the message when a reader disagrees, so it has
    // to tell the shapes apart.
    const char *name;
    // Goes into the author field unescaped, so it must be valid BibTeX there. After "typed:" the
    // rest is split at "/" instead, and no BibTeX is read for it.
    const char *written;
    // Given names then family name by "/", people by "|".
    const char *people;
    // What a BibTeX reader takes from the export for the first person:
    // "first|von|last|jr".
    const char *reading;
    // The first person's parts: "family|given|particle|dropping|suffix";
    // empty where the person is sent whole.
    const char *parts;
};

// A row's position is its citation key, e0, e1 and so on. Some rows share their people text and
// differ only in the parts: "{Smith Jr.}, John" and "Smith, Jr., John" both give "John/Smith Jr.",
// but only the second has a suffix of its own. The reading and the parts can differ too: BibTeX
// takes only lower-case words as von, so "La" lands in the last name there, while the parts still
// hold it as a particle.
const NameShape nameShapes[] = {
        {"plain", "Smith, John", "John/Smith", "John||Smith|", "Smith|John|||"},
        {"suffix typed after the family", "typed:John/Smith Jr.", "John/Smith Jr.",
         "John||Smith|Jr.", "Smith|John|||Jr."},
        {"particle typed", "typed:Ludwig/van Beethoven", "Ludwig/van Beethoven",
         "Ludwig|van|Beethoven|", "Beethoven|Ludwig|van||"},
        {"particle typed among the given names", "typed:Ludwig/van/Beethoven",
         "Ludwig/van/Beethoven", "Ludwig|van|Beethoven|", "Beethoven|Ludwig||van|"},
        {"suffix in a braced family", "{Smith Jr.}, John", "John/Smith Jr.", "John||Smith Jr.|",
         "Smith Jr.|John|||"},
        {"suffix after the family", "Smith, Jr., John", "John/Smith Jr.", "John||Smith|Jr.",
         "Smith|John|||Jr."},
        {"numeral suffix", "King, III, Martin Luther", "Martin/Luther/King III",
         "Martin Luther||King|III", "King|Martin Luther|||III"},
        {"suffix of its own", "family=Doe, given=John, suffix=Esq.", "John/Doe Esq.",
         "John||Doe|Esq.", "Doe|John|||Esq."},
        {"lower-case particle", "van Gogh, Vincent", "Vincent/van Gogh", "Vincent|van|Gogh|",
         "Gogh|Vincent|van||"},
        {"capitalised particle", "family=Fontaine, given=Jean, prefix=La, useprefix=true",
         "Jean/La Fontaine", "Jean||La Fontaine|", "Fontaine|Jean|La||"},
        {"dropping particle", "family=Mare, given=Walter, prefix=De, useprefix=false",
         "Walter/De/Mare", "Walter De||Mare|", "Mare|Walter||De|"},
        {"lower-case dropping particle",
         "family=Beethoven, given=Ludwig, prefix=van, useprefix=false", "Ludwig/van/Beethoven",
         "Ludwig|van|Beethoven|", "Beethoven|Ludwig||van|"},
        {"particle after the given names", "Eickstedt, Klaus-Valtin von",
         "Klaus-Valtin/von/Eickstedt", "Klaus-Valtin von||Eickstedt|",
         "Eickstedt|Klaus-Valtin von|||"},
        {"given names alone", "given=Madonna", "Madonna", "||Madonna|", "|Madonna|||"},
        {"family name kept whole", "family={van Gogh}, given=Theo", "Theo/van Gogh",
         "Theo||van Gogh|", "van Gogh|Theo|||"},
        {"particle and suffix", "family=Juan, given=Ura Ru, prefix=von, useprefix=true, suffix=Sr",
         "Ura/Ru/von Juan Sr", "Ura Ru|von|Juan|Sr", "Juan|Ura Ru|von||Sr"},
        {"keyed part with a braced comma",
         "given=Anna, patronymic={Ivanovna, the elder}, family=Karenina", "Anna/Karenina",
         "Anna||Karenina|", "Karenina|Anna|||"},
        {"keyed family with a comma", "family={Smith, Jones}, given=Ann", "Ann/Smith, Jones",
         "Ann||Smith, Jones|", "Smith, Jones|Ann|||"},
        {"per-list option before the names",
         "useprefix=true and family=Poussin, given=Charles, prefix=de la", "Charles/de la Poussin",
         "Charles|de la|Poussin|", "Poussin|Charles|de la||"},
        {"initials", "Tolkien, J. R. R.", "J./R./R./Tolkien", "J. R. R.||Tolkien|",
         "Tolkien|J. R. R.|||"},
        {"apostrophe particle", "d'Alembert, Jean", "Jean/d'Alembert", "Jean||d'Alembert|",
         "d'Alembert|Jean|||"},
        {"accents", "M{\\\"u}ller, J{\\\"o}rg", "Jörg/Müller", "Jörg||Müller|", "Müller|Jörg|||"},
        {"accents and a capitalised particle",
         "family=M{\\\"u}ller, given=J{\\\"o}rg, prefix=La, useprefix=true", "Jörg/La Müller",
         "Jörg||La Müller|", "Müller|Jörg|La||"},
        {"body's name", "{World Health Organization}", "World Health Organization",
         "||World Health Organization|", ""},
};

// Must stay the same person as the "Lee, Ann" that entryOf writes: this text both builds the typed
// documents and ends the expected people in threePasses.
const char secondPerson[] = "Ann/Lee";
// The same person as the outside readers return it, with von and jr empty.
const char secondReading[] = "Ann||Lee|";

// Marks shapes that skip the import; documentOf cuts off exactly this many characters before
// splitting the name.
const char typed[] = "typed:";

// The first shape at index 0 becomes an article e0 with the author field "Smith, John and Lee,
// Ann". The second author makes the " and " between names part of what is tested.
QByteArray entryOf(const NameShape &shape, int index)
{
    return QStringLiteral("@article{e%1, title = {Letters}, year = {2001}, author = {%2 and "
                          "Lee, Ann}}\n")
            .arg(index)
            .arg(QString::fromUtf8(shape.written))
            .toUtf8();
}

// The shape's document: read from its entry, or made with the typed person.
Document::Pointer documentOf(const NameShape &shape, int index)
{
    const QString written = QString::fromUtf8(shape.written);
    if (!written.startsWith(QLatin1String(typed))) {
        // Anything but exactly one imported entry gives a null pointer, which callers must check
        // before use.
        const QList<Document::Pointer> read = importedFromFormat("bibtex", entryOf(shape, index));
        return read.size() == 1 ? read.at(0) : Document::Pointer();
    }
    // The typed document carries the same key, title and year as an imported one, so both kinds go
    // through the same checks afterwards.
    const Document::Pointer document = Document::create();
    document->setType(DocumentEnums::JournalArticle);
    document->setFieldValue(DocumentEnums::CitationKeyField, QStringLiteral("e%1").arg(index));
    document->setFieldValue(DocumentEnums::TitleField, QStringLiteral("Letters"));
    document->setFieldValue(DocumentEnums::YearField, 2001);
    // One list of words for each person, the family name last. "Ludwig/van Beethoven" gives two
    // words with the particle inside the family name; "Ludwig/van/Beethoven" gives three with the
    // particle among the given names. The table expects different parts for the two.
    const QList<QStringList> people {written.mid(int(std::strlen(typed))).split(QLatin1Char('/')),
                                     QString::fromLatin1(secondPerson).split(QLatin1Char('/'))};
    document->setFieldValue(DocumentEnums::AuthorsField, QVariant::fromValue(people));
    return document;
}

QString peopleOf(const Document::Pointer &document)
{
    return documentFieldText(document, QStringLiteral("authors"));
}

// The parts the citation processor gets for each author.
QVariant partsOf(const Document::Pointer &document)
{
    return DocumentToCiteprocJson::convert(document, QStringLiteral("ITEM-1"), false)
            .value(QStringLiteral("author"));
}

// Gives the first author's parts in the order the table lists them, or an empty string for a name
// sent whole as "literal". A document without authors gives "||||" instead, because value(0) on an
// empty list yields an empty map, so the two cases stay distinct.
QString firstPersonParts(const Document::Pointer &document)
{
    const QVariantMap first = partsOf(document).toList().value(0).toMap();
    if (first.contains(QStringLiteral("literal")))
        return QString();
    QStringList parts;
    // The order of the keys is the format of NameShape::parts. A key that is absent adds an empty
    // string, so John Smith becomes "Smith|John|||" with its separators kept.
    for (const char *key :
         {"family", "given", "non-dropping-particle", "dropping-particle", "suffix"})
        parts.append(first.value(QLatin1String(key)).toString());
    return parts.join(QLatin1Char('|'));
}

// A reader's name part as text: the parts classic bibtex and pybtex give
// keep the LaTeX as written; braces and ties are how BibTeX groups.
QString readPart(QString part)
{
    // Decoding comes before the braces are removed, since M{\"u}ller without them would already be
    // different LaTeX from what the export wrote.
    part = BibtexTextDecoder::decode(part);
    part.remove(QLatin1Char('{')).remove(QLatin1Char('}'));
    part.replace(QLatin1Char('~'), QLatin1Char(' '));
    // Trims the ends and joins runs of white space, which also clears the spaces and line breaks
    // that readByBiber gathers between name parts.
    return part.simplified();
}

// The common form for the three outside readers: each hands over its parts in BibTeX's order, so
// one expected text serves them all. An empty part keeps its place, as in "John||Smith|".
QString reading(const QString &first, const QString &von, const QString &last, const QString &jr)
{
    return QStringList {readPart(first), readPart(von), readPart(last), readPart(jr)}.join(
            QLatin1Char('|'));
}

// Reads what reads the names: entry key to the readings of its authors.
using Readings = QHash<QString, QStringList>;

} // namespace

// Names of every shape as the BibTeX export writes them: read by the
// common BibTeX readers as ordinary BibTeX, read back whole by the import,
// and the same after any number of passes.
class BibtexNameShapesTest : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    // Path of the shared names.bib. It is empty until the export has succeeded and so doubles as
    // the sign that the work is done.
    QString m_exported;
    // Exports read the library's settings, as the user's do.
    QScopedPointer<OpenTestLibrary> m_library;

    // Every shape imported, then exported into one file.
    void exportAllShapes()
    {
        // Called before every test, so later calls return here and the readers all see the same
        // file.
        if (!m_exported.isEmpty())
            return;
        QList<Document::Pointer> documents;
        for (int i = 0; i < int(std::size(nameShapes)); ++i) {
            // The loop index becomes the citation key, by which compareReadings finds the shape
            // again.
            documents.append(documentOf(nameShapes[i], i));
            // A shape that could not be imported stops the export here, before a null document
            // reaches the exporter.
            QVERIFY(documents.constLast());
        }
        const QString path = m_dir.filePath(QStringLiteral("names.bib"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(exportedInFormat("bibtex", documents));
        // Flushes the text to disk before another process opens the file.
        file.close();
        // Set last: a check that fails above leaves it empty, and the next call tries again.
        m_exported = path;
    }

    // Looks up every shape by its key and stops at the first that differs. The check returns only
    // from this helper, not from the test, so callers make it their last step.
    void compareReadings(const Readings &readings)
    {
        for (int i = 0; i < int(std::size(nameShapes)); ++i) {
            const NameShape &shape = nameShapes[i];
            // An entry the reader lost gives an empty list here and fails the comparison. So does
            // a wrong number of authors, because the whole list of two readings is compared.
            const QStringList read = readings.value(QStringLiteral("e%1").arg(i));
            const QStringList expected {QString::fromUtf8(shape.reading),
                                        QLatin1String(secondReading)};
            QVERIFY2(read == expected,
                     qPrintable(QStringLiteral("%1: read %2, expected %3")
                                        .arg(QString::fromUtf8(shape.name),
                                             read.join(QLatin1String(" ; ")),
                                             expected.join(QLatin1String(" ; ")))));
        }
    }

private slots:
    void initTestCase()
    {
        // Comes before any document is created and before the library is opened.
        Document::initClass();
        QVERIFY(m_dir.isValid());
        m_library.reset(new OpenTestLibrary);
    }

    // QtTest runs this before each test function and each data row. A check that fails in the
    // helper counts against init(), and QtTest then leaves out the test it was preparing.
    void init() { exportAllShapes(); }

    // Closes the library while the test object still exists, instead of leaving it to the
    // destruction of the members.
    void cleanupTestCase() { m_library.reset(); }

    // Runs bibtex without LaTeX: a small style and a hand-written .aux file take the place of a
    // document, and the .bbl file it produces holds the parsed names.
    void readByClassicBibtex()
    {
        const QString bibtex = QStandardPaths::findExecutable(QStringLiteral("bibtex"));
        if (bibtex.isEmpty())
            QSKIP("bibtex is not installed (Debian texlive-binaries)");
        // A style that prints each name's four parts, one name a line.
        QFile style(m_dir.filePath(QStringLiteral("parts.bst")));
        QVERIFY(style.open(QIODevice::WriteOnly));
        // The style language has no "less or equal", so the loop runs while "i n >" is not true.
        // For e0 it writes "e0|John||Smith|" and then "e0|Ann||Lee|". The default type uses the
        // same function, so an entry type the style doesn't define is printed as well.
        style.write("ENTRY { author } {} {}\n"
                    "FUNCTION {not} { { #0 } { #1 } if$ }\n"
                    "INTEGERS { n i }\n"
                    "STRINGS { s }\n"
                    "FUNCTION {article}\n"
                    "{ author 's :=\n"
                    "  s num.names$ 'n :=\n"
                    "  #1 'i :=\n"
                    "  { i n > not }\n"
                    "  { cite$ \"|\" * s i \"{ff}|{vv}|{ll}|{jj}\" format.name$ * write$ newline$\n"
                    "    i #1 + 'i := }\n"
                    "  while$\n"
                    "}\n"
                    "FUNCTION {default.type} { article }\n"
                    "READ\n"
                    "ITERATE {call.type$}\n");
        style.close();
        QFile aux(m_dir.filePath(QStringLiteral("names.aux")));
        QVERIFY(aux.open(QIODevice::WriteOnly));
        // The star cites every entry of the database. The style and database are named without
        // their extensions, so bibtex looks for parts.bst and names.bib.
        aux.write("\\citation{*}\n\\bibstyle{parts}\n\\bibdata{names}\n");
        aux.close();

        QProcess process;
        // The names in the .aux file are relative, so bibtex has to run inside the directory that
        // holds the files.
        process.setWorkingDirectory(m_dir.path());
        process.start(bibtex, {QStringLiteral("names")});
        QVERIFY(process.waitForFinished(60000));
        const QByteArray output = process.readAllStandardOutput();
        // 1 for warnings, 2 for errors.
        QVERIFY2(process.exitCode() == 0, output.constData());
        // "rror" matches the word with a capital or a small first letter.
        QVERIFY2(!output.contains("Warning") && !output.contains("rror"), output.constData());

        QFile bbl(m_dir.filePath(QStringLiteral("names.bbl")));
        QVERIFY(bbl.open(QIODevice::ReadOnly));
        Readings readings;
        // The key and four parts make five fields even when the last is empty, as in
        // "e0|John||Smith|". The empty text after the final line break makes one field and is
        // passed over.
        for (const QString &line : QString::fromUtf8(bbl.readAll()).split(QLatin1Char('\n'))) {
            const QStringList fields = line.split(QLatin1Char('|'));
            if (fields.size() == 5)
                readings[fields.at(0)].append(
                        reading(fields.at(1), fields.at(2), fields.at(3), fields.at(4)));
        }
        compareReadings(readings);
    }

    // Lets biber convert the file to its XML format and collects the name parts from that. Unlike
    // bibtex it needs no .aux file, since tool mode works on the .bib file itself.
    void readByBiber()
    {
        const QString biber = QStandardPaths::findExecutable(QStringLiteral("biber"));
        if (biber.isEmpty())
            QSKIP("biber is not installed (Debian biber)");
        const QString xml = m_dir.filePath(QStringLiteral("names.bltxml"));
        QProcess process;
        process.setWorkingDirectory(m_dir.path());
        process.start(biber,
                      {QStringLiteral("--tool"), QStringLiteral("--output-format=biblatexml"),
                       QStringLiteral("--output-file=") + xml, m_exported});
        QVERIFY(process.waitForFinished(120000));
        // Both streams are joined so that a warning is found whichever one it was written to.
        const QByteArray output = process.readAllStandardOutput() + process.readAllStandardError();
        QVERIFY2(process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0,
                 output.constData());
        QVERIFY2(!output.contains("WARN") && !output.contains("ERROR"), output.constData());

        QFile file(xml);
        QVERIFY(file.open(QIODevice::ReadOnly));
        // The element names compared below are local names, so a namespace prefix in the XML makes
        // no difference.
        QXmlStreamReader reader(&file);
        Readings readings;
        QString key;
        bool authors = false;
        QHash<QString, QString> parts;
        QString type;
        // Name parts can be nested. Only the outermost, at depth 1, sets the type, and text inside
        // inner ones is added to that same type.
        int depth = 0;
        while (!reader.atEnd()) {
            reader.readNext();
            const QStringRef name = reader.name();
            if (reader.isStartElement()) {
                // The order inside the last condition matters: the depth is raised only once the
                // element is known to be a namepart, and each raise is undone at its end tag.
                if (name == QLatin1String("entry"))
                    key = reader.attributes().value(QStringLiteral("id")).toString();
                else if (name == QLatin1String("names"))
                    authors = reader.attributes().value(QStringLiteral("type"))
                            == QLatin1String("author");
                else if (name == QLatin1String("name"))
                    parts.clear();
                else if (name == QLatin1String("namepart") && ++depth == 1)
                    type = reader.attributes().value(QStringLiteral("type")).toString();
            } else if (reader.isCharacters() && depth > 0) {
                // The leading space keeps nested words apart: "Ura" and "Ru" become " Ura Ru",
                // which readPart trims to "Ura Ru".
                parts[type] += QLatin1Char(' ') + reader.text().toString();
            } else if (reader.isEndElement()) {
                // A name is complete at its end tag, and is kept only inside a list of type
                // author. Its parts were cleared at the start tag, so a missing suffix can't be
                // carried over from the previous person.
                if (name == QLatin1String("namepart"))
                    --depth;
                else if (name == QLatin1String("name") && authors)
                    readings[key].append(reading(parts.value(QStringLiteral("given")),
                                                 parts.value(QStringLiteral("prefix")),
                                                 parts.value(QStringLiteral("family")),
                                                 parts.value(QStringLiteral("suffix"))));
                else if (name == QLatin1String("names"))
                    authors = false;
            }
        }
        // The loop also ends on malformed XML, as atEnd() is true after an error; without this
        // check a cut-off file would show up only as missing names.
        QVERIFY2(!reader.hasError(), qPrintable(reader.errorString()));
        compareReadings(readings);
    }

    // Reads the export through a short Python script that prints the names as JSON. The package is
    // tried with a bare import first, so a system without Python or pybtex skips the test.
    void readByPybtex()
    {
        const QString python = QStringLiteral("/usr/bin/python3");
        QProcess check;
        check.start(python, {QStringLiteral("-c"), QStringLiteral("import pybtex")});
        if (!check.waitForFinished(30000) || check.exitStatus() != QProcess::NormalExit
            || check.exitCode() != 0)
            QSKIP("pybtex is not installed (Debian python3-pybtex)");
        // pybtex stops at what it would warn of: strict is its default.
        const QByteArray script
                = "import json, sys\n"
                  "import pybtex.errors\n"
                  "from pybtex.database import parse_file\n"
                  "pybtex.errors.set_strict_mode(True)\n"
                  "db = parse_file(sys.argv[1], bib_format='bibtex')\n"
                  "out = {}\n"
                  "for key, entry in db.entries.items():\n"
                  "    out[key] = [[' '.join(p.first_names + p.middle_names),\n"
                  "                 ' '.join(p.prelast_names), ' '.join(p.last_names),\n"
                  "                 ' '.join(p.lineage_names)]\n"
                  "                for p in entry.persons.get('author', [])]\n"
                  "print(json.dumps(out, ensure_ascii=False))\n";
        QProcess process;
        // With -c the first argument after the script is sys.argv[1], here the full path of the
        // export, so no working directory is needed.
        process.start(python, {QStringLiteral("-c"), QString::fromUtf8(script), m_exported});
        QVERIFY(process.waitForFinished(60000));
        const QByteArray errors = process.readAllStandardError();
        QVERIFY2(process.exitCode() == 0, errors.constData());
        QVERIFY2(errors.isEmpty(), errors.constData());
        // Output that isn't valid JSON gives an empty object, and compareReadings then fails at
        // the first shape.
        const QJsonObject entries
                = QJsonDocument::fromJson(process.readAllStandardOutput()).object();
        Readings readings;
        // Pybtex separates first and middle names, which BibTeX counts as one part; the script
        // joins them, so "Martin" and "Luther" arrive as "Martin Luther". Its prelast and lineage
        // names are von and jr.
        for (auto it = entries.constBegin(); it != entries.constEnd(); ++it) {
            const QJsonArray people = it.value().toArray();
            for (const QJsonValue &person : people) {
                const QJsonArray parts = person.toArray();
                readings[it.key()].append(reading(parts.at(0).toString(), parts.at(1).toString(),
                                                  parts.at(2).toString(), parts.at(3).toString()));
            }
        }
        compareReadings(readings);
    }

    // The parts field speaks for the names only while they are the ones
    // it lists: another program may have changed them since.
    void partsFieldFollowsTheNames_data()
    {
        QTest::addColumn<QString>("author");
        QTest::addColumn<QString>("people");
        QTest::addColumn<QString>("parts");
        // The author field and the parts field agree, so the particle "La" is taken from the
        // parts.
        QTest::newRow("the names it lists") << "{La Fontaine}, Jean and Lee, Ann"
                                            << "Jean/La Fontaine|Ann/Lee"
                                            << "Fontaine|Jean|La||";
        // Only the second person differs, yet the first also loses its particle: a mismatch
        // anywhere sets the whole field aside, and the braced "La Fontaine" stays one family name.
        QTest::newRow("a name changed") << "{La Fontaine}, Jean and Roe, Ann"
                                        << "Jean/La Fontaine|Ann/Roe"
                                        << "La Fontaine|Jean|||";
        // The same people in another order also count as a mismatch; the parts checked are now
        // those of Lee, who comes first.
        QTest::newRow("the names reordered") << "Lee, Ann and {La Fontaine}, Jean"
                                             << "Ann/Lee|Jean/La Fontaine"
                                             << "Lee|Ann|||";
        QTest::newRow("a name added") << "{La Fontaine}, Jean and Lee, Ann and Roe, Bo"
                                      << "Jean/La Fontaine|Ann/Lee|Bo/Roe"
                                      << "La Fontaine|Jean|||";
    }

    void partsFieldFollowsTheNames()
    {
        QFETCH(QString, author);
        QFETCH(QString, people);
        QFETCH(QString, parts);
        // The parts field is the same in every row; only the author field beside it changes.
        const QString entry = QStringLiteral("@article{k, title = {Letters}, author = {%1}, "
                                             "corvanta-author-parts = {family=Fontaine, "
                                             "given=Jean, prefix=La, useprefix=true and Lee, "
                                             "Ann}}\n")
                                      .arg(author);
        QStringList warnings;
        const QList<Document::Pointer> read
                = importedFromFormat("bibtex", entry.toUtf8(), &warnings);
        QCOMPARE(read.size(), 1);
        QCOMPARE(peopleOf(read.at(0)), people);
        QCOMPARE(firstPersonParts(read.at(0)), parts);
        // The field is the export's own, read without a word.
        QCOMPARE(warnings, QStringList());
    }

    void threePasses_data()
    {
        // The row carries just the index, since the test needs it for the citation key as well as
        // for the shape.
        QTest::addColumn<int>("index");
        for (int i = 0; i < int(std::size(nameShapes)); ++i)
            QTest::newRow(nameShapes[i].name) << i;
    }

    // Import, then export and import again three times: the people, their
    // parts, the note and the written entry stay as they were first read.
    void threePasses()
    {
        QFETCH(int, index);
        const NameShape &shape = nameShapes[index];
        QList<Document::Pointer> read {documentOf(shape, index)};
        QVERIFY(read.at(0));
        // For the first shape this is "John/Smith|Ann/Lee".
        const QString people
                = QString::fromUtf8(shape.people) + QLatin1Char('|') + QLatin1String(secondPerson);
        QCOMPARE(peopleOf(read.at(0)), people);
        // An empty text means the name is sent whole and has no parts to list; the comparison of
        // partsOf in the loop still covers it.
        if (*shape.parts)
            QCOMPARE(firstPersonParts(read.at(0)), QString::fromUtf8(shape.parts));
        // The table says nothing of the second author's parts or of the note, so the first
        // document's values are the measure for the later passes. A note that gains text on the
        // way would be caught.
        const QVariant parts = partsOf(read.at(0));
        const QString note = read.at(0)->fieldValue<QString>(DocumentEnums::NoteField);
        QByteArray first;
        // The first pass sets the text that the second and third must repeat exactly. They export
        // documents that were themselves read from an export, so a name that shifts a little with
        // each trip fails here.
        for (int pass = 1; pass <= 3; ++pass) {
            const QByteArray written = exportedInFormat("bibtex", read);
            if (pass == 1)
                first = written;
            else
                QCOMPARE(QString::fromUtf8(written), QString::fromUtf8(first));
            // The next pass starts from what was just read, so differences can add up instead of
            // being hidden by a fresh start.
            read = importedFromFormat("bibtex", written);
            QCOMPARE(read.size(), 1);
            QCOMPARE(peopleOf(read.at(0)), people);
            QCOMPARE(partsOf(read.at(0)), parts);
            QCOMPARE(read.at(0)->fieldValue<QString>(DocumentEnums::NoteField), note);
        }
    }
};

CORVANTA_TEST_CLASS(BibtexNameShapesTest)
#include "tst_BibtexNameShapes.moc"
