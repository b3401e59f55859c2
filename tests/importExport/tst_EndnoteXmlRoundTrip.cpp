/*
 * Builds documents with awkward field values and two attachments apiece, exports them as EndNote
 * XML into a temporary folder, imports that file through a job and compares the two sides as maps
 * of named strings. view() makes such a map from a document, and expectedAfterRoundTrip() starts
 * from the original's map and rewrites the entries that the format changes. libraryDocument() adds
 * what it builds to the shared library, so initTestCase() has to open that library first. A second
 * test gives an exported file to the external xmllint program, which judges the XML without
 * relying on the import code.
 */
#include "common/TestRegistry.h"
#include "data/DocumentFile.h"
#include "importExport/EndnoteXmlExportPlugin.h"
#include "importExport/EndnoteXmlTesting.h"
#include "importExport/ImportJobFixture.h"
#include "importExport/OpenTestLibrary.h"
#include "shared/text/NoteFormatter.h"

#include <QFile>
#include <QMetaEnum>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

// Documents of a real library store exported as EndNote XML, with their
// attachments, and imported from that file again read back as the same
// records, apart from the known differences expectedAfterRoundTrip() lists.
class EndnoteXmlRoundTripTest : public QObject
{
    Q_OBJECT

    QScopedPointer<OpenTestLibrary> m_library;
    // Holds both the attachment sources and the exported files. The round-trip test also uses its
    // path as a prefix to tell an original attachment from an imported copy.
    QTemporaryDir m_dir;

    // Every value the two directions map, by the names endnoteDocumentValue
    // knows.
    static QStringList mappedValues()
    {
        // The institution is set on the test documents but is not in this list, because it comes
        // back inside the note. expectedAfterRoundTrip() covers it there.
        return {"type",  "authors",  "editors",   "Title",   "Publication",    "ShortTitle",
                "Pages", "Volume",   "Issue",     "Edition", "ReprintEdition", "keywords",
                "Year",  "City",     "Publisher", "Isbn",    "Pmid",           "Doi",
                "Note",  "Language", "urls",      "tags",    "Abstract",       "hashes"};
    }

    static QMap<QString, QString> view(const Document::Pointer &document)
    {
        QMap<QString, QString> values;
        for (const QString &name : mappedValues())
            values.insert(name, endnoteDocumentValue(document, name));
        // Overwrites the raw note just stored with its plain text, so that the comparison does not
        // depend on the markup in which either side keeps the note.
        values.insert(QStringLiteral("Note"),
                      NoteFormatter::noteToPlainText(values.value(QStringLiteral("Note"))));
        return values;
    }

    // The known differences, once: a TelevisionBroadcast comes back as a
    // Film (one EndNote type serves both); the abstract comes back on one
    // line; a person's given names come back as one part each, initials
    // with their full stops, and a name of one part (an organisation)
    // whole; the note comes back as plain text, with the institution in a
    // line of its own; characters XML does not allow are dropped.
    static QMap<QString, QString> expectedAfterRoundTrip(const Document::Pointer &document)
    {
        // Starting from view() gives both sides of the comparison the same keys. Each correction
        // below replaces the entry of its key, so a value without a correction is expected back
        // unchanged.
        QMap<QString, QString> values = view(document);
        // Replaces the note that view() has already put in, since the institution line has to be
        // appended to the plain text. The line is added without a check for an empty institution,
        // so a test document without one would be expected to come back with a bare "Institution:
        // " line.
        values.insert(QStringLiteral("Note"),
                      NoteFormatter::noteToPlainText(
                              document->fieldValue<QString>(DocumentEnums::NoteField))
                              + QLatin1String("\nInstitution: ")
                              + document->fieldValue<QString>(DocumentEnums::InstitutionField));
        if (document->type() == DocumentEnums::TelevisionBroadcast)
            values.insert(QStringLiteral("type"), QStringLiteral("Film"));
        // A character beyond the 16-bit range is two spaces, one per half.
        QString abstract = values.value(QStringLiteral("Abstract"));
        // "About Film.\nSecond line" is expected as "About Film. Second line": the break becomes
        // one blank and is not just dropped.
        abstract.replace(QLatin1Char('\n'), QLatin1Char(' '));
        abstract.replace(QStringLiteral("\U0001F600"), QStringLiteral("  "));
        values.insert(QStringLiteral("Abstract"), abstract);
        for (const auto &group :
             {qMakePair(QStringLiteral("authors"), DocumentEnums::AuthorsField),
              qMakePair(QStringLiteral("editors"), DocumentEnums::EditorsField)}) {
            QStringList names;
            // The person is copied out of the list by value, because takeLast() below removes the
            // family name from it.
            for (QStringList person : document->fieldValue<QList<QStringList>>(group.second)) {
                // A single part must skip the split below. Its words would otherwise be treated as
                // a family name, and an organisation of three words has to stay one part.
                if (person.size() == 1) {
                    names.append(person.first());
                    continue;
                }
                const QString family = person.takeLast();
                // Joining and splitting again turns given names kept in one part into a part for
                // each word: {"Ann Marie", "Lee"} is expected as Ann/Marie/Lee and {"B. C.", "Ek"}
                // as B./C./Ek. The family name was taken off first, so "van Beethoven" keeps its
                // blank.
                person = person.join(QLatin1Char(' ')).split(QLatin1Char(' '), Qt::SkipEmptyParts);
                person.append(family);
                names.append(person.join(QLatin1Char('/')));
            }
            values.insert(group.first, names.join(QLatin1Char('|')));
        }
        // The title that libraryDocument() makes ends in the control character U+0001, which XML
        // 1.0 cannot hold even as a character reference, so it is expected to vanish with nothing
        // in its place.
        QString title = values.value(QStringLiteral("Title"));
        values.insert(QStringLiteral("Title"), title.remove(QChar(0x1)));
        return values;
    }

