/*
 * Writes documents to a BibTeX file, imports that file through an import job and compares the
 * records field by field. libraryDocument() fills a document and adds it to the library,
 * exportAndImport() carries it through the file, and compareRecords() turns both sides into maps
 * from a name to a string. The original's map first passes through expectedAfterRoundTrip(), so a
 * difference the format cannot avoid is stated there and nowhere else. The library is new for each
 * test row, while the temporary directory lasts as long as the test object.
 */
#include "common/TestRegistry.h"
#include "data/DocumentFile.h"
#include "data/Folder.h"
#include "data/Group.h"
#include "importExport/BibtexExportPlugin.h"
#include "importExport/BibtexImportPlugin.h"
#include "importExport/BibtexImportThroughJob.h"
#include "importExport/ImportJobFixture.h"
#include "importExport/OpenTestLibrary.h"
#include "shared/settings/Settings.h"
#include "shared/text/NoteFormatter.h"

#include <QFile>
#include <QMetaEnum>
#include <QTemporaryDir>
#include <QtTest>

// Documents of a real library store exported as BibTeX into a file and
// imported from it again read back as the same records, apart from the
// format's known differences, which expectedAfterRoundTrip() lists.
class BibtexRoundTripTest : public QObject
{
    Q_OBJECT

    QScopedPointer<OpenTestLibrary> m_library;
    // Shared by all tests and removed with the object. Each export writes to the same path in it,
    // so one test's file is replaced by the next.
    QTemporaryDir m_dir;

    // The text fields both directions map one to one.
    static QList<DocumentEnums::Field> textFields()
    {
        // These are read as QString. Year, month and PMID are numbers, and view() adds them
        // itself. A field added here should also get a value in libraryDocument(), or the test
        // only compares empty with empty.
        return {DocumentEnums::CitationKeyField,
                DocumentEnums::TitleField,
                DocumentEnums::ShortTitleField,
                DocumentEnums::IsbnField,
                DocumentEnums::IssnField,
                DocumentEnums::PublicationField,
                DocumentEnums::PagesField,
                DocumentEnums::ChapterField,
                DocumentEnums::VolumeField,
                DocumentEnums::SeriesField,
                DocumentEnums::IssueField,
                DocumentEnums::UserTypeField,
                DocumentEnums::InstitutionField,
                DocumentEnums::CityField,
                DocumentEnums::PublisherField,
                DocumentEnums::AbstractField,
                DocumentEnums::DoiField,
                DocumentEnums::MediumField,
                DocumentEnums::ArxivIdField,
                DocumentEnums::EditionField,
                DocumentEnums::DateAccessedField,
                DocumentEnums::LanguageField,
                DocumentEnums::InternationalTitleField,
                DocumentEnums::OriginalPublicationField,
                DocumentEnums::ReprintEditionField};
    }

    // A slash parts the pieces of a name and a bar parts the people, so a name cut at another
    // place shows up: {"John", "Smith"} and {"World Health Organization"} give "John/Smith|World
    // Health Organization".
    static QString people(const Document::Pointer &document, DocumentEnums::Field field)
    {
        QStringList names;
        for (const QStringList &person : document->fieldValue<QList<QStringList>>(field))
            names.append(person.join(QLatin1Char('/')));
        return names.join(QLatin1Char('|'));
    }

