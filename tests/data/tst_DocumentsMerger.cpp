/*
 * Checks what DocumentsMerger proposes, field by field, when several documents are to become one.
 * Table rows describe documents as bare field values; MergerLibrary turns them into documents of a
 * library store and hands the stored pointers back in row order, ready for suggestMerge(). The
 * answer is a hash keyed by field, and an entry is judged by its value, its settled flag and the
 * uuids of its source documents. Rows name sources by position in the document list, and
 * MergerLibrary::uuids() translates them once the documents exist. Each test run builds its own
 * library and merger, so rows share no state.
 */
#include "common/TestRegistry.h"
#include "data/DocumentsMerger.h"
#include "data/Group.h"
#include "data/TestLibraryStore.h"
#include "data/WrittenDocumentFile.h"

#include <QCryptographicHash>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace {

// Field values of one document. A type of its own in the test tables: the
// bare hash is declared a meta type elsewhere in this test area.
struct MergerFields
{
    // Q_DECLARE_METATYPE needs a default constructor, and an empty pair of braces in a table row
    // picks it too: such a row entry is a document with no field set.
    MergerFields() = default;
    // Not explicit, so that a row can write a document as nested braces of field and value without
    // naming the type.
    MergerFields(std::initializer_list<std::pair<DocumentEnums::Field, QVariant>> list)
        : values(list)
    { }
    // A hash has no fixed order, so add() sets the fields of a document in no particular order.
    // Values that depend on the order of setting do not belong here.
    QHash<DocumentEnums::Field, QVariant> values;
};
using MergerDocuments = QList<MergerFields>;
using Proposal = QHash<DocumentEnums::Field, DocumentsMerger::MergedField>;

// Documents of a real library store, in the given order.
struct MergerLibrary
{
    // Holds the documents added through it, so it has to live as long as a test works with them.
    TestLibraryStore library;

    // Builds a document per entry, adds them to the store's group 0 in one call, then fetches each
    // back by its uuid. The result has the order of specs, whatever order the store keeps, and the
    // source positions in the tables rest on that. Calling it again adds to the same library, as
    // notesMerge() does.
    QList<Document::Pointer> add(const MergerDocuments &specs)
    {
        QList<Document::Pointer> documents;
        for (const MergerFields &spec : specs) {
            const Document::Pointer document = Document::create();
            for (auto it = spec.values.cbegin(); it != spec.values.cend(); ++it)
                document->setFieldValue(it.key(), it.value());
            documents.append(document);
        }
        library->groupFromId(0)->addDocuments(documents);
        QList<Document::Pointer> stored;
        // Fetched from the store rather than returned as built, so that the merger is given what
        // the store itself hands out.
        for (const Document::Pointer &document : qAsConst(documents))
            stored.append(library->documentFromUuid(uuid(document)));
        return stored;
    }

    static QString uuid(const Document::Pointer &document)
    {
        return document->fieldValue<QString>(DocumentEnums::UuidField);
    }

    // Keeps the order of the indices, since most tests compare the source lists in order: {0, 1}
    // gives the first uuid, then the second. No indices give an empty list, which is how a row
    // says that no document is a source. An index has to lie within the documents.
    static QStringList uuids(const QList<Document::Pointer> &documents, const QList<int> &indices)
    {
        QStringList list;
        for (const int index : indices)
            list.append(uuid(documents.at(index)));
        return list;
    }
};

// Wraps the enum under its own type and not as a plain int, so that it can be read back with
// value<DocumentEnums::Importer>().
QVariant mergerImporter(DocumentEnums::Importer importer)
{
    return QVariant::fromValue(importer);
}

// A person is a list of name parts with the family name last, as in {"John", "A.", "Smith"}; the
// whole list is one field value.
QVariant mergerPeople(const QList<QStringList> &people)
{
    return QVariant::fromValue(people);
}

// Works on its own copy, so the caller's list keeps its order. It serves the comparison where the
// order of the sources is left open.
QStringList sortedSources(QStringList sources)
{
    sources.sort();
    return sources;
}

} // namespace

// Has to stand outside the unnamed namespace, because the macro specialises a Qt template at
// global scope. Qt then knows QList<MergerFields> by itself, so MergerDocuments can be a table
// column without a declaration of its own.
Q_DECLARE_METATYPE(MergerFields)

