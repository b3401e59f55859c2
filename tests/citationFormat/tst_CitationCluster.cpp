/*
 * Checks how a CitationCluster is read from a field code or from parsed JSON, changed, merged and
 * written back, and how DocumentToCiteprocJson numbers the documents of several clusters. Tests
 * that look documents up build a fresh Library and hand its model to the constructor; the rest use
 * loose documents. Many of them write a cluster out and parse the result again, because what one
 * run writes into a field is what the next run reads. The tests share one piece of state, the
 * count of schema prompts.
 */
#include "common/LogCapture.h"
#include "common/TestSeed.h"
#include "common/TestRegistry.h"

#include "citationFormat/CitationCluster.h"
#include "citationFormat/DocumentToCiteprocJson.h"
#include "data/Document.h"
#include "data/DocumentsModel.h"
#include "data/FakeDataStore.h"
#include "data/SimpleGroup.h"
#include "libCorvanta/JsonUtils.h"

#include <QtTest>

#include <memory>

namespace {

const QString host = QStringLiteral("www.example.org");

Account account()
{
    return Account(QStringLiteral("reader@example.org"), host);
}

// The uuid is taken as given, braces included. Title and type are the only other fields set, so
// two documents with one title also have the same key text, which the merge tests rely on.
Document::Pointer makeDocument(const QString &uuid, const QString &title)
{
    Document::Pointer document = Document::create(uuid);
    document->setType(DocumentEnums::JournalArticle);
    document->setFieldValue(DocumentEnums::TitleField, title);
    return document;
}

QString linkOf(const QString &uuidWithoutBraces)
{
    return QStringLiteral("http://%1/documents/?uuid=%2").arg(host, uuidWithoutBraces);
}

// A library of three documents and the documents model over it.
struct Library
{
    // The documents are made by their member initialisers, which run before this body, so they
    // exist when the group takes them. The model is built last, over a store that is already
    // filled.
    Library()
    {
        store.addGroupForTests(&group);
        group.addDocuments({a, b, c});
        model = std::make_unique<DocumentsModel>(&store);
    }

    FakeDataStore store;
    SimpleGroup group;
    Document::Pointer a = makeDocument(QStringLiteral("{aaaa}"), QStringLiteral("Alpha"));
    Document::Pointer b = makeDocument(QStringLiteral("{bbbb}"), QStringLiteral("Beta"));
    Document::Pointer c = makeDocument(QStringLiteral("{cccc}"), QStringLiteral("Gamma"));
    // Declared last so that it is destroyed first, while the store it points to still exists.
    std::unique_ptr<DocumentsModel> model;
};

// QList::value() gives an empty value for an index out of range, so a missing item shows up as a
// failed comparison and not as a crash.
QVariantMap itemAt(const QVariantMap &json, int i)
{
    return json.value("citationItems").toList().value(i).toMap();
}

} // namespace

class CitationClusterTest : public QObject
{
    Q_OBJECT

private:
    // Counts calls of the replaced schema prompt. It runs on through the whole class, so a test
    // that checks it sets it to 0 first.
    int m_prompts = 0;

private slots:
    void initTestCase()
    {
        Document::initClass();
        // Registered under this name so that signals with such an argument can be queued or
        // recorded.
        qRegisterMetaType<QList<Group *>>("QList<Group*>");
        // Takes the place of the real prompt, so no test waits for an answer and the calls can be
        // counted.
        CitationCluster::setSchemaWarningPrompt([this](const QString &) { ++m_prompts; });
    }

    // A cluster without citations still gives complete JSON, with an empty item list and note
    // index 0, but its field code is null, since there is nothing to cite.
    void emptyCluster()
    {
        const CitationCluster::Pointer cluster = CitationCluster::emptyCluster(account());
        const QVariantMap json = cluster->jsonData();
        QCOMPARE(json.value("citationItems").toList(), QVariantList());
        QCOMPARE(json.value("properties").toMap(), (QVariantMap {{"noteIndex", 0}}));
        QCOMPARE(json.value("schema").toString(), CitationCluster::cslCitationSchemaUri);
        QVERIFY(cluster->fieldCode().isNull());
    }

    // Two cites count as the same when document and locator agree. Of the places 12, 99 and 12 in
    // document a, the third repeats the first and is dropped, which leaves 2 in their original
    // order.
    void oneCitationPerUuid()
    {
        Library library;
        CitationCluster::Citation first;
        first.document = library.a;
        first.locator = QStringLiteral("12");
        CitationCluster::Citation second;
        second.document = library.a;
        second.locator = QStringLiteral("99");
        // Two places in one document are two cites.
        CitationCluster cluster(QList<CitationCluster::Citation> {first, second, first}, account());
        QCOMPARE(cluster.citations().size(), 2);
        QCOMPARE(cluster.citations().first().locator, QStringLiteral("12"));
        QCOMPARE(cluster.citations().last().locator, QStringLiteral("99"));

        // Documents set this way have no locators, so the second b is a repeat of the first and
        // the list shrinks to b, a.
        cluster.setDocuments(QList<Document::Pointer> {library.b, library.a, library.b});
        QCOMPARE(cluster.documents(), (QList<Document::Pointer> {library.b, library.a}));
        // Item ids count from 1 by position in the cluster, so the item at index 1 is ITEM-2.
        QCOMPARE(itemAt(cluster.jsonData(), 1).value("id").toString(), QStringLiteral("ITEM-2"));
    }

