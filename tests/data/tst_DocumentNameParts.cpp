/*
 * Checks that the separate parts of a name, such as a particle or a suffix, survive import,
 * storage and edits even when another name of the document reads the same as plain text. One test
 * goes from citation JSON to a document and back to an item, the other sets NameSpellings directly
 * and asks for the parts of an edited list. Both put the document into a CollectionsFixture
 * library, reopen the store and find the document again by its uuid. The helpers in the unnamed
 * namespace reduce items to their names, so that only these are compared.
 */
#include "common/TestRegistry.h"
#include "data/CollectionsFixture.h"

#include "citationFormat/CiteprocJsonToDocument.h"
#include "citationFormat/DocumentToCiteprocJson.h"
#include "data/NameSpellings.h"

#include <QJsonDocument>
#include <QtTest>

namespace {

// The comparisons look at these roles only. A name under any other key of an item is left out of
// both the given and the sent side, so a test that uses a further role has to add it here.
const QStringList roles {"author", "editor", "translator"};

// A name object with only the parts it names, for comparing what was given
// with what a document's item sends.
QVariantMap namedParts(const QVariantMap &name)
{
    // Empty parts are skipped, so a part sent as an empty string and a part not sent compare
    // equal. Keys outside this list are ignored as well.
    QVariantMap parts;
    for (const char *key :
         {"family", "given", "non-dropping-particle", "dropping-particle", "suffix", "literal"}) {
        const QString text = name.value(QLatin1String(key)).toString();
        if (!text.isEmpty())
            parts.insert(QLatin1String(key), text);
    }
    return parts;
}

QVariantMap namesByRole(const QVariantMap &item)
{
    QVariantMap names;
    for (const QString &role : roles) {
        QVariantList list;
        for (const QVariant &name : item.value(role).toList())
            list << namedParts(name.toMap());
        // A role without names gets no entry, so an item with an empty "editor" list equals one
        // without the key. Within a role the order of the names counts.
        if (!list.isEmpty())
            names.insert(role, list);
    }
    return names;
}

QVariantMap namesOf(const Document::Pointer &document)
{
    return namesByRole(DocumentToCiteprocJson::convert(document, QStringLiteral("ITEM-1"), false));
}

} // namespace