    // Everything the round trip carries, by name.
    static QMap<QString, QString> view(const Document::Pointer &document)
    {
        QMap<QString, QString> values;
        const QMetaEnum fields = QMetaEnum::fromType<DocumentEnums::Field>();
        // The keys are the enum's own names, such as "IssueField". expectedAfterRoundTrip()
        // replaces entries by these names, so the spelling has to match there.
        for (const DocumentEnums::Field field : textFields())
            values.insert(QLatin1String(fields.valueToKey(field)),
                          document->fieldValue<QString>(field));
        // The type goes in by name and not by number, which keeps a failure message readable.
        values.insert(QStringLiteral("type"),
                      QLatin1String(QMetaEnum::fromType<DocumentEnums::Type>().valueToKey(
                              document->type())));
        values.insert(QStringLiteral("year"),
                      QString::number(document->fieldValue<int>(DocumentEnums::YearField)));
        values.insert(QStringLiteral("month"),
                      QString::number(document->fieldValue<int>(DocumentEnums::MonthField)));
        values.insert(QStringLiteral("pmid"),
                      QString::number(document->fieldValue<qulonglong>(DocumentEnums::PmidField)));
        values.insert(QStringLiteral("authors"), people(document, DocumentEnums::AuthorsField));
        values.insert(QStringLiteral("editors"), people(document, DocumentEnums::EditorsField));
        values.insert(QStringLiteral("translators"),
                      people(document, DocumentEnums::TranslatorsField));
        // Joined in the order the document gives them, so order counts in the comparison, as it
        // does for tags, URLs and files.
        values.insert(QStringLiteral("keywords"), document->keywords().join(QLatin1Char('|')));
        values.insert(QStringLiteral("tags"), document->tags().join(QLatin1Char('|')));
        QStringList urls;
        for (const QUrl &url : document->urls())
            urls.append(url.toString());
        values.insert(QStringLiteral("urls"), urls.join(QLatin1Char('|')));
        QStringList files;
        // Path and hash together, so a path that comes back with another file's hash fails as
        // well.
        for (const DocumentFile &file : document->files())
            files.append(file.localFile().toLocalFile() + QLatin1Char('@') + file.hash());
        values.insert(QStringLiteral("files"), files.join(QLatin1Char('|')));
        // Both sides pass through the same conversion, so notes are compared as plain text and not
        // in the form they are stored in.
        values.insert(QStringLiteral("note"),
                      NoteFormatter::noteToPlainText(
                              document->fieldValue<QString>(DocumentEnums::NoteField)));
        return values;
    }

    // The format's known differences, once: tags come back among the
    // keywords too; the document type goes through the two type tables;
    // folders are not read; a report's series number comes back as its
    // issue; a person's given names come back as one part each.
    static QMap<QString, QString> expectedAfterRoundTrip(const Document::Pointer &document)
    {
        // Starts from the original as it is and overwrites only what the format changes. What is
        // not touched below must come back unaltered.
        QMap<QString, QString> values = view(document);
        for (const auto &field :
             {qMakePair(QStringLiteral("authors"), DocumentEnums::AuthorsField),
              qMakePair(QStringLiteral("editors"), DocumentEnums::EditorsField),
              qMakePair(QStringLiteral("translators"), DocumentEnums::TranslatorsField)}) {
            QStringList names;
            // Taken by value, because the list is rebuilt below.
            for (QStringList person : document->fieldValue<QList<QStringList>>(field.second)) {
                // A name of one part, such as an institution, is not a given name and a family
                // name and so stays whole, blanks included.
                if (person.size() > 1) {
                    const QString family = person.takeLast();
                    // The last part is set aside as the family name, so "van Beethoven" is not
                    // cut. The rest is split at plain blanks: {"Ann Marie", "Lee"} becomes
                    // Ann/Marie/Lee. A no-break space is another character and splits nothing.
                    person = person.join(QLatin1Char(' '))
                                     .split(QLatin1Char(' '), Qt::SkipEmptyParts);
                    person.append(family);
                }
                names.append(person.join(QLatin1Char('/')));
            }
            values.insert(field.first, names.join(QLatin1Char('|')));
        }
        // With keywords Quantum, dots and tags reading, dots this gives "Quantum|dots|reading":
        // capitals sort before small letters, and the shared word stays once. The entry for the
        // tags themselves is left as it was.
        QStringList keywords = document->keywords() + document->tags();
        keywords.sort();
        keywords.removeDuplicates();
        values.insert(QStringLiteral("keywords"), keywords.join(QLatin1Char('|')));
        // Several document types can share one BibTeX type, so the way there and back may end at
        // another type than it began. The expected one is worked out with the plugin's own tables.
        const DocumentEnums::Type type = BibtexImportPlugin::bibtexToDocumentType(
                BibtexImportPlugin::documentToBibtexType(document->type()));
        values.insert(QStringLiteral("type"),
                      QLatin1String(QMetaEnum::fromType<DocumentEnums::Type>().valueToKey(type)));
        const QString seriesNumber
                = document->fieldValue<QString>(DocumentEnums::SeriesNumberField);
        // With the values of libraryDocument() a report is expected to return with issue 42, its
        // series number, in place of the 7 it had. The other types keep their 7.
        if (document->type() == DocumentEnums::Report && !seriesNumber.isEmpty())
            values.insert(QStringLiteral("IssueField"), seriesNumber);
        return values;
    }

