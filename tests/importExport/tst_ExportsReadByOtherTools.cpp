/*
 * Imports a small BibTeX entry, exports it again in one of three formats, hands the export to a
 * foreign program and compares the people that program reads. For bibutils the path runs from
 * readByBibutils() through run() to modsNames(), which boils the MODS output down to short strings
 * such as "Ludwig|van Beethoven". For bibtexparser a Python script prints the same notation
 * itself. Every test function and row gets a new library from init(), which documentsOf() needs. A
 * missing tool skips the test, while a tool that fails makes the comparison of people fail.
 */
#include "common/TestRegistry.h"
#include "common/TestTime.h"
#include "importExport/BibtexImportPlugin.h"
#include "importExport/FormatExport.h"
#include "importExport/OpenTestLibrary.h"
#include "shared/settings/Settings.h"

#include <QBuffer>
#include <QProcess>
#include <QStandardPaths>
#include <QXmlStreamReader>
#include <QtTest>

// The RIS, EndNote XML and BibTeX exports read by other programs, as a
// user's other tools would read them: Debian's bibutils (each format to
// MODS) and, for BibTeX, Python's bibtexparser. Names of people with
// particles, suffixes and accents, and names of bodies, as those tools
// take them. Skipped where a tool is not installed.
class ExportsReadByOtherToolsTest : public QObject
{
    Q_OBJECT

    QScopedPointer<OpenTestLibrary> m_library;

    // The program's own reading of a BibTeX entry, in the library.
    QList<Document::Pointer> documentsOf(const QByteArray &bibtex)
    {
        // QBuffer works on a byte array it may change, so it gets a copy that lives as long as the
        // buffer does.
        QByteArray data = bibtex;
        QBuffer buffer(&data);
        buffer.open(QIODevice::ReadOnly);
        BibtexImportPlugin importer;
        const QList<Document::Pointer> documents
                = importer.importDocuments(ImportJob::Pointer(new ImportJob), &buffer);
        // The documents join the library before anyone exports them. m_library must be set at this
        // point, which init() sees to before each run.
        for (const Document::Pointer &document : documents)
            m_library->add(document);
        return documents;
    }

    static QByteArray exported(const QString &format, const QList<Document::Pointer> &documents)
    {
        return exportedInFormat(format, documents);
    }

    // What the program writes to its standard output when given the bytes;
    // empty with ok false when it failed.
    static QByteArray run(const QString &program, const QStringList &arguments,
                          const QByteArray &input, bool *ok)
    {
        // Starts the program, writes all input, closes the input and waits for the end. The result
        // counts as good only after a normal exit with code 0.
        QProcess process;
        process.start(program, arguments);
        *ok = process.waitForStarted(TestTime::scaled(10000));
        // A program that cannot be started ends here without a warning. The probe for Python
        // relies on this to skip the test.
        if (!*ok)
            return {};
        process.write(input);
        // The tools read their standard input to its end. With the channel left open they would go
        // on waiting for more, and the wait below would run into its time limit.
        process.closeWriteChannel();
        *ok = process.waitForFinished(TestTime::scaled(30000))
                && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
        if (!*ok)
            qWarning("%s: %s", qPrintable(program), process.readAllStandardError().constData());
        return process.readAllStandardOutput();
    }

