/*
 * Runs the job that turns a library into a plan for the Zotero export and checks the plan it
 * leaves behind. A test fills a library with folders and documents, hands an empty or
 * schema-filled plan to the job, calls run() and reads collections and items from that same plan.
 * Some tests look at single properties; two write the whole plan out as sorted lines and compare
 * it in full. Where item types are put into the plan beforehand, the job fits its items to them;
 * without any, the plain mapping shows. The last two tests call run() on a second thread, where
 * the job needs the GUI thread's help to get at the library.
 */
#include "FarewellLibrary.h"

#include "common/LogCapture.h"
#include "common/TestRegistry.h"
#include "common/TestTime.h"
#include "common/ZoteroApiHost.h"
#include "common/ZoteroPublishedItemType.h"
#include "common/ZoteroPublishedSchema.h"

#include "network/NetworkAccess.h"
#include "openapi/ZoteroApiCreatorList.h"
#include "openapi/ZoteroApiItemTypeFieldList.h"
#include "openapi/ZoteroApiItemTypeList.h"
#include "remote/ZoteroApiRequestTypes.h"
#include "services/farewell/FarewellQrvToZoteroMappingsUtil.h"
#include "services/farewell/FarewellWorkFinderJob.h"
#include "services/farewell/WorkPlan.h"
#include "shared/jobs/HandOverOrder.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QMimeDatabase>
#include <QSignalSpy>
#include <QThread>
#include <QtTest>

namespace {

// A person is a list of name parts with the family name last, such as "Ann", "Lee". The fields
// hold variants, so the list of people is wrapped before it is set.
QVariant farewellFinderPeople(const QList<QStringList> &people)
{
    return QVariant::fromValue(people);
}

// Looks among items without a parent only, since a file item has a title too and could match. The
// title is under "caseName" or "nameOfAct" for some types, so all three keys are tried. Gives null
// if nothing matches. The titles a test looks up should be unique, as the items are in no promised
// order.
std::shared_ptr<ZoteroItem> farewellItemTitled(const WorkPlan &plan, const QString &title)
{
    for (const auto &item : plan.allItems) {
        const QVariantMap properties = item->propertyMap();
        if (!item->parent()
            && (properties.value("title") == title || properties.value("caseName") == title
                || properties.value("nameOfAct") == title))
            return item;
    }
    return nullptr;
}

// Counts items without a parent: one for each exported document, with its notes and files left
// aside.
int farewellDocumentItemCount(const WorkPlan &plan)
{
    int count = 0;
    for (const auto &item : plan.allItems)
        count += item->parent() ? 0 : 1;
    return count;
}

// Compares the parent by pointer, so equal names in different places are told apart. If a lookup
// fails and its null is passed on as the parent of the next, that one finds nothing either,
// because only the root has no parent and its name is different.
std::shared_ptr<ZoteroCollection>
farewellCollectionNamed(const WorkPlan &plan, const QString &name,
                        const std::shared_ptr<ZoteroCollection> &parent)
{
    for (const auto &collection : plan.allCollections) {
        if (collection->name() == name && collection->parent() == parent)
            return collection;
    }
    return nullptr;
}

// The schema as the export's check fetches it from the service: the item
// types, then each type's fields and creator types.
bool fetchFarewellSchema(const ZoteroWebLibrary &library, WorkPlan *plan)
{
    NetworkAccess access;
    ZoteroApiRequestTypes types(&access);
    types.setApiKey(library.apiKey());
    // The spy is set up before the request goes out, so the answer cannot come unseen. The same
    // order is kept for the requests below.
    QSignalSpy listed(&types, &ZoteroApiRequestTypes::getItemTypesResult);
    types.getItemTypes();
    // wait() runs the event loop until the signal comes or the scaled time is over. Giving up
    // returns false, and the plan then keeps the types that were completed before.
    if (!listed.wait(TestTime::scaled(10000)))
        return false;
    for (const ZoteroApiItemType &type : listed.at(0).at(0).value<ZoteroApiItemTypeList>()) {
        auto itemType = std::make_shared<ZoteroItemType>(type.itemtype());
        // A new spy for each type, so that its first entry is the answer for this type and not for
        // an earlier one.
        QSignalSpy fields(&types, &ZoteroApiRequestTypes::getItemTypeFieldsResult);
        types.getItemTypeFields(type.itemtype());
        if (!fields.wait(TestTime::scaled(10000)))
            return false;
        for (const ZoteroApiItemTypeField &field :
             fields.at(0).at(0).value<ZoteroApiItemTypeFieldList>())
            itemType->addField(field.field());
        // No creator types are asked for notes; a note's type stays without any.
        if (type.itemtype() != QLatin1String("note")) {
            QSignalSpy creators(&types, &ZoteroApiRequestTypes::getItemTypeCreatorTypesResult);
            types.getItemTypeCreatorTypes(type.itemtype());
            if (!creators.wait(TestTime::scaled(10000)))
                return false;
            QList<QVariant> creatorTypes;
            // Each creator type is repacked as a map with the single key "creatorType", the form
            // in which the item type takes its list.
            for (const ZoteroApiCreator &creator :
                 creators.at(0).at(0).value<ZoteroApiCreatorList>())
                creatorTypes.append(QVariantMap {{"creatorType", creator.creatortype()}});
            itemType->setCreatorTypes(creatorTypes);
        }
        // Added only when its fields and creator types are in, so a type found in the plan is
        // complete.
        plan->itemTypes.push_back(itemType);
    }
    return true;
}

// The plan in words: a line per document item, its properties as the
// service gets them and the collections it goes in, then a line per child
// item; documents and children sorted, so that the set order of the plan
// does not matter.
QStringList farewellPlanLines(const WorkPlan &plan)
{
    // Compact JSON of a QJsonObject has its keys in sorted order, so equal properties give equal
    // text and can be compared as strings.
    const auto json = [](const ZoteroItem &item) {
        return QString::fromUtf8(QJsonDocument(QJsonObject::fromVariantMap(item.propertyMap()))
                                         .toJson(QJsonDocument::Compact));
    };
    QStringList documents;
    for (const auto &item : plan.allItems) {
        // Child items are skipped here because they are written below the document they belong to.
        if (item->parent())
            continue;
        QStringList collections;
        // The collections are not sorted, so their order is part of what is compared. The root's
        // name holds the time of the export, so a fixed word stands for it.
        for (const auto &collection : item->collectionsRef())
            collections.append(collection == plan.rootCollection ? QStringLiteral("(root)")
                                                                 : collection->name());
        QStringList children;
        for (const auto &child : item->childrenRef()) {
            children.append(child->isFile()
                                    ? QStringLiteral("  file %1 from %2")
                                              .arg(json(*child), child->filePath())
                                    : QStringLiteral("  note %1").arg(json(*child)));
        }
        // The children are sorted before the document's own line is put in front, which keeps that
        // line at the top of its block. Among the children, files come before notes because the
        // lines begin with those words.
        children.sort();
        children.prepend(json(*item) + QStringLiteral(" in ")
                         + collections.join(QStringLiteral(", ")));
        // One string for a document and its children, so that the sort below moves them together.
        documents.append(children.join(QLatin1Char('\n')));
    }
    documents.sort();
    // Cut into single lines again, so that a failed comparison points at the line that differs. A
    // plan without items gives a list with one empty line.
    return documents.join(QLatin1Char('\n')).split(QLatin1Char('\n'));
}

// Properties that belong to the build of an item and not to the field list of its type.
// itemsKeepToTheFetchedSchema accepts these without asking the schema.
const QStringList farewellStructuralKeys {"itemType",    "creators",    "tags",
                                          "collections", "parentItem",  "note",
                                          "linkMode",    "contentType", "filename"};

} // namespace

