/*
 * Builds a source library, exports it to a Zotero library served within the test, imports that
 * into a second library, and compares documents by title. initTestCase does all the slow work once
 * and leaves its results in members: m_sent holds plain records taken before the export,
 * m_received the documents that came back. The test slots only read those members, so they depend
 * on initTestCase having run to its end. Both sides of a comparison are reduced by the same
 * function, roundTripRecord, so a difference in the records means a difference in what the two
 * libraries hold.
 */
#include "FarewellLibrary.h"
#include "common/TestRegistry.h"
#include "common/ZoteroApiHost.h"
#include "common/ZoteroWebLibrary.h"
#include "importExport/ZoteroSyncLibrary.h"

#include "shared/text/NoteFormatter.h"

#include <QFile>
#include <QUrl>

#include <memory>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// What a document holds that should survive going out to Zotero and
// coming back through the web import.
struct RoundTripRecord
{
    // The members are plain values with no pointer into a library, so a record stays usable after
    // the library it was read from is gone.
    DocumentEnums::Type type = DocumentEnums::Generic;
    // Keyed by the numeric value of DocumentEnums::Field. QMap iterates in key order, so a failure
    // message lists its fields in the same order on each run.
    QMap<int, QString> fields; // field -> value as text
    QList<QStringList> authors;
    QList<QStringList> editors;
    QList<QStringList> translators;
    QStringList tags;
    QStringList keywords;
    // Kept in the document's own order, unlike tags and keywords, so a swap of two addresses
    // counts as a change.
    QStringList urls;
    QString note;
    QStringList folders; // paths from the top, sorted
    QStringList fileMd5s;
};

// Every field the export writes for some type, compared for every document:
// a value must come back where it went out, and nowhere else.
const QList<DocumentEnums::Field> roundTripFields {DocumentEnums::YearField,
                                                   DocumentEnums::MonthField,
                                                   DocumentEnums::DayField,
                                                   DocumentEnums::VolumeField,
                                                   DocumentEnums::PublicationField,
                                                   DocumentEnums::IssueField,
                                                   DocumentEnums::PagesField,
                                                   DocumentEnums::DoiField,
                                                   DocumentEnums::CityField,
                                                   DocumentEnums::PublisherField,
                                                   DocumentEnums::IsbnField,
                                                   DocumentEnums::EditionField,
                                                   DocumentEnums::SeriesField,
                                                   DocumentEnums::IssnField,
                                                   DocumentEnums::InstitutionField,
                                                   DocumentEnums::OwnerField,
                                                   DocumentEnums::RevisionNumberField,
                                                   DocumentEnums::CountryField,
                                                   DocumentEnums::UserTypeField,
                                                   DocumentEnums::LengthField,
                                                   DocumentEnums::CodeField,
                                                   DocumentEnums::CodeNumberField,
                                                   DocumentEnums::CodeVolumeField,
                                                   DocumentEnums::PublicLawNumberField,
                                                   DocumentEnums::DateAccessedField,
                                                   DocumentEnums::DepartmentField,
                                                   DocumentEnums::ChapterField,
                                                   DocumentEnums::ShortTitleField,
                                                   DocumentEnums::AbstractField,
                                                   DocumentEnums::LanguageField,
                                                   DocumentEnums::SourceTypeField};

// The folder paths of a document.
QStringList roundTripFolderPaths(const Document::Pointer &document)
{
    // Walks from each folder up to its topmost parent and prepends the names, so Clay inside Soil
    // gives "Soil/Clay". A document in no folder gives an empty list. Sorting makes the result
    // independent of the order in which folders() returns them.
    QStringList paths;
    for (Folder *folder : document->folders()) {
        QStringList names;
        for (Folder *at = folder; at; at = at->parentFolder())
            names.prepend(at->name());
        paths.append(names.join(QLatin1Char('/')));
    }
    paths.sort();
    return paths;
}