    // The names of the first record of a MODS collection, as "given|family"
    // (and "|suffix" where one is read apart) for a person and "=name" for
    // a name taken as written.
    static QStringList modsNames(const QByteArray &mods)
    {
        // Walks the XML once and keeps count of the depth. In a collection the record stands at
        // depth 2, its names at 3 and their parts at 4, and only elements at exactly these steps
        // count. A name deeper in the record, such as one of the host journal, is left out.
        QXmlStreamReader reader(mods);
        QStringList names;
        int depth = 0;
        // Stays at -1 until the first record opens. After that the test for a value below 0 fails,
        // so no other record can take its place.
        int recordDepth = -1;
        bool personal = false;
        QStringList given;
        QStringList family;
        QStringList suffix;
        QStringList whole;
        while (!reader.atEnd()) {
            reader.readNext();
            if (reader.isStartElement()) {
                ++depth;
                if (reader.name() == QLatin1String("mods") && recordDepth < 0)
                    recordDepth = depth;
                else if (reader.name() == QLatin1String("name") && depth == recordDepth + 1) {
                    // The kind of name is noted when the element opens, and the lists are emptied
                    // with it, because nothing of the previous name may leak into this one.
                    personal = reader.attributes().value(QLatin1String("type"))
                            == QLatin1String("personal");
                    given.clear();
                    family.clear();
                    suffix.clear();
                    whole.clear();
                } else if (reader.name() == QLatin1String("namePart")
                           && depth == recordDepth + 2) {
                    // The attribute has to be read before the text: readElementText() moves the
                    // reader on to the end tag, and the attributes are gone by then.
                    const QString type = reader.attributes().value(QLatin1String("type")).toString();
                    const QString text = reader.readElementText();
                    // readElementText() has swallowed the end tag, so the loop will not see it and
                    // the depth is lowered by hand. Otherwise it would stay at 4, the name's own
                    // end would not match depth 3, and the name would be lost.
                    --depth;
                    if (type == QLatin1String("given"))
                        given.append(text);
                    else if (type == QLatin1String("family"))
                        family.append(text);
                    else if (type == QLatin1String("suffix"))
                        suffix.append(text);
                    else
                        whole.append(text);
                }
            } else if (reader.isEndElement()) {
                // A person made of typed parts becomes "given|family", with "|suffix" where there
                // is one: "Martin Luther|King|Jr.". Any untyped part, or a name not marked
                // personal, turns the whole into "=name".
                if (reader.name() == QLatin1String("name") && depth == recordDepth + 1)
                    names.append(personal && whole.isEmpty() ? given.join(QLatin1Char(' '))
                                                 + QLatin1Char('|') + family.join(QLatin1Char(' '))
                                                 + (suffix.isEmpty() ? QString()
                                                                     : QLatin1Char('|')
                                                                    + suffix.join(QLatin1Char(' ')))
                                                             : QLatin1Char('=')
                                                 + (given + family + suffix + whole)
                                                           .join(QLatin1Char(' ')));
                // The first record is complete, so reading stops before later ones.
                if (reader.name() == QLatin1String("mods") && depth == recordDepth)
                    break;
                --depth;
            }
        }
        // A reader that meets broken XML reports its end as well, so the names gathered up to that
        // point are returned.
        return names;
    }

    // The authors are put between the field's own braces as they are. A body therefore brings a
    // second pair: "{World Health Organization}" ends up as "author = {{World Health
    // Organization}}".
    static QByteArray entry(const QByteArray &authors)
    {
        return "@article{a,\n  author = {" + authors
                + "},\n  title = {T},\n  journal = {J},\n  year = {2020}\n}\n";
    }

    // Names the converter to MODS for a format. Anything other than "ris" and "endnote" is taken
    // as BibTeX.
    static QString bibutils(const QString &format)
    {
        return format == QLatin1String("ris")
                ? QStringLiteral("ris2xml")
                : format == QLatin1String("endnote") ? QStringLiteral("endx2xml")
                                                     : QStringLiteral("bib2xml");
    }

    QStringList readByBibutils(const QString &format, const QByteArray &bibtex)
    {
        // A missing tool and a failed run come back as the one-element lists "skip" and "failed".
        // Neither can be mistaken for people, since a real entry holds a "|" or starts with "=".
        const QString program = QStandardPaths::findExecutable(bibutils(format));
        if (program.isEmpty())
            return {QStringLiteral("skip")};
        bool ok = false;
        const QByteArray mods = run(program, {}, exported(format, documentsOf(bibtex)), &ok);
        return ok ? modsNames(mods) : QStringList {QStringLiteral("failed")};
    }

private slots:
    void init()
    {
        // The setting in the next line belongs to this new library, so it has to be made again for
        // every run.
        m_library.reset(new OpenTestLibrary);
        (*m_library)->settings()->setValue(Settings::Bibtex_EscapeSpecialChars, true);
    }

    void cleanup() { m_library.reset(); }