// The plan of an export drawn from a real library store: collections for
// folders, items for documents, notes, files and sticky notes.
class FarewellWorkFinderTest : public QObject
{
    Q_OBJECT

private slots:
    void emptyLibraryGivesOnlyTheRoot()
    {
        FarewellLibrary library;
        // The test and the job share the plan. The job writes into it, and the test reads it once
        // run() has returned.
        auto plan = std::make_shared<WorkPlan>();
        FarewellWorkFinderJob finder(plan);
        QCOMPARE(finder.name(), std::string("FarewellWorkFinderJob"));
        QCOMPARE(finder.priority(), 0);
        QVERIFY(finder.run());
        // Even an empty library gives one collection, the root that documents go in. It has no
        // parent and stands for no folder.
        QCOMPARE(plan->allCollections.size(), size_t(1));
        QVERIFY(plan->rootCollection);
        QCOMPARE(*plan->allCollections.begin(), plan->rootCollection);
        QVERIFY(!plan->rootCollection->parent());
        QVERIFY(!plan->rootCollection->corvantaFolder());
        const QString prefix = QStringLiteral("Corvanta Library Export - ");
        QVERIFY(plan->rootCollection->name().startsWith(prefix));
        // What follows the prefix must read back as a date in Qt's text format. It may be up to
        // ten minutes off the present time, which leaves room for a slow machine.
        const QDateTime stamp = QDateTime::fromString(
                plan->rootCollection->name().mid(prefix.size()), Qt::TextDate);
        QVERIFY(stamp.isValid());
        QVERIFY(qAbs(stamp.secsTo(QDateTime::currentDateTime())) < 600);
        QVERIFY(plan->allItems.empty());
        QVERIFY(plan->fileItems.empty());
        QVERIFY(plan->folderCollections.empty());
    }

    // The tree is A with B and Same below it, C below B, and X with another Same below it.
    void collectionsMirrorTheFolderTree()
    {
        FarewellLibrary library;
        Folder *a = library.addFolder("A");
        Folder *b = library.addFolder("B", a);
        Folder *c = library.addFolder("C", b);
        Folder *x = library.addFolder("X");
        Folder *sameUnderA = library.addFolder("Same", a);
        Folder *sameUnderX = library.addFolder("Same", x);
        auto plan = std::make_shared<WorkPlan>();
        QVERIFY(FarewellWorkFinderJob(plan).run());

        // Seven collections are the six folders and the root. The map from folders to collections
        // has only six entries, because the root has no folder.
        QCOMPARE(plan->allCollections.size(), size_t(7));
        QCOMPARE(plan->folderCollections.size(), size_t(6));
        // Every lookup uses the collection found before it as the parent, so a folder that hangs
        // in the wrong place leaves a null pointer behind, and the check for all four fails.
        const auto collectionA = farewellCollectionNamed(*plan, "A", plan->rootCollection);
        const auto collectionB = farewellCollectionNamed(*plan, "B", collectionA);
        const auto collectionC = farewellCollectionNamed(*plan, "C", collectionB);
        const auto collectionX = farewellCollectionNamed(*plan, "X", plan->rootCollection);
        QVERIFY(collectionA && collectionB && collectionC && collectionX);
        QCOMPARE(plan->folderCollections.at(a), collectionA);
        QCOMPARE(plan->folderCollections.at(b), collectionB);
        QCOMPARE(plan->folderCollections.at(c), collectionC);
        QCOMPARE(collectionC->corvantaFolder(), c);
        // Three steps up from C lead over B and A to the root.
        QCOMPARE(collectionC->parent()->parent()->parent(), plan->rootCollection);
        // The links go both ways: a collection knows its parent, and the parent lists it among its
        // children.
        QVERIFY(collectionA->childrenRef().count(collectionB));
        QCOMPARE(plan->rootCollection->childrenRef().size(), size_t(2));
        // One name under two parents: two collections.
        const auto sameA = plan->folderCollections.at(sameUnderA);
        const auto sameX = plan->folderCollections.at(sameUnderX);
        QVERIFY(sameA != sameX);
        QCOMPARE(sameA->name(), QStringLiteral("Same"));
        QCOMPARE(sameX->name(), QStringLiteral("Same"));
        QCOMPARE(sameA->parent(), collectionA);
        QCOMPARE(sameX->parent(), collectionX);
        // Planning alone gives no collection a key.
        for (const auto &collection : plan->allCollections)
            QVERIFY(collection->key().isEmpty());
    }

