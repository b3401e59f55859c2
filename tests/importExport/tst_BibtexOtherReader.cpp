/*
 * Exports five documents of different types to one file and reads it back twice, with the
 * program's own bibtexWrittenEntries and with Python's bibtexparser. The two results are compared
 * with each other, not with the documents: the number of entries, their keys and types, the field
 * names, and the values that contain no markup. Escaping is switched on in the library before the
 * export, which is why values with markup are left out of the comparison.
 */
#include "common/TestRegistry.h"
#include "importExport/BibtexExportPlugin.h"
#include "importExport/BibtexWritten.h"
#include "importExport/OpenTestLibrary.h"
#include "shared/settings/Settings.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

// An exported file read by another BibTeX reader, Debian's Python
// bibtexparser (installed by tools/install-deps.sh), as a child process.
class BibtexOtherReaderTest : public QObject
{
    Q_OBJECT

    // Prints the entries as JSON: ID, ENTRYTYPE and the fields, whose names
    // this reader lower-cases.
    static QByteArray readerScript()
    {
        // The two options set to False on the parser matter to the test: by default it drops
        // entries of types it doesn't know and renames some fields, and then neither the counts
        // nor the field names would match.
        return "import bibtexparser, json, sys\n"
               "from bibtexparser.bparser import BibTexParser\n"
               "parser = BibTexParser(common_strings=False)\n"
               "parser.ignore_nonstandard_types = False\n"
               "parser.homogenize_fields = False\n"
               "with open(sys.argv[1], encoding='utf-8') as f:\n"
               "    db = bibtexparser.load(f, parser=parser)\n"
               "print(json.dumps(db.entries, ensure_ascii=False))\n";
    }

    // Builds a document in which only type, key and title vary. The other values mix plain text,
    // such as the volume, with characters special to LaTeX: an underscore in the DOI, a tilde in
    // the URL, and "&", "%" and braces in the abstract.
    static Document::Pointer document(DocumentEnums::Type type, const QString &key,
                                      const QString &title)
    {
        Document::Pointer document = Document::create();
        document->setType(type);
        document->setFieldValue(DocumentEnums::CitationKeyField, key);
        document->setFieldValue(DocumentEnums::TitleField, title);
        document->setFieldValue(DocumentEnums::AuthorsField,
                                QVariant::fromValue(QList<QStringList> {
                                        {"John", "Smith"}, {"Ludwig", "van Beethoven"}}));
        document->setFieldValue(DocumentEnums::PublicationField, QStringLiteral("Nature Physics"));
        document->setFieldValue(DocumentEnums::YearField, 2010);
        document->setFieldValue(DocumentEnums::MonthField, 3);
        document->setFieldValue(DocumentEnums::PagesField, QStringLiteral("12-19"));
        document->setFieldValue(DocumentEnums::VolumeField, QStringLiteral("6"));
        document->setFieldValue(DocumentEnums::DoiField, QStringLiteral("10.1038/nphys_1"));
        document->setFieldValue(DocumentEnums::ArxivIdField, QStringLiteral("hep-th/9901001"));
        // Stored as an unsigned 64-bit number; a bare 123 would make the variant an int.
        document->setFieldValue(DocumentEnums::PmidField, QVariant::fromValue<qulonglong>(123));
        document->setFieldValue(DocumentEnums::InstitutionField, QStringLiteral("CERN"));
        document->setFieldValue(DocumentEnums::AbstractField,
                                QStringLiteral("Müller's α decay & 5% of {it}"));
        document->setKeywords({QStringLiteral("dots"), QStringLiteral("Quantum")});
        document->setUrls({QUrl(QStringLiteral("https://example.org/~ann/p.pdf"))});
        return document;
    }

private slots:
    void sameEntriesAsWritten()
    {
        const QString python = QStringLiteral("/usr/bin/python3");
        QProcess check;
        check.start(python, {QStringLiteral("-c"), QStringLiteral("import bibtexparser")});
        // A missing Python or package fails this test instead of skipping it.
        QVERIFY(check.waitForFinished(30000));
        QVERIFY2(check.exitCode() == 0,
                 "python3-bibtexparser is missing: run tools/install-deps.sh");

        OpenTestLibrary library;
        // Has to be set before the export runs below.
        library->settings()->setValue(Settings::Bibtex_EscapeSpecialChars, true);
        QList<Document::Pointer> documents {
                document(DocumentEnums::JournalArticle, "Smith2010", "Quantum dots"),
                document(DocumentEnums::Book, "Smith2010a", "A book of small letters"),
                document(DocumentEnums::ConferenceProceedings, "conf:1", "Élan in Proceedings"),
                document(DocumentEnums::Thesis, "Lee-2011", "Thesis"),
                document(DocumentEnums::Patent, "P_3", "Patent")};
        library.group()->addDocuments(documents);

        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("exported.bib"));
        {
            // The inner block closes the file at its end, so the text is on disk before it is
            // opened again for reading.
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            BibtexExportPlugin exporter;
            // The header must not be taken for an entry: the count below has to equal the number
            // of documents.
            exporter.setHeader(QStringLiteral("% Exported for another reader"));
            exporter.exportDocuments({}, &file, documents, {});
        }
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QList<BibtexWrittenEntry> written
                = bibtexWrittenEntries(QString::fromUtf8(file.readAll()));
        QCOMPARE(written.size(), documents.size());