    void peopleReadByBibutils_data()
    {
        QTest::addColumn<QString>("format");
        QTest::addColumn<QByteArray>("authors");
        QTest::addColumn<QStringList>("people");
        // Three cases for each of three formats give nine rows, and the format's name in front
        // keeps the rows' names apart.
        for (const char *format : {"ris", "endnote", "bibtex"}) {
            const QByteArray prefix = QByteArray(format) + ": ";
            QTest::newRow(prefix + "particles")
                    << format
                    << QByteArray("van Beethoven, Ludwig and de la Fontaine, Jean"
                                  " and von Neumann, John")
                    << QStringList {"Ludwig|van Beethoven", "Jean|de la Fontaine",
                                    "John|von Neumann"};
            // The library keeps a suffix with the family name; BibTeX says
            // it apart, after the family name, and bibutils reads it so.
            QTest::newRow(prefix + "suffixes")
                    << format << QByteArray("King, Jr., Martin Luther and Smith, III, John")
                    << (qstrcmp(format, "bibtex") == 0
                                ? QStringList {"Martin Luther|King|Jr.", "John|Smith|III"}
                                : QStringList {"Martin Luther|King Jr.", "John|Smith III"});
            // Goes in as LaTeX commands and is expected as plain Unicode letters, so the import
            // has to decode the accents and the export has to write them in a form that bibutils
            // reads. The apostrophes here belong to the accent commands.
            QTest::newRow(prefix + "accents and apostrophes")
                    << format
                    << QByteArray("M{\\\"u}ller, J{\\\"o}rg and Roe, Pat and "
                                  "Garc{\\'\\i}a M{\\'a}rquez, Gabriel")
                    << QStringList {QString::fromUtf8("Jörg|Müller"), "Pat|Roe",
                                    QString::fromUtf8("Gabriel|García Márquez")};
        }
        // BibTeX marks a body's name with braces, which bibutils keeps as
        // written; RIS and EndNote XML have no mark bibutils reads (below).
        QTest::newRow("bibtex: body") << "bibtex" << QByteArray("{World Health Organization}")
                                      << QStringList {"=World Health Organization"};
        // Neither the comma nor the "and" inside the braces may split the name into several.
        QTest::newRow("bibtex: body with commas")
                << "bibtex" << QByteArray("{Ministry of Health, Labour and Welfare}")
                << QStringList {"=Ministry of Health, Labour and Welfare"};
    }

    void peopleReadByBibutils()
    {
        QFETCH(QString, format);
        QFETCH(QByteArray, authors);
        QFETCH(QStringList, people);
        const QStringList read = readByBibutils(format, entry(authors));
        // QSKIP returns from the function it stands in, so it must be used here in the test and
        // not in the helper, which can only report the case.
        if (read == QStringList {QStringLiteral("skip")})
            QSKIP("bibutils is not installed");
        QCOMPARE(read, people);
    }

    // bibutils reads a RIS or EndNote name as a person unless its own list
    // of bodies names it; what the exports write for a body must at least
    // not put marks of their own into the name parts it reads.
    void bodiesWithoutMarks_data()
    {
        QTest::addColumn<QString>("format");
        QTest::addColumn<QByteArray>("authors");
        // BibTeX is left out, because its braces mark a body for bibutils and the table above
        // already checks the exact names.
        for (const char *format : {"ris", "endnote"}) {
            const QByteArray prefix = QByteArray(format) + ": ";
            QTest::newRow(prefix + "body") << format << QByteArray("{World Health Organization}");
            QTest::newRow(prefix + "body with commas")
                    << format << QByteArray("{Ministry of Health, Labour and Welfare}");
        }
    }

    void bodiesWithoutMarks()
    {
        QFETCH(QString, format);
        QFETCH(QByteArray, authors);
        const QStringList read = readByBibutils(format, entry(authors));
        if (read == QStringList {QStringLiteral("skip")})
            QSKIP("bibutils is not installed");
        // Without any name the loop below would have nothing to look into, so an empty result is
        // refused first.
        QVERIFY(!read.isEmpty());
        const QString parts = read.join(QLatin1Char(' '));
        for (const QChar mark : {QChar('{'), QChar('}'), QChar('"')})
            QVERIFY2(!parts.contains(mark), qPrintable(parts));
    }