    void documentsNotesFilesAndStickyNotes()
    {
        FarewellLibrary library;
        Folder *first = library.addFolder("First");
        Folder *second = library.addFolder("Second");

        const Document::Pointer filed = library.addDocument("Filed");
        filed->addToFolder(second);
        filed->addToFolder(first);
        // The document is asked for the order of its folders instead of taking the order of the
        // two calls for granted. The collections are compared with this order below.
        const QList<Folder *> order = filed->folders();
        QCOMPARE(order.size(), 2);

        const Document::Pointer loose = library.addDocument("Loose", DocumentEnums::Book);
        // An empty note field must not give a note item; the item for this document is expected to
        // have no children.
        loose->setFieldValue(DocumentEnums::NoteField, QString());

        const Document::Pointer annotated = library.addDocument("Annotated");
        annotated->setFieldValue(DocumentEnums::NoteField, QStringLiteral("Check <b>this</b>"));
        // Three files with different endings and one with no path at all. The first argument is
        // the file's hash, by which the sticky notes below are tied to the first file.
        annotated->setFiles({FarewellLibrary::file("aaaa", "/data/paper one.pdf"),
                             FarewellLibrary::file("bbbb", "/data/draft.docx"),
                             FarewellLibrary::file("cccc", "/data/book.epub"),
                             FarewellLibrary::file("dddd", QString())});
        library.addStickyNote(annotated, "aaaa", "first sticky");
        // Unlike an empty note field, a sticky note without text still becomes a note item, with
        // an empty paragraph in it.
        library.addStickyNote(annotated, "aaaa", QString());

        const Document::Pointer trashed = library.addDocument("Trashed");
        trashed->setFieldValue(DocumentEnums::NoteField, QStringLiteral("gone"));
        trashed->setFiles({FarewellLibrary::file("eeee", "/data/gone.pdf")});
        library.addStickyNote(trashed, "eeee", "gone too");
        // The document has a note, a file and a sticky note before it is marked for deletion, so
        // that each of these could be seen if it slipped into the plan.
        trashed->setFieldValue(DocumentEnums::DeletionPendingField, true);

        auto plan = std::make_shared<WorkPlan>();
        QVERIFY(FarewellWorkFinderJob(plan).run());

        // The filed, the loose and the annotated document. The trashed one gives no item.
        QCOMPARE(farewellDocumentItemCount(*plan), 3);
        QVERIFY(!farewellItemTitled(*plan, "Trashed"));
        // Goes over all items, children included, since a leftover of the trashed document could
        // be a note or a file without its parent.
        for (const auto &item : plan->allItems) {
            const QVariantMap properties = item->propertyMap();
            QVERIFY(!properties.value("note").toString().contains("gone"));
            QVERIFY(properties.value("filename") != QStringLiteral("gone.pdf"));
        }

        const auto filedItem = farewellItemTitled(*plan, "Filed");
        // The root comes first, then the document's folders in the document's own order. A
        // document in no folder is in the root alone.
        QCOMPARE(filedItem->collections(),
                 (std::vector<std::shared_ptr<ZoteroCollection>> {
                         plan->rootCollection, plan->folderCollections.at(order.at(0)),
                         plan->folderCollections.at(order.at(1))}));
        QVERIFY(filedItem->childrenRef().empty());
        const auto looseItem = farewellItemTitled(*plan, "Loose");
        QCOMPARE(looseItem->collections(),
                 std::vector<std::shared_ptr<ZoteroCollection>> {plan->rootCollection});
        QVERIFY(looseItem->childrenRef().empty());

        const auto annotatedItem = farewellItemTitled(*plan, "Annotated");
        // Seven children: one from the note field, four files and two sticky notes.
        QCOMPARE(annotatedItem->childrenRef().size(), size_t(7));
        QStringList notes;
        // By file name. The file without a path goes in under the empty name.
        QMap<QString, QVariantMap> files;
        for (const auto &child : annotatedItem->childrenRef()) {
            QCOMPARE(child->parent(), annotatedItem);
            // A child is placed by its parent and has no collections of its own, yet it is in the
            // plan's set of all items like any other.
            QVERIFY(child->collections().empty());
            QVERIFY(plan->allItems.count(child));
            // Each child is either a note or a file, never both and never neither.
            QVERIFY(child->isNote() != child->isFile());
            if (child->isNote()) {
                QCOMPARE(child->propertyMap().value("itemType").toString(), QStringLiteral("note"));
                notes.append(child->propertyMap().value("note").toString());
            } else {
                QVERIFY(plan->fileItems.count(child));
                files.insert(child->propertyMap().value("filename").toString(),
                             child->propertyMap());
                // Path and file name are either both there or both empty.
                QCOMPARE(child->filePath().isEmpty(),
                         child->propertyMap().value("filename").toString().isEmpty());
            }
        }
        notes.sort();
        // In sorted order: the sticky note without text, the note field with its markup kept, and
        // the sticky note with text.
        QCOMPARE(notes,
                 (QStringList {"<p></p>", "<p>Check <b>this</b></p>",
                               "<p>first sticky</p>"}));
        QCOMPARE(plan->fileItems.size(), size_t(4));
        // The whole map is compared, so one property too many fails as well. The file's name
        // serves three times: as filename, as title and as the only tag.
        QCOMPARE(files.value("paper one.pdf"),
                 (QVariantMap {{"itemType", "attachment"},
                               {"linkMode", "imported_file"},
                               {"contentType", "application/pdf"},
                               {"filename", "paper one.pdf"},
                               {"title", "paper one.pdf"},
                               {"tags", QVariantList {QVariantMap {{"tag", "paper one.pdf"}}}}}));
        QCOMPARE(
                files.value("draft.docx").value("contentType").toString(),
                QStringLiteral(
                        "application/vnd.openxmlformats-officedocument.wordprocessingml.document"));
        QCOMPARE(files.value("book.epub").value("contentType").toString(),
                 QStringLiteral("application/epub+zip"));
        // A file without a path is not dropped; it keeps an item with an empty name.
        QVERIFY(files.contains(QString()));
        for (const auto &item : plan->fileItems) {
            if (item->propertyMap().value("filename") == QStringLiteral("paper one.pdf"))
                QCOMPARE(item->filePath(), QStringLiteral("/data/paper one.pdf"));
        }
    }