    // One document cited at two places in one citation keeps both cites,
    // each with its own locator; a cite repeated as it stands counts once.
    void documentCitedTwice()
    {
        Library library;
        const auto cite = [&library](const QString &page) {
            CitationCluster::Citation citation;
            citation.document = library.a;
            if (!page.isEmpty()) {
                citation.locatorType = CslEquivalents::PageLocator;
                citation.locator = page;
            }
            return citation;
        };
        // Of the four cites 45, 7, 45 and no page, the second 45 goes. The one without a page
        // differs from the others and stays, which makes three entries for one document.
        const CitationCluster cluster(QList<CitationCluster::Citation> {cite("45"), cite("7"),
                                                                        cite("45"),
                                                                        cite(QString())},
                                      account());
        QCOMPARE(cluster.documents(), (QList<Document::Pointer> {library.a, library.a, library.a}));
        const QVariantMap json = cluster.jsonData();
        QCOMPARE(itemAt(json, 0).value("locator").toString(), QStringLiteral("45"));
        QCOMPARE(itemAt(json, 1).value("locator").toString(), QStringLiteral("7"));
        QVERIFY(!itemAt(json, 2).contains("locator"));
    }

    // An item is written by laying the options of the citation over the stored item: keys that
    // belong to an option are replaced or removed, and unknown keys survive.
    void citationItemKeys()
    {
        Library library;
        // A stored item object with keys that the options replace or keep.
        const QVariantMap stored {{"uris", QStringList {"http://other.org/x", linkOf("aaaa")}},
                                  {"label", "chapter"},
                                  {"suppress-author", true},
                                  {"custom", "kept"}};
        // Reading the stored item ties it to document a through its second link; the first is on
        // another host and names no document.
        const CitationCluster cluster(QVariantMap {{"citationItems", QVariantList {stored}}},
                                      QString(), library.model.get(), account(), 0);
        QCOMPARE(cluster.documents(), QList<Document::Pointer> {library.a});

        CitationCluster::Citation citation;
        citation.document = library.a;
        citation.locatorType = CslEquivalents::PageLocator;
        citation.locator = QStringLiteral("45");
        citation.prefix = QStringLiteral("see");
        // The number passed in becomes the id both of the item and of the document data inside it,
        // so the two have to agree.
        QVariantMap item = cluster.jsonDataFromCitation(citation, 3);
        QCOMPARE(item.value("id").toString(), QStringLiteral("ITEM-3"));
        QCOMPARE(item.value("locator").toString(), QStringLiteral("45"));
        // Page is the default locator type in CSL, so no label is written for it. The stored label
        // "chapter" has to go as well, or page 45 would be printed as chapter 45.
        QVERIFY(!item.contains("label"));
        QCOMPARE(item.value("prefix").toString(), QStringLiteral("see"));
        QVERIFY(!item.contains("suffix"));
        // The citation does not suppress the author, so the stored true must not survive; the
        // option is written only when it is on.
        QVERIFY(!item.contains("suppress-author"));
        QCOMPARE(item.value("custom").toString(), QStringLiteral("kept"));
        QCOMPARE(item.value("itemData").toMap().value("title").toString(), QStringLiteral("Alpha"));
        QCOMPARE(item.value("itemData").toMap().value("id").toString(), QStringLiteral("ITEM-3"));
        // The stored links keep their order, and the account's own link is not added again because
        // it is already there.
        QCOMPARE(item.value("uris").toStringList(),
                 (QStringList {"http://other.org/x", linkOf("aaaa")}));

        citation.locatorType = CslEquivalents::ChapterLocator;
        citation.suppressAuthor = true;
        item = cluster.jsonDataFromCitation(citation, 1);
        QCOMPARE(item.value("label").toString(), QStringLiteral("chapter"));
        // The value is the number 1 and not a boolean, so the serialised text below reads 1
        // instead of true.
        QCOMPARE(item.value("suppress-author").userType(), int(QMetaType::Int));
        QVERIFY(DocumentToCiteprocJson::serialize(item).contains(
                QLatin1String("\"suppress-author\" : 1")));

        // A document not cited before gets this account's link.
        CitationCluster fresh(QList<Document::Pointer> {library.b}, account());
        QCOMPARE(itemAt(fresh.jsonData(), 0).value("uris").toStringList(),
                 QStringList {linkOf("bbbb")});
    }

    // The items the engine hands the processor leave out the document data
    // (the processor has it from the request's items) and are otherwise the
    // cluster's own, and so is the cluster around them.
    void itemsWithoutDocumentData()
    {
        Library library;
        // A stored item that came with its own copy of the data.
        const QVariantMap stored {{"id", "ITEM-9"},
                                  {"uris", QStringList {linkOf("aaaa")}},
                                  {"itemData", QVariantMap {{"title", "Stale"}}},
                                  {"label", "chapter"},
                                  {"custom", "kept"}};
        const QVariantMap stored2 {
                {"id", "ITEM-8"}, {"uris", QStringList {linkOf("bbbb")}}, {"locator", "3"}};
        // Both stored items are matched to library documents by their links, so the items made
        // below start from stored keys. The last argument, 4, is the note index.
        const CitationCluster cluster(
                QVariantMap {{"citationItems", QVariantList {stored, stored2}},
                             {"properties", QVariantMap {{"plainCitation", "(Alpha)"}}}},
                QString(), library.model.get(), account(), 4);
        QCOMPARE(cluster.documents(), (QList<Document::Pointer> {library.a, library.b}));

        CitationCluster::Citation plain;
        plain.document = library.a;
        CitationCluster::Citation page = plain;
        page.locatorType = CslEquivalents::PageLocator;
        page.locator = QStringLiteral("45");
        // Copies a plain cite of document a and then points it at document b, so this case starts
        // from the second stored item, which has a locator of its own.
        CitationCluster::Citation chapter = plain;
        chapter.document = library.b;
        chapter.locatorType = CslEquivalents::ChapterLocator;
        chapter.locator = QStringLiteral("2");
        chapter.suppressAuthor = true;
        chapter.prefix = QStringLiteral("see");
        QVariantList items;
        // The three cites cover no locator, a page and a chapter with further options. Each item
        // is made twice with the same number, 5, so that the document data is the one difference
        // allowed.
        for (const CitationCluster::Citation &citation : {plain, page, chapter}) {
            QVariantMap full = cluster.jsonDataFromCitation(citation, 5);
            QVERIFY(full.contains("itemData"));
            full.remove("itemData");
            const QVariantMap item = cluster.jsonDataFromCitation(citation, 5,
                                                                  CitationCluster::WithoutItemData);
            // The first stored item brought its own itemData, so leaving the data out also means
            // removing the stored copy.
            QCOMPARE(item, full);
            items << item;
        }

        QVariantMap whole = cluster.jsonData();
        whole.insert("citationItems", items);
        // Items passed in take the place of the cluster's own in the result; the other keys match
        // those of the plain jsonData().
        QCOMPARE(cluster.jsonData(items), whole);
        // The note index given to the constructor is added to the stored properties without
        // dropping the ones already there.
        QCOMPARE(whole.value("properties").toMap(),
                 (QVariantMap {{"plainCitation", "(Alpha)"}, {"noteIndex", 4}}));
        // The cluster's own items are not replaced by those handed out.
        QCOMPARE(cluster.jsonData().value("citationItems").toList().size(), 2);
    }