// Used for the document before the export and for the one that came back. Whatever is normalised
// here, such as sorting or note formatting, is applied to both sides and therefore can't cause a
// mismatch by itself.
RoundTripRecord roundTripRecord(const Document::Pointer &document)
{
    RoundTripRecord record;
    record.type = document->type();
    // Comparing as text lets a number match its string form: a volume set as "12" equals one read
    // back as the integer 12. An invalid QVariant turns into an empty string, so a field that was
    // never set must come back empty, which is how a value landing in the wrong field is noticed.
    for (DocumentEnums::Field field : roundTripFields)
        record.fields.insert(field, document->fieldValue<QVariant>(field).toString());
    record.authors = document->fieldValue<QList<QStringList>>(DocumentEnums::AuthorsField);
    record.editors = document->fieldValue<QList<QStringList>>(DocumentEnums::EditorsField);
    record.translators
            = document->fieldValue<QList<QStringList>>(DocumentEnums::TranslatorsField);
    // Tags and keywords are sorted because only their membership matters here. Authors, editors
    // and translators are left unsorted, so their order has to survive the trip.
    record.tags = document->tags();
    record.tags.sort();
    record.keywords = document->keywords();
    record.keywords.sort();
    for (const QUrl &url : document->urls())
        record.urls.append(url.toString());
    // Both notes pass through the formatter, so the comparison is between formatted notes and not
    // between the stored strings.
    record.note = NoteFormatter::format(document->fieldValue<QString>(DocumentEnums::NoteField));
    record.folders = roundTripFolderPaths(document);
    // Files are compared by the MD5 of their content, so neither the path nor the hash a file was
    // registered under takes part.
    record.fileMd5s = ZoteroSyncLibrary::fileMd5s(document);
    return record;
}

// Holds a less-than sign, an ampersand, quotes and a line break, the characters that show wrong
// escaping. Escaped once, "x < y" is stored as "x &lt; y" and turns back into itself; escaped
// twice, it would turn back into "x &lt; y" and fail the comparison.
const QString roundTripSticky = QStringLiteral("x < y & \"q\"\nsecond line");

} // namespace

// A library with a document of every item type the export writes, exported
// by the program's export thread into the stand-in Zotero library, then
// read back by the web import into a second library file: what the
// documents held arrives as it was.
class FarewellRoundTripTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<ZoteroWebLibrary> m_zotero;
    // Built from *m_zotero, as m_library is, so m_zotero has to be created before both and
    // destroyed after them.
    std::unique_ptr<ZoteroApiHost> m_host;
    std::unique_ptr<ZoteroSyncLibrary> m_library;
    // The directory and the files in it are deleted with the test object, so the paths given to
    // documents stay valid for the whole run.
    QTemporaryDir m_files;
    // Kept as a member because folderTreeComesBackOnce computes the MD5 of the same bytes again to
    // check the article's record.
    QByteArray m_pdf = "%PDF-1.4\n% clay\n" + QByteArray(300, 'c') + "\n%%EOF\n";
    // The title is the key that pairs a document with its returned copy, so titles must be unique:
    // a second document with the same title would replace the first one's record.
    QHash<QString, RoundTripRecord> m_sent; // title -> record
    QHash<QString, QDateTime> m_added; // title -> added
    QHash<QString, Document::Pointer> m_received; // title -> document
    // Name of the folder that holds the exported tree. It is found by its prefix after the import,
    // since the rest of the name is not fixed here.
    QString m_exportRoot;
    QStringList m_folderNames;
    int m_roots = 0;

    // Writes content under the temporary directory and returns its path, or an empty string if the
    // file can't be opened or is written only in part. The QFile is destroyed on return, which
    // flushes and closes it before the caller uses the path.
    QString addFile(const QString &name, const QByteArray &content)
    {
        const QString path = m_files.filePath(name);
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size())
            return QString();
        return path;
    }