    // The whole plan of a small library, every kind of value the items
    // carry: names with spaces, blank parts and spellings of their own,
    // every role, tags and keywords, the time added in and out of UTC,
    // notes in each stored form, files with and without sticky notes, and
    // folders.
    void planOfALibraryInFull()
    {
        FarewellLibrary library;
        Folder *reading = library.addFolder("Reading");
        Folder *later = library.addFolder("Later", reading);

        const Document::Pointer fables = library.addDocument("Fables");
        // The last part of a name is the family name, and the parts before it are trimmed and
        // joined to the first name: "Mary", "Ann", "Evans" gives "Mary Ann" and "Evans". The third
        // person has nothing but blanks and is left out, so five entries give four creators.
        const QList<QStringList> authors {{" Jean ", "", "de la Fontaine"},
                                          {"Ann", "Lee "},
                                          {"  ", " "},
                                          {"Mary", "Ann", "Evans"},
                                          {"", "Solo"}};
        NameSpellings spellings;
        // The spellings split the first name differently and give the second a suffix. Neither
        // shows in the expected plan, which follows the author field alone.
        spellings.setList(DocumentEnums::AuthorsField, authors,
                          {{{"family", "Fontaine"},
                            {"given", "Jean"},
                            {"non-dropping-particle", "de la"}},
                           {{"family", "Lee"}, {"given", "Ann"}, {"suffix", "Jr."}}});
        fables->setNameSpellings(spellings);
        fables->setFieldValue(DocumentEnums::AuthorsField, farewellFinderPeople(authors));
        // A name of one part is a family name, so "Li" goes out with an empty first name.
        fables->setFieldValue(DocumentEnums::EditorsField,
                              farewellFinderPeople({{"Eve", "Ng"}, {"Li"}}));
        fables->setFieldValue(DocumentEnums::TranslatorsField,
                              farewellFinderPeople({{"Tom", "Tran"}}));
        // "birds" is both a tag and a keyword and is exported twice, the second time with type 1.
        // Tags come before keywords, each group sorted: birds, reading, then birds, fable.
        fables->setTags({"reading", "birds"});
        fables->setKeywords({"fable", "birds"});
        // Only the year is set, so the date is "1668" without month or day.
        fables->setFieldValue(DocumentEnums::YearField, 1668);
        // The 789 milliseconds are dropped: the item says 04:05:06.
        fables->setFieldValue(DocumentEnums::AddedField,
                              QDateTime(QDate(2020, 2, 3), QTime(4, 5, 6, 789), Qt::UTC));
        // The line break element becomes a break tag and the ampersand is escaped, while the other
        // element at the end leaves nothing behind.
        fables->setFieldValue(DocumentEnums::NoteField,
                              QStringLiteral("Read <m:linebreak/>then & compare<m:br/>"));
        // The ending in capitals still gives the media type of a PDF, and the name keeps its
        // spelling.
        fables->setFiles({FarewellLibrary::file("aaaa", "/data/Fables 1668.PDF"),
                          FarewellLibrary::file("bbbb", "/data/notes.txt")});
        // A sticky note of plain text: the less-than sign is escaped, and a carriage return with
        // its line feed counts as one break.
        library.addStickyNote(fables, "aaaa", "a < b\r\nsecond line");
        library.addStickyNote(fables, "aaaa", "plain");
        fables->addToFolder(later);
        fables->addToFolder(reading);

        // The author of a film goes out as its director. The editor set below is not in the
        // expected item at all.
        const Document::Pointer film = library.addDocument("Film", DocumentEnums::Film);
        film->setFieldValue(DocumentEnums::AuthorsField,
                            farewellFinderPeople({{"Agnes", "Varda"}}));
        film->setFieldValue(DocumentEnums::EditorsField, farewellFinderPeople({{"Eve", "Ng"}}));
        // Two hours east of UTC, and before the year 1000.
        film->setFieldValue(DocumentEnums::AddedField,
                            QDateTime(QDate(999, 12, 31), QTime(23, 30), Qt::OffsetFromUTC,
                                      2 * 3600));
        // Markup and raw line ends in one note: the bold element becomes a b tag, and both the
        // break element and the raw line end become a break tag. The time set above is 23:30 at
        // two hours east, so 21:30 in UTC, with the year written as 0999.
        film->setFieldValue(DocumentEnums::NoteField,
                            QStringLiteral("<m:bold>Bold</m:bold> bridge<m:linebreak/>end\r\n"
                                           "last"));

        const Document::Pointer plain = library.addDocument("Plain", DocumentEnums::Book);
        // The blanks at both ends of the note are not exported.
        plain->setFieldValue(DocumentEnums::NoteField, QStringLiteral(" one line "));
        plain->setFieldValue(DocumentEnums::AddedField,
                             QDateTime(QDate(2001, 10, 9), QTime(8, 7, 6), Qt::UTC));
        plain->addToFolder(later);

        auto plan = std::make_shared<WorkPlan>();
        QVERIFY(FarewellWorkFinderJob(plan).run());
        // The plan was given no item types, so this is the mapping with no schema applied.
        // Adjacent literals form one line and a comma ends it. The documents stand in the order of
        // their text: the one with authors, the one with a director, then the one without
        // creators, whose first key is "dateAdded".
        const QStringList expected {
                R"({"creators":[{"creatorType":"author","firstName":"Jean","lastName":"de la Fontaine"},)"
                R"({"creatorType":"author","firstName":"Ann","lastName":"Lee"},)"
                R"({"creatorType":"author","firstName":"Mary Ann","lastName":"Evans"},)"
                R"({"creatorType":"author","firstName":"","lastName":"Solo"},)"
                R"({"creatorType":"editor","firstName":"Eve","lastName":"Ng"},)"
                R"({"creatorType":"editor","firstName":"","lastName":"Li"},)"
                R"({"creatorType":"translator","firstName":"Tom","lastName":"Tran"}],)"
                R"("date":"1668","dateAdded":"2020-02-03T04:05:06Z","itemType":"journalArticle",)"
                R"("tags":[{"tag":"birds"},{"tag":"reading"},{"tag":"birds","type":1},{"tag":"fable","type":1}],)"
                R"("title":"Fables"} in (root), Later, Reading)",
                R"(  file {"contentType":"application/pdf","filename":"Fables 1668.PDF","itemType":"attachment",)"
                R"("linkMode":"imported_file","tags":[{"tag":"Fables 1668.PDF"}],"title":"Fables 1668.PDF"})"
                R"( from /data/Fables 1668.PDF)",
                R"(  file {"contentType":"text/plain","filename":"notes.txt","itemType":"attachment",)"
                R"("linkMode":"imported_file","tags":[{"tag":"notes.txt"}],"title":"notes.txt"})"
                R"( from /data/notes.txt)",
                R"(  note {"itemType":"note","note":"<p>Read <br/>then &amp; compare</p>"})",
                R"(  note {"itemType":"note","note":"<p>a &lt; b<br/>second line</p>"})",
                R"(  note {"itemType":"note","note":"<p>plain</p>"})",
                R"({"creators":[{"creatorType":"director","firstName":"Agnes","lastName":"Varda"}],)"
                R"("dateAdded":"0999-12-31T21:30:00Z","itemType":"film","title":"Film"} in (root))",
                R"(  note {"itemType":"note","note":"<p><b>Bold</b> bridge<br/>end<br/>last</p>"})",
                R"({"dateAdded":"2001-10-09T08:07:06Z","itemType":"book","title":"Plain"} in (root), Later)",
                R"(  note {"itemType":"note","note":"<p>one line</p>"})"};
        QCOMPARE(farewellPlanLines(*plan), expected);
    }

