/*
 * Exercises a store that keeps its documents in memory for one group, without a file or an
 * account. The documents reach it through the group: a test adds them to a SimpleGroup, the store
 * learns of them by that announcement, stamps their modified time and can then find them by uuid.
 * The group is therefore declared before the store and outlives it. The tests also cover the
 * moments when store, document and observers overlap: a lookup made during the stamping, and a
 * document that lives longer than the store.
 */
#include "common/TestRegistry.h"

#include "data/DocumentObserver.h"
#include "data/SimpleGroup.h"
#include "data/TemporaryDataStore.h"

#include <QThread>
#include <QtTest>

namespace {

QString temporaryStoreUuidOf(const Document::Pointer &document)
{
    return document->fieldValue<QString>(DocumentEnums::UuidField);
}

// Looks the changed document up in the store while the store is adding it,
// as views over the store do when a document's time changes.
class LookingUpObserver : public DocumentObserver
{
public:
    explicit LookingUpObserver(DataStore *store)
        : m_store(store)
    { }
    // Documents hold a plain pointer to the observer, and the group may still hold the document
    // when the observer goes, so it has to detach itself here.
    ~LookingUpObserver() override { unobserveAll(); }
    void onDocumentModified(const Document::Pointer &document, DocumentEnums::Field field,
                            const QVariant &) override
    {
        // Setting the modified time is the signal that the store is in the middle of adding.
        // Reacting to other fields as well could fill m_found at another moment and hide a
        // failure.
        if (field == DocumentEnums::ModifiedField)
            m_found = m_store->documentFromUuid(temporaryStoreUuidOf(document));
    }
    // Not owned. The store has to outlive the observer, which the test ensures by declaring the
    // store first.
    DataStore *m_store;
    // Stays null until a lookup succeeds, so a missing notification fails the test just as a
    // failed lookup does.
    Document::Pointer m_found;
};

} // namespace

class TemporaryDataStoreTest : public QObject
{
    Q_OBJECT

private slots:
    // Runs once before the tests of the class, since they create documents from their first lines
    // on.
    void initTestCase() { Document::initClass(); }

    void oneGroupWithIdZero()
    {
        SimpleGroup group;
        SimpleGroup foreign;
        TemporaryDataStore store(QStringLiteral("temp"), &group);
        QCOMPARE(store.key(), QStringLiteral("temp"));
        QCOMPARE(store.groups(), QList<Group *> {&group});
        QCOMPARE(store.groupFromId(0), &group);
        QCOMPARE(store.groupFromId(1), nullptr);
        QCOMPARE(store.groupFromId(-1), nullptr);
        QCOMPARE(store.idFromGroup(&group), 0);
        // A group the store does not know gets 0 too, the same id as its own group, so an id of 0
        // does not prove that a group belongs to the store.
        QCOMPARE(store.idFromGroup(&foreign), 0);
        QCOMPARE(store.folderFromId(0), nullptr);
        QCOMPARE(store.idFromFolder(nullptr), 0);
        QVERIFY(store.account().profileUuid().isEmpty());
        QVERIFY(store.account().email().isEmpty());
        QVERIFY(store.listKnownFiles().isEmpty());
    }

    void settingsAreNotKept()
    {
        SimpleGroup group;
        TemporaryDataStore store(QStringLiteral("temp"), &group);
        // The expected warning has to be announced before the call that prints it. QtTest also
        // fails the test if the warning never comes, so this checks that the call does warn.
        QTest::ignoreMessage(QtWarningMsg,
                             QRegularExpression(QStringLiteral("is not implemented")));
        store.writeSetting(Settings::Key(0), 1);
        QTest::ignoreMessage(QtWarningMsg,
                             QRegularExpression(QStringLiteral("readSetting.*is not implemented")));
        QVERIFY(!store.readSetting(Settings::Key(0)).isValid());
    }

    void followsTheDocumentsTheGroupAnnounces()
    {
        SimpleGroup group;
        const Document::Pointer before = Document::create();
        group.addDocument(before);
        TemporaryDataStore store(QStringLiteral("temp"), &group);
        const Document::Pointer added = Document::create();
        group.addDocument(added);

        QCOMPARE(store.documentFromUuid(temporaryStoreUuidOf(added)), added);
        // The test never sets this field itself, so a value here shows that the store stamped the
        // document on adding it.
        QVERIFY(added->fieldHasValue(DocumentEnums::ModifiedField));
        // Only what the group announces after the store was made.
        QVERIFY(!store.documentFromUuid(temporaryStoreUuidOf(before)));
        QVERIFY(store.observes(added.data()));

        group.removeDocument(added);
        QVERIFY(!store.documentFromUuid(temporaryStoreUuidOf(added)));
        // Removal ends the lookup by uuid but not the observation; the store lets go of such a
        // document later, as documentsMayOutliveTheStore() shows.
        QVERIFY(store.observes(added.data()));
    }

