/*
 * Checks the object graph an export works on, built by hand in each test from collections, items
 * and item types. Collections hold their children strongly and their parents weakly, while items
 * list the collections they belong to. The plan gathers these objects and maps folders to
 * collections. The longest test fills a whole plan, calls burnBridges() and checks that the ties
 * to folders and documents are gone while names, keys, paths and links remain.
 */
#include "common/TestRegistry.h"

#include "data/Document.h"
#include "data/Folder.h"
#include "services/farewell/WorkPlan.h"

#include <QUrl>
#include <QtTest>

// The export's plan: links between collections and items, keys, properties
// and what letting go of the library leaves behind.
class FarewellWorkPlanTest : public QObject
{
    Q_OBJECT

private slots:
    void collectionTreeLinksParentsWeakly()
    {
        // Declared before the collections because the child keeps the bare address of this folder;
        // locals are destroyed in reverse order, so the folder outlives them.
        Folder folder(nullptr, nullptr, false);
        auto root = std::make_shared<ZoteroCollection>(nullptr);
        QVERIFY(!root->parent());
        QVERIFY(root->key().isEmpty());
        const auto child = root->createChild(&folder);
        QCOMPARE(child->parent(), root);
        QCOMPARE(child->corvantaFolder(), &folder);
        QVERIFY(child->name().isEmpty());
        QVERIFY(child->key().isEmpty());
        QCOMPARE(root->childrenRef().size(), size_t(1));
        QCOMPARE(*root->childrenRef().begin(), child);

        // The child holds its parent weakly: the tree goes with its owners.
        std::weak_ptr<ZoteroCollection> watchedRoot = root;
        // Watching through weak pointers adds no owner, so the checks below see the true
        // lifetimes.
        std::weak_ptr<ZoteroCollection> watchedChild = child;
        const auto keptChild = child;
        root.reset();
        // The reset above dropped the last strong owner of the root. Had the child held its parent
        // strongly, the two would keep each other alive and this would fail.
        QVERIFY(watchedRoot.expired());
        QVERIFY(!keptChild->parent());
        QVERIFY(!watchedChild.expired());
    }

    // Adding b before a makes the expected order {b, a} differ from the order of creation. The
    // repeated b is refused with false and neither moves nor lengthens the list.
    void itemsKeepCollectionsInOrderWithoutRepeats()
    {
        auto item = std::make_shared<ZoteroItem>(Document::create(), QVariantMap());
        const auto a = std::make_shared<ZoteroCollection>(nullptr);
        const auto b = std::make_shared<ZoteroCollection>(nullptr);
        QVERIFY(item->addToCollection(b));
        QVERIFY(item->addToCollection(a));
        QVERIFY(!item->addToCollection(b));
        QCOMPARE(item->collections(), (std::vector<std::shared_ptr<ZoteroCollection>> {b, a}));
        QCOMPARE(item->collectionsRef().size(), size_t(2));
    }

    // The role comes from setAsNote() or setAsFile() after createChild(), and the two exclude each
    // other. A child inherits neither the itemType nor the collections of its parent, so the
    // note's map stays empty.
    void childItemsHangUnderTheirDocumentItem()
    {
        auto document = std::make_shared<ZoteroItem>(Document::create(),
                                                     QVariantMap {{"itemType", "book"}});
        QVERIFY(!document->parent());
        const auto note = document->createChild();
        note->setAsNote();
        const auto file = document->createChild();
        file->setAsFile();
        QCOMPARE(note->parent(), document);
        QCOMPARE(file->parent(), document);
        QVERIFY(note->isNote() && !note->isFile());
        QVERIFY(file->isFile() && !file->isNote());
        QVERIFY(note->propertyMap().isEmpty());
        QVERIFY(note->collections().empty());
        QCOMPARE(document->childrenRef().size(), size_t(2));
        QVERIFY(document->childrenRef().count(note) && document->childrenRef().count(file));
    }

    void propertiesAndPaths()
    {
        ZoteroItem item(Document::create(), QVariantMap {{"title", "Old"}});
        // Adding a key that exists replaces its value: title goes from Old to New, and with
        // itemType the map ends up with two entries, not three.
        item.addData(QStringLiteral("title"), QStringLiteral("New"));
        item.addData(QStringLiteral("itemType"), QStringLiteral("book"));
        QCOMPARE(item.propertyMap(), (QVariantMap {{"title", "New"}, {"itemType", "book"}}));
        QVERIFY(item.key().isEmpty());
        item.setKey(QStringLiteral("ABCD2345"));
        QCOMPARE(item.key(), QStringLiteral("ABCD2345"));

        item.setFilePath(QUrl::fromLocalFile(QStringLiteral("/tmp/a b.pdf")));
        QCOMPARE(item.filePath(), QStringLiteral("/tmp/a b.pdf"));
        // An address that is no local file empties the path; /tmp/a b.pdf from the call before
        // must not linger.
        item.setFilePath(QUrl(QStringLiteral("https://example.org/a.pdf")));
        QVERIFY(item.filePath().isEmpty());
    }