class DocumentsMergerTest : public QObject
{
    Q_OBJECT

private slots:
    // QtTest runs this once before the first test function, so the class is set up before any
    // document is created.
    void initTestCase() { Document::initClass(); }

    // The rows pin how weights compare, not their numbers. Importer and read mark lend a document
    // weight, documents with the same value stand together, and the heaviest value wins. The
    // exceptions have rows of their own: placeholder titles, the generic type and documents
    // without weight.
    void generalRuleWeighsTheDocuments_data()
    {
        QTest::addColumn<DocumentEnums::Field>("field");
        QTest::addColumn<MergerDocuments>("documents");
        QTest::addColumn<QVariant>("value"); // invalid: nothing proposed
        // True in these rows where the documents that hold the field agree on it. It is false
        // where they differ, and also where nothing is proposed.
        QTest::addColumn<bool>("settled");
        // Positions in the documents column; the test turns them into uuids after the documents
        // are stored.
        QTest::addColumn<QList<int>>("sources");

        // Sets the read mark in every case, false included, so that rows differ in just the
        // importer, the title and the mark they name.
        const auto titled
                = [](DocumentEnums::Importer importer, const QString &title, bool read = false) {
                      return MergerFields {{DocumentEnums::ImporterField, mergerImporter(importer)},
                                           {DocumentEnums::TitleField, title},
                                           {DocumentEnums::ReadField, read}};
                  };
        const auto title = DocumentEnums::TitleField;
        // The heavier document comes second, so a merger that simply took the first value would
        // fail here.
        QTest::newRow("hand-made beats a PDF import")
                << title
                << MergerDocuments {titled(DocumentEnums::PdfImporter, "From the PDF"),
                                    titled(DocumentEnums::ManualImporter, "Typed in")}
                << QVariant("Typed in") << false << QList<int> {1};
        // The pair comes first and outnumbers the BibTeX record, yet its joint weight is still the
        // smaller one. The sources name position 2 alone, as the PDF imports hold another title.
        QTest::newRow("one BibTeX import beats two PDF imports")
                << title
                << MergerDocuments {titled(DocumentEnums::PdfImporter, "Shared"),
                                    titled(DocumentEnums::PdfImporter, "Shared"),
                                    titled(DocumentEnums::BibTeXImporter, "Other")}
                << QVariant("Other") << false << QList<int> {2};
        // The same three documents as in the row before, with one PDF import marked as read. That
        // tips the balance to the pair, and the unread document is a source as well, since it
        // holds the winning title.
        QTest::newRow("two PDF imports, one read, win")
                << title
                << MergerDocuments {titled(DocumentEnums::PdfImporter, "Shared"),
                                    titled(DocumentEnums::PdfImporter, "Shared", true),
                                    titled(DocumentEnums::BibTeXImporter, "Other")}
                << QVariant("Shared") << false << QList<int> {0, 1};
        // Neither importer lends weight here, so there is no ground to choose between the titles.
        // The field still has an entry, with an invalid value and no sources.
        QTest::newRow("weight 0, different titles")
                << title
                << MergerDocuments {titled(DocumentEnums::UnknownImporter, "One"),
                                    titled(DocumentEnums::PubmedNbibImporter, "Two")}
                << QVariant() << false << QList<int>();
        // Agreement needs no weight: one shared title is proposed and settled although both
        // documents weigh nothing.
        QTest::newRow("weight 0, equal titles")
                << title
                << MergerDocuments {titled(DocumentEnums::UnknownImporter, "One"),
                                    titled(DocumentEnums::UnknownImporter, "One")}
                << QVariant("One") << true << QList<int> {0, 1};
        // Equal weights on both sides. The first document decides, but the entry stays unsettled
        // because a different title was passed over.
        QTest::newRow("tie goes to the first met")
                << title
                << MergerDocuments {titled(DocumentEnums::ManualImporter, "First"),
                                    titled(DocumentEnums::ManualImporter, "Second")}
                << QVariant("First") << false << QList<int> {0};
        // A PDF whose title was not found holds the placeholder: read, it
        // weighs more, and still the BibTeX record's title is the one.
        QTest::newRow("placeholder of a read PDF")
                << title
                << MergerDocuments {titled(DocumentEnums::PdfImporter, "No Title", true),
                                    titled(DocumentEnums::BibTeXImporter, "Soil carbon")}
                << QVariant("Soil carbon") << false << QList<int> {1};
        // The placeholder gives way to a real title and to nothing else. When every document holds
        // it, it is proposed like any shared value, settled and with both as sources.
        QTest::newRow("placeholders only")
                << title
                << MergerDocuments {titled(DocumentEnums::PdfImporter, "No Title"),
                                    titled(DocumentEnums::PdfImporter, "No Title")}
                << QVariant("No Title") << true << QList<int> {0, 1};
        // A document without the field does not count as disagreeing, so the single journal name
        // is settled and its holder is the sole source.
        QTest::newRow("journal name of one document")
                << DocumentEnums::PublicationField
                << MergerDocuments {{{DocumentEnums::PublicationField, "Journal of Moths"}}, {}}
                << QVariant("Journal of Moths") << true << QList<int> {0};
        // Having no value is not the same as having no entry: the field must be in the proposal,
        // with an invalid value, unsettled and without sources.
        QTest::newRow("field nobody holds") << DocumentEnums::PmidField << MergerDocuments {{}, {}}
                                            << QVariant() << false << QList<int>();
        // By weight the typed-in document would win, but a specific type is preferred to the
        // generic one. The entry is unsettled, since the types differ.
        QTest::newRow("journal article over a heavier generic")
                << DocumentEnums::TypeField
                << MergerDocuments {{{DocumentEnums::TypeField,
                                      QVariant::fromValue(DocumentEnums::Generic)},
                                     {DocumentEnums::ImporterField,
                                      mergerImporter(DocumentEnums::ManualImporter)}},
                                    {{DocumentEnums::TypeField,
                                      QVariant::fromValue(DocumentEnums::JournalArticle)},
                                     {DocumentEnums::ImporterField,
                                      mergerImporter(DocumentEnums::PdfImporter)}}}
                << QVariant::fromValue(DocumentEnums::JournalArticle) << false << QList<int> {1};
    }

