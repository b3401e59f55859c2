#include "common/TestRegistry.h"
#include "data/sync/SyncedLibrary.h"

#include "citationFormat/DocumentToCiteprocJson.h"
#include "data/NameSpellings.h"

#include <QJsonDocument>
#include <QTemporaryDir>
#include <QtTest>

using namespace SyncedLibrary;

namespace {

// The names of the document's item as the citation processor gets them,
// by role.
QVariantMap itemNames(const Document::Pointer &document)
{
    const QVariantMap item
            = DocumentToCiteprocJson::convert(document, QStringLiteral("ITEM-1"), false);
    return {{"author", item.value("author")}, {"editor", item.value("editor")}};
}

// A name object as the library keeps a name's parts.
QVariantMap nameParts(const QString &family, const QString &given,
                      const QString &particle = QString(), const QString &suffix = QString())
{
    return {{"family", family},        {"given", given},   {"non-dropping-particle", particle},
            {"dropping-particle", ""}, {"suffix", suffix}, {"parse-names", false}};
}

} // namespace

// The parts a document's names were given reach a second machine of the
// account through the web service, and come back; a download that leaves
// a name as it was leaves it its parts.
class NamePartsSyncTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { Document::initClass(); }

    void secondMachinePrintsWhatTheFirstPrints()
    {
        Library l;
        const QList<QStringList> authors {{"Jean", "La Fontaine"}, {"Jean", "La Fontaine"}};
        const QList<QStringList> editors {{"John", "Doe Esq."}, {"Madonna"}};
        const QVariantMap particle = nameParts("Fontaine", "Jean", "La");
        const QVariantMap suffix = nameParts("Doe", "John", "", "Esq.");
        const QVariantMap givenAlone = nameParts("", "Madonna");
        NameSpellings spellings;
        spellings.setList(DocumentEnums::AuthorsField, authors, {QVariantMap(), particle});
        spellings.setList(DocumentEnums::EditorsField, editors, {suffix, givenAlone});
        const Document::Pointer first = l.addLocal(QStringLiteral("Fables"));
        first->setNameSpellings(spellings);
        first->setFieldValue(DocumentEnums::AuthorsField, QVariant::fromValue(authors));
        first->setFieldValue(DocumentEnums::EditorsField, QVariant::fromValue(editors));
        const QVariantMap printed = itemNames(first);
        QCOMPARE(printed.value("author").toList().value(1).toMap(), particle);
        QVERIFY(l.sync(SyncManager::FullSync));
        const QString id = l.remoteUuid(first);
        QVERIFY(!id.isEmpty());
        // The service's person keeps a first and a last name only.
        QCOMPARE(l.onServer(id).value("editors").toList().value(0).toMap().value("last_name"),
                 QVariant("Doe Esq."));
        const QString firstFolder = l.dir.path();

        QTemporaryDir second;
        QVERIFY(second.isValid());
        l.open(second.path());
        QVERIFY(l.sync(SyncManager::FullSync));
        QVERIFY(l.byRemote(id));
        QCOMPARE(itemNames(l.byRemote(id)), printed);
        // In the second machine's file too.
        l.open(second.path());
        QCOMPARE(itemNames(l.byRemote(id)), printed);

        // An edit there of another field, then of a name: the first
        // machine takes both, and the other names keep their parts.
        l.byRemote(id)->setFieldValue(DocumentEnums::TitleField, QStringLiteral("Fables II"));
        QVERIFY(l.sync(SyncManager::FullSync));
        l.open(firstFolder);
        QVERIFY(l.sync(SyncManager::FullSync));
        QCOMPARE(l.title(id), QStringLiteral("Fables II"));
        QCOMPARE(itemNames(l.byRemote(id)), printed);

        l.open(second.path());
        QList<QStringList> renamed = authors;
        renamed[0] = QStringList {"Ann", "Lee"};
        l.byRemote(id)->setFieldValue(DocumentEnums::AuthorsField, QVariant::fromValue(renamed));
        QVERIFY(l.sync(SyncManager::FullSync));
        l.open(firstFolder);
        QVERIFY(l.sync(SyncManager::FullSync));
        QVariantMap expected = printed;
        QVariantList expectedAuthors = expected.value("author").toList();
        expectedAuthors[0] = DocumentToCiteprocJson::personByRules({"Ann", "Lee"});
        expected.insert("author", expectedAuthors);
        QCOMPARE(itemNames(l.byRemote(id)), expected);
    }

    // A people list edited on the second machine, with parts of its own
    // for a name the first machine never had: the upload of the edited
    // field carries the parts, and the first machine prints what the
    // second one does.
    void anEditedListCarriesItsNewParts()
    {
        Library l;
        const QList<QStringList> before {{"Jean", "La Fontaine"}};
        const Document::Pointer first = l.addLocal(QStringLiteral("Letters"));
        first->setFieldValue(DocumentEnums::AuthorsField, QVariant::fromValue(before));
        QVERIFY(l.sync(SyncManager::FullSync));
        const QString id = l.remoteUuid(first);
        QVERIFY(!id.isEmpty());
        const QString firstFolder = l.dir.path();

        QTemporaryDir second;
        QVERIFY(second.isValid());
        l.open(second.path());
        QVERIFY(l.sync(SyncManager::FullSync));
        const Document::Pointer there = l.byRemote(id);
        QVERIFY(there);
        const QList<QStringList> authors {{"John", "Doe Esq."}, {"Ann", "Lee"}};
        const QVariantMap suffix {
                {"family", "Doe"},         {"given", "John"},  {"non-dropping-particle", ""},
                {"dropping-particle", ""}, {"suffix", "Esq."}, {"parse-names", false}};
        NameSpellings spellings = there->nameSpellings();
        spellings.setList(DocumentEnums::AuthorsField, authors, {suffix});
        there->setNameSpellings(spellings);
        there->setFieldValue(DocumentEnums::AuthorsField, QVariant::fromValue(authors));
        const QVariantMap printed = itemNames(there);
        QCOMPARE(printed.value("author").toList().value(0).toMap(), suffix);
        QVERIFY(l.sync(SyncManager::FullSync));

        l.open(firstFolder);
        QVERIFY(l.sync(SyncManager::FullSync));
        QCOMPARE(l.byRemote(id)->fieldValue<QList<QStringList>>(DocumentEnums::AuthorsField),
                 authors);
        QCOMPARE(itemNames(l.byRemote(id)), printed);
        // In the first machine's file too.
        l.open(firstFolder);
        QCOMPARE(itemNames(l.byRemote(id)), printed);
    }

    // Another program's edit of the record writes client data without the
    // parts: the names it left as they were keep this machine's parts.
    void aDownloadWithoutPartsKeepsThisMachinesParts()
    {
        Library l;
        const QList<QStringList> authors {{"John", "Doe Esq."}, {"Ann", "Lee"}};
        const QVariantMap suffix {
                {"family", "Doe"},         {"given", "John"},  {"non-dropping-particle", ""},
                {"dropping-particle", ""}, {"suffix", "Esq."}, {"parse-names", false}};
        NameSpellings spellings;
        spellings.setList(DocumentEnums::AuthorsField, authors, {suffix});
        const Document::Pointer document = l.addLocal(QStringLiteral("Letters"));
        document->setNameSpellings(spellings);
        document->setFieldValue(DocumentEnums::AuthorsField, QVariant::fromValue(authors));
        const QVariantMap printed = itemNames(document);
        QVERIFY(l.sync(SyncManager::FullSync));
        const QString id = l.remoteUuid(document);

        QVariantMap record = l.onServer(id);
        record.insert("title", "Letters, revised");
        record.insert("client_data", QString());
        l.service.putDocument(record);
        QVERIFY(l.sync(SyncManager::FullSync));
        QCOMPARE(l.title(id), QStringLiteral("Letters, revised"));
        QCOMPARE(itemNames(l.byRemote(id)), printed);
        l.open();
        QCOMPARE(itemNames(l.byRemote(id)), printed);
    }

    // Another program reorders the names on the service, or adds and
    // removes some, leaving this program's client data as it was: every
    // name still holding its text keeps its parts, on this machine and on
    // a fresh one; a name whose text was changed goes by the rules.
    void anotherProgramsListKeepsEachNamesParts_data()
    {
        // The role's names on the service afterwards, by their places in
        // the list before; 8: the first name with its last name changed,
        // 9: a new name.
        QTest::addColumn<QString>("role");
        QTest::addColumn<QList<int>>("order");
        QTest::newRow("editors reversed") << "editors" << QList<int> {2, 1, 0};
        QTest::newRow("a name added before the editors") << "editors" << QList<int> {9, 0, 1, 2};
        QTest::newRow("the first editor removed") << "editors" << QList<int> {1, 2};
        QTest::newRow("an editor renamed, the others moved")
                << "editors" << QList<int> {2, 8, 1};
        QTest::newRow("a name added before two of one text")
                << "authors" << QList<int> {9, 0, 1};
        // Which of two of one text another program moved past the other
        // cannot be told; a name put between them leaves their order.
        QTest::newRow("a name put between two of one text")
                << "authors" << QList<int> {0, 9, 1};
    }

    void anotherProgramsListKeepsEachNamesParts()
    {
        QFETCH(QString, role);
        QFETCH(QList<int>, order);
        Library l;
        const QList<QStringList> authors {{"Jean", "La Fontaine"}, {"Jean", "La Fontaine"}};
        const QList<QStringList> editors {{"John", "Doe Esq."}, {"Ann", "Lee"}, {"Madonna"}};
        const QVariantMap particle = nameParts("Fontaine", "Jean", "La");
        const QVariantMap suffix = nameParts("Doe", "John", "", "Esq.");
        const QVariantMap givenAlone = nameParts("", "Madonna");
        const QVector<QVariantMap> authorParts {QVariantMap(), particle};
        const QVector<QVariantMap> editorParts {suffix, QVariantMap(), givenAlone};
        NameSpellings spellings;
        spellings.setList(DocumentEnums::AuthorsField, authors, authorParts);
        spellings.setList(DocumentEnums::EditorsField, editors, editorParts);
        const Document::Pointer first = l.addLocal(QStringLiteral("Fables"));
        first->setNameSpellings(spellings);
        first->setFieldValue(DocumentEnums::AuthorsField, QVariant::fromValue(authors));
        first->setFieldValue(DocumentEnums::EditorsField, QVariant::fromValue(editors));
        QVERIFY(l.sync(SyncManager::FullSync));
        const QString id = l.remoteUuid(first);
        QVERIFY(!id.isEmpty());
        const QString firstFolder = l.dir.path();

        // The other program's edit, client data untouched.
        QVariantMap record = l.onServer(id);
        const QVariantList before = record.value(role).toList();
        const bool ofAuthors = role == QLatin1String("authors");
        const QVector<QVariantMap> &partsBefore = ofAuthors ? authorParts : editorParts;
        QVariantList after;
        QVector<QVariantMap> expectedParts;
        for (const int place : qAsConst(order)) {
            if (place == 9) {
                after.append(QVariantMap {{"first_name", "Rick"}, {"last_name", "Roe"}});
                expectedParts.append(QVariantMap());
            } else if (place == 8) {
                QVariantMap renamed = before.value(0).toMap();
                renamed.insert("last_name", "Dole");
                after.append(renamed);
                expectedParts.append(QVariantMap());
            } else {
                after.append(before.value(place));
                expectedParts.append(partsBefore.value(place));
            }
        }
        record.insert(role, after);
        record.insert("title", "Fables, reordered");
        l.service.putDocument(record);

        const QString key = ofAuthors ? QStringLiteral("author") : QStringLiteral("editor");
        const auto printedOf = [&](const Document::Pointer &document) {
            const QList<QStringList> people = document->fieldValue<QList<QStringList>>(
                    ofAuthors ? DocumentEnums::AuthorsField : DocumentEnums::EditorsField);
            return qMakePair(itemNames(document).value(key),
                             DocumentToCiteprocJson::peopleToVariant(people, expectedParts));
        };
        // A fresh machine, and the first one.
        QTemporaryDir fresh;
        QVERIFY(fresh.isValid());
        for (const QString &folder : {fresh.path(), firstFolder}) {
            l.open(folder);
            QVERIFY(l.sync(SyncManager::FullSync));
            QCOMPARE(l.title(id), QStringLiteral("Fables, reordered"));
            const Document::Pointer document = l.byRemote(id);
            QVERIFY(document);
            QCOMPARE(document->fieldValue<QList<QStringList>>(DocumentEnums::AuthorsField).size()
                             + document->fieldValue<QList<QStringList>>(DocumentEnums::EditorsField)
                                       .size(),
                     order.size() + (ofAuthors ? editors.size() : authors.size()));
            const auto printed = printedOf(document);
            QCOMPARE(QJsonDocument::fromVariant(printed.first).toJson(QJsonDocument::Compact),
                     QJsonDocument::fromVariant(printed.second).toJson(QJsonDocument::Compact));
            // And in its library file.
            l.open(folder);
            const auto stored = printedOf(l.byRemote(id));
            QCOMPARE(QJsonDocument::fromVariant(stored.first).toJson(QJsonDocument::Compact),
                     QJsonDocument::fromVariant(stored.second).toJson(QJsonDocument::Compact));
        }
    }
};

CORVANTA_TEST_CLASS(NamePartsSyncTest)
#include "tst_NamePartsSync.moc"