    // Sets each field that is compared, with values that differ from field to field, so that two
    // fields swapped on the way are noticed.
    Document::Pointer libraryDocument(DocumentEnums::Type type, const QString &text)
    {
        Document::Pointer document = Document::create();
        document->setType(type);
        // The key comes from the type, so documents of different types in one library get
        // different keys. Two of the same type would share one.
        document->setFieldValue(DocumentEnums::CitationKeyField,
                                QStringLiteral("Key%1").arg(int(type) + 1));
        document->setFieldValue(DocumentEnums::TitleField, text);
        document->setFieldValue(DocumentEnums::AbstractField, QStringLiteral("About: ") + text);
        document->setFieldValue(DocumentEnums::ShortTitleField, QStringLiteral("Short"));
        document->setFieldValue(DocumentEnums::IsbnField, QStringLiteral("978-3-16-148410-0"));
        document->setFieldValue(DocumentEnums::IssnField, QStringLiteral("1234-5679"));
        document->setFieldValue(DocumentEnums::PublicationField,
                                QStringLiteral("Physical Review B"));
        document->setFieldValue(DocumentEnums::YearField, 2010);
        document->setFieldValue(DocumentEnums::MonthField, 11);
        // Already a complete range in rising order, so tidying page numbers has nothing to change
        // in it.
        document->setFieldValue(DocumentEnums::PagesField, QStringLiteral("123-145"));
        document->setFieldValue(DocumentEnums::ChapterField, QStringLiteral("4"));
        document->setFieldValue(DocumentEnums::VolumeField, QStringLiteral("81"));
        document->setFieldValue(DocumentEnums::SeriesField, QStringLiteral("Lecture Notes"));
        document->setFieldValue(DocumentEnums::SeriesNumberField, QStringLiteral("42"));
        document->setFieldValue(DocumentEnums::IssueField, QStringLiteral("7"));
        document->setFieldValue(DocumentEnums::UserTypeField, QStringLiteral("Memo"));
        // One of each kind: a plain name, a family name of two words, an institution as a single
        // part, and letters outside ASCII.
        document->setFieldValue(
                DocumentEnums::AuthorsField,
                QVariant::fromValue(QList<QStringList> {{"John", "Smith"},
                                                        {"Ludwig", "van Beethoven"},
                                                        {"World Health Organization"},
                                                        {"Zoë", "Ångström"}}));
        // A given name of two words, which comes back as two parts.
        document->setFieldValue(DocumentEnums::EditorsField,
                                QVariant::fromValue(QList<QStringList> {{"Ann Marie", "Lee"}}));
        document->setFieldValue(DocumentEnums::TranslatorsField,
                                QVariant::fromValue(QList<QStringList> {{"Tom", "de la Cruz"}}));
        document->setFieldValue(DocumentEnums::InstitutionField, QStringLiteral("CERN"));
        document->setFieldValue(DocumentEnums::InternationalTitleField,
                                QStringLiteral("Ein Titel"));
        document->setFieldValue(DocumentEnums::OriginalPublicationField,
                                QStringLiteral("Annalen der Physik, 1905"));
        document->setFieldValue(DocumentEnums::ReprintEditionField, QStringLiteral("Dover, 1999"));
        document->setFieldValue(DocumentEnums::DateAccessedField, QStringLiteral("2020-01-02"));
        document->setFieldValue(DocumentEnums::CityField, QStringLiteral("Geneva"));
        // Two lines, so the line break has to survive the file.
        document->setFieldValue(DocumentEnums::NoteField,
                                QStringLiteral("First line\nSecond line"));
        document->setFieldValue(DocumentEnums::PublisherField, QStringLiteral("Springer"));
        // The underscore is special in LaTeX, and an identifier must come back without a backslash
        // before it.
        document->setFieldValue(DocumentEnums::DoiField, QStringLiteral("10.1103/PhysRevB.81_2"));
        document->setFieldValue(DocumentEnums::MediumField, QStringLiteral("Online"));
        document->setFieldValue(DocumentEnums::PmidField,
                                QVariant::fromValue<qulonglong>(12345678));
        document->setFieldValue(DocumentEnums::ArxivIdField, QStringLiteral("hep-th/9901001"));
        document->setFieldValue(DocumentEnums::EditionField, QStringLiteral("2"));
        document->setFieldValue(DocumentEnums::LanguageField, QStringLiteral("en"));
        // "dots" is both a keyword here and a tag below, to see that merging the two leaves it
        // once.
        document->setKeywords({QStringLiteral("Quantum"), QStringLiteral("dots")});
        document->setTags({QStringLiteral("reading"), QStringLiteral("dots")});
        // Tilde, underscore, ampersand and percent sign are all special in LaTeX but ordinary in a
        // URL. The %20 must not be taken for the start of a comment, and the two addresses must
        // stay apart and in order.
        document->setUrls({QUrl(QStringLiteral("https://example.org/~ann/paper_1.pdf")),
                           QUrl(QStringLiteral("https://example.org/search?q=a&b=c%20d"))});
        // The caller gets the same document that is now in the library and may change it further
        // before the export, as characters() does.
        m_library->add(document);
        return document;
    }