    void burningBridgesKeepsEverythingButTheLibrary()
    {
        Folder folder(nullptr, nullptr, false);
        Document::Pointer document = Document::create();
        // Taken before the plan exists, this count is the baseline: one more while the item holds
        // the document, and back to this number after the bridges are burnt.
        const int references = document->ref.loadRelaxed();

        WorkPlan plan;
        plan.rootCollection = std::make_shared<ZoteroCollection>(nullptr);
        plan.rootCollection->setName(QStringLiteral("Root"));
        const auto collection = plan.rootCollection->createChild(&folder);
        collection->setName(QStringLiteral("Folder"));
        collection->setKey(QStringLiteral("COLL0001"));
        plan.allCollections = {plan.rootCollection, collection};
        plan.folderCollections[&folder] = collection;
        auto item = std::make_shared<ZoteroItem>(document, QVariantMap {{"title", "T"}});
        item->addToCollection(plan.rootCollection);
        item->addToCollection(collection);
        item->setKey(QStringLiteral("ITEM0001"));
        const auto file = item->createChild();
        file->setAsFile();
        file->setFilePath(QUrl::fromLocalFile(QStringLiteral("/tmp/x.pdf")));
        plan.allItems = {item, file};
        plan.fileItems = {file};
        plan.itemTypes.push_back(std::make_shared<ZoteroItemType>(QStringLiteral("book")));
        // Exactly one reference is added although there are two items, so the file item made by
        // createChild() holds none on this document.
        QCOMPARE(document->ref.loadRelaxed(), references + 1);

        // The second round shows that burning twice is harmless: a repeated release would take the
        // document's count below the baseline, and the kept data must still be there.
        for (int round = 0; round < 2; ++round) {
            plan.burnBridges();
            QVERIFY(plan.folderCollections.empty());
            QVERIFY(!collection->corvantaFolder());
            QCOMPARE(document->ref.loadRelaxed(), references);
            QCOMPARE(collection->name(), QStringLiteral("Folder"));
            QCOMPARE(collection->key(), QStringLiteral("COLL0001"));
            QCOMPARE(collection->parent(), plan.rootCollection);
            QCOMPARE(plan.rootCollection->name(), QStringLiteral("Root"));
            QCOMPARE(item->propertyMap(), (QVariantMap {{"title", "T"}}));
            QCOMPARE(item->key(), QStringLiteral("ITEM0001"));
            QCOMPARE(item->collections(),
                     (std::vector<std::shared_ptr<ZoteroCollection>> {plan.rootCollection,
                                                                      collection}));
            QCOMPARE(file->parent(), item);
            QVERIFY(file->isFile());
            QCOMPARE(file->filePath(), QStringLiteral("/tmp/x.pdf"));
            QCOMPARE(plan.allCollections.size(), size_t(2));
            QCOMPARE(plan.allItems.size(), size_t(2));
            QCOMPARE(plan.itemTypes.size(), size_t(1));
        }
    }

    void itemTypesAnswerForTheirSchema()
    {
        WorkPlan plan;
        auto book = std::make_shared<ZoteroItemType>(QStringLiteral("book"));
        book->addField(QStringLiteral("title"));
        book->addField(QStringLiteral("ISBN"));
        // Title is added twice on purpose: the type must count two fields, not three.
        book->addField(QStringLiteral("title"));
        // Creator types arrive as maps, and the name to match is the value under creatorType.
        book->setCreatorTypes(
                {QVariantMap {{"creatorType", "author"}}, QVariantMap {{"creatorType", "editor"}}});
        plan.itemTypes.push_back(book);
        QCOMPARE(plan.itemType(QStringLiteral("book")), book);
        // Lookups of types and fields respect case: Book finds no type and gives a null pointer,
        // just as isbn is no field although ISBN is.
        QVERIFY(!plan.itemType(QStringLiteral("Book")));
        QCOMPARE(book->fields().size(), size_t(2));
        QVERIFY(book->hasField(QStringLiteral("ISBN")));
        QVERIFY(!book->hasField(QStringLiteral("isbn")));
        QVERIFY(book->allowsCreatorType(QStringLiteral("editor")));
        QVERIFY(!book->allowsCreatorType(QStringLiteral("programmer")));
    }
};

CORVANTA_TEST_CLASS(FarewellWorkPlanTest)
#include "tst_FarewellWorkPlan.moc"