    // The three markup characters are written as JSON escapes, so the text can stand inside markup
    // without being read as tags. Any JSON parser turns them back, and the title comes out as it
    // went in.
    void jsonEscapesMarkup()
    {
        Document::Pointer document = makeDocument(QStringLiteral("{dddd}"), "Salt & <Pepper>");
        const CitationCluster cluster(QList<Document::Pointer> {document}, account());
        const QString json = cluster.json();
        QVERIFY(!json.contains(QLatin1Char('&')));
        QVERIFY(!json.contains(QLatin1Char('<')));
        QVERIFY(!json.contains(QLatin1Char('>')));
        QVERIFY(json.contains(QLatin1String("Salt \\u0026 \\u003cPepper\\u003e")));
        const QVariantMap parsed = JsonUtils::parseObject(json);
        QCOMPARE(itemAt(parsed, 0).value("itemData").toMap().value("title").toString(),
                 QStringLiteral("Salt & <Pepper>"));
    }

    void webLinks()
    {
        const Document::Pointer braced = makeDocument(QStringLiteral("{1234-abcd}"), "T");
        // An account without an e-mail address gives links with the host name unknownServer, even
        // though a host is set.
        const CitationCluster noEmail(Account(QString(), host));
        QCOMPARE(noEmail.corvantaUri(braced),
                 QStringLiteral("http://unknownServer/documents/?uuid=1234-abcd"));
        CitationCluster cluster(account());
        QCOMPARE(cluster.corvantaUri(braced), linkOf("1234-abcd"));
        // The link is the same whether or not the uuid in the document has braces.
        QCOMPARE(cluster.corvantaUri(makeDocument(QStringLiteral("1234-abcd"), "T")),
                 linkOf("1234-abcd"));

        // setUris() replaces the list of a document, while addUris() appends what is not there
        // yet: x is already present, so only z is added, at the end.
        cluster.setUris(braced,
                        {linkOf("x"), QStringLiteral("http://other.org/documents/?uuid=y")});
        cluster.addUris(braced, {linkOf("x"), linkOf("z")});
        QCOMPARE(cluster.uris(braced),
                 (QStringList {linkOf("x"), QStringLiteral("http://other.org/documents/?uuid=y"),
                               linkOf("z")}));
        // Leaves out links on other hosts, so of x, y and z the link to y is missing here.
        QCOMPARE(cluster.corvantaUris(braced), (QStringList {linkOf("x"), linkOf("z")}));
        cluster.setUris(braced, {});
        QCOMPARE(cluster.uris(braced), QStringList());
        QCOMPARE(CitationCluster::stripUuidBrackets(QStringLiteral("{a}")), QStringLiteral("a"));
        // The braces go only as a pair; a text with just the opening one stays as it is.
        QCOMPARE(CitationCluster::stripUuidBrackets(QStringLiteral("{a")), QStringLiteral("{a"));
    }

    // The items of several clusters share one numbering, in order of first appearance. The
    // clusters a, b and a, c give a 1, b 2 and c 3: the second a uses the existing item, so four
    // cites need three items.
    void itemsOfClusters()
    {
        Library library;
        const auto first = CitationCluster::Pointer::create(
                QList<Document::Pointer> {library.a, library.b}, account());
        const auto second = CitationCluster::Pointer::create(
                QList<Document::Pointer> {library.a, library.c}, account());
        QHash<Document::Pointer, int> index;
        const QVariantMap items = JsonUtils::parseObject(
                DocumentToCiteprocJson::convert({first, second}, &index, false));
        // A QVariantMap sorts its keys, so this shows which items exist and not the order they
        // were written in.
        QCOMPARE(items.keys(), (QStringList {"ITEM-1", "ITEM-2", "ITEM-3"}));
        QCOMPARE(index.value(library.a), 1);
        QCOMPARE(index.value(library.b), 2);
        QCOMPARE(index.value(library.c), 3);
        QCOMPARE(items.value("ITEM-3").toMap().value("title").toString(), QStringLiteral("Gamma"));

        // The index still holds three entries from the call above. convert() has to empty it, or
        // old numbers would be mixed with those of the next run.
        QCOMPARE(DocumentToCiteprocJson::convert({}, &index, false), QStringLiteral("{}"));
        QVERIFY(index.isEmpty());
    }