    // Stores the row's documents, asks for a proposal and looks at the entry of the row's one
    // field. Other entries of the proposal are not compared.
    void generalRuleWeighsTheDocuments()
    {
        QFETCH(DocumentEnums::Field, field);
        QFETCH(MergerDocuments, documents);
        QFETCH(QVariant, value);
        QFETCH(bool, settled);
        QFETCH(QList<int>, sources);
        MergerLibrary library;
        const QList<Document::Pointer> stored = library.add(documents);
        // Passed to buildDefault() as the merger's owner, and declared first so that it exists for
        // as long as the merger is used.
        QObject owner;
        const DocumentsMerger *merger = DocumentsMerger::buildDefault(&owner);
        const Proposal proposal = merger->suggestMerge(stored);
        // Checked before value() is called: for a missing key QHash::value() returns a default
        // entry, which could pass for one that proposes nothing.
        QVERIFY(proposal.contains(field));
        const DocumentsMerger::MergedField merged = proposal.value(field);
        // The type is unwrapped first, so that two enum values are compared and not two variants
        // holding a custom type.
        if (field == DocumentEnums::TypeField)
            QCOMPARE(merged.value.value<DocumentEnums::Type>(), value.value<DocumentEnums::Type>());
        else
            QCOMPARE(merged.value, value);
        QCOMPARE(merged.settled, settled);
        QCOMPARE(merged.sources, MergerLibrary::uuids(stored, sources));
        // The same set gives the same proposal every time.
        for (int i = 0; i < 3; ++i) {
            // Asks afresh on the same documents, so a choice that hung on hash order or on state
            // left by an earlier call could show up as a different answer.
            const DocumentsMerger::MergedField again = merger->suggestMerge(stored).value(field);
            QCOMPARE(again.value, merged.value);
            QCOMPARE(again.sources, merged.sources);
        }
    }

    // Here settled is not a matter of agreement, as it is under the general rule. It tells whether
    // the first document already holds the date that is proposed.
    void addedDateTakesTheEarliest_data()
    {
        QTest::addColumn<int>("firstYear");
        QTest::addColumn<int>("secondYear");
        QTest::addColumn<int>("year");
        QTest::addColumn<bool>("settled");
        QTest::addColumn<QList<int>>("sources");
        // With 2010 and 2009 the proposal is 2009 from position 1, which changes the first
        // document's date, so it is unsettled. Swapped, the first document keeps its 2009 and the
        // entry is settled, although the second one differs. Equal dates name both documents as
        // sources.
        QTest::newRow("later first") << 2010 << 2009 << 2009 << false << QList<int> {1};
        QTest::newRow("earlier first") << 2009 << 2010 << 2009 << true << QList<int> {0};
        QTest::newRow("equal") << 2009 << 2009 << 2009 << true << QList<int> {0, 1};
    }