    QList<Document::Pointer> exportAndImport(const QList<Document::Pointer> &documents)
    {
        const QString path = m_dir.filePath(QStringLiteral("round trip.bib"));
        {
            // The block ends the life of the file object, which writes out its buffer and closes
            // the file. Without it the import could open a file that is still incomplete. Opening
            // it to write also empties what an earlier export left.
            QFile file(path);
            // The empty list makes the caller's size check fail, so a file that cannot be opened
            // does not pass unnoticed.
            if (!file.open(QIODevice::WriteOnly))
                return {};
            BibtexExportPlugin exporter;
            exporter.exportDocuments({}, &file, documents, {});
        }
        return importBibtexFileThroughJob(path);
    }

    // A failing check leaves only this function, with the test marked as failed, and the caller
    // carries on. Both maps come from view() and have the same names, so walking the expected one
    // covers all of them.
    static void compareRecords(const Document::Pointer &original, const Document::Pointer &read)
    {
        const QMap<QString, QString> expected = expectedAfterRoundTrip(original);
        const QMap<QString, QString> actual = view(read);
        for (auto it = expected.cbegin(); it != expected.cend(); ++it)
            QVERIFY2(actual.value(it.key()) == it.value(),
                     qPrintable(QStringLiteral("%1: \"%2\" came back as \"%3\"")
                                        .arg(it.key(), it.value(), actual.value(it.key()))));
    }

private slots:
    // Runs before each row and not just once, so documents of one row are gone in the next and
    // keys cannot meet.
    void init() { m_library.reset(new OpenTestLibrary); }

    // Runs after a failed row too. reset() in init() builds the new library before it drops the
    // old one, so without this two would be open at the same time.
    void cleanup() { m_library.reset(); }

    void everyType_data() { addDocumentTypeRows(); }

    // The type compared in compareRecords() may be a neighbouring one after the way through the
    // tables. sourceType() is checked besides, as it must hold the BibTeX type that was written
    // for the original.
    void everyType()
    {
        QFETCH(int, type);
        const Document::Pointer original = libraryDocument(
                DocumentEnums::Type(type), QStringLiteral("Quantum Dots in Silicon"));
        const QList<Document::Pointer> read = exportAndImport({original});
        QCOMPARE(read.size(), 1);
        compareRecords(original, read.at(0));
        QCOMPARE(read.at(0)->sourceType(),
                 BibtexImportPlugin::documentToBibtexType(DocumentEnums::Type(type)));
    }

    void characters_data()
    {
        QTest::addColumn<bool>("escape");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QList<QStringList>>("people");
        // Six texts with the setting on and off make twelve rows. The expected record is the same
        // either way: the setting may change the file but not what is read back from it.
        for (const bool escape : {true, false}) {
            const char *setting = escape ? "escaped" : "not escaped";
            // Capitals in a title are often guarded with braces in BibTeX. Whatever the file
            // holds, the text must return without added braces.
            QTest::addRow("capitals, %s", setting)
                    << escape << "DNA and RNA in E. coli"
                    << QList<QStringList>({{"Ronald", "McDonald"}, {"IBM Research"}});
            // Family names that begin with small words, which must not slip over to the given
            // name.
            QTest::addRow("small letters, %s", setting)
                    << escape << "only small letters"
                    << QList<QStringList>({{"Ann", "de la Cruz"}, {"Johannes", "van der Waals"}});
            QTest::addRow("accents, %s", setting)
                    << escape << "Élan, façade, naïve, Müller, Ørsted, Łódź, señor, Škoda"
                    << QList<QStringList>({{"Zoë", "Ångström"}, {"José", "Núñez"}, {"Ørsted"}});
            // Letters and signs beyond Latin, in the title and in the names.
            QTest::addRow("greek, %s", setting)
                    << escape << "α-helices and Ω loops, β ≤ γ"
                    << QList<QStringList>({{"Αλέξανδρος", "Παπαδόπουλος"}});
            QTest::addRow("no-break spaces, %s", setting)
                    << escape << "Fig.\u00a03 and Table\u00a01"
                    << QList<QStringList>({{"Scholia\u00a0in\u00a0Oppianum"},
                                           {"Ann\u00a0Marie", "Lee"},
                                           {"Bo", "de\u00a0la", "Ek"}});
            // Each of the signs & % $ # _ has a meaning of its own in LaTeX. An unguarded percent
            // sign, for one, starts a comment there.
            QTest::addRow("special, %s", setting)
                    << escape << "Profit & loss: 5% of $10 #1 in A_b"
                    << QList<QStringList>({{"AT&T Bell Laboratories"}, {"Ann", "O'Neil"}});
        }
    }

