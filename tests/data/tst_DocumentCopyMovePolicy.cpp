/*
 * Checks what happens when documents are dropped on a row of the collections tree. DropFixture
 * passes drag data to FiltersModel, which asks for confirmation through aboutToAddDocuments,
 * applies the drop with its DocumentCopyMovePolicy and reports through afterDocumentsAdded a map
 * from each original to its copy. The tests compare the documents in memory, the rows in the store
 * and the undo stack. Several then reopen the store, to show that the result was written and not
 * just held in memory.
 */
#include "common/TestRegistry.h"
#include "data/CollectionsFixture.h"

#include "data/DeletedFilter.h"
#include "data/DocumentCopyMovePolicy.h"
#include "data/DocumentMapper.h"
#include "data/FavouritesFilter.h"
#include "data/NameSpellings.h"

#include <QSignalSpy>
#include <QUndoStack>
#include <QtTest>

namespace {

using CopyMap = QHash<Document::Pointer, Document::Pointer>;

QString uuidOf(const Document::Pointer &document)
{
    return document->fieldValue<QString>(DocumentEnums::UuidField);
}

// Relies on the trash being the last of the top-level filters.
Filter *trashOf(const FiltersModel &model)
{
    return model.topLevelFilters().constLast();
}

// The collections tree over a real store, its policy with an undo stack
// (or none), and a recorder of the drops it applies.
struct DropFixture : CollectionsFixture
{
    // Without an undo stack the policy gets a null pointer. The member undo still exists then, so
    // a test can check that nothing was pushed on it.
    explicit DropFixture(bool withUndoStack = true)
        : policy(withUndoStack ? &undo : nullptr)
    { }

    // Drops the documents' drag data on the filter's row.
    bool drop(const QList<Document::Pointer> &dropped, Filter *target)
    {
        QScopedPointer<QMimeData> data(dragData(dropped));
        return model->dropMimeData(data.data(), Qt::CopyAction, -1, -1, model->index(target));
    }

    // Creates the model on first use, which lets a test change the policy beforehand. The shared
    // group joins after that, so it reaches a model that is already there.
    FiltersModel &tree()
    {
        if (!model) {
            model.reset(new FiltersModel(store.store.data(), &policy));
            joinSharedGroup();
        }
        return *model;
    }

    // The next run of the program over the same file.
    LocalDataStore *reopen()
    {
        // The model, the documents and the shared group are released before the store they were
        // built on is replaced. Pointers to folders and groups of the old store must not be used
        // afterwards, so the tests note ids and uuids first.
        model.reset();
        documents.reset();
        shared.reset();
        return store.reopen();
    }

    // Declared before the policy, which is given its address, and so destroyed after it. The model
    // comes last and is destroyed first, as it points to the policy.
    QUndoStack undo;
    DocumentCopyMovePolicy policy;
    QScopedPointer<FiltersModel> model;
};

} // namespace