    // Fills a document with values that are easy to damage on the way: quotes, an ampersand and
    // angle brackets in the title, a keyword holding a semicolon, letters outside ASCII in names
    // and city, an underscore in the DOI and a percent escape in a link. The type's key name goes
    // into the title, publication, abstract and attachments, so a failure shows which type it
    // belongs to.
    Document::Pointer libraryDocument(DocumentEnums::Type type)
    {
        const QString name
                = QLatin1String(QMetaEnum::fromType<DocumentEnums::Type>().valueToKey(type));
        Document::Pointer document = Document::create();
        document->setType(type);
        document->setFieldValue(DocumentEnums::TitleField,
                                QStringLiteral("A \"%1\" & <its> title\x01").arg(name));
        document->setFieldValue(DocumentEnums::PublicationField,
                                QStringLiteral("Journal of ") + name);
        document->setFieldValue(DocumentEnums::ShortTitleField, QStringLiteral("Short"));
        document->setFieldValue(
                DocumentEnums::AuthorsField,
                QVariant::fromValue(QList<QStringList> {{"John", "Smith"},
                                                        {"Ludwig", "van Beethoven"},
                                                        {"World Health Organization"},
                                                        {"Zoë", "Ångström"}}));
        document->setFieldValue(
                DocumentEnums::EditorsField,
                QVariant::fromValue(QList<QStringList> {{"Ann Marie", "Lee"}, {"B. C.", "Ek"}}));
        document->setFieldValue(DocumentEnums::PagesField, QStringLiteral("123-145"));
        document->setFieldValue(DocumentEnums::VolumeField, QStringLiteral("81"));
        document->setFieldValue(DocumentEnums::IssueField, QStringLiteral("7"));
        document->setFieldValue(DocumentEnums::EditionField, QStringLiteral("2nd"));
        document->setFieldValue(DocumentEnums::ReprintEditionField, QStringLiteral("3rd"));
        document->setKeywords({QStringLiteral("Quantum"), QStringLiteral("dots; and lines")});
        document->setFieldValue(DocumentEnums::YearField, 2010);
        document->setFieldValue(DocumentEnums::CityField, QStringLiteral("Genève"));
        document->setFieldValue(DocumentEnums::PublisherField, QStringLiteral("Springer"));
        document->setFieldValue(DocumentEnums::InstitutionField, QStringLiteral("CERN"));
        document->setFieldValue(DocumentEnums::IsbnField, QStringLiteral("978-3-16-148410-0"));
        // The template argument fixes the stored type as an unsigned 64-bit number; a plain
        // literal would make a variant holding an int.
        document->setFieldValue(DocumentEnums::PmidField,
                                QVariant::fromValue<qulonglong>(12345678));
        document->setFieldValue(DocumentEnums::DoiField, QStringLiteral("10.1103/PhysRevB.81_2"));
        document->setFieldValue(DocumentEnums::NoteField,
                                QStringLiteral("First line\nSecond & last"));
        document->setFieldValue(DocumentEnums::LanguageField, QStringLiteral("en"));
        document->setUrls({QUrl(QStringLiteral("https://example.org/~ann/paper_1.pdf")),
                           QUrl(QStringLiteral("https://example.org/search?q=a&b=c%20d"))});
        document->setTags({QStringLiteral("reading"), QStringLiteral("to do")});
        document->setFieldValue(
                DocumentEnums::AbstractField,
                QStringLiteral("About %1.\nSecond line with \u00e9 and \U0001F600.").arg(name));
        // Every record's files have the same names and contents of their
        // own, so the export must store them under names of their own.
        static int records = 0;
        // The counter is static and runs on over all calls, so two documents of one type get
        // separate folders, such as Film/3/ and Film/4/, while the file names inside stay equal.
        const QString folder = m_dir.filePath(QStringLiteral("%1/%2/").arg(name).arg(++records));
        // Reads the counter after the line above has raised it, so folder and content carry the
        // same number. Equal names with different bytes give different hashes, which shows a
        // mix-up between the two records' files.
        const QByteArray content = name.toUtf8() + ' ' + QByteArray::number(records);
        QList<DocumentFile> files;
        for (const QString &path :
             {writeEndnoteTestFile(folder + QStringLiteral("paper.pdf"), "%PDF " + content),
              writeEndnoteTestFile(folder + QStringLiteral("supplement one.pdf"),
                                   "%PDF supplement " + content)}) {
            QFile file(path);
            file.open(QIODevice::ReadOnly);
            files.append(DocumentFile(Document::generateHash(&file), QUrl::fromLocalFile(path)));
        }
        document->setFiles(files);
        m_library->add(document);
        return document;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        // One library serves all rows, so documents of earlier rows are still in it when a later
        // row runs. The test hands its own documents to the exporter by list and does not depend
        // on what else is stored.
        m_library.reset(new OpenTestLibrary);
    }