    void addedDateTakesTheEarliest()
    {
        QFETCH(int, firstYear);
        QFETCH(int, secondYear);
        QFETCH(int, year);
        QFETCH(bool, settled);
        QFETCH(QList<int>, sources);
        // Just the year varies. A fixed time in UTC keeps the comparison independent of the time
        // zone the test runs in.
        const auto added = [](int y) { return QDateTime(QDate(y, 3, 1), QTime(9, 0), Qt::UTC); };
        MergerLibrary library;
        const QList<Document::Pointer> stored
                = library.add({{{DocumentEnums::AddedField, added(firstYear)}},
                               {{DocumentEnums::AddedField, added(secondYear)}}});
        QObject owner;
        const DocumentsMerger::MergedField merged
                = DocumentsMerger::buildDefault(&owner)->suggestMerge(stored).value(
                        DocumentEnums::AddedField);
        // A missing entry would give an invalid date and time, which equals no added(year), so no
        // separate check for the key is needed.
        QCOMPARE(merged.value.toDateTime(), added(year));
        QCOMPARE(merged.settled, settled);
        QCOMPARE(merged.sources, MergerLibrary::uuids(stored, sources));
    }

    // The documents differ in key, year added and read mark, while the importer is the same
    // throughout. Whatever extra weight a row has thus comes from reading.
    void citationKeyOfTheFirstAdded_data()
    {
        QTest::addColumn<MergerDocuments>("documents");
        QTest::addColumn<QString>("key");
        QTest::addColumn<bool>("settled");
        QTest::addColumn<QList<int>>("sources");
        // An empty key leaves the field out altogether instead of storing an empty text, so the
        // document counts as one without a key.
        const auto keyed = [](const QString &key, int year, bool read = false) {
            MergerFields fields {{DocumentEnums::ImporterField,
                                  mergerImporter(DocumentEnums::BibTeXImporter)},
                                 {DocumentEnums::AddedField,
                                  QDateTime(QDate(year, 3, 1), QTime(9, 0), Qt::UTC)},
                                 {DocumentEnums::ReadField, read}};
            if (!key.isEmpty())
                fields.values.insert(DocumentEnums::CitationKeyField, key);
            return fields;
        };
        // The copy was added in 2021 and stands first, the other document in 2020. The year
        // decides and not the place in the list, so the key comes from position 1.
        QTest::newRow("the copy listed first")
                << MergerDocuments {keyed("lecun2015deep_dup", 2021), keyed("lecun2015deep", 2020)}
                << "lecun2015deep" << false << QList<int> {1};
        // Under the general rule the read copy would outweigh the other document. For the citation
        // key the earlier date still wins.
        QTest::newRow("the copy read, and so heavier")
                << MergerDocuments {keyed("lecun2015deep", 2020),
                                    keyed("lecun2015deep_dup", 2021, true)}
                << "lecun2015deep" << false << QList<int> {0};
        // The document of 2020 has no key to give, so the search goes on to the one of 2021. With
        // just one key among them nothing is in dispute, and the entry is settled.
        QTest::newRow("the first added has no key")
                << MergerDocuments {keyed(QString(), 2020), keyed("lecun2015deep_dup", 2021)}
                << "lecun2015deep_dup" << true << QList<int> {1};
        // Both documents hold the key that is kept, so both are sources, the later one included.
        QTest::newRow("the same key")
                << MergerDocuments {keyed("lecun2015deep", 2021), keyed("lecun2015deep", 2020)}
                << "lecun2015deep" << true << QList<int> {0, 1};
    }

    // A merge keeps the citation key of the document that was in the
    // library first, whatever the copies weigh.
    void citationKeyOfTheFirstAdded()
    {
        QFETCH(MergerDocuments, documents);
        QFETCH(QString, key);
        QFETCH(bool, settled);
        QFETCH(QList<int>, sources);
        MergerLibrary library;
        const QList<Document::Pointer> stored = library.add(documents);
        QObject owner;
        const DocumentsMerger::MergedField merged
                = DocumentsMerger::buildDefault(&owner)->suggestMerge(stored).value(
                        DocumentEnums::CitationKeyField);
        // Compared as text: an absent entry would give an empty string, which no row expects.
        QCOMPARE(merged.value.toString(), key);
        QCOMPARE(merged.settled, settled);
        QCOMPARE(merged.sources, MergerLibrary::uuids(stored, sources));
    }