    void missingDocumentsShareOneItem()
    {
        // Documents that left the library are cited as null ones.
        Library library;
        // The document is left null, which is how a cite of a document no longer in the library
        // looks.
        CitationCluster::Citation missing;
        CitationCluster::Citation present;
        present.document = library.a;
        const auto first = CitationCluster::Pointer::create(
                QList<CitationCluster::Citation> {missing, present}, account());
        const auto second = CitationCluster::Pointer::create(
                QList<CitationCluster::Citation> {missing}, account());
        // The null cite keeps its place among the documents but is not counted as an item, hence 2
        // against 1.
        QCOMPARE(first->documents().size(), 2);
        QCOMPARE(first->citationItems().size(), 1);

        QHash<Document::Pointer, int> index;
        const QVariantMap items = JsonUtils::parseObject(
                DocumentToCiteprocJson::convert({first, second}, &index, false));
        QCOMPARE(items.keys(), (QStringList {"ITEM-1", "ITEM-2"}));
        // A null pointer is a valid hash key, so the missing documents of both clusters meet in
        // one entry and share ITEM-1. Document a, second in order of appearance, gets 2.
        QCOMPARE(index.value(Document::Pointer()), 1);
        QCOMPARE(index.value(library.a), 2);
        const QVariantMap placeholder = items.value("ITEM-1").toMap();
        QCOMPARE(placeholder.value("title").toString(),
                 QStringLiteral("{Document not in library}"));
        // One name of several words: printed as written.
        QCOMPARE(placeholder.value("author").toList().value(0).toMap().value("literal").toString(),
                 QStringLiteral("{Document not in library}"));
    }

    // An empty field code is a new field and not an unreadable one, so no error is set. Compare
    // unreadableFieldCodes().
    void emptyFieldCode()
    {
        Library library;
        CitationCluster cluster(QString(), QString(), library.model.get(), account(), 0);
        QVERIFY(cluster.citations().isEmpty());
        QVERIFY(!cluster.containsError());
        QVERIFY(cluster.fieldCode().isNull());
        // The template shows once there is something to write.
        cluster.setDocuments(QList<Document::Pointer> {library.a});
        // The text before the JSON names the cited uuids with their braces; the JSON follows the
        // CSL_CITATION marker.
        QCOMPARE(cluster.fieldCode(),
                 QStringLiteral("ADDIN Corvanta Citation{aaaa} CSL_CITATION ") + cluster.json());
    }