    // The whole plan against the published schema, with several items of
    // each type, so that what the schema keeps of one item is what it
    // keeps of the next: fields moved into the extra text or left out,
    // authors under the type's primary role, roles the type lacks left
    // out, and a type the service lacks sent as a document. The log names
    // each item whose values were left out.
    void planOfALibraryAgainstTheSchema()
    {
        auto plan = std::make_shared<WorkPlan>();
        // The thesis is left out on purpose, so that the plan has a document type for which there
        // is no item type.
        for (const ZoteroPublishedItemType &published : zoteroPublishedSchema()) {
            if (published.itemType == QLatin1String("thesis"))
                continue;
            bool found = false;
            plan->itemTypes.push_back(std::make_shared<ZoteroItemType>(
                    zoteroPublishedItemType(published.itemType, &found)));
        }
        FarewellLibrary library;
        using D = DocumentEnums;
        // All documents get the same language, volume and translator, and a DOI and URL made from
        // their title. Differences between the items therefore come from the type and from the
        // authors and editors passed in.
        const auto add = [&](const QString &title, D::Type type, const QList<QStringList> &authors,
                             const QList<QStringList> &editors) {
            const Document::Pointer document = library.addDocument(title, type);
            document->setFieldValue(D::AuthorsField, farewellFinderPeople(authors));
            document->setFieldValue(D::EditorsField, farewellFinderPeople(editors));
            document->setFieldValue(D::TranslatorsField, farewellFinderPeople({{"Tom", "Tran"}}));
            document->setFieldValue(D::LanguageField, QStringLiteral("en"));
            document->setFieldValue(D::VolumeField, QStringLiteral("7"));
            document->setFieldValue(D::DoiField, QStringLiteral("10.1/") + title);
            document->setUrls({QUrl("https://example.org/" + title)});
            return document;
        };
        // Two documents of each type with different people. If something of the first were carried
        // over to the second, the lines below would show it.
        add("Engine", D::Patent, {{"Ann", "Lee"}, {"Bo", "Berg"}}, {{"Eve", "Ng"}});
        add("Pump", D::Patent, {{"Cy", "Diaz"}}, {});
        add("Tool", D::ComputerProgram, {{"Ada", "Byron"}}, {{"Eve", "Ng"}});
        add("Kit", D::ComputerProgram, {}, {});
        add("Talk", D::Hearing, {{"Ann", "Lee"}}, {{"Eve", "Ng"}});
        add("Debate", D::Hearing, {}, {{"Eve", "Ng"}});
        add("Paper", D::JournalArticle, {{"Ann", "Lee"}}, {{"Eve", "Ng"}});
        add("Letter", D::JournalArticle, {{"Bo", "Berg"}}, {});
        add("Degree", D::Thesis, {{"Ann", "Lee"}}, {});
        add("Master", D::Thesis, {}, {});

        LogCapture log;
        QVERIFY(FarewellWorkFinderJob(plan).run());
        QStringList logLines;
        for (const QString &line : log.text().split(QLatin1Char('\n'))) {
            // Cuts off what the log puts in front of the message. Lines that speak of the GUI
            // thread are passed over because they are not about a single item.
            const int at = line.indexOf(QLatin1String("Zotero export: "));
            if (at >= 0 && !line.contains(QLatin1String("GUI thread")))
                logLines.append(line.mid(at).trimmed());
        }
        logLines.sort();
        // Only the journal article has a volume of its own; elsewhere the value goes into the
        // extra text as "Volume: 7". A program has no language either, so there the text has two
        // lines. The author is an inventor for a patent, a programmer for a program and a
        // contributor for a hearing. The hearing "Debate" has no author and its other people do
        // not fit, so it has no creators at all.
        const QStringList expected {
                "{\"DOI\":\"10.1/Debate\",\"extra\":\"Volume: 7\",\"itemType\":\"hearing\","
                "\"language\":\"en\",\"title\":\"Debate\","
                "\"url\":\"https://example.org/Debate\"} in (root)",
                "{\"DOI\":\"10.1/Degree\",\"creators\":[{\"creatorType\":\"author\","
                "\"firstName\":\"Ann\",\"lastName\":\"Lee\"},{\"creatorType\":\"translator\","
                "\"firstName\":\"Tom\",\"lastName\":\"Tran\"}],\"extra\":\"Volume: 7\","
                "\"itemType\":\"document\",\"language\":\"en\",\"title\":\"Degree\","
                "\"url\":\"https://example.org/Degree\"} in (root)",
                "{\"DOI\":\"10.1/Engine\",\"creators\":[{\"creatorType\":\"inventor\","
                "\"firstName\":\"Ann\",\"lastName\":\"Lee\"},{\"creatorType\":\"inventor\","
                "\"firstName\":\"Bo\",\"lastName\":\"Berg\"}],\"extra\":\"Volume: 7\","
                "\"itemType\":\"patent\",\"language\":\"en\",\"title\":\"Engine\","
                "\"url\":\"https://example.org/Engine\"} in (root)",
                "{\"DOI\":\"10.1/Kit\",\"extra\":\"Language: en\\nVolume: 7\","
                "\"itemType\":\"computerProgram\",\"title\":\"Kit\","
                "\"url\":\"https://example.org/Kit\"} in (root)",
                "{\"DOI\":\"10.1/Letter\",\"creators\":[{\"creatorType\":\"author\","
                "\"firstName\":\"Bo\",\"lastName\":\"Berg\"},{\"creatorType\":\"translator\","
                "\"firstName\":\"Tom\",\"lastName\":\"Tran\"}],\"itemType\":\"journalArticle\","
                "\"language\":\"en\",\"title\":\"Letter\",\"url\":\"https://example.org/Letter\","
                "\"volume\":\"7\"} in (root)",
                "{\"DOI\":\"10.1/Master\",\"creators\":[{\"creatorType\":\"translator\","
                "\"firstName\":\"Tom\",\"lastName\":\"Tran\"}],\"extra\":\"Volume: 7\","
                "\"itemType\":\"document\",\"language\":\"en\",\"title\":\"Master\","
                "\"url\":\"https://example.org/Master\"} in (root)",
                "{\"DOI\":\"10.1/Paper\",\"creators\":[{\"creatorType\":\"author\","
                "\"firstName\":\"Ann\",\"lastName\":\"Lee\"},{\"creatorType\":\"editor\","
                "\"firstName\":\"Eve\",\"lastName\":\"Ng\"},{\"creatorType\":\"translator\","
                "\"firstName\":\"Tom\",\"lastName\":\"Tran\"}],\"itemType\":\"journalArticle\","
                "\"language\":\"en\",\"title\":\"Paper\",\"url\":\"https://example.org/Paper\","
                "\"volume\":\"7\"} in (root)",
                "{\"DOI\":\"10.1/Pump\",\"creators\":[{\"creatorType\":\"inventor\","
                "\"firstName\":\"Cy\",\"lastName\":\"Diaz\"}],\"extra\":\"Volume: 7\","
                "\"itemType\":\"patent\",\"language\":\"en\",\"title\":\"Pump\","
                "\"url\":\"https://example.org/Pump\"} in (root)",
                "{\"DOI\":\"10.1/Talk\",\"creators\":[{\"creatorType\":\"contributor\","
                "\"firstName\":\"Ann\",\"lastName\":\"Lee\"}],\"extra\":\"Volume: 7\","
                "\"itemType\":\"hearing\",\"language\":\"en\",\"title\":\"Talk\","
                "\"url\":\"https://example.org/Talk\"} in (root)",
                "{\"DOI\":\"10.1/Tool\",\"creators\":[{\"creatorType\":\"programmer\","
                "\"firstName\":\"Ada\",\"lastName\":\"Byron\"}],"
                "\"extra\":\"Language: en\\nVolume: 7\",\"itemType\":\"computerProgram\","
                "\"title\":\"Tool\",\"url\":\"https://example.org/Tool\"} in (root)"};
        QCOMPARE(farewellPlanLines(*plan), expected);
        // One line for each item and each role that was dropped: "Engine" has two, for its editor
        // and its translator, and "Pump" has one. The editor of "Tool" is neither among the
        // creators nor in the log. Both lists are sorted, so the order of logging does not count.
        const QStringList expectedLog {
                "Zotero export: item type \"computerProgram\" has no creator type \"translator\"; "
                "a creator left out of \"Kit\"",
                "Zotero export: item type \"computerProgram\" has no creator type \"translator\"; "
                "a creator left out of \"Tool\"",
                "Zotero export: item type \"hearing\" has no creator type \"editor\"; "
                "a creator left out of \"Debate\"",
                "Zotero export: item type \"hearing\" has no creator type \"editor\"; "
                "a creator left out of \"Talk\"",
                "Zotero export: item type \"hearing\" has no creator type \"translator\"; "
                "a creator left out of \"Debate\"",
                "Zotero export: item type \"hearing\" has no creator type \"translator\"; "
                "a creator left out of \"Talk\"",
                "Zotero export: item type \"patent\" has no creator type \"editor\"; "
                "a creator left out of \"Engine\"",
                "Zotero export: item type \"patent\" has no creator type \"translator\"; "
                "a creator left out of \"Engine\"",
                "Zotero export: item type \"patent\" has no creator type \"translator\"; "
                "a creator left out of \"Pump\"",
                "Zotero export: the service has no item type \"thesis\"; "
                "\"Degree\" goes as a document",
                "Zotero export: the service has no item type \"thesis\"; "
                "\"Master\" goes as a document"};
        QCOMPARE(logLines, expectedLog);
    }