    void cleanupTestCase() { m_library.reset(); }

    void recordsComeBackTheSame_data() { addDocumentTypeRows(); }

    void recordsComeBackTheSame()
    {
        QFETCH(int, type);
        // Two records of the type: each attachment name is taken twice.
        const QList<Document::Pointer> originals {libraryDocument(DocumentEnums::Type(type)),
                                                  libraryDocument(DocumentEnums::Type(type))};
        QCOMPARE(originals.at(0)->files().size(), 2);
        // The type's number in the folder name keeps the exports of the rows apart, since the file
        // name is the same for each of them. That name holds a blank on purpose, so paths with
        // blanks are covered too.
        const QString folder = m_dir.filePath(QStringLiteral("export-%1").arg(type));
        QVERIFY(QDir().mkpath(folder));
        const QString path = folder + QStringLiteral("/round trip.xml");
        {
            // The inner scope closes the file, and so flushes it, before the import below opens
            // the same path. The exporter gets the target's URL as well as the open device, and
            // gets it before it writes.
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            EndnoteXmlExportPlugin exporter;
            exporter.setUrl(QUrl::fromLocalFile(path));
            exporter.exportDocuments({}, &file, originals, {});
        }

        QStringList warnings;
        const QList<Document::Pointer> read = importEndnoteFileThroughJob(path, &warnings);
        // The warnings are compared as a list with an empty one, so a failure prints what the
        // import complained about.
        QCOMPARE(warnings, QStringList());
        QCOMPARE(read.size(), originals.size());
        // Records are matched by position, so the test also requires that export and import keep
        // their order.
        for (int i = 0; i < read.size(); ++i) {
            const QMap<QString, QString> expected = expectedAfterRoundTrip(originals.at(i));
            const QMap<QString, QString> actual = view(read.at(i));
            // A key missing from the read side gives an empty string here and fails against a
            // non-empty expectation.
            for (auto it = expected.cbegin(); it != expected.cend(); ++it)
                QVERIFY2(actual.value(it.key()) == it.value(),
                         qPrintable(QStringLiteral("%1: read \"%2\", expected \"%3\"")
                                            .arg(it.key(), actual.value(it.key()), it.value())));
            // The attachments are copies in the download folder, not the
            // originals.
            for (const DocumentFile &file : read.at(i)->files())
                QVERIFY(!file.localFile().toLocalFile().startsWith(m_dir.path()));
        }
    }

    void exportedFileIsWellFormedForXmllint()
    {
        const QString xmllint = QStandardPaths::findExecutable(QStringLiteral("xmllint"));
        QVERIFY2(!xmllint.isEmpty(), "xmllint (libxml2-utils) is missing");
        const QString path = m_dir.filePath(QStringLiteral("checked.xml"));
        {
            // The scope ends before xmllint starts, so the other process finds the complete file
            // on disk.
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            EndnoteXmlExportPlugin exporter;
            exporter.setUrl(QUrl::fromLocalFile(path));
            exporter.exportDocuments({}, &file,
                                     {libraryDocument(DocumentEnums::JournalArticle),
                                      libraryDocument(DocumentEnums::Generic)},
                                     {});
        }
        QProcess process;
        process.start(xmllint, {QStringLiteral("--noout"), path});
        // Waits up to 30 seconds; a program that failed to start or is still running after that
        // fails here, before its output and exit code are looked at.
        QVERIFY(process.waitForFinished(30000));
        // Standard error is compared before the exit code, so a malformed file fails with
        // xmllint's own message and not just with a number.
        QCOMPARE(QString::fromUtf8(process.readAllStandardError()), QString());
        QCOMPARE(process.exitCode(), 0);
    }
};

// The class carries Q_OBJECT inside a .cpp file, so its moc output is included after it, where the
// class is already complete.
CORVANTA_TEST_CLASS(EndnoteXmlRoundTripTest)

#include "tst_EndnoteXmlRoundTrip.moc"