    // Name forms that fit together are taken as one person, and the fuller form is kept. In every
    // row the sources are the documents that hold at least one of the resulting people in exactly
    // the form chosen.
    void peopleMerge_data()
    {
        QTest::addColumn<QList<QStringList>>("first");
        QTest::addColumn<QList<QStringList>>("second");
        QTest::addColumn<QList<QStringList>>("people");
        QTest::addColumn<bool>("settled");
        QTest::addColumn<QList<int>>("sources");
        // "J." fits "John" under the same family name, so one person results and not two. The
        // written-out name stands in the second document alone, hence source 1.
        QTest::newRow("initial and name")
                << QList<QStringList> {{"J.", "Smith"}} << QList<QStringList> {{"John", "Smith"}}
                << QList<QStringList> {{"John", "Smith"}} << false << QList<int> {1};
        // Compared person by person the lists are the same, so nobody is doubled and both
        // documents are sources.
        QTest::newRow("identical lists")
                << QList<QStringList> {{"Ann", "Lee"}, {"Bo", "Berg"}}
                << QList<QStringList> {{"Ann", "Lee"}, {"Bo", "Berg"}}
                << QList<QStringList> {{"Ann", "Lee"}, {"Bo", "Berg"}} << true << QList<int> {0, 1};
        // Each person once, however the two lists order them.
        QTest::newRow("order differs")
                << QList<QStringList> {{"A"}, {"B"}} << QList<QStringList> {{"B"}, {"A"}}
                << QList<QStringList> {{"B"}, {"A"}} << true << QList<int> {0, 1};
        // A hyphenated given name and its initials: the name written out,
        // with no initial added to it.
        QTest::newRow("hyphenated name, then initials")
                << QList<QStringList> {{"Yee-Whye", "Teh"}}
                << QList<QStringList> {{"Y.", "W.", "Teh"}}
                << QList<QStringList> {{"Yee-Whye", "Teh"}} << false << QList<int> {0};
        // The row above with the documents swapped: the written-out name wins from either side,
        // and only the source position moves.
        QTest::newRow("initials, then hyphenated name")
                << QList<QStringList> {{"Y.", "W.", "Teh"}}
                << QList<QStringList> {{"Yee-Whye", "Teh"}}
                << QList<QStringList> {{"Yee-Whye", "Teh"}} << false << QList<int> {1};
        // People are merged one by one. Teh is fuller in the second document and Lee in the first,
        // so the result equals neither list and both documents are sources. In the next row "John"
        // and "A." come from different documents; no document has "John A. Smith" as such, so the
        // sources are empty.
        QTest::newRow("hyphenated initials")
                << QList<QStringList> {{"Y.-W.", "Teh"}, {"Ann", "Lee"}}
                << QList<QStringList> {{"Yee-Whye", "Teh"}, {"A.", "Lee"}}
                << QList<QStringList> {{"Yee-Whye", "Teh"}, {"Ann", "Lee"}} << false
                << QList<int> {0, 1};
        // A middle name only one form gives is still added.
        QTest::newRow("middle name added")
                << QList<QStringList> {{"John", "Smith"}} << QList<QStringList> {{"J.", "A.", "Smith"}}
                << QList<QStringList> {{"John", "A.", "Smith"}} << false << QList<int> {};
    }

    // Gives each document nothing but its authors, so neither importer nor read mark can sway the
    // result.
    void peopleMerge()
    {
        QFETCH(QList<QStringList>, first);
        QFETCH(QList<QStringList>, second);
        QFETCH(QList<QStringList>, people);
        QFETCH(bool, settled);
        QFETCH(QList<int>, sources);
        MergerLibrary library;
        const QList<Document::Pointer> stored
                = library.add({{{DocumentEnums::AuthorsField, mergerPeople(first)}},
                               {{DocumentEnums::AuthorsField, mergerPeople(second)}}});
        QObject owner;
        const DocumentsMerger::MergedField merged
                = DocumentsMerger::buildDefault(&owner)->suggestMerge(stored).value(
                        DocumentEnums::AuthorsField);
        // Unwrapped to the list type, which compares people and name parts in order. The order of
        // the merged people is therefore checked too.
        QCOMPARE(merged.value.value<QList<QStringList>>(), people);
        QCOMPARE(merged.settled, settled);
        // Both sides are sorted, because the test fixes which documents are sources and not the
        // order they are named in.
        QCOMPARE(sortedSources(merged.sources),
                 sortedSources(MergerLibrary::uuids(stored, sources)));
    }