    // A file item's name, title, tag and path are what the file's URL
    // gives, whatever the path holds, and its media type is the one of its
    // name, also where files of other kinds or the same ending in other
    // letters come between.
    void fileItemsOfEveryShapeOfPath()
    {
        FarewellLibrary library;
        const Document::Pointer document = library.addDocument("Files");
        // PDF names in several spellings are mixed with other endings, so a media type remembered
        // from one file would show up wrongly on another. There are also names without an ending,
        // with characters that mean something in a URL, and paths that end in no file name.
        const QStringList paths {
                "/data/a.pdf",      "/data/B.PDF",         "/data/c.pdf",
                "/data/no ending",  "/data/d.Pdf",         "/data/e.tar.gz",
                "/data/f.pdf",      "/data/.hidden",       "/data/with space/\u00fcber 100%.pdf",
                "/data/a#b?c.epub", "/data/dir/",          "//server/share/g.pdf",
                "//server",         "relative/dir/h.docx", "/data/i.docx"};
        QList<DocumentFile> files;
        // The hash is the index as four hexadecimal digits: index 11, the PDF on the share, is
        // "000b", and index 12, the bare server, is "000c".
        for (int i = 0; i < paths.size(); ++i)
            files.append(FarewellLibrary::file(QStringLiteral("%1").arg(i, 4, 16, QLatin1Char('0')),
                                               paths.at(i)));
        // A web address has a file name but no local path, and an empty URL has neither. Their
        // hashes lie far outside those the loop gives.
        files.append(DocumentFile(QStringLiteral("ffff"), QUrl("https://example.org/dir/j.pdf")));
        files.append(DocumentFile(QStringLiteral("fffe"), QUrl()));
        document->setFiles(files);

        auto plan = std::make_shared<WorkPlan>();
        QVERIFY(FarewellWorkFinderJob(plan).run());
        // Each file's item, by the name and path its URL gives.
        QMap<QString, QVariantMap> byHash;
        QMap<QString, QString> pathByHash;
        QMimeDatabase types;
        for (const DocumentFile &file : document->files()) {
            const QUrl url = file.localFile();
            // Fully decoded, so that blanks, percent signs and umlauts stand in the name as they
            // do in the path.
            const QString name = url.fileName(QUrl::FullyDecoded);
            // Counts the items with this name and this path. The name is not enough: the
            // directory, the bare server and the empty URL all have an empty one and differ only
            // by path. Exactly one item has to match.
            int found = 0;
            for (const auto &item : plan->fileItems) {
                if (item->propertyMap().value("filename") == name
                    && item->filePath() == url.toLocalFile()) {
                    ++found;
                    byHash.insert(file.hash(), item->propertyMap());
                    pathByHash.insert(file.hash(), item->filePath());
                }
            }
            QVERIFY2(found == 1, qPrintable(url.toString()));
            // Looks at the name's ending alone and opens no file, so none of these paths needs to
            // exist.
            const QMimeType type = types.mimeTypeForFile(name, QMimeDatabase::MatchExtension);
            // A name that tells no type, such as "no ending", falls back to the general binary
            // type.
            const QString contentType = type.isValid() && !type.isDefault()
                    ? type.name()
                    : QStringLiteral("application/octet-stream");
            const QVariantMap expected {{"itemType", "attachment"},
                                        {"linkMode", "imported_file"},
                                        {"contentType", contentType},
                                        {"filename", name},
                                        {"title", name},
                                        {"tags", QVariantList {QVariantMap {{"tag", name}}}}};
            QCOMPARE(byHash.value(file.hash()), expected);
        }
        // One item for each file, whatever its path looks like.
        QCOMPARE(plan->fileItems.size(), size_t(files.size()));
        QCOMPARE(byHash.value("000b").value("filename").toString(), QStringLiteral("g.pdf"));
        QCOMPARE(pathByHash.value("000b"), QStringLiteral("//server/share/g.pdf"));
        QCOMPARE(byHash.value("000c").value("filename").toString(), QString());
        // The second path, with its ending in capitals, between two PDFs in small letters.
        QCOMPARE(byHash.value("0001").value("contentType").toString(),
                 QStringLiteral("application/pdf"));
    }

    // Tags and people many documents hold alike are exported as each
    // document holds them: a name in another role, a tag as a keyword, in
    // documents of other types, map as they would alone.
    void sharedTagsAndPeopleMapAsAlone()
    {
        FarewellLibrary library;
        using D = DocumentEnums;
        const QStringList ann {"Ann", "Lee"};
        const QStringList bo {"Bo", "Berg"};
        QList<Document::Pointer> documents;
        // Three rounds of four types give twelve documents that share two people and three tag
        // words.
        for (int round = 0; round < 3; ++round) {
            for (const D::Type type : {D::JournalArticle, D::Book, D::Patent, D::Film}) {
                const Document::Pointer document = library.addDocument(
                        QStringLiteral("Doc %1 %2").arg(round).arg(type), type);
                // Swaps the roles of the two people and the words of tag and keyword from round to
                // round. A journal article has the type number 9, so it is swapped in round 0, not
                // in round 1 and again in round 2.
                const bool swapped = (round + int(type)) % 2 == 1;
                // The second author is blank and must not become a creator, however often the same
                // entry comes up.
                document->setFieldValue(D::AuthorsField,
                                        farewellFinderPeople({swapped ? bo : ann, {"  ", ""}}));
                document->setFieldValue(D::EditorsField,
                                        farewellFinderPeople({swapped ? ann : bo}));
                // The translators are the same two people in every document, so each person is
                // also met in a second role.
                document->setFieldValue(D::TranslatorsField, farewellFinderPeople({ann, bo}));
                // The word "tag" is both a tag and a keyword in every document, and the other word
                // changes sides with the swap.
                document->setTags({swapped ? "shared" : "other", "tag"});
                document->setKeywords({swapped ? "other" : "shared", "tag"});
                documents.append(document);
            }
        }
        auto plan = std::make_shared<WorkPlan>();
        QVERIFY(FarewellWorkFinderJob(plan).run());
        QCOMPARE(farewellDocumentItemCount(*plan), documents.size());
        for (const Document::Pointer &document : documents) {
            const QString title = document->fieldValue<QString>(D::TitleField);
            const auto item = farewellItemTitled(*plan, title);
            QVERIFY2(item, qPrintable(title));
            // The reference is the same document mapped by itself, outside the job. That map is
            // compared without the time added, so "dateAdded" is taken out of the planned one.
            QVariantMap alone
                    = FarewellQrvToZoteroMappingsUtil::buildDocumentPropertyMap(document).second;
            QVariantMap planned = item->propertyMap();
            planned.remove("dateAdded");
            QCOMPARE(planned, alone);
            // Each name in its own role, each tag of its own kind.
            if (document->type() == D::JournalArticle) {
                // Role and family name in one string, in the order of the creators: author,
                // editor, then both translators.
                QStringList roles;
                for (const QVariant &creator : planned.value("creators").toList())
                    roles.append(creator.toMap().value("creatorType").toString() + QLatin1Char(' ')
                                 + creator.toMap().value("lastName").toString());
                // Read back from the document's first author, as the flag from the loop above is
                // not kept.
                const bool swapped
                        = document->fieldValue<QList<QStringList>>(D::AuthorsField).first() == bo;
                QCOMPARE(roles,
                         (QStringList {swapped ? "author Berg" : "author Lee",
                                       swapped ? "editor Lee" : "editor Berg", "translator Lee",
                                       "translator Berg"}));
            }
            // A keyword carries type 1. A plain tag has no type, which reads as 0. Each document
            // was given two keywords.
            int keywords = 0;
            for (const QVariant &tag : planned.value("tags").toList())
                keywords += tag.toMap().value("type").toInt() == 1 ? 1 : 0;
            QCOMPARE(keywords, 2);
        }
    }