// Every name of a document keeps the parts it was given, whatever other
// name of the same plain text the document holds in another role or in
// the same list: in memory, in the library file and after an edit.
class DocumentNamePartsTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { Document::initClass(); }

    void eachNameKeepsItsOwnParts_data()
    {
        QTest::addColumn<QString>("people");
        // Both objects read "Jean La Fontaine" as plain text and differ only in whether "La" is a
        // particle or belongs to the family name. That clash is what the rows are built on.
        const QString particle = QStringLiteral(R"({"family": "Fontaine", "given": "Jean", )"
                                                R"("non-dropping-particle": "La"})");
        const QString whole = QStringLiteral(R"({"family": "La Fontaine", "given": "Jean"})");
        QTest::newRow("author's particle, editor's whole family")
                << QStringLiteral(R"({"author": [%1], "editor": [%2]})").arg(particle, whole);
        QTest::newRow("editor's particle, author's whole family")
                << QStringLiteral(R"({"author": [%1], "editor": [%2]})").arg(whole, particle);
        QTest::newRow("two authors of one list")
                << QStringLiteral(R"({"author": [%1, %2]})").arg(particle, whole);
        QTest::newRow("two authors, the other order")
                << QStringLiteral(R"({"author": [%1, %2]})").arg(whole, particle);
        // "Doe" with the suffix "Esq." reads like the whole family name "Doe Esq.". Ann Roe stands
        // first so that the name with the suffix is not at the start of its list.
        QTest::newRow("an author's suffix, a translator's whole family")
                << QStringLiteral(R"({"author": [{"family": "Roe", "given": "Ann"}, {"family": )"
                                  R"("Doe", "given": "John", "suffix": "Esq."}], )"
                                  R"("translator": [{"family": "Doe Esq.", "given": "John"}]})");
        // %2 occurs twice and both places get the particle form, so one text stands in three roles
        // with two different sets of parts.
        QTest::newRow("one text in three roles")
                << QStringLiteral(R"({"author": [%1], "editor": [%2], "translator": [%2]})")
                           .arg(whole, particle);
    }

    void eachNameKeepsItsOwnParts()
    {
        QFETCH(QString, people);
        QVariantMap item = QJsonDocument::fromJson(people.toUtf8()).toVariant().toMap();
        // JSON that does not parse ends up as an empty map, so a mistake in a row fails here
        // instead of comparing nothing with nothing.
        QVERIFY(!item.isEmpty());
        // Taken before the item is extended and handed over, so that the expectation depends on
        // the row alone.
        const QVariantMap given = namesByRole(item);
        item.insert(QStringLiteral("type"), QStringLiteral("book"));
        item.insert(QStringLiteral("title"), QStringLiteral("Fables"));
        const Document::Pointer document = CiteprocJsonToDocument::getDocument(&item);
        QCOMPARE(namesOf(document), given);

        CollectionsFixture fixture;
        fixture.library->addDocuments({document});
        const QString uuid = document->fieldValue<QString>(DocumentEnums::UuidField);
        // The fixture's own members are released before the store is reopened. The document is
        // then looked up by uuid in the reopened store.
        fixture.documents.reset();
        fixture.shared.reset();
        LocalDataStore *store = fixture.store.reopen();
        Document::Pointer read = store->documentFromUuid(uuid);
        QVERIFY(read);
        QCOMPARE(namesOf(read), given);

        // A name added to a list leaves every other name its parts.
        QList<QStringList> authors = read->fieldValue<QList<QStringList>>(Document::AuthorsField);
        // The field holds plain text, the given name before the family name, and no parts.
        // Prepending moves the old authors up by one, so parts tied to a fixed position would now
        // land on the wrong name.
        authors.prepend({"Ann", "Lee"});
        read->setFieldValue(Document::AuthorsField, QVariant::fromValue(authors));
        QVariantMap expected = given;
        QVariantList expectedAuthors = expected.value("author").toList();
        expectedAuthors.prepend(QVariantMap {{"family", "Lee"}, {"given", "Ann"}});
        expected.insert("author", expectedAuthors);
        QCOMPARE(namesOf(read), expected);
        // The test calls no save after the edit, so the changed list has to reach the store
        // through setFieldValue and the reopening alone. The store pointer is taken anew from
        // reopen().
        store = fixture.store.reopen();
        read = store->documentFromUuid(uuid);
        QVERIFY(read);
        QCOMPARE(namesOf(read), expected);
    }

    // An edit of one of two names of the same text, or a name removed or
    // added beside them, leaves the other its own parts.
    void anEditBesideANamesakeKeepsItsParts_data()
    {
        QTest::addColumn<QList<QStringList>>("edited");
        // Of Ann Lee and two Jean La Fontaine, the second with a particle:
        // the parts each name of the edited list holds, 1 the particle.
        QTest::addColumn<QList<int>>("spelled");
        const QStringList jean {"Jean", "La Fontaine"};
        const QStringList ann {"Ann", "Lee"};
        const QStringList bob {"Bob", "Roe"};
        // Bob takes the place of the plain Jean, so the Jean that is left is the one with the
        // particle. Taking the first old entry of the same text would give 0 here instead of 1.
        QTest::newRow("the first namesake renamed")
                << QList<QStringList> {ann, bob, jean} << QList<int> {0, 0, 1};
        QTest::newRow("a name before them removed")
                << QList<QStringList> {jean, jean} << QList<int> {0, 1};
        // The particle belongs to old index 2, where Bob now stands, and has to follow its name to
        // index 3.
        QTest::newRow("one added between")
                << QList<QStringList> {ann, jean, bob, jean} << QList<int> {0, 0, 0, 1};
        QTest::newRow("the first moved to the end")
                << QList<QStringList> {jean, jean, ann} << QList<int> {0, 1, 0};
    }

    void anEditBesideANamesakeKeepsItsParts()
    {
        QFETCH(QList<QStringList>, edited);
        QFETCH(QList<int>, spelled);
        const QList<QStringList> authors {
                {"Ann", "Lee"}, {"Jean", "La Fontaine"}, {"Jean", "La Fontaine"}};
        const QVariantMap particle = DocumentToCiteprocJson::nameObject({QStringLiteral("Fontaine"),
                                                                         QStringLiteral("Jean"),
                                                                         QStringLiteral("La"),
                                                                         {},
                                                                         {},
                                                                         false});
        CollectionsFixture fixture;
        const Document::Pointer document = CollectionsFixture::document(QStringLiteral("Fables"));
        NameSpellings spellings;
        // The third argument runs parallel to the authors: an empty map for a name without parts
        // of its own, and the particle object for the third.
        spellings.setList(Document::AuthorsField, authors,
                          {QVariantMap(), QVariantMap(), particle});
        document->setNameSpellings(spellings);
        document->setFieldValue(Document::AuthorsField, QVariant::fromValue(authors));
        fixture.library->addDocuments({document});

        // The edit comes after the document has joined the library, so the reopened store has to
        // show the edited list and not the one that was added.
        document->setFieldValue(Document::AuthorsField, QVariant::fromValue(edited));
        QVector<QVariantMap> expected;
        for (int part : spelled)
            expected << (part ? particle : QVariantMap());
        QCOMPARE(document->nameSpellings().partsOfList(Document::AuthorsField, edited), expected);
        const QString uuid = document->fieldValue<QString>(DocumentEnums::UuidField);
        fixture.documents.reset();
        fixture.shared.reset();
        const Document::Pointer read = fixture.store.reopen()->documentFromUuid(uuid);
        QVERIFY(read);
        QCOMPARE(read->nameSpellings().partsOfList(Document::AuthorsField, edited), expected);
    }
};

CORVANTA_TEST_CLASS(DocumentNamePartsTest)
#include "tst_DocumentNameParts.moc"