    // Equal notes are kept once, while different notes are joined into one text under a header for
    // each document.
    void notesMerge()
    {
        MergerLibrary library;
        QObject owner;
        const DocumentsMerger *merger = DocumentsMerger::buildDefault(&owner);
        const QList<Document::Pointer> same
                = library.add({{{DocumentEnums::NoteField, "Read again"}},
                               {{DocumentEnums::NoteField, "Read again"}}});
        const DocumentsMerger::MergedField equal
                = merger->suggestMerge(same).value(DocumentEnums::NoteField);
        QCOMPARE(equal.value.toString(), QStringLiteral("Read again"));
        QVERIFY(equal.settled);

        // These go into the library that already holds the first two documents. The headers below
        // still count from 1, so the numbers are places in the list given to suggestMerge() and
        // not in the store.
        const QList<Document::Pointer> two
                = library.add({{{DocumentEnums::NoteField, "Check the figures"},
                                {DocumentEnums::TitleField, "Moths <at> night"},
                                {DocumentEnums::AuthorsField, mergerPeople({{"Ann", "Lee"}})}},
                               {{DocumentEnums::NoteField, "Cited twice"},
                                {DocumentEnums::TitleField, "Moths"}}});
        const DocumentsMerger::MergedField parts
                = merger->suggestMerge(two).value(DocumentEnums::NoteField);
        // Joined notes are new text that neither document had, so the entry is left open for the
        // user while both documents are named as sources.
        QVERIFY(!parts.settled);
        QCOMPARE(parts.sources, MergerLibrary::uuids(two, {0, 1}));
        const QString text = parts.value.toString();
        // The joined note is rich text, so the angle brackets of the title must arrive escaped, or
        // "at" would be read as a tag. The searched text ends after the title, which leaves the
        // rest of the header open.
        const int firstHeader = text.indexOf(
                QStringLiteral("<b>From Duplicate 1 (<i>Moths &lt;at&gt; night</i>"));
        const int secondHeader = text.indexOf(QStringLiteral("<b>From Duplicate 2 (<i>Moths</i>"));
        // indexOf() gives -1 for a text not found. The first header is therefore checked against
        // 0, and the second has to come after it. On failure the whole note is printed.
        QVERIFY2(firstHeader >= 0 && secondHeader > firstHeader, qPrintable(text));
        // With firstHeader at 0 or more, a note that is missing gives -1 and fails as well.
        QVERIFY(text.indexOf(QStringLiteral("Check the figures")) > firstHeader);
        QVERIFY(text.indexOf(QStringLiteral("Cited twice")) > secondHeader);
        // The family name of the first document's author has to appear in the joined text; where
        // it stands is not fixed.
        QVERIFY(text.contains(QStringLiteral("Lee")));
    }