    // The time a document was added, as the write API takes it: in UTC,
    // to the second, rounded down, across the calendar's turns.
    void timeAddedInUtc_data()
    {
        QTest::addColumn<QDateTime>("added");
        QTest::addColumn<QString>("expected");
        // Builds a time in UTC; milliseconds are zero unless a row gives them.
        const auto utc = [](int y, int mo, int d, int h, int mi, int s, int ms = 0) {
            return QDateTime(QDate(y, mo, d), QTime(h, mi, s, ms), Qt::UTC);
        };
        QTest::newRow("the epoch") << utc(1970, 1, 1, 0, 0, 0) << "1970-01-01T00:00:00Z";
        // One millisecond before the epoch. Rounding towards zero would give 1970, so the seconds
        // have to be rounded down.
        QTest::newRow("the last millisecond before it")
                << utc(1969, 12, 31, 23, 59, 59, 999) << "1969-12-31T23:59:59Z";
        QTest::newRow("a leap day") << utc(2000, 2, 29, 12, 0, 1, 500) << "2000-02-29T12:00:01Z";
        // 1900 was no leap year, so 1 March follows 28 February there.
        QTest::newRow("the day after a century's missing leap day")
                << utc(1900, 3, 1, 0, 0, 0) << "1900-03-01T00:00:00Z";
        QTest::newRow("the end of a leap year")
                << utc(2024, 12, 31, 23, 59, 59) << "2024-12-31T23:59:59Z";
        // Years below 1000 are filled up to four digits, while the year 10000 further down is
        // written with its five.
        QTest::newRow("the first day") << utc(1, 1, 1, 0, 0, 0) << "0001-01-01T00:00:00Z";
        QTest::newRow("the last second of four digits")
                << utc(9999, 12, 31, 23, 59, 59) << "9999-12-31T23:59:59Z";
        QTest::newRow("five digits") << utc(10000, 1, 1, 0, 0, 0) << "10000-01-01T00:00:00Z";
        // 01:30 at three hours east is 22:30 of the day before, which lies in the old year.
        QTest::newRow("east of UTC, back over the new year")
                << QDateTime(QDate(2021, 1, 1), QTime(1, 30), Qt::OffsetFromUTC, 3 * 3600)
                << "2020-12-31T22:30:00Z";
        // 22:00 at five hours west is 03:00 of the next day. 1999 has no 29 February, so that day
        // is 1 March.
        QTest::newRow("west of UTC, into the next day")
                << QDateTime(QDate(1999, 2, 28), QTime(22, 0), Qt::OffsetFromUTC, -5 * 3600)
                << "1999-03-01T03:00:00Z";
    }

    // Each row goes through a library and the whole job, so the test covers the way from the
    // document's field to the item's property.
    void timeAddedInUtc()
    {
        QFETCH(QDateTime, added);
        QFETCH(QString, expected);
        FarewellLibrary library;
        const Document::Pointer document = library.addDocument("Dated");
        document->setFieldValue(DocumentEnums::AddedField, added);
        auto plan = std::make_shared<WorkPlan>();
        QVERIFY(FarewellWorkFinderJob(plan).run());
        const auto item = farewellItemTitled(*plan, "Dated");
        QVERIFY(item);
        QCOMPARE(item->propertyMap().value("dateAdded").toString(), expected);
    }

    void missingTypeStopsTheFinder()
    {
        LogCapture log;
        FarewellLibrary library;
        // Documents that can be mapped, so that the job may have made some items by the time it
        // meets the one it cannot map.
        for (int i = 0; i < 6; ++i)
            library.addDocument(QStringLiteral("Paper %1").arg(i));
        const Document::Pointer typeless = library.addDocument("Typeless");
        // An invalid variant takes the type away again, and the check below makes sure the field
        // really is empty.
        typeless->setFieldValue(DocumentEnums::TypeField, QVariant());
        QVERIFY(!typeless->fieldHasValue(DocumentEnums::TypeField));
        // The documents the finder reaches before the one without type.
        int before = 0;
        // The library's own order decides how many documents come before the one without a type,
        // so they are counted here instead of assuming that all six do.
        for (const Document::Pointer &document : library.library()->documents()) {
            if (document == typeless)
                break;
            ++before;
        }

        auto plan = std::make_shared<WorkPlan>();
        FarewellWorkFinderJob finder(plan);
        // One document without a type ends the run. The log and the job's failure text both name
        // it by its title.
        QVERIFY(!finder.run());
        QVERIFY(log.text().contains(
                "Madatory fields missing for Corvanta-Zotero item mapping: Typeless"));
        QVERIFY(finder.failureText().contains("\"Typeless\""));
        // The items made before the failure stay in the plan, so a plan whose job has failed holds
        // only a part of the library.
        QCOMPARE(farewellDocumentItemCount(*plan), before);
        QVERIFY(!farewellItemTitled(*plan, "Typeless"));
    }

    // Every property and creator type sent is one the service's schema has
    // for the item's type; the rest is left out and logged.
    void itemsKeepToTheFetchedSchema()
    {
        ZoteroWebLibrary zotero;
        zotero.servePublishedSchema();
        ZoteroApiHost host(zotero);
        auto plan = std::make_shared<WorkPlan>();
        QVERIFY(fetchFarewellSchema(zotero, plan.get()));
        // The fetch has to bring every published type, or the checks below would hold items
        // against a partial schema.
        QCOMPARE(int(plan->itemTypes.size()), zoteroPublishedSchema().size());

        LogCapture log;
        FarewellLibrary library;
        using D = DocumentEnums;
        // 21 types. The last is given as a bare number, and its document too must end up with an
        // item type that the service has.
        const QList<int> types {D::Generic,
                                D::Bill,
                                D::Book,
                                D::BookSection,
                                D::Case,
                                D::ComputerProgram,
                                D::ConferenceProceedings,
                                D::EncyclopediaArticle,
                                D::Film,
                                D::Hearing,
                                D::JournalArticle,
                                D::MagazineArticle,
                                D::NewspaperArticle,
                                D::Patent,
                                D::Report,
                                D::Statute,
                                D::Thesis,
                                D::TelevisionBroadcast,
                                D::WebPage,
                                D::WorkingPaper,
                                1001};
        // Every field any row of the tables reads.
        const QList<D::Field> textFields {D::AbstractField,     D::LanguageField,
                                          D::PublisherField,    D::CodeNumberField,
                                          D::CodeField,         D::PagesField,
                                          D::CodeVolumeField,   D::EditionField,
                                          D::IsbnField,         D::CityField,
                                          D::SeriesField,       D::PublicationField,
                                          D::VolumeField,       D::RevisionNumberField,
                                          D::DoiField,          D::IssnField,
                                          D::IssueField,        D::ShortTitleField,
                                          D::OwnerField,        D::InstitutionField,
                                          D::CountryField,      D::PublicLawNumberField,
                                          D::UserTypeField,     D::LengthField,
                                          D::DateAccessedField, D::ChapterField,
                                          D::DepartmentField};
        // The type's number is part of the title, and the checks at the end find their items by
        // it.
        for (int type : types) {
            const Document::Pointer document = library.addDocument(
                    QStringLiteral("Every field %1").arg(type), D::Type(type));
            // Each value holds the number of its field, so a value in an item shows which field it
            // was read from.
            for (D::Field field : textFields)
                document->setFieldValue(field, QStringLiteral("v%1").arg(int(field)));
            document->setFieldValue(D::YearField, 2001);
            document->setFieldValue(D::MonthField, 2);
            document->setFieldValue(D::DayField, 3);
            document->setFieldValue(D::AuthorsField, farewellFinderPeople({{"Ann", "Author"}}));
            document->setFieldValue(D::EditorsField, farewellFinderPeople({{"Ed", "Editor"}}));
            document->setTags({"tag"});
            document->setUrls({QUrl("https://example.org/x")});
        }

        QVERIFY(FarewellWorkFinderJob(plan).run());
        QCOMPARE(farewellDocumentItemCount(*plan), types.size());
        // Counted over all items, to show further down that the check of creator types had
        // something to check.
        int creators = 0;
        for (const auto &item : plan->allItems) {
            if (item->parent())
                continue;
            const QVariantMap properties = item->propertyMap();
            // The plan gives null for a type it does not have, so this also tells that no item was
            // sent under an unknown type.
            const auto type = plan->itemType(properties.value("itemType").toString());
            QVERIFY2(type, qPrintable(properties.value("itemType").toString()));
            for (auto it = properties.constBegin(); it != properties.constEnd(); ++it) {
                // A key passes if it belongs to the build of an item or is a field of the item's
                // type. A failure prints the type and the key.
                QVERIFY2(farewellStructuralKeys.contains(it.key()) || type->hasField(it.key()),
                         qPrintable(type->itemType() + " " + it.key()));
            }
            for (const QVariant &creator : properties.value("creators").toList()) {
                ++creators;
                QVERIFY(type->allowsCreatorType(creator.toMap().value("creatorType").toString()));
            }
            // The title must have gone somewhere: to "title", or to the name of the case or the
            // act.
            QVERIFY(properties.contains("title") || properties.contains("caseName")
                    || properties.contains("nameOfAct"));
            QVERIFY(properties.contains("tags"));
            // Only types with a field of their own for nearly every value
            // may carry no extra text.
            static const QStringList whole {"journalArticle", "conferencePaper",
                                            "newspaperArticle", "magazineArticle"};
            QVERIFY2(properties.contains("extra") || whole.contains(type->itemType()),
                     qPrintable(type->itemType()));
        }
        // 21 documents with an author and an editor each. More than 21 creators means that at
        // least one type kept both.
        QVERIFY(creators > types.size());
        // A program has no language field: its language goes with a label.
        QVERIFY(farewellItemTitled(*plan, "Every field 4")
                        ->propertyMap()
                        .value("extra")
                        .toString()
                        .contains(QStringLiteral("Language: v%1").arg(int(D::LanguageField))));
        // A type without authors takes them under its primary creator type.
        const auto hearing = farewellItemTitled(*plan, "Every field 8")->propertyMap();
        // value(0) of an empty list is an invalid variant, so an item without creators fails the
        // comparison and does not break the test.
        QCOMPARE(hearing.value("creators").toList().value(0).toMap().value("creatorType").toString(),
                 QStringLiteral("contributor"));
        // What the type has stays.
        const auto journal = farewellItemTitled(*plan, "Every field 9")->propertyMap();
        // The journal article keeps its DOI as a field of its own, and both its author and its
        // editor.
        QCOMPARE(journal.value("DOI").toString(), QStringLiteral("v%1").arg(int(D::DoiField)));
        QCOMPARE(journal.value("date").toString(), QStringLiteral("2001-02-03"));
        QCOMPARE(journal.value("creators").toList().size(), 2);
        const auto news = farewellItemTitled(*plan, "Every field 11")->propertyMap();
        QCOMPARE(news.value("itemType").toString(), QStringLiteral("newspaperArticle"));
        // A newspaper article writes month and day without leading zeros, unlike the journal
        // article above with its 2001-02-03.
        QCOMPARE(news.value("date").toString(), QStringLiteral("2001-2-3"));
    }