private slots:
    // Fills the source library, records it, exports, imports and sorts the result into the
    // members. A failed QCOMPARE returns from here at once, and Qt Test then runs none of the test
    // slots.
    void initTestCase()
    {
        using D = DocumentEnums;
        m_zotero = std::make_unique<ZoteroWebLibrary>();
        m_zotero->servePublishedSchema();
        m_host = std::make_unique<ZoteroApiHost>(*m_zotero);
        {
            // The inner block ends the lifetime of the source library and its credentials before
            // the second library is created. Only the records in m_sent and the dates in m_added
            // are carried across.
            FarewellLibrary store;
            const FarewellZoteroCredentials credentials(store.store.data(), *m_zotero);
            Folder *soil = store.addFolder(QStringLiteral("Soil"));
            Folder *clay = store.addFolder(QStringLiteral("Clay"), soil);
            Folder *water = store.addFolder(QStringLiteral("Water"));

            // Counts calls of add, giving each document its own added date: the first gets 1
            // January 2015, the 21st gets 21 January. All dates fall in that one month, so a 32nd
            // document would produce an invalid QDate.
            int added = 0;
            // Sets what all documents share, and callers then add the fields of their type. With
            // withDay the date is 17 May 2004; without it, March 2001 and no day, so the day field
            // must come back empty rather than as an invented first of the month.
            const auto add = [&](const QString &title, D::Type type, bool withDay = true) {
                const Document::Pointer document = store.addDocument(title, type);
                document->setFieldValue(D::YearField, withDay ? 2004 : 2001);
                document->setFieldValue(D::MonthField, withDay ? 5 : 3);
                if (withDay)
                    document->setFieldValue(D::DayField, 17);
                // One name in three parts and one in a single part. The lists are compared part by
                // part, so "World Bank" must come back as one string, neither split at the space
                // nor padded with empty parts.
                document->setFieldValue(D::AuthorsField,
                                        QList<QStringList> {{"Ada", "M", "Byron"}, {"World Bank"}});
                document->setFieldValue(D::DateAccessedField, QStringLiteral("2020-02-03"));
                document->setFieldValue(D::AbstractField, QStringLiteral("About ") + title);
                document->setFieldValue(D::LanguageField, QStringLiteral("en"));
                document->setFieldValue(
                        D::AddedField,
                        QDateTime(QDate(2015, 1, 1 + added++), QTime(9, 30, 0), Qt::UTC));
                document->setTags({"grass", "soil"});
                return document;
            };
            // Applies the pairs in order after add has run, so a value given here replaces one
            // that add set for the same field.
            const auto set = [](const Document::Pointer &document,
                                const QList<QPair<D::Field, QString>> &values) {
                for (const auto &value : values)
                    document->setFieldValue(value.first, value.second);
            };
            const Document::Pointer article = add(QStringLiteral("Clay in the field"),
                                                  D::JournalArticle);
            set(article,
                {{D::PublicationField, "Soil Letters"},
                 {D::VolumeField, "12"},
                 {D::IssueField, "3"},
                 {D::PagesField, "101-110"},
                 {D::DoiField, "10.1000/clay"},
                 {D::IssnField, "1234-5678"},
                 {D::ShortTitleField, "Clay"},
                 {D::CityField, "Leeds"},
                 {D::PublisherField, "Wiley"},
                 {D::SourceTypeField, "Review"}});
            // Stored markup with bold, italics, a break and characters that
            // must be escaped exactly once on the way out and in.
            article->setFieldValue(
                    D::NoteField,
                    QStringLiteral("<b>Bold</b> &amp; <i>slanted</i> &lt;x&gt;<br/>Next line"));
            // Formats 7 as 40 digits padded with zeros, giving the file an identifier of fixed
            // length. It isn't computed from the content; the check on the file itself goes
            // through its MD5.
            article->setFiles(
                    {FarewellLibrary::file(QStringLiteral("%1").arg(7, 40, 10, QLatin1Char('0')),
                                           addFile(QStringLiteral("clay.pdf"), m_pdf))});
            // Filed in a folder and also in that folder's child, giving the paths "Soil" and
            // "Soil/Clay". Both memberships must survive, while the chapter further down is only
            // in Clay and must not gain Soil.
            soil->addDocument(article);
            clay->addDocument(article);

            const Document::Pointer book = add(QStringLiteral("Water books"), D::Book);
            set(book,
                {{D::VolumeField, "2"},
                 {D::EditionField, "3"},
                 {D::IsbnField, "978-0-00-000000-2"},
                 {D::SeriesField, "Hydrology"},
                 {D::CityField, "Oslo"},
                 {D::PagesField, "320"},
                 {D::PublisherField, "Aqua"}});
            book->setFieldValue(D::EditorsField, QList<QStringList> {{"Eve", "Ng"}});
            book->setFieldValue(D::TranslatorsField, QList<QStringList> {{"Ivo", "Rud"}});
            book->setFieldValue(D::NoteField, QStringLiteral("Plain note"));
            // A keyword came with the document: Zotero's automatic tag.
            book->setKeywords({"hydrology"});
            // Two addresses, so that the test covers a document with more than one and the order
            // between them.
            book->setUrls({QUrl("https://example.org/water"), QUrl("https://example.org/mirror")});
            water->addDocument(book);

            const Document::Pointer chapter = add(QStringLiteral("A chapter"), D::BookSection);
            set(chapter,
                {{D::PublicationField, "The Whole Book"},
                 {D::PagesField, "5-9"},
                 {D::ChapterField, "4"},
                 {D::IsbnField, "978-0-00-000000-3"},
                 {D::CityField, "Bonn"}});
            chapter->setFieldValue(D::EditorsField, QList<QStringList> {{"Eve", "Ng"}});
            clay->addDocument(chapter);

            set(add(QStringLiteral("A plough"), D::Patent),
                {{D::OwnerField, "Farm Ltd"},
                 {D::PublisherField, "EPO"},
                 {D::RevisionNumberField, "EP123"},
                 {D::CityField, "Munich"},
                 {D::CountryField, "Germany"},
                 {D::InstitutionField, "Patent office"},
                 {D::PagesField, "12"}});

            // Gets no fields beyond those of add, which leaves the partial date as the point of
            // this document.
            add(QStringLiteral("Month only"), D::JournalArticle, false);

            const Document::Pointer sticky = add(QStringLiteral("Sticky"), D::Generic);
            // The same hash goes to the file and to the sticky note, so both refer to one file.
            // The appended "s" gives this file a different MD5 from the article's.
            const QString stickyHash = QStringLiteral("%1").arg(9, 40, 10, QLatin1Char('0'));
            sticky->setFiles({FarewellLibrary::file(
                    stickyHash, addFile(QStringLiteral("sticky.pdf"), m_pdf + "s"))});
            store.addStickyNote(sticky, stickyHash, roundTripSticky);

            set(add(QStringLiteral("Mud thesis"), D::Thesis),
                {{D::InstitutionField, "Leeds"},
                 {D::PublisherField, "Leeds Press"},
                 {D::UserTypeField, "PhD"},
                 {D::SourceTypeField, "Dissertation"},
                 {D::DepartmentField, "Earth"},
                 {D::PagesField, "210"}});
            set(add(QStringLiteral("Reef film"), D::Film),
                {{D::PublisherField, "Blue Films"},
                 {D::CityField, "Paris"},
                 {D::PagesField, "90"},
                 {D::CountryField, "France"},
                 {D::SourceTypeField, "Documentary"}});
            set(add(QStringLiteral("Leaflet"), D::Generic),
                {{D::PublicationField, "Soil News"},
                 {D::IsbnField, "978-1"},
                 {D::IssnField, "2345-6789"},
                 {D::EditionField, "2"},
                 {D::SeriesField, "Mud"},
                 {D::VolumeField, "7"},
                 {D::IssueField, "1"},
                 {D::PublisherField, "Farmers"},
                 {D::CityField, "York"},
                 {D::DoiField, "10.1000/leaf"},
                 {D::SourceTypeField, "Pamphlet"}});
            set(add(QStringLiteral("Tide news"), D::TelevisionBroadcast),
                {{D::CityField, "Cardiff"},
                 {D::CountryField, "Wales"},
                 {D::PublisherField, "BBC"},
                 {D::LengthField, "30 min"},
                 {D::PagesField, "2"},
                 {D::PublicationField, "Programme 34"}});
            set(add(QStringLiteral("Soil bill"), D::Bill),
                {{D::CodeNumberField, "HR 1"},
                 {D::CodeField, "USC"},
                 {D::PagesField, "3"},
                 {D::CodeVolumeField, "9"},
                 {D::PublisherField, "Senate"},
                 {D::CityField, "Washington"}});
            set(add(QStringLiteral("Farmer v. State"), D::Case),
                {{D::PagesField, "44"}, {D::VolumeField, "301"}, {D::DoiField, "10.1000/case"}});
            set(add(QStringLiteral("Soil model"), D::ComputerProgram),
                {{D::PublisherField, "Soft"},
                 {D::CityField, "Delft"},
                 {D::RevisionNumberField, "2.1"},
                 {D::SeriesField, "Models"}});
            set(add(QStringLiteral("Clay talk"), D::ConferenceProceedings),
                {{D::DoiField, "10.1000/talk"},
                 {D::PagesField, "1-4"},
                 {D::CityField, "Rome"},
                 {D::PublicationField, "Soil Conf"},
                 {D::PublisherField, "ACM"}});
            set(add(QStringLiteral("Humus"), D::EncyclopediaArticle),
                {{D::EditionField, "5"},
                 {D::PublicationField, "Soil Encyclopedia"},
                 {D::PagesField, "77"},
                 {D::CityField, "Boston"},
                 {D::PublisherField, "Britannica"}});
            set(add(QStringLiteral("Soil hearing"), D::Hearing),
                {{D::PagesField, "8"}, {D::CityField, "Ottawa"}, {D::PublisherField, "House"}});
            set(add(QStringLiteral("Worms weekly"), D::MagazineArticle),
                {{D::IssueField, "6"}, {D::PagesField, "10"}, {D::PublicationField, "Worms"}});
            set(add(QStringLiteral("Flood daily"), D::NewspaperArticle),
                {{D::PagesField, "A1"}, {D::CityField, "Hull"}, {D::PublicationField, "Daily"}});
            set(add(QStringLiteral("Silt report"), D::Report),
                {{D::InstitutionField, "NERC"},
                 {D::PagesField, "55"},
                 {D::CityField, "Swindon"},
                 {D::SeriesField, "Silt series"},
                 {D::RevisionNumberField, "R-12"},
                 {D::SourceTypeField, "Technical report"}});
            set(add(QStringLiteral("Soil act"), D::Statute),
                {{D::CodeField, "USC"},
                 {D::CodeNumberField, "7"},
                 {D::PagesField, "100"},
                 {D::PublicLawNumberField, "PL 1"},
                 {D::RevisionNumberField, "S-9"}});
            set(add(QStringLiteral("Soil site"), D::WebPage),
                {{D::PublicationField, "soil.example"},
                 {D::DoiField, "10.1000/web"},
                 {D::SourceTypeField, "Blog"}});

            // Runs after all fields, files and folders are set and before the export starts, so
            // the records show the library as it was handed over, untouched by anything the export
            // may do to it.
            for (const Document::Pointer &document : store.library()->documents()) {
                const QString title = document->fieldValue<QString>(D::TitleField);
                m_sent.insert(title, roundTripRecord(document));
                m_added.insert(title, document->fieldValue<QDateTime>(D::AddedField));
            }
            // Compares the whole message list, so an additional warning or error fails the test
            // even if the export also reports success.
            QCOMPARE(farewellRunExport(),
                     (QStringList {"success: Zotero export completed successfully.", "done"}));
        }

        m_library = std::make_unique<ZoteroSyncLibrary>(*m_zotero);
        QCOMPARE(m_library->pass(), QStringLiteral("success"));
        // Separates the export's root folder from the folders below it. Names are appended without
        // removing duplicates, so a folder created twice would show up twice in m_folderNames.
        for (Folder *folder : m_library->foldersByKey()) {
            if (folder->name().startsWith(QStringLiteral("Corvanta Library Export - "))) {
                m_exportRoot = folder->name();
                ++m_roots;
            } else {
                m_folderNames.append(folder->name());
            }
        }
        m_folderNames.sort();
        const QList<Document::Pointer> documents = m_library->documentsByKey().values();
        for (const Document::Pointer &document : documents)
            m_received.insert(document->fieldValue<QString>(DocumentEnums::TitleField), document);
    }

    // Releases things in the reverse order of their creation: the document pointers first, then
    // the library they came from, then the host, and last the Zotero library that the host and the
    // sync library were built on.
    void cleanupTestCase()
    {
        m_received.clear();
        m_library.reset();
        m_host.reset();
        m_zotero.reset();
    }

    // Checks the import as a whole: one export root, each folder name once, and as many titles
    // received as sent. The last two checks look at the sent record, because a file or note
    // already missing there would let the per-document comparison pass with nothing on either
    // side.
    void folderTreeComesBackOnce()
    {
        QCOMPARE(m_roots, 1);
        QCOMPARE(m_folderNames, (QStringList {"Clay", "Soil", "Water"}));
        QCOMPARE(m_received.size(), m_sent.size());
        const RoundTripRecord &article = m_sent[QStringLiteral("Clay in the field")];
        QCOMPARE(article.fileMd5s, QStringList {ZoteroSyncLibrary::md5(m_pdf)});
        QVERIFY2(article.note.contains(QLatin1String("<b>Bold</b> &amp; <i>slanted</i>")),
                 qPrintable(article.note));
    }

    // One row per title used in initTestCase. A document added there needs a row here too,
    // otherwise it is only counted and its content is not compared.
    void documentComesBackAsItWas_data()
    {
        QTest::addColumn<QString>("title");
        for (const char *title :
             {"Clay in the field", "Water books", "A chapter",   "A plough",
              "Month only",        "Sticky",      "Mud thesis",  "Reef film",
              "Leaflet",           "Tide news",   "Soil bill",   "Farmer v. State",
              "Soil model",        "Clay talk",   "Humus",       "Soil hearing",
              "Worms weekly",      "Flood daily", "Silt report", "Soil act",
              "Soil site"})
            QTest::newRow(title) << QString::fromUtf8(title);
    }

    void documentComesBackAsItWas()
    {
        QFETCH(QString, title);
        // Catches a row whose title matches no sent document; value() below would return an empty
        // record for it.
        QVERIFY2(m_sent.contains(title), qPrintable(title));
        const Document::Pointer document = m_received.value(title);
        QVERIFY2(document, qPrintable(title + " did not come back"));
        const RoundTripRecord before = m_sent.value(title);
        const RoundTripRecord after = roundTripRecord(document);
        QCOMPARE(int(after.type), int(before.type));
        // Collects all differing fields before failing, so one run names them all. Both maps were
        // filled from roundTripFields and have the same keys, which is why walking over
        // before.fields is enough.
        QStringList changed;
        for (auto it = before.fields.constBegin(); it != before.fields.constEnd(); ++it) {
            if (after.fields.value(it.key()) != it.value())
                changed.append(
                        QStringLiteral("%1 \"%2\" came back as \"%3\"")
                                .arg(DocumentEnums::nameFromField(DocumentEnums::Field(it.key())),
                                     it.value(), after.fields.value(it.key())));
        }
        QVERIFY2(changed.isEmpty(), qPrintable(changed.join(QLatin1String("; "))));
        QCOMPARE(after.authors, before.authors);
        QCOMPARE(after.editors, before.editors);
        QCOMPARE(after.translators, before.translators);
        QCOMPARE(after.tags, before.tags);
        QCOMPARE(after.keywords, before.keywords);
        QCOMPARE(after.urls, before.urls);
        // Sticky is given no note field of its own in initTestCase, so what returns is compared
        // with the sticky text instead of with before.note.
        if (title == QLatin1String("Sticky"))
            // The sticky note comes back as the document's note, its text
            // escaped once and its line break kept.
            QCOMPARE(NoteFormatter::noteToPlainText(after.note), roundTripSticky);
        else
            QCOMPARE(after.note, before.note);
        // The import files every document under its root folder, and the
        // export every document in its own collection as well.
        const QString top = QLatin1String(ZoteroApiSync::zoteroFilterName);
        const QString exported = top + QLatin1Char('/') + m_exportRoot;
        // The article, recorded in "Soil" and "Soil/Clay", must come back in four folders: the
        // import's root, the export root inside it, and the two recorded paths below that. A
        // document recorded in no folder must come back in exactly the first two.
        QStringList folders {top, exported};
        for (const QString &path : before.folders)
            folders.append(exported + QLatin1Char('/') + path);
        folders.sort();
        QCOMPARE(after.folders, folders);
        QCOMPARE(after.fileMd5s, before.fileMd5s);
        // Zotero keeps the time the document was added as the item's.
        bool found = false;
        const QMap<QString, QVariantMap> items = m_zotero->items();
        // A case or a statute may carry its title under caseName or nameOfAct, so all three keys
        // are tried. The loop goes on after a match, and found makes the test fail if no item
        // matched. For the article, the first document added, the expected text is
        // "2015-01-01T09:30:00Z".
        for (const QVariantMap &item : items) {
            if (item.value("title").toString() == title
                || item.value("caseName").toString() == title
                || item.value("nameOfAct").toString() == title) {
                found = true;
                QCOMPARE(item.value("dateAdded").toString(),
                         m_added.value(title).toUTC().toString(Qt::ISODate));
            }
        }
        QVERIFY(found);
    }
};

// The .moc include below must stay after the class: Q_OBJECT is used in a .cpp file, so the
// generated code needs the full class definition above it.
CORVANTA_TEST_CLASS(FarewellRoundTripTest)
#include "tst_FarewellRoundTrip.moc"