    void documentsModifiedSince()
    {
        SimpleGroup group;
        TemporaryDataStore store(QStringLiteral("temp"), &group);
        const Document::Pointer first = Document::create();
        const Document::Pointer second = Document::create();
        // One second back, so that the stamps set by the next line are certainly later than this
        // limit.
        const QDateTime before = QDateTime::currentDateTimeUtc().addSecs(-1);
        group.addDocuments({first, second});
        QStringList all = store.documentsModifiedSince(before, DataStore::NoQueryFlags);
        // The uuids are random and the order of the result is not part of the check, so both lists
        // are sorted before they are compared.
        all.sort();
        QStringList expected {temporaryStoreUuidOf(first), temporaryStoreUuidOf(second)};
        expected.sort();
        QCOMPARE(all, expected);

        // Times count in whole milliseconds. Without the pause the stamps of the first two
        // documents could equal the limit taken next, and the result would depend on how ties are
        // treated.
        QThread::msleep(5);
        const QDateTime now = QDateTime::currentDateTimeUtc();
        QVERIFY(store.documentsModifiedSince(now, DataStore::NoQueryFlags).isEmpty());
        // The same gap on the other side: the stamp of the later document must be greater than the
        // limit, not equal to it.
        QThread::msleep(5);
        const Document::Pointer later = Document::create();
        group.addDocument(later);
        QCOMPARE(store.documentsModifiedSince(now, DataStore::NoQueryFlags),
                 QStringList {temporaryStoreUuidOf(later)});
    }

    void documentsFromContentHashAsksTheGroup()
    {
        SimpleGroup group;
        const Document::Pointer twice = Document::create();
        twice->setFiles({DocumentFile(QStringLiteral("abc"),
                                      QUrl::fromLocalFile(QStringLiteral("/tmp/a.pdf"))),
                         DocumentFile(QStringLiteral("abc"),
                                      QUrl::fromLocalFile(QStringLiteral("/tmp/b.pdf")))});
        // In the group before the store exists: still found through the group.
        group.addDocument(twice);
        TemporaryDataStore store(QStringLiteral("temp"), &group);
        // One entry per matching file, not per document: two files with the hash "abc" in one
        // document give its uuid twice. The parentheses keep the comma inside the braces from
        // splitting the macro's arguments.
        QCOMPARE(store.documentsFromContentHash(QStringLiteral("abc")),
                 (QStringList {temporaryStoreUuidOf(twice), temporaryStoreUuidOf(twice)}));
        QVERIFY(store.documentsFromContentHash(QStringLiteral("def")).isEmpty());
    }

    // The store stamps each new document, which tells the document's
    // observers; one that asks the store back must not find it locked.
    void observersMayAskTheStoreWhileItAdds()
    {
        SimpleGroup group;
        TemporaryDataStore store(QStringLiteral("temp"), &group);
        LookingUpObserver observer(&store);
        const Document::Pointer document = Document::create();
        // Has to come before addDocument(), because the stamp is set during that call and an
        // observer added afterwards would miss it.
        document->addObserver(&observer);
        group.addDocument(document);
        // Also fixes the order inside the store: the document must be findable by uuid before its
        // time is stamped.
        QCOMPARE(observer.m_found, document);
    }

    void documentsMayOutliveTheStore()
    {
        SimpleGroup group;
        const Document::Pointer document = Document::create();
        {
            TemporaryDataStore store(QStringLiteral("temp"), &group);
            group.addDocument(document);
            // The document leaves the group but is still observed by the store. On its destruction
            // the store must therefore detach from documents the group no longer lists, or the
            // later title change would call into a destroyed object.
            group.removeDocument(document);
        }
        // A change after the store is gone reaches no observer left behind.
        document->setFieldValue(DocumentEnums::TitleField, QStringLiteral("changed"));
        QCOMPARE(document->fieldValue<QString>(DocumentEnums::TitleField),
                 QStringLiteral("changed"));
    }
};

CORVANTA_TEST_CLASS(TemporaryDataStoreTest)
#include "tst_TemporaryDataStore.moc"