    // The finder reads a copy taken on the GUI thread while the user goes
    // on changing documents and folders there.
    void runsBesideEditsOnTheGuiThread()
    {
        FarewellLibrary library;
        Folder *folder = library.addFolder("Busy");
        QList<Document::Pointer> documents;
        // Enough documents that the edits below have a good chance to fall between the steps of
        // the job.
        for (int i = 0; i < 300; ++i) {
            const Document::Pointer document = library.addDocument(QStringLiteral("Doc %1").arg(i));
            document->setFieldValue(DocumentEnums::AuthorsField,
                                    farewellFinderPeople({{"Ann", QStringLiteral("A%1").arg(i)}}));
            documents.append(document);
        }

        auto plan = std::make_shared<WorkPlan>();
        bool result = false;
        // The lambda keeps its own share of the plan. The result is written through a reference
        // and read on this thread only after wait() has returned.
        std::unique_ptr<QThread> thread(QThread::create([plan, &result] {
            for (int round = 0; round < 5; ++round) {
                // A new plan for every round, because the job adds to what it is given. Each round
                // that succeeds replaces the shared plan, so the last one is checked.
                auto roundPlan = std::make_shared<WorkPlan>();
                result = FarewellWorkFinderJob(roundPlan).run();
                if (!result)
                    return;
                *plan = std::move(*roundPlan);
            }
            // Belongs to received() with the same pointer further down: the worker is done with
            // the plan here, and the test's thread takes it over there.
            HandOverOrder::sent(plan.get());
        }));
        thread->start();
        int edits = 0;
        while (!thread->isFinished()) {
            // Goes round the documents again and again. Their number is even, so those at odd
            // places are put into the folder and those at even places taken out of it.
            const Document::Pointer &document = documents.at(edits % documents.size());
            document->setFieldValue(DocumentEnums::TitleField,
                                    QStringLiteral("Edit %1").arg(edits));
            document->setTags({QStringLiteral("t%1").arg(edits)});
            if (edits % 2)
                document->addToFolder(folder);
            else
                document->removeFromFolder(folder);
            folder->setName(QStringLiteral("Busy %1").arg(edits));
            ++edits;
            // The job gets its copy of the library from this thread, so events must be served
            // here. Without this call the worker would go on waiting and the loop would not end.
            QCoreApplication::processEvents();
        }
        QVERIFY(thread->wait(TestTime::scaled(60000)));
        HandOverOrder::received(plan.get());
        QVERIFY(result);
        QVERIFY(edits > 0);
        // No document is lost or doubled, and the collections are still just the root and the one
        // folder.
        QCOMPARE(farewellDocumentItemCount(*plan), documents.size());
        QCOMPARE(plan->allCollections.size(), size_t(2));
        for (const auto &item : plan->allItems) {
            // An item has either its first title or an edited one, depending on when the copy was
            // taken. Children would fail here, but these documents have none.
            QVERIFY(item->propertyMap().value("title").toString().startsWith("Edit ")
                    || item->propertyMap().value("title").toString().startsWith("Doc "));
        }
    }

    // A thread told to quit while it waits for the GUI thread gives up the
    // library instead of waiting for a GUI thread that waits for it.
    void quitWhileWaitingForTheGuiThread()
    {
        FarewellLibrary library;
        library.addDocument("Waiting");
        auto plan = std::make_shared<WorkPlan>();
        FarewellWorkFinderJob finder(plan);
        // Starts as true, so that the false expected below can only come from run().
        bool result = true;
        // Everything is taken by reference, so the variables must stay alive until wait() has seen
        // the thread end.
        std::unique_ptr<QThread> thread(QThread::create([&] {
            result = finder.run();
            HandOverOrder::sent(&finder);
        }));
        thread->start();
        // The GUI thread serves no events: the request stays queued.
        QThread::msleep(50);
        // Sent while run() is still waiting for its copy. The job has to notice this by itself,
        // since the event it waits for will not come.
        thread->quit();
        // This blocks the GUI thread as well, so the worker can end only by giving up its request.
        // If it went on waiting, the time limit would fail the test.
        QVERIFY(thread->wait(TestTime::scaled(10000)));
        HandOverOrder::received(&finder);
        QVERIFY(!result);
        // Giving up counts as a failure with a reason, and the plan gets no items.
        QVERIFY(!finder.failureText().isEmpty());
        QVERIFY(plan->allItems.empty());
        QCoreApplication::processEvents(); // the late request finds nobody waiting
    }
};

CORVANTA_TEST_CLASS(FarewellWorkFinderTest)
#include "tst_FarewellWorkFinder.moc"