        QProcess reader;
        reader.start(python, {QStringLiteral("-c"), QString::fromUtf8(readerScript()), path});
        QVERIFY(reader.waitForFinished(60000));
        QVERIFY2(reader.exitCode() == 0, reader.readAllStandardError().constData());
        // Output that can't be parsed gives an empty array and fails at the count.
        const QJsonArray entries = QJsonDocument::fromJson(reader.readAllStandardOutput()).array();
        QCOMPARE(entries.size(), written.size());

        // The reader keeps no order of its own: match by key.
        QHash<QString, QJsonObject> byKey;
        for (const QJsonValue &entry : entries)
            byKey.insert(entry.toObject().value(QStringLiteral("ID")).toString(), entry.toObject());
        for (const BibtexWrittenEntry &entry : written) {
            QVERIFY2(byKey.contains(entry.key), qPrintable(entry.key));
            // A copy, because the type and the key are taken out of it until only the fields are
            // left.
            QJsonObject read = byKey.value(entry.key);
            QCOMPARE(read.take(QStringLiteral("ENTRYTYPE")).toString(), entry.type.toLower());
            read.remove(QStringLiteral("ID"));
            QStringList names;
            // Both lists of names are lower-cased and sorted, since neither side's order has a
            // meaning here. A field that only one reader found makes the lists differ.
            for (const QString &name : entry.fields.keys())
                names.append(name.toLower());
            names.sort();
            QStringList readNames = read.keys();
            readNames.sort();
            QCOMPARE(readNames, names);
            // Plain values, with nothing for either reader to interpret.
            int plain = 0;
            for (auto it = entry.fields.cbegin(); it != entry.fields.cend(); ++it) {
                if (it.value().contains(QRegularExpression(QStringLiteral("[\\\\{}$]"))))
                    continue;
                // Counts the values that were really compared; those with a backslash, a brace or
                // a dollar sign were passed over above.
                ++plain;
                QCOMPARE(read.value(it.key().toLower()).toString(), it.value());
            }
            // Guards against an empty success: if nearly every value held markup, the loop would
            // compare almost nothing and still pass.
            QVERIFY(plain >= 10);
        }
    }
};

// The .moc file included below is needed because a class with Q_OBJECT is defined in a source file
// and not in a header.
CORVANTA_TEST_CLASS(BibtexOtherReaderTest)

#include "tst_BibtexOtherReader.moc"
