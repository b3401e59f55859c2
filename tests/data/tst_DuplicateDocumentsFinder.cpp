/*
 * Drives a DuplicateDocumentsFinder from outside: documents are built, tokenised under a numbered
 * search, clustered, and the reported uuid groups compared with expected lists of document
 * indices. Tokenising and clustering run on other threads, so the two helpers tokenizeForSearch()
 * and findFinderGroups() wait on signals, and have to be called in that order for one search.
 * Smaller tests go below that level, to the token collection, the similarity scores and the check
 * on identifiers. The rest cover the life of a search: reuse of its number, records held by two
 * searches at once, signal delivery across threads, and destruction while work is queued.
 */
#include "common/TestRegistry.h"
#include "data/DuplicateDocumentsFinder.h"
#include "data/Group.h"
#include "data/TestLibraryStore.h"
#include "data/search/SearchEngineDuplicateFinder.h"
#include "shared/utils/MathUtils.h"

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTranslator>
#include <QtTest>

#include <memory>

namespace {

using Indices = QList<int>;
using Groups = QList<Indices>;
// Field values of one document. A type of its own in the test tables: the
// bare hash is declared a meta type elsewhere in this test area.
struct FinderFields
{
    // Q_DECLARE_METATYPE needs a public default constructor, so this one has to stay beside the
    // list constructor. It also serves rows that set no field at all.
    FinderFields() = default;
    FinderFields(std::initializer_list<std::pair<DocumentEnums::Field, QVariant>> list)
        : values(list)
    { }
    // Lets a test row be passed straight to FinderLibrary::add(), which takes the bare hash.
    operator QHash<DocumentEnums::Field, QVariant>() const { return values; }
    QHash<DocumentEnums::Field, QVariant> values;
};

// Translates the placeholder title as a translation file would.
class FinderPlaceholderTranslator : public QTranslator
{
public:
    // Qt asks for a context and a source text together, so both must match before the title is
    // replaced. The null string for anything else means "no translation here", and Qt goes on to
    // the next translator or the source text.
    QString translate(const char *context, const char *sourceText, const char *, int) const override
    {
        if (qstrcmp(context, "QObject") == 0 && qstrcmp(sourceText, "No Title") == 0)
            return QStringLiteral("Sans titre");
        return QString();
    }
    // A QTranslator without a loaded file counts as empty, and installTranslator() returns false
    // for an empty one. Without this override the QVERIFY around the installation would fail,
    // although translate() works.
    bool isEmpty() const override { return false; }
};

// Documents of a real library store.
struct FinderLibrary
{
    TestLibraryStore library;

    // Sets the given fields on a new document, puts it into the library's group with id 0 and
    // returns what the library finds under its uuid. Tests therefore work with the document the
    // library serves, not with the pointer made here. An empty hash is allowed and leaves the
    // document with its default values, among them the placeholder title.
    Document::Pointer add(const QHash<DocumentEnums::Field, QVariant> &fields)
    {
        const Document::Pointer document = Document::create();
        for (auto it = fields.cbegin(); it != fields.cend(); ++it)
            document->setFieldValue(it.key(), it.value());
        library->groupFromId(0)->addDocuments({document});
        return library->documentFromUuid(finderUuid(document));
    }

    Document::Pointer titled(const QString &title)
    {
        return add({{DocumentEnums::TitleField, title}});
    }

    // Static, so that code without a library at hand can also turn documents into the uuids the
    // finder reports.
    static QString finderUuid(const Document::Pointer &document)
    {
        return document->fieldValue<QString>(DocumentEnums::UuidField);
    }
};

// Makes count documents that belong to no library, with titles that differ in one number only,
// such as "Batch record number 0 about things". The prefix goes in by the first arg() call and the
// number by the second, so a prefix must not hold a place marker such as %2 itself.
QList<Document::Pointer> generatedFinderDocuments(int count, const QString &prefix)
{
    QList<Document::Pointer> documents;
    documents.reserve(count);
    for (int i = 0; i < count; ++i) {
        const Document::Pointer document = Document::create();
        document->setFieldValue(
                DocumentEnums::TitleField,
                QStringLiteral("%1 record number %2 about things").arg(prefix).arg(i));
        documents.append(document);
    }
    return documents;
}

// Adds the documents to the search and waits until all are tokenised and
// every batch's end has arrived: the progress counts on the worker, so it can
// be complete while the last batch's end is still on its way, and a spy made
// afterwards would see it.
bool tokenizeForSearch(DuplicateDocumentsFinder &finder, int searchId,
                       const QList<Document::Pointer> &documents)
{
    // The spy has to exist before addDocuments(), or a quick first batch could finish unseen and
    // the loop below would run into its timeout.
    QSignalSpy finished(&finder, &DuplicateDocumentsFinder::addDocumentsFinished);
    finder.addDocuments(searchId, documents);
    // Counts documents, not signals, because a long list is split into several batches. The spy
    // hears every search of the finder, so the sum is only right while no batch of an earlier call
    // is still under way.
    const auto arrived = [&finished] {
        int count = 0;
        for (const QList<QVariant> &batch : qAsConst(finished))
            count += batch.at(0).value<QList<Document::Pointer>>().size();
        return count;
    };
    QElapsedTimer timer;
    timer.start();
    // The progress pair is documents done and documents expected. Both conditions are needed:
    // equal progress says the worker is through, the arrived count says its signals are in. An
    // empty list passes at once if the search has nothing else pending, since 0 is not less than
    // 0.
    while (finder.addDocumentsProgress(searchId).first
                   != finder.addDocumentsProgress(searchId).second
           || arrived() < documents.size()) {
        if (timer.hasExpired(TestTime::scaled(20000)))
            return false;
        // Runs the event loop, which signals handed over from the worker need in order to arrive.
        // It returns early on a new batch and otherwise after 100 ms, so that progress and timeout
        // are looked at again.
        finished.wait(100);
    }
    return true;
}

// The groups reported for the search, as the documents' indices, each
// sorted, the list sorted.
Groups findFinderGroups(DuplicateDocumentsFinder &finder, int searchId,
                        const QList<Document::Pointer> &documents,
                        const QList<QString> &restrictTo = {})
{
    // Made before the search starts, for the same reason as in tokenizeForSearch(). Only the first
    // result is read further down, so a call covers one run of findDuplicates(). An empty
    // restrictTo means no restriction. On a timeout the answer is {{-1}}, and on a result for
    // another search {{-2}}; expected groups hold indices from 0 up, so neither can pass for a
    // real answer.
    QSignalSpy results(&finder, &DuplicateDocumentsFinder::findDuplicatesResults);
    finder.findDuplicates(searchId, restrictTo);
    // The spy records on the pool thread: the signal may be in before wait().
    if (!TestTime::waitFor([&results] { return !results.isEmpty(); }, 20000))
        return {{-1}};
    QStringList uuids;
    for (const Document::Pointer &document : documents)
        uuids.append(FinderLibrary::finderUuid(document));
    Groups groups;
    if (results.first().at(0).toInt() != searchId)
        return {{-2}};
    for (const QList<QString> &group : results.first().at(1).value<QList<QList<QString>>>()) {
        Indices indices;
        // A uuid that is not among the given documents becomes index -1, so a stranger in a group
        // makes the comparison fail instead of going unnoticed.
        for (const QString &uuid : group)
            indices.append(uuids.indexOf(uuid));
        // Clusters and their members come out of hashes and sets, whose order is not fixed.
        // Sorting inside each group first and then the list of groups gives one form for equal
        // results: {5, 4} and {3, 2} become {{2, 3}, {4, 5}}.
        std::sort(indices.begin(), indices.end());
        groups.append(indices);
    }
    std::sort(groups.begin(), groups.end());
    return groups;
}

// The texts behind a set of token ids, in ascending order of id. A collection numbers new tokens
// upwards, so for a fresh collection this is the order in which the text produced them, which the
// set itself does not keep. With a collection used before, an older token would come first
// wherever it stands in the text.
QStringList tokenTexts(const DuplicateDocumentsFinder::TokensCollection &collection,
                       const QSet<unsigned int> &ids)
{
    QList<unsigned int> sorted(ids.cbegin(), ids.cend());
    std::sort(sorted.begin(), sorted.end());
    QStringList texts;
    for (const unsigned int id : sorted)
        texts.append(collection.token(id));
    return texts;
}

// Eight distinct words; consecutive windows of them overlap by six word pairs.
const QStringList finderChainWords {"amber", "basil",  "cedar",  "dune", "ember",
                                    "fable", "garnet", "harbor", "iris", "jasper"};

// Eight words starting at the given position of the ten, so first may run from 0 to 2; beyond that
// mid() returns fewer words. Eight words give seven pairs. Titles 0 and 1 share six of eight
// pairs, 0.75, and so do 1 and 2, while 0 and 2 share only five of nine, about 0.56. The
// clustering tests depend on a threshold between these two scores.
QString finderChainTitle(int first)
{
    return finderChainWords.mid(first, 8).join(QLatin1Char(' '));
}

} // namespace