    // Python's bibtexparser: fields as bibtexparser reads them, names parted
    // with its splitname at the top-level "and"s (its own author
    // customisation parts at "and" inside braces too).
    void peopleReadByBibtexparser_data()
    {
        QTest::addColumn<QByteArray>("authors");
        QTest::addColumn<QStringList>("people");
        QTest::newRow("particles") << QByteArray("van Beethoven, Ludwig and de la Fontaine, Jean")
                                   << QStringList {"Ludwig|van Beethoven", "Jean|de la Fontaine"};
        // The suffix apart from the family name, as BibTeX says it.
        QTest::newRow("suffixes") << QByteArray("King, Jr., Martin Luther")
                                  << QStringList {"Martin Luther|King, Jr."};
        QTest::newRow("accents") << QByteArray("M{\\\"u}ller, J{\\\"o}rg and "
                                               "Garc{\\'\\i}a M{\\'a}rquez, Gabriel")
                                 << QStringList {QString::fromUtf8("Jörg|Müller"),
                                                 QString::fromUtf8("Gabriel|García Márquez")};
        QTest::newRow("body") << QByteArray("{World Health Organization}")
                              << QStringList {"=World Health Organization"};
        QTest::newRow("body with commas")
                << QByteArray("{Ministry of Health, Labour and Welfare}")
                << QStringList {"=Ministry of Health, Labour and Welfare"};
    }

    void peopleReadByBibtexparser()
    {
        QFETCH(QByteArray, authors);
        QFETCH(QStringList, people);
        // A fixed path instead of a search, so that the system's own interpreter runs, the one
        // that a distribution package installs its modules for.
        const QString python = QStringLiteral("/usr/bin/python3");
        bool ok = false;
        // A trial import: when the module is missing Python ends with an error code, ok becomes
        // false and the test is skipped.
        run(python, {QStringLiteral("-c"), QStringLiteral("import bibtexparser")}, {}, &ok);
        if (!ok)
            QSKIP("Debian's python3-bibtexparser is not installed");
        // names() splits at "and" only where no brace is open, so the "and" in "{Ministry of
        // Health, Labour and Welfare}" stays inside the name. plain() decodes the LaTeX before it
        // drops the braces, since the accent commands use them. The particle goes in front of the
        // family name and the suffix after it with a comma, giving "Martin Luther|King, Jr.". A
        // name without given names is printed with "=" in front.
        static const char script[] = R"(
import re, sys, bibtexparser
from bibtexparser.bparser import BibTexParser
from bibtexparser.customization import splitname
from bibtexparser.latexenc import latex_to_unicode
def names(text):
    out, depth, current = [], 0, ''
    for word in re.split(r'(\s+)', text):
        if depth == 0 and word.lower() == 'and':
            out.append(current.strip())
            current = ''
            continue
        depth += word.count('{') - word.count('}')
        current += word
    return out + [current.strip()]
def plain(parts):
    return latex_to_unicode(' '.join(parts)).replace('{', '').replace('}', '')
db = bibtexparser.loads(sys.stdin.read(), parser=BibTexParser(common_strings=True))
for name in names(db.entries[0]['author'].replace('\n', ' ')):
    part = splitname(name, strict_mode=False)
    family = plain(part.get('von', []) + part.get('last', []))
    if part.get('jr'):
        family += ', ' + plain(part['jr'])
    print(plain(part['first']) + '|' + family if part.get('first') else '=' + family)
)";
        const QByteArray output = run(python, {QStringLiteral("-c"), QLatin1String(script)},
                                      exported(QStringLiteral("bibtex"), documentsOf(entry(authors))),
                                      &ok);
        // The trial import has passed by now, so an error here comes from the export or the script
        // and fails the test instead of skipping it.
        QVERIFY(ok);
        // The script prints one name per line. The empty piece after the last line end is dropped.
        QCOMPARE(QString::fromUtf8(output).split(QLatin1Char('\n'), Qt::SkipEmptyParts), people);
    }
};

CORVANTA_TEST_CLASS(ExportsReadByOtherToolsTest)

#include "tst_ExportsReadByOtherTools.moc"