// Document drops on the collections tree, applied through the copy and move
// policy inside one store transaction.
class DocumentCopyMovePolicyTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        Document::initClass();
        // The signal spies store arguments as variants, which needs these types registered under
        // the names used in the signals.
        qRegisterMetaType<QList<Group *>>("QList<Group*>");
        qRegisterMetaType<CopyMap>("QHash<Document::Pointer,Document::Pointer>");
    }

    void refusedDropsAskNothing()
    {
        DropFixture fixture;
        FiltersModel &model = fixture.tree();
        QUndoStack &undo = fixture.undo;
        Group *external = fixture.store->groupFromId(-1);
        QVERIFY(external);
        const Document::Pointer outside = CollectionsFixture::document(QStringLiteral("Out"));
        external->addDocuments({outside});
        const Document::Pointer own = CollectionsFixture::document(QStringLiteral("Own"));
        fixture.library->addDocuments({own});
        Folder *folder = fixture.addFolder(fixture.library, QStringLiteral("Folder"));
        Folder *labFolder = fixture.addFolder(fixture.shared.data(), QStringLiteral("Lab"));
        fixture.shared->setPermissions(Group::ReadOnly);
        QSignalSpy asked(&model, &FiltersModel::aboutToAddDocuments);
        QSignalSpy added(&model, &FiltersModel::afterDocumentsAdded);

        // One document from the group with id -1 is enough to refuse the whole drop, although the
        // other could have been filed. The second drop fails because the folder belongs to a group
        // that is read-only by then.
        QVERIFY(!fixture.drop({own, outside}, folder));
        QVERIFY(!fixture.drop({own}, labFolder));
        QCOMPARE(asked.count(), 0);

        // A declined confirmation adds nothing, but the pending list stays.
        connect(&model, &FiltersModel::aboutToAddDocuments, &model,
                &FiltersModel::dontAcceptPendingDocuments);
        QVERIFY(!fixture.drop({own}, folder));
        QCOMPARE(asked.count(), 1);
        QCOMPARE(added.count(), 0);
        QCOMPARE(model.pendingDocuments(), QList<Document::Pointer> {own});
        QVERIFY(own->folders().isEmpty());
        QCOMPARE(undo.count(), 0);
    }

    void ownFolderFilesWithoutCopies()
    {
        DropFixture fixture;
        FiltersModel &model = fixture.tree();
        const Document::Pointer a = CollectionsFixture::document(QStringLiteral("A"));
        const Document::Pointer b = CollectionsFixture::document(QStringLiteral("B"));
        fixture.library->addDocuments({a, b});
        Folder *folder = fixture.addFolder(fixture.library, QStringLiteral("Folder"));
        const int folderId = fixture.store->idFromFolder(folder);
        QSignalSpy added(&model, &FiltersModel::afterDocumentsAdded);
        QSignalSpy attachments(&model, &FiltersModel::attachmentCopyRequested);

        QVERIFY(fixture.drop({a, b}, folder));
        QCOMPARE(added.count(), 1);
        // The map lists copies. Filing in a folder of the same group makes none, so it is empty
        // although the drop succeeded.
        QVERIFY(added.at(0).at(0).value<CopyMap>().isEmpty());
        QCOMPARE(attachments.count(), 1);
        QCOMPARE(a->folders(), QList<Folder *> {folder});
        // One step files both; undoing it takes them out again, and redoing
        // it files them anew, in the store as in memory.
        QCOMPARE(fixture.undo.count(), 1);
        fixture.undo.undo();
        QVERIFY(a->folders().isEmpty());
        QVERIFY(b->folders().isEmpty());
        // Rows marked as removed are left out, so the count gives the filings still in force.
        QCOMPARE(fixture.store
                         .one(QStringLiteral(
                                      "SELECT count(*) FROM DocumentFolders WHERE status != '%1'")
                                      .arg(DocumentMapper::statusName(RemoteEnums::ObjectRemoved)))
                         .toInt(),
                 0);
        fixture.undo.redo();
        QCOMPARE(b->folders(), QList<Folder *> {folder});

        LocalDataStore *reopened = fixture.reopen();
        // The redo was the last step, so the store has to hold the filing again. Folders are
        // compared through the id, since the new store has its own Folder objects.
        QCOMPARE(reopened->documentFromUuid(uuidOf(b))->folders(),
                 QList<Folder *> {reopened->folderFromId(folderId)});
    }

    // Undoing a filing in a folder leaves the document in the sub-folder it
    // was in before.
    void undoingAFilingKeepsEarlierSubFolders()
    {
        DropFixture fixture;
        fixture.tree();
        const Document::Pointer a = CollectionsFixture::document(QStringLiteral("A"));
        fixture.library->addDocuments({a});
        Folder *outer = fixture.addFolder(fixture.library, QStringLiteral("Outer"));
        Folder *inner = fixture.addFolder(fixture.library, QStringLiteral("Inner"), outer);
        // The document is in the inner folder before the drop, and this filing is not on the undo
        // stack.
        inner->accept({a});

        QVERIFY(fixture.drop({a}, outer));
        // Filing in the outer folder adds to the inner one and does not replace it.
        QCOMPARE(a->folders(), (QList<Folder *> {inner, outer}));
        fixture.undo.undo();
        QCOMPARE(a->folders(), QList<Folder *> {inner});
        QCOMPARE(fixture.store
                         .one(QStringLiteral(
                                      "SELECT count(*) FROM DocumentFolders WHERE status != '%1'")
                                      .arg(DocumentMapper::statusName(RemoteEnums::ObjectRemoved)))
                         .toInt(),
                 1);
    }

    void copiesIntoAWritableSharedGroupArePrivate()
    {
        DropFixture fixture;
        FiltersModel &model = fixture.tree();
        const Document::Pointer published = CollectionsFixture::document(QStringLiteral("P"));
        // Starts as published, so that a privacy value simply carried over would show up in the
        // copy.
        published->setFieldValue(DocumentEnums::PrivacyField,
                                 QVariant::fromValue(DocumentEnums::PublishedDocument));
        fixture.library->addDocuments({published});
        Folder *labFolder = fixture.addFolder(fixture.shared.data(), QStringLiteral("Lab"));
        QSignalSpy added(&model, &FiltersModel::afterDocumentsAdded);

        QVERIFY(fixture.drop({published}, labFolder));
        const CopyMap map = added.at(0).at(0).value<CopyMap>();
        QCOMPARE(map.size(), 1);
        const Document::Pointer copy = map.value(published);
        QVERIFY(copy && copy != published);
        QCOMPARE(copy->group(), fixture.shared.data());
        QCOMPARE(copy->folders(), QList<Folder *> {labFolder});
        // The copy goes back to normal privacy in the shared group, while the original in the
        // library stays published. The copy also has a uuid of its own, which keeps the two
        // documents apart.
        QCOMPARE(copy->fieldValue<QVariant>(DocumentEnums::PrivacyField),
                 QVariant::fromValue(DocumentEnums::NormalDocument));
        QCOMPARE(copy->fieldValue<QString>(DocumentEnums::TitleField), QStringLiteral("P"));
        QVERIFY(uuidOf(copy) != uuidOf(published));
        QCOMPARE(published->group(), fixture.library);
        QCOMPARE(published->fieldValue<QVariant>(DocumentEnums::PrivacyField),
                 QVariant::fromValue(DocumentEnums::PublishedDocument));
    }

    void readOnlyGroupTakesNothing()
    {
        DropFixture fixture;
        FiltersModel &model = fixture.tree();
        QUndoStack &undo = fixture.undo;
        const Document::Pointer own = CollectionsFixture::document(QStringLiteral("Own"));
        fixture.library->addDocuments({own});
        fixture.shared->setPermissions(Group::ReadOnly);
        QSignalSpy added(&model, &FiltersModel::afterDocumentsAdded);

        // The target is the group itself, not a folder in it. The result of the drop is left open,
        // as is whether the signal is sent, but a signal must come with an empty map.
        fixture.drop({own}, fixture.shared.data());
        QVERIFY(fixture.shared->documents().isEmpty());
        QCOMPARE(undo.count(), 0);
        if (!added.isEmpty())
            QVERIFY(added.at(0).at(0).value<CopyMap>().isEmpty());
    }

    void trashDropIsUndoneInOneStep()
    {
        DropFixture fixture;
        FiltersModel &model = fixture.tree();
        QUndoStack &undo = fixture.undo;
        const Document::Pointer own = CollectionsFixture::document(QStringLiteral("Own"));
        const Document::Pointer lab = CollectionsFixture::document(QStringLiteral("Lab"));
        fixture.library->addDocuments({own});
        fixture.shared->addDocuments({lab});

        // The two documents come from different groups, and still a single undo step has to cover
        // both.
        QVERIFY(fixture.drop({own, lab}, trashOf(model)));
        QVERIFY(own->fieldValue<bool>(DocumentEnums::DeletionPendingField));
        QVERIFY(lab->fieldValue<bool>(DocumentEnums::DeletionPendingField));
        // The trash is a mark on the document, not a place: it stays in its own group.
        QCOMPARE(lab->group(), fixture.shared.data());
        QCOMPARE(undo.count(), 1);
        undo.undo();
        QVERIFY(!own->fieldValue<bool>(DocumentEnums::DeletionPendingField));
        QVERIFY(!lab->fieldValue<bool>(DocumentEnums::DeletionPendingField));
    }

    // The rows differ in what becomes of the original and in whether there is an undo stack. The
    // copy in the library has to be the same in each.
    void sharedDocumentsCopiedOrMovedIntoTheLibrary_data()
    {
        QTest::addColumn<bool>("move");
        QTest::addColumn<bool>("withUndoStack");
        QTest::newRow("copy") << false << true;
        QTest::newRow("move policy") << true << true;
        QTest::newRow("no undo stack") << false << false;
    }

    void sharedDocumentsCopiedOrMovedIntoTheLibrary()
    {
        QFETCH(bool, move);
        QFETCH(bool, withUndoStack);
        DropFixture fixture(withUndoStack);
        QUndoStack &undo = fixture.undo;
        // The added rule covers this pair of groups. In the other rows the policy stays as it was
        // built, and the original is kept.
        if (move)
            fixture.policy.addPolicy(QStringLiteral("SharedGroup"), QStringLiteral("LibraryGroup"),
                                     DocumentCopyMovePolicy::Move);
        FiltersModel &model = fixture.tree();
        const Document::Pointer lab = CollectionsFixture::document(QStringLiteral("Lab"));
        lab->setFieldValue(DocumentEnums::PrivacyField,
                           QVariant::fromValue(DocumentEnums::PublishedDocument));
        fixture.shared->addDocuments({lab});
        Folder *folder = fixture.addFolder(fixture.library, QStringLiteral("Folder"));
        const int folderId = fixture.store->idFromFolder(folder);
        QSignalSpy added(&model, &FiltersModel::afterDocumentsAdded);

        QVERIFY(fixture.drop({lab}, folder));
        // The map has an entry for the document after a move as well as after a copy.
        const Document::Pointer copy = added.at(0).at(0).value<CopyMap>().value(lab);
        QVERIFY(copy);
        QCOMPARE(copy->group(), fixture.library);
        // On the way into the library the published mark is kept, unlike on the way into a shared
        // group.
        QCOMPARE(copy->fieldValue<QVariant>(DocumentEnums::PrivacyField),
                 QVariant::fromValue(DocumentEnums::PublishedDocument));
        // After a copy the shared group still has the original, after a move it does not.
        QCOMPARE(fixture.shared->documents().contains(lab), !move);
        if (!withUndoStack)
            QCOMPARE(undo.count(), 0);

        const QString copyUuid = uuidOf(copy);
        LocalDataStore *reopened = fixture.reopen();
        const Document::Pointer read = reopened->documentFromUuid(copyUuid);
        QVERIFY(read);
        QCOMPARE(read->folders(), QList<Folder *> {reopened->folderFromId(folderId)});
    }

    // A copy or a move into another group keeps the parts each name was
    // given, in the copy and in the library file.
    void copiesKeepTheirNamesParts_data()
    {
        QTest::addColumn<bool>("fromLibrary");
        QTest::addColumn<bool>("move");
        QTest::newRow("copy into a shared group") << true << false;
        QTest::newRow("copy into the library") << false << false;
        QTest::newRow("move into the library") << false << true;
    }

    void copiesKeepTheirNamesParts()
    {
        QFETCH(bool, fromLibrary);
        QFETCH(bool, move);
        DropFixture fixture;
        if (move)
            fixture.policy.addPolicy(QStringLiteral("SharedGroup"), QStringLiteral("LibraryGroup"),
                                     DocumentCopyMovePolicy::Move);
        FiltersModel &model = fixture.tree();
        const Document::Pointer original = CollectionsFixture::document(QStringLiteral("Fables"));
        // The same name stands twice in each list on purpose. Parts looked up by the name alone
        // could not tell the two entries apart, so they have to be kept by position.
        const QList<QStringList> people {{"Jean", "La Fontaine"}, {"Jean", "La Fontaine"}};
        original->setFieldValue(DocumentEnums::AuthorsField, QVariant::fromValue(people));
        original->setFieldValue(DocumentEnums::EditorsField, QVariant::fromValue(people));
        const QVariantMap particle {
                {"family", "Fontaine"}, {"given", "Jean"}, {"non-dropping-particle", "La"}};
        const QVariantMap suffix {{"family", "La Fontaine"}, {"given", "Jean"}, {"suffix", "fils"}};
        NameSpellings spellings;
        // Among the authors the second entry has parts and the first has none. Among the editors
        // it is the other way round, so mixing up the fields or the positions shows.
        spellings.setList(DocumentEnums::AuthorsField, people, {QVariantMap(), particle});
        spellings.setList(DocumentEnums::EditorsField, people, {suffix, QVariantMap()});
        original->setNameSpellings(spellings);
        // The cast gives both branches of the conditional the type Group *.
        Group *from = fromLibrary ? static_cast<Group *>(fixture.library) : fixture.shared.data();
        from->addDocuments({original});
        Folder *folder = fromLibrary
                ? fixture.addFolder(fixture.shared.data(), QStringLiteral("Lab"))
                : fixture.addFolder(fixture.library, QStringLiteral("Folder"));
        QSignalSpy added(&model, &FiltersModel::afterDocumentsAdded);

        QVERIFY(fixture.drop({original}, folder));
        const Document::Pointer copy = added.at(0).at(0).value<CopyMap>().value(original);
        QVERIFY(copy);
        QCOMPARE(copy->nameSpellings(), spellings);

        // A shared group's documents reach a file through the synced store,
        // which this one is not.
        if (fromLibrary)
            return;
        // The file holds each name's parts on its own row, and the next run
        // reads them back.
        const QString rows = QStringLiteral("SELECT count(*) FROM DocumentContributors WHERE "
                                            "documentId = %1 AND contribution = '%2' AND "
                                            "nameParts IS NOT NULL")
                                     .arg(fixture.store->idFromDocument(copy));
        // Of the two author rows just the second was given parts, so one row has a value. The
        // editors give 1 through their first row.
        QCOMPARE(fixture.store.one(rows.arg(QStringLiteral("DocumentAuthor"))).toInt(), 1);
        QCOMPARE(fixture.store.one(rows.arg(QStringLiteral("DocumentEditor"))).toInt(), 1);
        const QString copyUuid = uuidOf(copy);
        LocalDataStore *reopened = fixture.reopen();
        const Document::Pointer read = reopened->documentFromUuid(copyUuid);
        QVERIFY(read);
        // An entry without parts comes back as an empty map at its own position, which keeps the
        // list as long as the list of people.
        QCOMPARE(read->nameSpellings().partsOfList(DocumentEnums::AuthorsField, people),
                 (QVector<QVariantMap> {QVariantMap(), particle}));
        QCOMPARE(read->nameSpellings().partsOfList(DocumentEnums::EditorsField, people),
                 (QVector<QVariantMap> {suffix, QVariantMap()}));
    }

    void policyPatternsMatchAncestors()
    {
        // Matching needs no model and no drop, so the plain fixture is enough.
        CollectionsFixture fixture;
        Folder *labFolder = fixture.addFolder(fixture.shared.data(), QStringLiteral("Lab"));
        const DocumentCopyMovePolicy::Policy policy;
        // The pattern "*" matches even when there is no filter, while a named pattern does not
        // match null.
        QVERIFY(policy.match(nullptr, QStringLiteral("*")));
        // The folder matches through the shared group it lies in, so a rule written for a group
        // also covers drops on its folders.
        QVERIFY(policy.match(labFolder, QStringLiteral("SharedGroup")));
        QVERIFY(policy.match(labFolder, QStringLiteral("Group")));
        QVERIFY(!policy.match(labFolder, QStringLiteral("LibraryGroup")));
        QVERIFY(!policy.match(nullptr, QStringLiteral("SharedGroup")));
    }
};

CORVANTA_TEST_CLASS(DocumentCopyMovePolicyTest)
#include "tst_DocumentCopyMovePolicy.moc"