// Has to stand at global scope and before the first addColumn<FinderFields>() or QFETCH of the
// type. Declaring the element type is enough for Qt to accept QList<FinderFields> as a column as
// well.
Q_DECLARE_METATYPE(FinderFields)

class DuplicateDocumentsFinderTest : public QObject
{
    Q_OBJECT

private slots:
    // QtTest runs this once before the other tests, so the Document class is set up before any of
    // them creates a document.
    void initTestCase() { Document::initClass(); }

    void tokensOfAText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("wordsPerToken");
        QTest::addColumn<QStringList>("tokens"); // in the order produced

        // With two words per token each word is joined to its neighbour in lower case and without
        // punctuation, so six words give five tokens. Short words such as "of" and "a" take part
        // here, because the text is short; the nine-word row further down loses them.
        QTest::newRow("word pairs")
                << "The Structure of DNA: a Review" << 2
                << QStringList {"thestructure", "structureof", "ofdna", "dnaa", "areview"};
        QTest::newRow("eight words, seven short")
                << "In a of an at on to Transcription" << 2 << QStringList();
        QTest::newRow("one word") << "Mind" << 2 << QStringList {"mind"};
        // Ids are kept in a set, which would swallow repeated runs. A repeat therefore gets a
        // suffix: the second "redfox" becomes "redfox~0" and the third "redfox~1". The five pairs
        // of this text stay five different tokens, and a text with more repeats differs from one
        // with fewer.
        QTest::newRow("run met three times")
                << "red fox red fox red fox" << 2
                << QStringList {"redfox", "foxred", "redfox~0", "foxred~0", "redfox~1"};
        // A hyphen is taken out and the parts close up to one word, while the slash in the next
        // row splits the text into two words. Moving a character from one kind to the other
        // changes which spellings can match.
        QTest::newRow("removed character") << "co-operation" << 1 << QStringList {"cooperation"};
        QTest::newRow("separator character") << "data/base" << 1 << QStringList {"data", "base"};
        QTest::newRow("only separators") << ": ; ." << 1 << QStringList();
        QTest::newRow("nine words lose stop words") << "the cat and the dog are in the house" << 1
                                                    << QStringList {"cat", "dog", "house"};
    }

    void tokensOfAText()
    {
        QFETCH(QString, text);
        QFETCH(int, wordsPerToken);
        QFETCH(QStringList, tokens);
        DuplicateDocumentsFinder::SearchParameters parameters;
        DuplicateDocumentsFinder::TokensCollection collection(parameters);
        const QSet<unsigned int> ids
                = collection.addTokens(QStringLiteral("{u1}"), text, wordsPerToken);
        QCOMPARE(tokenTexts(collection, ids), tokens);
        // The collection also leads back from a token to the documents that contain it, here to
        // the single id the text was added under.
        for (const unsigned int id : ids)
            QCOMPARE(collection.getIdsFromTokenId(id), QSet<QString> {"{u1}"});
    }

    // Equality of the returned id sets means that two spellings ended in the same token, and the
    // reverse lookup then names both documents. The collection works on the caller's parameters
    // object, so parameters has to be declared before it and outlive it.
    void spellingsShareOneToken()
    {
        DuplicateDocumentsFinder::SearchParameters parameters;
        DuplicateDocumentsFinder::TokensCollection collection(parameters);
        const QSet<unsigned int> first = collection.addTokens("{a}", "co-operation", 1);
        const QSet<unsigned int> second = collection.addTokens("{b}", "Cooperation", 1);
        QCOMPARE(first, second);
        QCOMPARE(collection.getIdsFromTokenId(*first.cbegin()), (QSet<QString> {"{a}", "{b}"}));
        // The collection reads the parameters at every call.
        parameters.replacements.append({QStringLiteral("colour"), QStringLiteral("color")});
        // The replacement was added after the collection was built, yet "colour" and "color"
        // already give the same token here.
        QCOMPARE(collection.addTokens("{c}", "colour", 1), collection.addTokens("{d}", "color", 1));
        // The count is far above the few tokens added so far, so it cannot be read as the number
        // of distinct tokens. After reset() it is 0, and numbering starts again: the single pair
        // "freshstart" gets id 0.
        QVERIFY(collection.tokensCount() >= 512);
        collection.reset();
        QCOMPARE(collection.tokensCount(), 0);
        QCOMPARE(collection.addTokens("{e}", "fresh start", 2).values(), QList<unsigned int> {0});
    }

    void placeholderTitleGivesNoTokens_data()
    {
        QTest::addColumn<bool>("translated");
        QTest::newRow("untranslated") << false;
        QTest::newRow("translated") << true;
    }

    // Two documents without a title both carry the placeholder, so their titles are equal as text.
    // Taken as real titles they would score 1.0 and form a group; expected are a score of 0 and no
    // group. The translated row shows that the placeholder must be recognised in the language of
    // the running application, not just in its source text.
    void placeholderTitleGivesNoTokens()
    {
        QFETCH(bool, translated);
        FinderPlaceholderTranslator translator;
        if (translated)
            QVERIFY(QCoreApplication::installTranslator(&translator));
        // A guard, not an owner: the deleter takes the translator out of the application and does
        // not free it, since it lives on the stack. QCOMPARE and QVERIFY return from the test when
        // they fail, and the guard still runs then, so later tests do not meet "Sans titre". It is
        // declared after the translator and so goes before it.
        const std::unique_ptr<FinderPlaceholderTranslator, void (*)(FinderPlaceholderTranslator *)>
                uninstall(&translator, [](FinderPlaceholderTranslator *installed) {
                    // In the untranslated row the translator was never installed; Qt then only
                    // returns false.
                    QCoreApplication::removeTranslator(installed);
                });
        FinderLibrary library;
        const Document::Pointer first = library.add({});
        const Document::Pointer second = library.add({});
        QCOMPARE(first->fieldValue<QString>(DocumentEnums::TitleField),
                 translated ? QStringLiteral("Sans titre") : QStringLiteral("No Title"));

        std::unique_ptr<DuplicateDocumentsFinder> finder(DuplicateDocumentsFinder::buildDefault());
        QCOMPARE(finder->similarity(first, {second}), QList<float> {0.0f});
        const int searchId = finder->newSearch();
        QVERIFY(tokenizeForSearch(*finder, searchId, {first, second}));
        QCOMPARE(findFinderGroups(*finder, searchId, {first, second}), Groups());
    }

    void fieldSimilarityOfTokenSets_data()
    {
        QTest::addColumn<QList<unsigned int>>("a");
        QTest::addColumn<QList<unsigned int>>("b");
        QTest::addColumn<float>("similarity");
        // The measure is shared tokens over tokens in either set: {1, 2, 3} and {2, 3, 4} share
        // two of four, which is 0.5.
        QTest::newRow("half shared")
                << QList<unsigned int> {1, 2, 3} << QList<unsigned int> {2, 3, 4} << 0.5f;
        QTest::newRow("equal") << QList<unsigned int> {7, 8} << QList<unsigned int> {8, 7} << 1.0f;
        QTest::newRow("one empty") << QList<unsigned int> {1} << QList<unsigned int>() << 0.0f;
        QTest::newRow("both empty") << QList<unsigned int>() << QList<unsigned int>() << 0.0f;
    }

    void fieldSimilarityOfTokenSets()
    {
        QFETCH(QList<unsigned int>, a);
        QFETCH(QList<unsigned int>, b);
        QFETCH(float, similarity);
        FinderLibrary library;
        DuplicateDocumentsFinder::TokenizedDocument first(library.titled("A"));
        DuplicateDocumentsFinder::TokenizedDocument second(library.titled("B"));
        // The token sets are put in by hand, so the titles "A" and "B" have no part in the
        // expected values. Comparing in both directions afterwards shows that the measure does not
        // depend on the order of its arguments.
        first.tokens.insert(DocumentEnums::TitleField, QSet<unsigned int>(a.cbegin(), a.cend()));
        second.tokens.insert(DocumentEnums::TitleField, QSet<unsigned int>(b.cbegin(), b.cend()));
        QCOMPARE(
                DuplicateDocumentsFinder::fieldSimilarity(first, second, DocumentEnums::TitleField),
                similarity);
        QCOMPARE(
                DuplicateDocumentsFinder::fieldSimilarity(second, first, DocumentEnums::TitleField),
                similarity);
        // Two empty sets are alike to Jaccard, but not to a field.
        QCOMPARE(MathUtils::jaccardSimilarity(QSet<int>(), QSet<int>()), 1.0);
    }

    // The expected scores are weighted means over the fields that both documents have, with
    // weights 0.3 for the title, 0.15 for the year and 0.35 for the authors. A field present on
    // one side only adds neither to the sum nor to the weight. With no common field nothing is
    // left to divide by, and the score is 0.
    void documentSimilarity_data()
    {
        QTest::addColumn<FinderFields>("a");
        QTest::addColumn<FinderFields>("b");
        QTest::addColumn<float>("similarity");

        // The authors field holds one list of name parts per person; here each person has a single
        // part.
        const auto people = [](const QStringList &names) {
            QList<QStringList> list;
            for (const QString &name : names)
                list.append(QStringList {name});
            return QVariant::fromValue(list);
        };
        QTest::newRow("no common field")
                << FinderFields {{DocumentEnums::YearField, 2001}}
                << FinderFields {{DocumentEnums::PublicationField, "Journal of Things"}} << 0.0f;
        // The year stands only on the left and the publication only on the right, so the title
        // alone decides. Case and the final full stop do not count, which leaves a full 1.0.
        QTest::newRow("equal titles alone")
                << FinderFields {{DocumentEnums::TitleField, "Growth of river deltas"},
                                 {DocumentEnums::YearField, 2001}}
                << FinderFields {{DocumentEnums::TitleField, "Growth of River Deltas."},
                                 {DocumentEnums::PublicationField, "Journal of Things"}}
                << 1.0f;
        // Four of five authors are shared, which gives 0.8 for that field. The sum is 0.3 + 0.15 +
        // 0.28 = 0.73, over a weight of 0.8, so 0.9125.
        QTest::newRow("title, year and most authors")
                << FinderFields {{DocumentEnums::TitleField, "Growth of river deltas"},
                                 {DocumentEnums::YearField, 2001},
                                 {DocumentEnums::AuthorsField,
                                  people({"Ames", "Berg", "Cole", "Dunn", "Eddy"})}}
                << FinderFields {{DocumentEnums::TitleField, "Growth of river deltas"},
                                 {DocumentEnums::YearField, 2001},
                                 {DocumentEnums::AuthorsField,
                                  people({"Ames", "Berg", "Cole", "Dunn"})}}
                << (0.3f + 0.15f + 0.35f * 0.8f) / (0.3f + 0.15f + 0.35f);
        // Both sides have a year, so its weight counts although the values differ: 0.3 over 0.45,
        // about 0.67. Leaving the year out on one side would give 1.0 instead.
        QTest::newRow("years differ")
                << FinderFields {{DocumentEnums::TitleField, "Growth of river deltas"},
                                 {DocumentEnums::YearField, 2001}}
                << FinderFields {{DocumentEnums::TitleField, "Growth of river deltas"},
                                 {DocumentEnums::YearField, 2002}}
                << 0.3f / (0.3f + 0.15f);
    }

    void documentSimilarity()
    {
        QFETCH(FinderFields, a);
        QFETCH(FinderFields, b);
        QFETCH(float, similarity);
        FinderLibrary library;
        const Document::Pointer first = library.add(a);
        const Document::Pointer second = library.add(b);
        std::unique_ptr<DuplicateDocumentsFinder> finder(DuplicateDocumentsFinder::buildDefault());
        // The scores come back in the order of the second argument. The document is also compared
        // with itself, which has to give 1.0 whatever fields the row sets.
        const QList<float> scores = finder->similarity(first, {second, first});
        QCOMPARE(scores.size(), 2);
        // A small tolerance, since the finder may add up the floats in another order than the
        // expression in the table.
        QVERIFY2(qAbs(scores.at(0) - similarity) < 1e-5f,
                 qPrintable(QString::number(scores.at(0))));
        QCOMPARE(scores.at(1), 1.0f);
        // One row is also held against a plain number, so a change of the weights shows up even if
        // the expression in the table were changed along with them.
        if (QByteArray(QTest::currentDataTag()) == "title, year and most authors")
            QVERIFY(qAbs(scores.at(0) - 0.91f) < 0.005f);
    }

    // A record without a document scores -1, and so does a uuid the finder cannot resolve. Callers
    // can tell this from 0, which stands for two real documents with nothing in common.
    // uniqueIdDiscard() answers false here, so a missing document is no ground to rule a pair out.
    void recordWithoutDocumentScoresMinusOne()
    {
        FinderLibrary library;
        std::unique_ptr<DuplicateDocumentsFinder> finder(DuplicateDocumentsFinder::buildDefault());
        const DuplicateDocumentsFinder::TokenizedDocument empty;
        const DuplicateDocumentsFinder::TokenizedDocument real(library.titled("Some title"));
        QCOMPARE(finder->similarity(empty, real), -1.0f);
        QCOMPARE(finder->similarity(real, empty), -1.0f);
        QCOMPARE(finder->similarity(FinderLibrary::finderUuid(real.source()), {"{missing}"}),
                 QList<float> {-1.0f});
        QVERIFY(!finder->uniqueIdDiscard(empty, real));
    }

    // The first row is the one to remember: the DOIs are equal, but an ISBN on one side only is
    // enough to discard the pair. Without the ISBN the same pair is kept. Two documents with no
    // identifier at all are kept too, as nothing speaks against them.
    void uniqueIdDiscard_data()
    {
        QTest::addColumn<FinderFields>("a");
        QTest::addColumn<FinderFields>("b");
        QTest::addColumn<bool>("discard");
        const QString doi = QStringLiteral("10.1000/xyz");
        QTest::newRow("equal DOIs, one ISBN")
                << FinderFields {{DocumentEnums::DoiField, doi},
                                 {DocumentEnums::IsbnField, "978-3-16-148410-0"}}
                << FinderFields {{DocumentEnums::DoiField, doi}} << true;
        QTest::newRow("equal DOIs") << FinderFields {{DocumentEnums::DoiField, doi}}
                                    << FinderFields {{DocumentEnums::DoiField, doi}} << false;
        QTest::newRow("PMIDs differ") << FinderFields {{DocumentEnums::PmidField, 123}}
                                      << FinderFields {{DocumentEnums::PmidField, 124}} << true;
        QTest::newRow("no identifiers") << FinderFields() << FinderFields() << false;
    }

    void uniqueIdDiscard()
    {
        QFETCH(FinderFields, a);
        QFETCH(FinderFields, b);
        QFETCH(bool, discard);
        FinderLibrary library;
        std::unique_ptr<DuplicateDocumentsFinder> finder(DuplicateDocumentsFinder::buildDefault());
        const DuplicateDocumentsFinder::TokenizedDocument first(library.add(a));
        const DuplicateDocumentsFinder::TokenizedDocument second(library.add(b));
        QCOMPARE(finder->uniqueIdDiscard(first, second), discard);
        QCOMPARE(finder->uniqueIdDiscard(second, first), discard);
    }

    // Parts, volumes and numbered reports of one year by the same authors
    // look alike in all else: both the import's check and the finder's
    // clusters keep them apart, and still take two records of one work for
    // one where a value is only missing on one side or written another way.
    void seriesOfOneYearStayApart_data()
    {
        QTest::addColumn<FinderFields>("a");
        QTest::addColumn<FinderFields>("b");
        QTest::addColumn<bool>("sameWork");
        const QList<QStringList> authors {{"Ines", "Varga"}, {"Tomas", "Holm"}};
        // Gives each entry the same year and authors, so the title and the extra fields alone
        // decide whether two entries are one work. An extra field replaces a common one of the
        // same name. The authors are captured by reference, so the lambda is usable only within
        // this function.
        const auto entry
                = [&authors](const QString &title,
                             std::initializer_list<std::pair<DocumentEnums::Field, QVariant>> more
                             = {}) {
                      FinderFields fields {
                              {DocumentEnums::TitleField, title},
                              {DocumentEnums::YearField, 2019},
                              {DocumentEnums::AuthorsField, QVariant::fromValue(authors)}};
                      for (const auto &field : more)
                          fields.values.insert(field.first, field.second);
                      return fields;
                  };
        const auto numbered = [](const QString &number) {
            return QStringLiteral("Selection bib import %1 on mycorrhizal networks in dry pine "
                                  "forests")
                    .arg(number);
        };
        const QString title = numbered(QStringLiteral("01"));
        QTest::newRow("numbers in the titles differ")
                << entry(title) << entry(numbered(QStringLiteral("02"))) << false;
        // Numbers are compared by value, so a leading zero makes no difference, while 01 and 02 in
        // the row above keep two entries apart.
        QTest::newRow("01 and 1 in the titles") << entry(title) << entry(numbered("1")) << true;
        QTest::newRow("a title without its number")
                << entry(title)
                << entry(QStringLiteral("Selection bib import on mycorrhizal networks in dry "
                                        "pine forests"))
                << true;
        // Roman numerals count as numbers as well: the titles differ in a single letter and still
        // name two parts.
        QTest::newRow("Part II and Part III")
                << entry(QStringLiteral("Root growth of pine under drought, Part II"))
                << entry(QStringLiteral("Root growth of pine under drought, Part III")) << false;
        const QString plain = QStringLiteral("Mycorrhizal networks in dry pine forests");
        QTest::newRow("volumes differ")
                << entry(plain, {{DocumentEnums::VolumeField, "01"}})
                << entry(plain, {{DocumentEnums::VolumeField, "02"}}) << false;
        QTest::newRow("volume written two ways")
                << entry(plain, {{DocumentEnums::VolumeField, "Vol. 3"}})
                << entry(plain, {{DocumentEnums::VolumeField, "3"}}) << true;
        QTest::newRow("volume on one side only")
                << entry(plain, {{DocumentEnums::VolumeField, "3"}}) << entry(plain) << true;
        QTest::newRow("issues differ") << entry(plain, {{DocumentEnums::IssueField, "4"}})
                                       << entry(plain, {{DocumentEnums::IssueField, "5"}}) << false;
        QTest::newRow("pages differ")
                << entry(plain, {{DocumentEnums::PagesField, "1-10"}})
                << entry(plain, {{DocumentEnums::PagesField, "11-20"}}) << false;
        // The escape takes exactly four hex digits, so the text reads 1, an en dash, 10. Neither
        // the dash nor the "pp." in front may make the page ranges differ.
        QTest::newRow("pages written two ways")
                << entry(plain, {{DocumentEnums::PagesField, "pp. 1-10"}})
                << entry(plain, {{DocumentEnums::PagesField, QStringLiteral("1\u201310")}}) << true;
        // A shortened last page takes its missing leading digits from the first page: 123-45 means
        // 123-145.
        QTest::newRow("pages shortened")
                << entry(plain, {{DocumentEnums::PagesField, "123-45"}})
                << entry(plain, {{DocumentEnums::PagesField, "123-145"}}) << true;
        QTest::newRow("DOIs differ")
                << entry(plain, {{DocumentEnums::DoiField, "10.1000/a1"}})
                << entry(plain, {{DocumentEnums::DoiField, "10.1000/a2"}}) << false;
        // DOIs are compared without regard to case and without the resolver address in front.
        QTest::newRow("DOI in two cases")
                << entry(plain, {{DocumentEnums::DoiField, "10.1000/ABC"}})
                << entry(plain, {{DocumentEnums::DoiField, "https://doi.org/10.1000/abc"}}) << true;
        QTest::newRow("ISBNs differ")
                << entry(plain, {{DocumentEnums::IsbnField, "978-0-306-40615-7"}})
                << entry(plain, {{DocumentEnums::IsbnField, "978-0-306-40616-4"}}) << false;
        // The ISBN-13 of an older book is 978 followed by the first nine digits of its ISBN-10 and
        // a new check digit. Here both hold 030640615, and only the check digits 2 and 7 differ,
        // so the last digit must not be compared across the two forms.
        QTest::newRow("ISBN-10 and ISBN-13 of one book")
                << entry(plain, {{DocumentEnums::IsbnField, "0-306-40615-2"}})
                << entry(plain, {{DocumentEnums::IsbnField, "978-0-306-40615-7"}}) << true;
    }

    // A record that lacks the number joins one part of the series at most:
    // through it, two parts would still be taken for one work.
    void aRecordWithoutTheNumberJoinsNoSeries()
    {
        FinderLibrary library;
        const QList<QStringList> authors {{"Ines", "Varga"}, {"Tomas", "Holm"}};
        QList<Document::Pointer> documents;
        // The trailing blank is part of the number, so the title without one has no double space.
        // The middle document, index 1, is the one that matches both neighbours.
        for (const QString &number : {QStringLiteral("01 "), QString(), QStringLiteral("02 ")}) {
            documents.append(library.add(
                    {{DocumentEnums::TitleField,
                      QStringLiteral("Selection bib import %1on mycorrhizal networks in dry pine "
                                     "forests")
                              .arg(number)},
                     {DocumentEnums::YearField, 2019},
                     {DocumentEnums::AuthorsField, QVariant::fromValue(authors)}}));
        }
        std::unique_ptr<DuplicateDocumentsFinder> finder(DuplicateDocumentsFinder::buildDefault());
        const int searchId = finder->newSearch();
        QVERIFY(tokenizeForSearch(*finder, searchId, documents));
        const Groups groups = findFinderGroups(*finder, searchId, documents);
        // Either neighbour may get the middle document, since the order of joining is not laid
        // down. What must not come out is {{0, 1, 2}}, where the links through index 1 would join
        // 01 and 02. value(0) gives an empty list when there are no groups, so the message can be
        // built in that case too.
        QVERIFY2(groups == Groups({{0, 1}}) || groups == Groups({{1, 2}}),
                 qPrintable(QStringLiteral("%1 groups, the first of %2")
                                    .arg(groups.size())
                                    .arg(groups.value(0).size())));
    }

    // Each pair goes through two separate routes that have to agree: the pairwise score of
    // SearchEngineDuplicateFinder, in both directions, and a complete search with the finder. The
    // score has to be exactly 1 or 0 for these rows, with nothing in between.
    void seriesOfOneYearStayApart()
    {
        QFETCH(FinderFields, a);
        QFETCH(FinderFields, b);
        QFETCH(bool, sameWork);
        FinderLibrary library;
        const Document::Pointer first = library.add(a);
        const Document::Pointer second = library.add(b);
        const double expected = sameWork ? 1.0 : 0.0;
        QCOMPARE(SearchEngineDuplicateFinder::similarity(first, second), expected);
        QCOMPARE(SearchEngineDuplicateFinder::similarity(second, first), expected);

        std::unique_ptr<DuplicateDocumentsFinder> finder(DuplicateDocumentsFinder::buildDefault());
        const int searchId = finder->newSearch();
        QVERIFY(tokenizeForSearch(*finder, searchId, {first, second}));
        const Groups expectedGroups = sameWork ? Groups {{0, 1}} : Groups();
        QCOMPARE(findFinderGroups(*finder, searchId, {first, second}), expectedGroups);
    }

    void clusters_data()
    {
        QTest::addColumn<QStringList>("titles");
        QTest::addColumn<Indices>("searched");
        QTest::addColumn<Indices>("otherSearch"); // tokenised for another open search
        QTest::addColumn<Indices>("restrictTo");
        QTest::addColumn<Groups>("groups");

        const QString rivers = QStringLiteral("Growth of river deltas");
        const QString moths = QStringLiteral("Night flight of moths");
        const QString owls = QStringLiteral("Owls of the northern forest");
        QTest::newRow("identical titles")
                << QStringList {rivers, rivers, moths} << Indices {0, 1, 2} << Indices()
                << Indices() << Groups {{0, 1}};
        // The twin is known to the finder, but through another open search only. Records are
        // shared between searches while results are not, so this search must not report it.
        QTest::newRow("search holds one of the two")
                << QStringList {rivers, rivers, moths} << Indices {0, 2} << Indices {1} << Indices()
                << Groups();
        QTest::newRow("one-word titles")
                << QStringList {"Mind", "mind", "Matter"} << Indices {0, 1, 2} << Indices()
                << Indices() << Groups {{0, 1}};
        // Documents 0 and 2 are too unlike to be linked directly, yet they end in one group
        // through document 1. The next row leaves the middle document out, and the group falls
        // apart.
        QTest::newRow("chain of three")
                << QStringList {finderChainTitle(0), finderChainTitle(1), finderChainTitle(2)}
                << Indices {0, 1, 2} << Indices() << Indices() << Groups {{0, 1, 2}};
        QTest::newRow("chain without its middle")
                << QStringList {finderChainTitle(0), finderChainTitle(1), finderChainTitle(2)}
                << Indices {0, 2} << Indices() << Indices() << Groups();
        // The restriction picks groups, it does not trim them: documents 3 and 4 bring in {2, 3}
        // and {4, 5} whole, and {0, 1} is left out because neither of its members is named.
        QTest::newRow("restricted") << QStringList {rivers, rivers, moths, moths, owls, owls}
                                    << Indices {0, 1, 2, 3, 4, 5} << Indices() << Indices {3, 4}
                                    << Groups {{2, 3}, {4, 5}};
        QTest::newRow("restricted to an unmatched document")
                << QStringList {rivers, rivers, moths} << Indices {0, 1, 2} << Indices()
                << Indices {2} << Groups();
    }

    void clusters()
    {
        QFETCH(QStringList, titles);
        QFETCH(Indices, searched);
        QFETCH(Indices, otherSearch);
        QFETCH(Indices, restrictTo);
        QFETCH(Groups, groups);
        FinderLibrary library;
        QList<Document::Pointer> documents;
        for (const QString &title : titles)
            documents.append(library.titled(title));
        const auto pick = [&documents](const Indices &indices) {
            QList<Document::Pointer> picked;
            for (const int index : indices)
                picked.append(documents.at(index));
            return picked;
        };

        std::unique_ptr<DuplicateDocumentsFinder> finder(DuplicateDocumentsFinder::buildDefault());
        // Opened in every row, even when it stays empty, so the search under test never has number
        // 0 and a mix-up of the two would show.
        const int other = finder->newSearch();
        if (!otherSearch.isEmpty())
            QVERIFY(tokenizeForSearch(*finder, other, pick(otherSearch)));
        const int searchId = finder->newSearch();
        QVERIFY(tokenizeForSearch(*finder, searchId, pick(searched)));
        QList<QString> restricted;
        for (const Document::Pointer &document : pick(restrictTo))
            restricted.append(FinderLibrary::finderUuid(document));
        // All documents are passed, not just the searched ones, so a document reported from the
        // other search appears under its own index in the failure message.
        QCOMPARE(findFinderGroups(*finder, searchId, documents, restricted), groups);
        // Every cluster has at least two members, named after one of them.
        const QHash<QString, QSet<QString>> clusters = finder->clusters();
        for (auto it = clusters.cbegin(); it != clusters.cend(); ++it) {
            QVERIFY(it.value().size() >= 2);
            QVERIFY(it.value().contains(it.key()));
        }
    }

    // Documents that share an identifier are offered as duplicates, also
    // when nothing else of them matches: a PDF whose title was not found but
    // whose DOI was, beside the BibTeX record of the same work.
    void sharedIdentifiers_data()
    {
        QTest::addColumn<QList<FinderFields>>("documents");
        QTest::addColumn<Groups>("groups");
        const FinderFields bibtex {{DocumentEnums::TitleField,
                                    QStringLiteral("Temperature sensitivity of soil carbon")},
                                   {DocumentEnums::AuthorsField,
                                    QVariant::fromValue(QList<QStringList> {
                                            {"Eric", "A.", "Davidson"}})},
                                   {DocumentEnums::YearField, 2006},
                                   {DocumentEnums::CitationKeyField, QStringLiteral("Davidson2006")},
                                   {DocumentEnums::DoiField, QStringLiteral("10.1038/nature04514")}};
        QTest::newRow("untitled PDF and BibTeX record")
                << QList<FinderFields> {bibtex,
                                        {{DocumentEnums::DoiField,
                                          QStringLiteral("10.1038/nature04514")}}}
                << Groups {{0, 1}};
        // The title is set to the placeholder text itself, and the DOI has a leading blank and
        // capitals. The blank and the case must not matter, and the shared DOI has to be enough to
        // link the two.
        QTest::newRow("placeholder title, DOI in capitals")
                << QList<FinderFields> {{{DocumentEnums::TitleField, QStringLiteral("No Title")},
                                         {DocumentEnums::DoiField,
                                          QStringLiteral(" 10.1038/NATURE04514")}},
                                        bibtex}
                << Groups {{0, 1}};
        QTest::newRow("other title, same PMID")
                << QList<FinderFields> {{{DocumentEnums::TitleField, QStringLiteral("Soil carbon")},
                                         {DocumentEnums::PmidField,
                                          QVariant::fromValue<quint64>(16525463)}},
                                        {{DocumentEnums::TitleField,
                                          QStringLiteral("Feedbacks to climate change")},
                                         {DocumentEnums::PmidField,
                                          QVariant::fromValue<quint64>(16525463)}}}
                << Groups {{0, 1}};
        // The second document has no arXiv id and stays out, so the group has a gap: {0, 2, 3}.
        // The three others have no title in common and are held together by the identifier alone.
        QTest::newRow("three with one arXiv id")
                << QList<FinderFields> {{{DocumentEnums::ArxivIdField, QStringLiteral("2101.00001")}},
                                        {{DocumentEnums::TitleField, QStringLiteral("Moths")}},
                                        {{DocumentEnums::ArxivIdField, QStringLiteral("2101.00001")}},
                                        {{DocumentEnums::ArxivIdField, QStringLiteral("2101.00001")},
                                         {DocumentEnums::TitleField, QStringLiteral("Owls")}}}
                << Groups {{0, 2, 3}};
        // Neither document has a title, so both show the placeholder. That must not link them once
        // their DOIs differ.
        QTest::newRow("different DOIs")
                << QList<FinderFields> {{{DocumentEnums::DoiField, QStringLiteral("10.1/a")}},
                                        {{DocumentEnums::DoiField, QStringLiteral("10.1/b")}}}
                << Groups();
    }

    void sharedIdentifiers()
    {
        QFETCH(QList<FinderFields>, documents);
        QFETCH(Groups, groups);
        FinderLibrary library;
        QList<Document::Pointer> added;
        for (const FinderFields &fields : documents)
            added.append(library.add(fields));
        std::unique_ptr<DuplicateDocumentsFinder> finder(DuplicateDocumentsFinder::buildDefault());
        const int searchId = finder->newSearch();
        QVERIFY(tokenizeForSearch(*finder, searchId, added));
        QCOMPARE(findFinderGroups(*finder, searchId, added), groups);
    }

    void higherThresholdReclustersTheKeptPairs()
    {
        FinderLibrary library;
        // Six of eight word pairs shared: 0.75.
        const QList<Document::Pointer> documents {library.titled(finderChainTitle(0)),
                                                  library.titled(finderChainTitle(1))};
        std::unique_ptr<DuplicateDocumentsFinder> finder(DuplicateDocumentsFinder::buildDefault());
        const int searchId = finder->newSearch();
        QVERIFY(tokenizeForSearch(*finder, searchId, documents));
        QCOMPARE(findFinderGroups(*finder, searchId, documents), (Groups {{0, 1}}));
        // A finished search leaves the clusters up to date; the change of threshold below is what
        // makes them stale again.
        QVERIFY(!finder->clustersNeedUpdate());

        DuplicateDocumentsFinder::SearchParameters parameters = finder->searchParameters();
        // The pair scores 0.75, so it drops out at 0.8 and comes back at 0.7. The documents are
        // not added again in between, so the finder has to work from what it already holds.
        parameters.clusterThreshold = 0.8f;
        finder->setSearchParameters(parameters);
        QVERIFY(finder->clustersNeedUpdate());
        QCOMPARE(findFinderGroups(*finder, searchId, documents), Groups());
        QVERIFY(finder->clusters().isEmpty());

        parameters.clusterThreshold = 0.7f;
        finder->setSearchParameters(parameters);
        QCOMPARE(findFinderGroups(*finder, searchId, documents), (Groups {{0, 1}}));
        // Nothing changed since: the clusters are reported as they are.
        QSignalSpy found(finder.get(), &DuplicateDocumentsFinder::duplicatesFound);
        QCOMPARE(findFinderGroups(*finder, searchId, documents), (Groups {{0, 1}}));
        // An unchanged repeat still reports through duplicatesFound exactly once. Receivers can
        // rely on an answer for every run, even if nothing was computed anew; the signal's first
        // argument is 1 for the one group.
        QCOMPARE(found.count(), 1);
        QCOMPARE(found.first().first().toInt(), 1);
    }

    // A document's record belongs to every search that added it. Deleting the first search must
    // not take the record from the second, whose progress stays at two of two and whose pair is
    // still found. The record goes only with the last search that holds it.
    void documentInTwoSearchesSurvivesTheDeletionOfOne()
    {
        FinderLibrary library;
        const Document::Pointer shared = library.titled("Growth of river deltas");
        const Document::Pointer twin = library.titled("Growth of river deltas");
        std::unique_ptr<DuplicateDocumentsFinder> finder(DuplicateDocumentsFinder::buildDefault());
        const int first = finder->newSearch();
        const int second = finder->newSearch();
        QVERIFY(tokenizeForSearch(*finder, first, {shared}));
        QVERIFY(tokenizeForSearch(*finder, second, {shared, twin}));
        finder->deleteSearch(first);
        QVERIFY(finder->indexed(FinderLibrary::finderUuid(shared)));
        QCOMPARE(finder->addDocumentsProgress(second), qMakePair(2, 2));
        QCOMPARE(findFinderGroups(*finder, second, {shared, twin}), (Groups {{0, 1}}));
        finder->deleteSearch(second);
        QVERIFY(!finder->indexed(FinderLibrary::finderUuid(shared)));
    }

    void deletingTheOnlySearchEmptiesTheFinder()
    {
        FinderLibrary library;
        const QList<Document::Pointer> documents {library.titled("Growth of river deltas"),
                                                  library.titled("Growth of river deltas")};
        std::unique_ptr<DuplicateDocumentsFinder> finder(DuplicateDocumentsFinder::buildDefault());
        const int searchId = finder->newSearch();
        QCOMPARE(searchId, 0);
        QVERIFY(tokenizeForSearch(*finder, searchId, documents));
        QCOMPARE(findFinderGroups(*finder, searchId, documents), (Groups {{0, 1}}));

        finder->deleteSearch(searchId);
        QVERIFY(finder->clusters().isEmpty());
        QVERIFY(!finder->indexed(FinderLibrary::finderUuid(documents.at(0))));
        QVERIFY(!finder->indexed(FinderLibrary::finderUuid(documents.at(1))));
        // search() may still be asked for a deleted number and then returns an inactive one. With
        // no search left, the finder has neither stale clusters nor a reason to keep updating.
        QVERIFY(!finder->search(searchId).active);
        QVERIFY(!finder->clustersNeedUpdate());
        QVERIFY(!finder->keepUpdating());

        // The old pair is gone with the links: one of the two alone finds
        // nothing, though it is the same document.
        QCOMPARE(finder->newSearch(), 0);
        QVERIFY(tokenizeForSearch(*finder, 0, {documents.at(0)}));
        // Both documents are passed although one was added, so a link left over from the deleted
        // search would show up as {{0, 1}}.
        QCOMPARE(findFinderGroups(*finder, 0, documents), Groups());
        QVERIFY(finder->clusters().isEmpty());
    }

    // With 0, 1 and 2 given out and 1 deleted, the next search fills the gap as 1 and the one
    // after it becomes 3. A number kept beyond deleteSearch() can therefore come to mean a
    // different search. keepUpdating() stays true in between, because 0 and 2 are still open.
    void deletedSearchNumbersAreReusedLowestFirst()
    {
        std::unique_ptr<DuplicateDocumentsFinder> finder(DuplicateDocumentsFinder::buildDefault());
        QCOMPARE(finder->newSearch(), 0);
        QCOMPARE(finder->newSearch(), 1);
        QCOMPARE(finder->newSearch(), 2);
        finder->deleteSearch(1);
        QVERIFY(finder->keepUpdating());
        QCOMPARE(finder->newSearch(), 1);
        QCOMPARE(finder->newSearch(), 3);
        QCOMPARE(finder->search(3).id, 3);
    }

    void emptyListQueuesNothing()
    {
        std::unique_ptr<DuplicateDocumentsFinder> finder(DuplicateDocumentsFinder::buildDefault());
        QSignalSpy started(finder.get(), &DuplicateDocumentsFinder::addDocumentsStarted);
        QSignalSpy finished(finder.get(), &DuplicateDocumentsFinder::addDocumentsFinished);
        const int searchId = finder->newSearch();
        // No batch may come of an empty list, so a caller that waits for addDocumentsFinished
        // after such a call gets no signal. The progress reads 0 of 0, which counts as complete.
        finder->addDocuments(searchId, {});
        QCOMPARE(finder->addDocumentsProgress(searchId), qMakePair(0, 0));
        QVERIFY(!finished.wait(300));
        QCOMPARE(started.count(), 0);
    }

    void documentsArriveInBatchesOfThreeHundred()
    {
        std::unique_ptr<DuplicateDocumentsFinder> finder(DuplicateDocumentsFinder::buildDefault());
        const QList<Document::Pointer> documents = generatedFinderDocuments(700, "Batch");
        QSignalSpy started(finder.get(), &DuplicateDocumentsFinder::addDocumentsStarted);
        QSignalSpy finished(finder.get(), &DuplicateDocumentsFinder::addDocumentsFinished);
        const int searchId = finder->newSearch();
        finder->addDocuments(searchId, documents);
        // The expected total is known as soon as addDocuments() returns, before the batches are
        // done.
        QCOMPARE(finder->addDocumentsProgress(searchId).second, 700);
        QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 3, 20000);
        QCOMPARE(finder->addDocumentsProgress(searchId), qMakePair(700, 700));
        QList<Document::Pointer> arrived;
        // 700 documents make batches of 300, 300 and 100. Each end must carry the same list as the
        // start with the same position, and the batches put together must give the input in its
        // order.
        for (int i = 0; i < 3; ++i) {
            const auto batch = finished.at(i).at(0).value<QList<Document::Pointer>>();
            QCOMPARE(batch.size(), i < 2 ? 300 : 100);
            QCOMPARE(started.at(i).at(0).value<QList<Document::Pointer>>(), batch);
            arrived.append(batch);
        }
        QCOMPARE(arrived, documents);
        QVERIFY(!finished.wait(200));
    }

    void tokenisedDocumentsStillPassAsABatch()
    {
        FinderLibrary library;
        const QList<Document::Pointer> documents {library.titled("Growth of river deltas"),
                                                  library.titled("Night flight of moths")};
        std::unique_ptr<DuplicateDocumentsFinder> finder(DuplicateDocumentsFinder::buildDefault());
        const int first = finder->newSearch();
        QVERIFY(tokenizeForSearch(*finder, first, documents));
        const int second = finder->newSearch();
        // tokenizeForSearch() returns only when the first search's batch ends are in, so what
        // these spies record comes from the second search alone.
        QSignalSpy started(finder.get(), &DuplicateDocumentsFinder::addDocumentsStarted);
        QSignalSpy finished(finder.get(), &DuplicateDocumentsFinder::addDocumentsFinished);
        // Already complete, before the batch has even passed.
        finder->addDocuments(second, documents);
        QCOMPARE(finder->addDocumentsProgress(second), qMakePair(2, 2));
        QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 1, 5000);
        QCOMPARE(started.count(), 1);
        QCOMPARE(finished.first().first().value<QList<Document::Pointer>>(), documents);
        // The second search holds its own count: both records outlive the first.
        finder->deleteSearch(first);
        for (const Document::Pointer &document : documents)
            QVERIFY(finder->indexed(FinderLibrary::finderUuid(document)));
    }

    void similarityLeavesTheFinderAsFound()
    {
        FinderLibrary library;
        const Document::Pointer kept = library.titled("Growth of river deltas");
        const Document::Pointer probe = library.titled("Growth of river deltas");
        const Document::Pointer other = library.titled("Night flight of moths");
        std::unique_ptr<DuplicateDocumentsFinder> finder(DuplicateDocumentsFinder::buildDefault());

        // Alone: nothing stays.
        QSignalSpy batches(finder.get(), &DuplicateDocumentsFinder::addDocumentsFinished);
        // Two equal titles give 1 and unrelated ones 0, in the order asked. The call needs a
        // search of its own for a while: it sends one batch end, and afterwards its records are
        // gone and number 0 is free again.
        QCOMPARE(finder->similarity(probe, {kept, other}), (QList<float> {1.0f, 0.0f}));
        QCOMPARE(batches.count(), 1);
        QVERIFY(!finder->indexed(FinderLibrary::finderUuid(probe)));
        QVERIFY(!finder->keepUpdating());
        QCOMPARE(finder->newSearch(), 0);

        // Beside a search: its records and documents stay, the others go.
        QVERIFY(tokenizeForSearch(*finder, 0, {kept}));
        // Here kept already has a record through search 0, and the call uses it too. It has to
        // give back exactly the share it took: one release too many would drop kept now, one too
        // few would leave it indexed after search 0 is deleted.
        QCOMPARE(finder->similarity(probe, {kept}), QList<float> {1.0f});
        QVERIFY(finder->indexed(FinderLibrary::finderUuid(kept)));
        QVERIFY(!finder->indexed(FinderLibrary::finderUuid(probe)));
        QCOMPARE(finder->search(0).documents, QList<QString> {FinderLibrary::finderUuid(kept)});
        // With 0 in use, 1 is the next number a temporary search would take; it must be closed
        // again.
        QVERIFY(!finder->search(1).active);
        // The search still releases its record once.
        finder->deleteSearch(0);
        QVERIFY(!finder->indexed(FinderLibrary::finderUuid(kept)));
    }

    // The receiver lives on the test's thread, so signals from the finder's threads have to reach
    // it through the event loop. The lists are filled without a lock, which works only because the
    // slots all run on that one thread.
    void signalsReachTheReceiverOnItsThread()
    {
        FinderLibrary library;
        const QList<Document::Pointer> documents {library.titled("Growth of river deltas"),
                                                  library.titled("Growth of river deltas")};
        std::unique_ptr<DuplicateDocumentsFinder> finder(DuplicateDocumentsFinder::buildDefault());
        QObject receiver;
        QList<QThread *> threads;
        const auto note = [&threads] { threads.append(QThread::currentThread()); };
        connect(finder.get(), &DuplicateDocumentsFinder::addDocumentsStarted, &receiver, note);
        connect(finder.get(), &DuplicateDocumentsFinder::addDocumentsFinished, &receiver, note);
        connect(finder.get(), &DuplicateDocumentsFinder::duplicatesFound, &receiver, note);
        connect(finder.get(), &DuplicateDocumentsFinder::findDuplicatesFinished, &receiver, note);
        QList<QList<QString>> groups;
        connect(finder.get(), &DuplicateDocumentsFinder::findDuplicatesResults, &receiver,
                [&](int, const QList<QList<QString>> &results) {
                    note();
                    groups = results;
                });
        const int searchId = finder->newSearch();
        QVERIFY(tokenizeForSearch(*finder, searchId, documents));
        finder->findDuplicates(searchId);
        // Five calls are expected: start and end of the one batch, duplicatesFound, the results
        // and the end of the search. The macro keeps the event loop running while it waits.
        QTRY_COMPARE_WITH_TIMEOUT(threads.size(), 5, 20000);
        for (QThread *thread : qAsConst(threads))
            QCOMPARE(thread, QCoreApplication::instance()->thread());
        QCOMPARE(groups.size(), 1);
        QCOMPARE(groups.first().size(), 2);
    }

    void destroyingDuringALargeSearchStopsAtOnce()
    {
        const QList<Document::Pointer> documents = generatedFinderDocuments(20000, "Large");
        // What tokenising all of them takes, for scale.
        QElapsedTimer timer;
        // The block ends the first finder before the second one starts, so its threads cannot take
        // time from the measurement below. The loop only polls the progress, which counts without
        // an event loop on this thread.
        qint64 whole = 0;
        {
            std::unique_ptr<DuplicateDocumentsFinder> finder(
                    DuplicateDocumentsFinder::buildDefault());
            const int searchId = finder->newSearch();
            timer.start();
            finder->addDocuments(searchId, documents);
            while (finder->addDocumentsProgress(searchId).first < documents.size())
                QThread::msleep(1);
            whole = timer.elapsed();
        }

        std::unique_ptr<DuplicateDocumentsFinder> finder(DuplicateDocumentsFinder::buildDefault());
        QSignalSpy finished(finder.get(), &DuplicateDocumentsFinder::addDocumentsFinished);
        QSignalSpy results(finder.get(), &DuplicateDocumentsFinder::findDuplicatesResults);
        const int searchId = finder->newSearch();
        finder->addDocuments(searchId, documents);
        // Searches queued on top of the unfinished import; they have to be dropped with the finder
        // as well, not worked through.
        for (int i = 0; i < 20; ++i)
            finder->findDuplicates(searchId);
        timer.restart();
        // Runs the destructor right here, so the elapsed time is what stopping costs. It has to
        // stay under a quarter of the full run: with 800 ms for all documents, under 200 ms.
        finder.reset();
        const qint64 stopping = timer.elapsed();
        // The importer leaves the rest of its queue and the queued tasks are
        // dropped: far quicker than the whole run.
        QVERIFY2(stopping * 4 < whole,
                 qPrintable(
                         QStringLiteral("%1 ms to stop, %2 ms for all").arg(stopping).arg(whole)));
        // Nothing handed over by the threads arrives after the finder.
        QTest::qWait(100);
        QCOMPARE(finished.count(), 0);
        QCOMPARE(results.count(), 0);
    }

    void importerOutlivesDocumentsQueuedWithoutASearch()
    {
        FinderLibrary library;
        const QList<Document::Pointer> documents {library.titled("Growth of river deltas"),
                                                  library.titled("Growth of river deltas")};
        std::unique_ptr<DuplicateDocumentsFinder> finder(DuplicateDocumentsFinder::buildDefault());
        // Bypasses addDocuments(), so the importer gets a document that no search holds. The pause
        // gives it time to reach that document. The ordinary search afterwards, which adds the
        // same document again, shows that the importer is still running and that the stray entry
        // did not spoil the result.
        finder->importer()->enqueue({documents.first()});
        QTest::qWait(100);
        const int searchId = finder->newSearch();
        QVERIFY(tokenizeForSearch(*finder, searchId, documents));
        QCOMPARE(findFinderGroups(*finder, searchId, documents), (Groups {{0, 1}}));
    }
};

CORVANTA_TEST_CLASS(DuplicateDocumentsFinderTest)

#include "tst_DuplicateDocumentsFinder.moc"