    // Each row gives a field code, the text the document shows for it, the log line expected, and
    // the shown text as the error message repeats it.
    void unreadableFieldCodes_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("logged");
        QTest::addColumn<QString>("shownInError");
        // The marker is there, but other text stands before ADDIN, and that is enough to refuse
        // the code.
        QTest::newRow("Ref before ADDIN")
                << "Ref ADDIN Corvanta Citation{aaaa}"
                << "(Alpha)"
                << "CitationCluster field parsing failed: Ref ADDIN Corvanta Citation{aaaa}"
                << "(Alpha)";
        // With no shown text to repeat, the message says so in words instead of leaving a gap.
        QTest::newRow("no marker") << "ADDIN something else"
                                   << ""
                                   << "CitationCluster field parsing failed: "
                                   << "(citation text is empty)";
        // This is well-formed JSON, but without a citationItems key it is refused. The message is
        // HTML, so the ampersand and the quotes of the shown text arrive escaped.
        QTest::newRow("JSON without citationItems")
                << "ADDIN CSL_CITATION {\"properties\":{}}"
                << "Smith & Jones \"2019\""
                << "CitationCluster JSON parsing failed: {\"properties\":{}}"
                << "Smith &amp; Jones &quot;2019&quot;";
        // An array is valid JSON but not the object that is needed. The tags of the shown text are
        // dropped instead of escaped.
        QTest::newRow("not JSON") << "ADDIN CSL_CITATION [1,2]"
                                  << "<b>Bold</b>"
                                  << "CitationCluster JSON parsing failed: [1,2]"
                                  << "Bold";
    }

    void unreadableFieldCodes()
    {
        QFETCH(QString, code);
        QFETCH(QString, shown);
        QFETCH(QString, logged);
        QFETCH(QString, shownInError);
        Library library;
        // The constructor does the parsing and the logging, so the capture has to exist before the
        // cluster is made.
        LogCapture log;
        const CitationCluster cluster(code, shown, library.model.get(), account(), 0);
        QVERIFY(cluster.citations().isEmpty());
        QVERIFY(cluster.containsError());
        QVERIFY2(log.text().contains(logged), qPrintable(log.text()));
        QVERIFY(cluster.lastError().startsWith(
                QStringLiteral("Problem updating citation: %1<p>").arg(shownInError)));
        QVERIFY(cluster.lastError().contains(QLatin1String("/contact-support</a>.")));
        // An unreadable code leaves no citations, so there is no field code to write in its place.
        QVERIFY(cluster.fieldCode().isNull());
    }

    // The older form lists uuids between semicolons and keeps the last formatted text in Prev. An
    // unknown uuid does not make the field unreadable: it gets a placeholder document, so the
    // number and order of the cites are kept.
    void legacyFieldWithUnknownDocument()
    {
        Library library;
        CitationCluster cluster(
                QStringLiteral("ADDIN Corvanta Citation{aaaa};{zzzz} Prev{<i>(Alpha</i> 2019)}"),
                QStringLiteral("(Alpha 2019)"), library.model.get(), account(), 2);
        QCOMPARE(cluster.citations().size(), 2);
        QCOMPARE(cluster.documentsWithNoData(), 1);
        QCOMPARE(cluster.documents().first(), library.a);
        const Document::Pointer placeholder = cluster.documents().last();
        QCOMPARE(placeholder->fieldValue<QString>(DocumentEnums::UuidField),
                 QStringLiteral("{zzzz}"));
        // The placeholder has the shown text in its title, which tells the user which citation
        // lost its document.
        QCOMPARE(placeholder->fieldValue<QString>(DocumentEnums::TitleField),
                 QStringLiteral("Document not found ((Alpha 2019))"));
        QCOMPARE(cluster.previouslyFormattedCitation(), QStringLiteral("(Alpha 2019)"));
        // Nothing but a uuid is known of the missing document, so it is not offered for import.
        QVERIFY(cluster.documentsToImport().isEmpty());
        // Type 0 means not edited: once the tags are removed, the text in Prev equals the shown
        // text.
        QCOMPARE(cluster.citationType(), 0);

        // Written back in the JSON form, without the previous text.
        const QString code = cluster.fieldCode();
        QCOMPARE(code,
                 QStringLiteral("ADDIN Corvanta Citation{aaaa};{zzzz} CSL_CITATION ")
                         + cluster.json());
        // 13 is the length of the marker with its space, so the parser starts at the opening
        // brace.
        const QVariantMap json
                = JsonUtils::parseObject(code.mid(code.indexOf("CSL_CITATION ") + 13));
        QCOMPARE(json.value("properties").toMap().value("noteIndex").toInt(), 2);
        QCOMPARE(json.value("citationItems").toList().size(), 2);

        // Read again: the same documents.
        const CitationCluster again(code, QStringLiteral("(Alpha 2019)"), library.model.get(),
                                    account(), 2);
        // The new form leads to the same library document as the old one, so rewriting a field
        // does not lose the link.
        QCOMPARE(again.documents().first(), library.a);
        QVERIFY(!again.containsError());
    }

    // The word Edited in the code makes the cluster type 1, and the text shown in the document
    // becomes its manual formatting. That text is stored in the JSON, so it survives the next
    // rewrite.
    void editedLegacyField()
    {
        Library library;
        CitationCluster cluster(QStringLiteral("Corvanta Edited Citation{bbbb}"),
                                QStringLiteral("My own text"), library.model.get(), account(), 0);
        QCOMPARE(cluster.citationType(), 1);
        QCOMPARE(cluster.manualFormatting(), QStringLiteral("My own text"));
        QCOMPARE(cluster.jsonData().value("corvanta").toMap().value("manualFormatting").toString(),
                 QStringLiteral("My own text"));
        QVERIFY(cluster.fieldCode().startsWith(
                QLatin1String("ADDIN Corvanta Edited Citation{bbbb} CSL_CITATION {")));
        // An edited cluster offers no automatic text; see citationType(), where unedited ones give
        // a placeholder.
        QCOMPARE(cluster.formattedCitation(), QString());
    }

    // The four items cover the ways to find a document: by a link into the library, from data to
    // be imported, from data that is itself an old placeholder, and from nothing at all.
    void jsonFieldCode()
    {
        Library library;
        const QVariantMap json {
                {"custom", "cluster key"},
                {"properties", QVariantMap {{"noteIndex", 7}, {"extra", "x"}}},
                {"citationItems",
                 QVariantList {
                         QVariantMap {{"id", "ITEM-1"},
                                      {"uris",
                                       QStringList {"http://other.org/documents/?uuid=aaaa",
                                                    linkOf("unknown"), linkOf("bbbb")}},
                                      {"itemData", QVariantMap {{"title", "Stale"}}},
                                      {"mine", "item key"},
                                      {"label", "page"},
                                      {"locator", "45"},
                                      {"suppress-author", "true"}},
                         QVariantMap {{"id", "ITEM-2"},
                                      {"itemData",
                                       QVariantMap {{"title", "New work"}, {"type", "book"}}}},
                         QVariantMap {
                                 {"id", "ITEM-3"},
                                 {"itemData", QVariantMap {{"title", "Document not found (x)"}}}},
                         QVariantMap {{"id", "ITEM-4"}}}}};
        const QString code = QStringLiteral("ADDIN CSL_CITATION ")
                + QString::fromUtf8(JsonUtils::formatJson(json));
        CitationCluster cluster(code, QString(), library.model.get(), account(), 3);
        QVERIFY(!cluster.containsError());
        QCOMPARE(cluster.documents().size(), 4);
        // The first link has the uuid of document a but another host, and the second names an
        // unknown uuid, so both are passed over and the third one decides: document b.
        QCOMPARE(cluster.documents().at(0), library.b);
        const CitationCluster::Citation first = cluster.citations().first();
        QCOMPARE(first.locatorType, CslEquivalents::PageLocator);
        QCOMPARE(first.locator, QStringLiteral("45"));
        // The stored value is the text "true" and still counts as on. It is written back as the
        // number 1, as checked further down.
        QVERIFY(first.suppressAuthor);

        const Document::Pointer imported = cluster.documents().at(1);
        QCOMPARE(imported->type(), DocumentEnums::Book);
        QCOMPARE(imported->fieldValue<DocumentEnums::Importer>(DocumentEnums::ImporterField),
                 DocumentEnums::WordProcessorImporter);
        QVERIFY(imported->fieldValue<QDateTime>(DocumentEnums::AddedField).isValid());
        // Just the second item can be imported. The first is in the library, the third has a
        // placeholder title from an earlier run, and the fourth has no data; importing either of
        // those would fill the library with empty records.
        QCOMPARE(cluster.documentsToImport(), QList<Document::Pointer> {imported});
        QVERIFY(cluster.documents()
                        .at(3)
                        ->fieldValue<QString>(DocumentEnums::TitleField)
                        .startsWith(QLatin1String("Document not found (")));

        const QString written = cluster.fieldCode();
        QVERIFY(written.startsWith(QLatin1String("ADDIN CSL_CITATION {")));
        // 19 is the length of "ADDIN CSL_CITATION ", 6 characters and 13.
        const QVariantMap back = JsonUtils::parseObject(written.mid(19));
        QCOMPARE(back.value("custom").toString(), QStringLiteral("cluster key"));
        // The note index comes from the constructor, so the stored 7 gives way to 3, while the
        // unknown key beside it stays.
        QCOMPARE(back.value("properties").toMap(),
                 (QVariantMap {{"noteIndex", 3}, {"extra", "x"}}));
        const QVariantMap item = itemAt(back, 0);
        QCOMPARE(item.value("mine").toString(), QStringLiteral("item key"));
        QCOMPARE(item.value("suppress-author").toInt(), 1);
        // The library wins over the copy in the field: the stale title is replaced by the current
        // one.
        QCOMPARE(item.value("itemData").toMap().value("title").toString(), QStringLiteral("Beta"));
        QVERIFY(!item.contains("label"));
        QVERIFY(item.value("uris").toStringList().contains(linkOf("bbbb")));
    }

    // A foreign schema leads to a prompt, but the field is read all the same and its schema is
    // kept when the cluster is written.
    void schemaWarning()
    {
        Library library;
        QVariantMap json {{"schema", "https://example.org/other-schema.json"},
                          {"citationItems",
                           QVariantList {QVariantMap {{"uris", QStringList {linkOf("aaaa")}}}}}};
        const QString code
                = QStringLiteral("CSL_CITATION ") + QString::fromUtf8(JsonUtils::formatJson(json));
        m_prompts = 0;
        const CitationCluster cluster(code, QString(), library.model.get(), account(), 0);
        QCOMPARE(m_prompts, 1);
        QCOMPARE(cluster.documents(), QList<Document::Pointer> {library.a});
        QCOMPARE(cluster.jsonData().value("schema").toString(),
                 QStringLiteral("https://example.org/other-schema.json"));

        json.insert("schema", CitationCluster::cslCitationSchemaUri);
        const CitationCluster current(QStringLiteral("CSL_CITATION ")
                                              + QString::fromUtf8(JsonUtils::formatJson(json)),
                                      QString(), library.model.get(), account(), 0);
        // The count is still 1 from the first cluster, so the cluster with the known schema did
        // not ask.
        QCOMPARE(m_prompts, 1);

        // Parsed JSON from a plug-in is not checked.
        json.insert("schema", "https://example.org/other-schema.json");
        const CitationCluster parsed(json, QString(), library.model.get(), account(), 0);
        QCOMPARE(m_prompts, 1);
        QCOMPARE(parsed.documents(), QList<Document::Pointer> {library.a});
    }

    // The type comes from comparing the last formatted text with the text now shown: 0 for
    // unchanged and 2 for changed by the user.
    void citationType_data()
    {
        QTest::addColumn<QString>("previous");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<int>("type");
        QTest::newRow("same") << "(Alpha 2019)"
                              << "(Alpha 2019)" << 0;
        QTest::newRow("markup only") << "<i>Alpha</i> 2019"
                                     << "Alpha 2019" << 0;
        // Both sides have to be plain text before they are compared: the reference to character
        // 233 and the letter é are equal, and so this is no edit.
        QTest::newRow("decimal reference") << "Caf&#233; 2019"
                                           << "Café 2019" << 0;
        QTest::newRow("edited") << "(Alpha 2019)"
                                << "(Alpha, 2019)" << 2;
        // Empty text is not taken for an edit, so the citation is still formatted automatically.
        QTest::newRow("nothing shown") << "(Alpha 2019)"
                                       << "" << 0;
    }

    void citationType()
    {
        QFETCH(QString, previous);
        QFETCH(QString, shown);
        QFETCH(int, type);
        Library library;
        const QVariantMap json {
                {"corvanta", QVariantMap {{"formattedCitation", previous}}},
                {"citationItems",
                 QVariantList {QVariantMap {{"uris", QStringList {linkOf("aaaa")}}}}}};
        CitationCluster cluster(json, shown, library.model.get(), account(), 0);
        QCOMPARE(cluster.citationType(), type);
        // The unedited cluster gives the place marker %1, and the edited one gives an empty
        // string.
        QCOMPARE(cluster.formattedCitation(), type == 0 ? QStringLiteral("%1") : QString());
    }

    // Stored manual formatting makes the type 1, even though the shown text also differs from the
    // formatted one, which alone would give 2. The text now shown replaces the stored edit, so the
    // user's latest wording is kept.
    void storedManualFormatting()
    {
        Library library;
        const QVariantMap json {
                {"corvanta",
                 QVariantMap {{"formattedCitation", "(Alpha 2019)"},
                              {"manualFormatting", "old edit"}}},
                {"citationItems",
                 QVariantList {QVariantMap {{"uris", QStringList {linkOf("aaaa")}}}}}};
        CitationCluster cluster(json, QStringLiteral("newer edit"), library.model.get(), account(),
                                0);
        QCOMPARE(cluster.citationType(), 1);
        QCOMPARE(cluster.manualFormatting(), QStringLiteral("newer edit"));

        // Nothing shown: the manual formatting goes, the type stays 1.
        const CitationCluster cleared(json, QString(), library.model.get(), account(), 0);
        QCOMPARE(cleared.manualFormatting(), QString());
        // The code still says Edited although the text is gone. A cluster made from parsed JSON
        // has no ADDIN in front.
        QVERIFY(cleared.fieldCode().startsWith(QLatin1String("Corvanta Edited Citation{aaaa} ")));
    }

    // The notice for a missing document must not overwrite a good citation read from the field;
    // the earlier text stays, and the user does not lose it when a document has left the library.
    void currentFormattedCitation()
    {
        Library library;
        CitationCluster cluster(QStringLiteral("Corvanta Citation{aaaa} Prev{(Alpha 2019)}"),
                                QStringLiteral("(Alpha 2019)"), library.model.get(), account(), 0);
        cluster.setCurrentFormattedCitation(QStringLiteral("{Document not in library}"));
        QVariantMap product = cluster.jsonData().value("corvanta").toMap();
        QCOMPARE(product.value("formattedCitation").toString(), QStringLiteral("(Alpha 2019)"));
        QCOMPARE(cluster.currentFormattedCitation(), QStringLiteral("(Alpha 2019)"));

        cluster.setCurrentFormattedCitation(QStringLiteral("<i>Alpha</i>, 2019"));
        product = cluster.jsonData().value("corvanta").toMap();
        QCOMPARE(product.value("formattedCitation").toString(),
                 QStringLiteral("<i>Alpha</i>, 2019"));
        QCOMPARE(product.value("plainTextFormattedCitation").toString(),
                 QStringLiteral("Alpha, 2019"));
        // The text from before the run moves to this key, while the new text is stored both with
        // its markup and without.
        QCOMPARE(product.value("previouslyFormattedCitation").toString(),
                 QStringLiteral("(Alpha 2019)"));
        // Not read from a field: the product object takes what the run gives.
        CitationCluster fresh(QList<Document::Pointer> {library.a}, account());
        fresh.setCurrentFormattedCitation(QStringLiteral("{Document not in library}"));
        QCOMPARE(fresh.jsonData().value("corvanta").toMap().value("formattedCitation").toString(),
                 QStringLiteral("{Document not in library}"));
    }

    // Going back to automatic removes the manual text and nothing else. With no other entry left
    // the whole object disappears, so the JSON is as if the cluster had not been edited; a
    // formatted citation beside it stays.
    void automaticFormatting()
    {
        CitationCluster manualOnly(account());
        manualOnly.setManualFormatting(QStringLiteral("kept"));
        QVERIFY(manualOnly.jsonData().contains("corvanta"));
        manualOnly.setAutomaticFormatting();
        QVERIFY(!manualOnly.jsonData().contains("corvanta"));
        QCOMPARE(manualOnly.citationType(), 0);

        CitationCluster both(account());
        both.setCurrentFormattedCitation(QStringLiteral("(A 2019)"));
        both.setManualFormatting(QStringLiteral("kept"));
        both.setAutomaticFormatting();
        QCOMPARE(both.jsonData().value("corvanta").toMap(),
                 (QVariantMap {{"formattedCitation", "(A 2019)"}}));
    }

    // The plain text is what edits are detected with, so a form that is not converted would make
    // an untouched citation look edited.
    void formatToPlainText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("plain");
        // 8364 is hexadecimal 20AC, the euro sign.
        QTest::newRow("unicode element") << "<unicode>8364</unicode>" << QString(QChar(0x20AC));
        QTest::newRow("decimal reference") << "5&#8364;" << QStringLiteral("5") + QChar(0x20AC);
        QTest::newRow("hexadecimal stays") << "&#x20AC;"
                                           << "&#x20AC;";
        // 128512 is hexadecimal 1F600, which does not fit one QChar and has to become a surrogate
        // pair.
        QTest::newRow("above 16 bits") << "&#128512;" << QString::fromUcs4(U"\U0001F600");
        QTest::newRow("modifier apostrophe") << QStringLiteral("it") + QChar(0x02BC) + "s"
                                             << "it's";
        QTest::newRow("markup") << "<i>Alpha</i> <b>2019</b>"
                                << "Alpha 2019";
        // Guards against a match that runs from the first reference to the end of the second; 65
        // is A and 66 is B.
        QTest::newRow("two references") << "&#65;&#66;"
                                        << "AB";
    }

    void formatToPlainText()
    {
        QFETCH(QString, text);
        QFETCH(QString, plain);
        QCOMPARE(CitationCluster::formatToPlainText(text), plain);
    }

    // An incoming document is matched to one already present by a shared link or by equal key
    // text. A match adds its links to the existing document, and a document without a match is
    // appended.
    void mergeClusters()
    {
        Library library;
        // Another record of document c, found in another field by its key text.
        Document::Pointer copyOfC = makeDocument(QStringLiteral("{c2c2}"), QStringLiteral("Gamma"));
        CitationCluster merged(account());
        merged.merge(CitationCluster(QList<Document::Pointer> {library.a, library.c}, account()));
        QCOMPARE(merged.documents(), (QList<Document::Pointer> {library.a, library.c}));

        // The same document a through its web link, under another record.
        Document::Pointer otherA
                = makeDocument(QStringLiteral("{a2a2}"), QStringLiteral("Alpha other"));
        // Neither record shares its uuid with the library. The first is recognised by the link to
        // aaaa added below, although its title differs; the second has no shared link and is
        // recognised by its title.
        CitationCluster second(QList<Document::Pointer> {otherA, copyOfC}, account());
        second.addUris(otherA, {linkOf("aaaa"), QStringLiteral("http://other.org/x")});
        merged.setManualFormatting(QStringLiteral("edited"));
        merged.merge(second);
        QCOMPARE(merged.documents(), (QList<Document::Pointer> {library.a, library.c}));
        QVERIFY(merged.uris(library.a).contains(QStringLiteral("http://other.org/x")));
        // The record's own link moves over as well, so later fields that cite a2a2 will find
        // document a.
        QVERIFY(merged.uris(library.a).contains(linkOf("a2a2")));
        QVERIFY(merged.uris(library.c).contains(linkOf("c2c2")));
        // The manual text described the cluster before the merge, so it is dropped and the type
        // goes back to 0.
        QVERIFY(!merged.jsonData().contains("corvanta"));
        QCOMPARE(merged.citationType(), 0);

        // A document cited twice that this cluster lacks comes twice.
        const CitationCluster twice(QStringLiteral("Corvanta Citation{bbbb};{bbbb}"), QString(),
                                    library.model.get(), account(), 0);
        // Read from a field code, a repeated uuid stays twice, unlike the repeat in a list of
        // documents in oneCitationPerUuid().
        QCOMPARE(twice.documents().size(), 2);
        merged.merge(twice);
        QCOMPARE(merged.documents(),
                 (QList<Document::Pointer> {library.a, library.c, library.b, library.b}));
        // The key text leaves out the uuid, and for this reason two records of one work can meet.
        QCOMPARE(CitationCluster::temporaryDocumentString(library.c),
                 CitationCluster::temporaryDocumentString(copyOfC));
    }

    // Fields merged in one pass give what merging them one at a time gives:
    // a document that takes a link from a later field keeps losing its text
    // to the later record of the same text.
    void mergeOfManyFieldsAsOneAtATime()
    {
        const Document::Pointer a = makeDocument(QStringLiteral("{aaaa}"), QStringLiteral("Same"));
        const Document::Pointer b = makeDocument(QStringLiteral("{bbbb}"), QStringLiteral("Same"));
        const Document::Pointer a2
                = makeDocument(QStringLiteral("{a2a2}"), QStringLiteral("Other"));
        const Document::Pointer t = makeDocument(QStringLiteral("{tttt}"), QStringLiteral("Same"));
        const CitationCluster first(QList<Document::Pointer> {a, b}, account());
        CitationCluster second(QList<Document::Pointer> {a2}, account());
        // This link makes the second field join document a in spite of its other title.
        second.addUris(a2, {linkOf("aaaa")});
        const CitationCluster third(QList<Document::Pointer> {t}, account());

        const QList<const CitationCluster *> fields {&first, &second, &third};
        CitationCluster oneAtATime(account());
        for (const CitationCluster *field : fields)
            oneAtATime.merge(*field);
        CitationCluster onePass(account());
        onePass.merge(fields);

        QCOMPARE(oneAtATime.documents(), (QList<Document::Pointer> {a, b}));
        // Documents a and b have the same key text, and t has no link in common with either. The
        // later record of that text, b, takes it, so the link to tttt must be at b and not at a.
        QVERIFY(oneAtATime.uris(b).contains(linkOf("tttt")));
        QVERIFY(!oneAtATime.uris(a).contains(linkOf("tttt")));
        QCOMPARE(onePass.documents(), oneAtATime.documents());
        QCOMPARE(onePass.uris(a), oneAtATime.uris(a));
        QCOMPARE(onePass.uris(b), oneAtATime.uris(b));
        // The JSON also covers the order of items and links, which a comparison of the documents
        // alone would miss.
        QCOMPARE(onePass.jsonData(), oneAtATime.jsonData());
    }

    // Random fields over a few records that share texts and point at each
    // other: the one-pass merge and the merge of each in turn agree.
    void randomMergesAgreeWithOneAtATime()
    {
        TestSeed seed;
        QRandomGenerator *random = seed.random();
        const QStringList titles {QStringLiteral("Same"), QStringLiteral("Other"),
                                  QStringLiteral("Third")};
        QList<Document::Pointer> pool;
        // Eight records share three titles, so some are certain to have the same key text. Both
        // places in the pattern take the same number: record 3 is {d3d3}.
        for (int i = 0; i < 8; ++i) {
            pool.append(makeDocument(QStringLiteral("{d%1d%1}").arg(i),
                                     titles.at(random->bounded(titles.size()))));
        }
        const auto linkOfRecord = [](const Document::Pointer &document) {
            QString uuid = document->fieldValue<QString>(DocumentEnums::UuidField);
            // Cuts off the braces: {d3d3} has 6 characters, and the 4 from position 1 are d3d3.
            return linkOf(uuid.mid(1, uuid.size() - 2));
        };
        for (int round = 0; round < 300; ++round) {
            std::vector<std::unique_ptr<CitationCluster>> fields;
            // bounded(7) gives 0 to 6, so a round has 2 to 8 fields. Below, each field cites 1 to
            // 3 records, and the same record may be drawn twice.
            const int count = 2 + random->bounded(7);
            for (int f = 0; f < count; ++f) {
                QList<Document::Pointer> cited;
                const int size = 1 + random->bounded(3);
                for (int d = 0; d < size; ++d)
                    cited.append(pool.at(random->bounded(pool.size())));
                auto field = std::make_unique<CitationCluster>(cited, account());
                for (const Document::Pointer &document : field->documents()) {
                    // About one document in three gets a link to a random record, possibly itself.
                    // This makes chains in which one record leads to another, the case where the
                    // order of merging matters.
                    if (random->bounded(3) == 0)
                        field->addUris(document,
                                       {linkOfRecord(pool.at(random->bounded(pool.size())))});
                }
                fields.push_back(std::move(field));
            }
            CitationCluster oneAtATime(account());
            QList<const CitationCluster *> all;
            for (const auto &field : fields) {
                oneAtATime.merge(*field);
                // The list holds plain pointers into fields, which owns the clusters and outlives
                // the merge below.
                all.append(field.get());
            }
            CitationCluster onePass(account());
            onePass.merge(all);
            // The message has the round and the text from the seed, so that a failing case can be
            // run again.
            QVERIFY2(onePass.jsonData() == oneAtATime.jsonData(),
                     qPrintable(QStringLiteral("round %1, %2").arg(round).arg(seed.replay())));
        }
    }

    // Fixes the exact key text that merging compares. The title comes first, then the authors,
    // with the parts of one name joined by a comma. Fields that are not set still hold their
    // places, one as 0 and others as nothing, so a value cannot slide into the place of another
    // field.
    void documentKeyText()
    {
        Document::Pointer document = makeDocument(QString(), QStringLiteral("T"));
        document->setFieldValue(DocumentEnums::AuthorsField,
                                QList<QStringList> {{"Ana", "Lopes"}, {"Okafor"}});
        document->setFieldValue(DocumentEnums::VolumeField, QStringLiteral("4"));
        QCOMPARE(CitationCluster::temporaryDocumentString(document),
                 QStringLiteral("T;Ana, Lopes;Okafor;0;;4;"));
    }
};

CORVANTA_TEST_CLASS(CitationClusterTest)
#include "tst_CitationCluster.moc"