    void characters()
    {
        QFETCH(bool, escape);
        QFETCH(QString, text);
        QFETCH(QList<QStringList>, people);
        (*m_library)->settings()->setValue(Settings::Bibtex_EscapeSpecialChars, escape);
        const Document::Pointer original = libraryDocument(DocumentEnums::JournalArticle, text);
        // libraryDocument() puts the text only into the title and the abstract. These lines carry
        // it into the names, the publication and the note too, the last with a line break added.
        original->setFieldValue(DocumentEnums::AuthorsField, QVariant::fromValue(people));
        original->setFieldValue(DocumentEnums::PublicationField, text);
        original->setFieldValue(DocumentEnums::NoteField, text + QStringLiteral("\nline two"));
        const QList<Document::Pointer> read = exportAndImport({original});
        QCOMPARE(read.size(), 1);
        compareRecords(original, read.at(0));
    }

    // Files must come back with the same path, hash and order.
    void attachedFiles()
    {
        const QDir folder(m_dir.path());
        QVERIFY(folder.mkpath(QStringLiteral("papers")));
        QList<DocumentFile> files;
        // Semicolon and colon commonly part the items of a BibTeX file field, so within a name
        // they must not be taken for separators. The blank checks that a path is not cut there.
        for (const QString name : {"papers/plain.pdf", "papers/with space.pdf",
                                   "papers/semi;colon.pdf", "papers/co:lon.txt"}) {
            // The content holds the name, so each file gets its own hash and a mix-up between two
            // files is seen.
            const QByteArray content = "content of " + name.toUtf8();
            const QString path = writeImportSource(folder, name, content);
            QVERIFY(!path.isEmpty());
            files.append(DocumentFile(sha1OfImportSource(content), QUrl::fromLocalFile(path)));
        }
        const Document::Pointer original
                = libraryDocument(DocumentEnums::JournalArticle, QStringLiteral("With files"));
        original->setFiles(files);
        const QList<Document::Pointer> read = exportAndImport({original});
        QCOMPARE(read.size(), 1);
        compareRecords(original, read.at(0));
    }

    // The records are compared by position, so a changed order fails even when each record is
    // intact.
    void severalDocumentsKeepTheirOrder()
    {
        QList<Document::Pointer> originals;
        // Three different types, which gives three different keys, while the title is the same for
        // all of them.
        for (const DocumentEnums::Type type :
             {DocumentEnums::Book, DocumentEnums::Thesis, DocumentEnums::WebPage})
            originals.append(libraryDocument(type, QStringLiteral("Entry")));
        // Folders are not read back, and do not disturb the rest.
        Group *library = m_library->group();
        auto *folder = new Folder(QStringLiteral("Physics"), nullptr, library, nullptr, false);
        library->addFolders({folder});
        // Only the second document goes into the folder, so the export handles documents with and
        // without one in a single file.
        folder->accept({originals.at(1)});
        const QList<Document::Pointer> read = exportAndImport(originals);
        // Has to come before the loop and the check after it, which use positions in both lists.
        QCOMPARE(read.size(), originals.size());
        for (int i = 0; i < read.size(); ++i)
            compareRecords(originals.at(i), read.at(i));
        // The original of this one is in a folder, so an empty list here shows that the import
        // made no folder from the file.
        QVERIFY(read.at(1)->folders().isEmpty());
    }
};

CORVANTA_TEST_CLASS(BibtexRoundTripTest)

#include "tst_BibtexRoundTrip.moc"