    // Covers three fields that have rules of their own, first on a pair where the second document
    // knows more, then on a pair where the first already has all files.
    void urlsFilesAndAccessedDates()
    {
        // The directory and the files written into it last until the end of the test, which is as
        // long as the documents refer to them.
        QTemporaryDir dir;
        const DocumentFile html = writtenDocumentFile(dir.path(), "page.html", "<html>page</html>");
        const DocumentFile pdf = writtenDocumentFile(dir.path(), "paper.pdf", "%PDF-1.4 paper");
        const QUrl u1(QStringLiteral("https://example.org/1"));
        const QUrl u2(QStringLiteral("https://example.org/2"));
        MergerLibrary library;
        // Two documents without fields; links, files and dates are set on the stored documents
        // afterwards.
        QList<Document::Pointer> stored = library.add({{}, {}});
        stored.at(0)->setUrls({u1});
        stored.at(1)->setUrls({u1, u2});
        stored.at(0)->setFiles({html});
        stored.at(1)->setFiles({html, pdf});
        stored.at(0)->setFieldValue(DocumentEnums::DateAccessedField, QStringLiteral("2001"));
        stored.at(1)->setFieldValue(DocumentEnums::DateAccessedField, QStringLiteral("2015-06-03"));
        QObject owner;
        const DocumentsMerger *merger = DocumentsMerger::buildDefault(&owner);
        Proposal proposal = merger->suggestMerge(stored);

        const DocumentsMerger::MergedField urls = proposal.value(DocumentEnums::UrlsField);
        // The links of both documents in order, with the shared u1 once. The second document has
        // exactly this list, so it is the sole source.
        QCOMPARE(urls.value.value<QList<QUrl>>(), (QList<QUrl> {u1, u2}));
        QCOMPARE(urls.sources, MergerLibrary::uuids(stored, {1}));
        QVERIFY(urls.settled);

        DocumentsMerger::MergedField files = proposal.value(DocumentEnums::FilesField);
        const QList<DocumentFile> order = files.value.value<QList<DocumentFile>>();
        // Checked before at() is used below. The page both documents have counts once, so three
        // files make two.
        QCOMPARE(order.size(), 2);
        // The PDF is put before the web page, although the page comes first in both documents.
        // Comparing hashes identifies the files by content.
        QCOMPARE(order.at(0).hash(), pdf.hash());
        QCOMPARE(order.at(1).hash(), html.hash());
        QVERIFY(!files.settled);

        const DocumentsMerger::MergedField accessed
                = proposal.value(DocumentEnums::DateAccessedField);
        // The later date is proposed. The two texts differ in precision, a bare year against a
        // full day, and the text of the second document is kept as it stands.
        QCOMPARE(accessed.value.toString(), QStringLiteral("2015-06-03"));
        QCOMPARE(accessed.sources, MergerLibrary::uuids(stored, {1}));
        QVERIFY(!accessed.settled);

        // The first document already has both files: nothing new to review.
        stored.at(0)->setFiles({pdf, html});
        // Now the second document has a part of what the first one has, and the first has the
        // files in the very order the merger proposes.
        stored.at(1)->setFiles({html});
        files = merger->suggestMerge(stored).value(DocumentEnums::FilesField);
        QVERIFY(files.settled);
        // The same file given twice in one list is dropped as well: three entries, two different
        // files.
        QCOMPARE(DocumentsMerger::getMergedDocumentFiles({html, pdf, html}).size(), 2);
    }

    // Documents marked for deletion do not take part. What remains are the fields for which the
    // merger has an answer even without any document.
    void onlyFiveEntriesWithoutLiveDocuments()
    {
        MergerLibrary library;
        const QList<Document::Pointer> stored = library.add(
                {{{DocumentEnums::TitleField, "Gone"}}, {{DocumentEnums::TitleField, "Gone"}}});
        // Marked after they were stored. The pointers in the list stay valid, so the merger has to
        // look at the mark itself.
        for (const Document::Pointer &document : stored)
            document->setFieldValue(DocumentEnums::DeletionPendingField, true);
        QObject owner;
        const Proposal proposal = DocumentsMerger::buildDefault(&owner)->suggestMerge(stored);
        QList<DocumentEnums::Field> fields = proposal.keys();
        // QHash::keys() has no defined order, so both lists are sorted before they are compared.
        // An extra field would fail just as a missing one does.
        std::sort(fields.begin(), fields.end());
        QList<DocumentEnums::Field> expected {
                DocumentEnums::AddedField, DocumentEnums::ReadField, DocumentEnums::FavouriteField,
                DocumentEnums::PrivacyField, DocumentEnums::ImporterField};
        std::sort(expected.begin(), expected.end());
        QCOMPARE(fields, expected);
        // With no documents there is no date to dispute: the entry is settled and names no source.
        QVERIFY(proposal.value(DocumentEnums::AddedField).settled);
        QVERIFY(proposal.value(DocumentEnums::AddedField).sources.isEmpty());
        QCOMPARE(proposal.value(DocumentEnums::ReadField).value, QVariant(false));
        QCOMPARE(proposal.value(DocumentEnums::PrivacyField).value.value<DocumentEnums::Privacy>(),
                 DocumentEnums::PublishedDocument);
        // The importer is not taken from a document here; the merged record gets a mark of its
        // own.
        QCOMPARE(
                proposal.value(DocumentEnums::ImporterField).value.value<DocumentEnums::Importer>(),
                DocumentEnums::MergedDocumentsImporter);
    }
};

// The moc file included below holds the meta object of the class, which is needed because Q_OBJECT
// stands in a source file and not in a header.
CORVANTA_TEST_CLASS(DocumentsMergerTest)

#include "tst_DocumentsMerger.moc"
