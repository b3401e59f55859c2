/*
 * Builds a library of documents, reads it through a chain of four stacked filters and checks that
 * sorting the top one puts the documents in the right order. DocumentsListChain wires the filters:
 * rows pass from the documents model through folderFilter, fieldFilter and searchFilter to
 * columns, while a sort request enters at columns. The expected order is mostly computed apart
 * from the filter under test, by a stable sort of the rows that filter receives, so ties are
 * checked as strictly as values. The tests then vary the column, direction, locale, search result
 * and library content. After adding or removing documents they call ensureUpToDate() on the folder
 * filter before comparing.
 */
#include "common/TestRegistry.h"
#include "data/CollectionsFixture.h"

#include "data/FolderDocumentsFilter.h"
#include "data/search/SearchFilter.h"
#include "shared/ColumnFilter.h"
#include "shared/text/UserCollation.h"

#include <QAbstractItemModelTester>
#include <QScopeGuard>
#include <QtTest>

#include <algorithm>
#include <random>

// The main window's documents list over a real library: the documents model,
// the collection filter, the field-query filter, the search-box filter that
// sorts, and the column filter the table shows.
struct DocumentsListChain
{
    // Connects the filters from the bottom up, so each one already has its settings and source
    // when the next is attached. The fixture owns the model and the library used here, so it must
    // outlive the chain; the tests declare it first.
    explicit DocumentsListChain(CollectionsFixture &fixture)
    {
        folderFilter.setSourceModel(fixture.documents.data());
        folderFilter.setFilterObject(fixture.library);
        fieldFilter.setSearchFlags(SearchEngine::SearchFlags(0x05));
        fieldFilter.setSourceModel(&folderFilter);
        searchFilter.setSearchFlags(SearchEngine::SearchFlags(0x7F));
        searchFilter.setSortRole(DocumentsModel::SortRole);
        searchFilter.setSortLocaleAware(true);
        // Keeps rows in order as values change, without another sort call.
        // editsAndNewDocumentsTakeTheirPlace() depends on this, and sortingAgainFollowsChanges()
        // turns it off.
        searchFilter.setDynamicSortFilter(true);
        searchFilter.setSourceModel(&fieldFilter);
        columns.setSourceModel(&searchFilter);
        columns.setColumns(tableColumns());
        // Comes last, once the whole chain is connected, so that row counts read right after
        // construction already cover the library.
        folderFilter.ensureUpToDate();
    }

    // The table mode's columns and the sorted ones of other modes. A text
    // column goes first: the model gives icons under the display role of the
    // icon columns, which the model tester takes for text at (0, 0).
    static QList<int> tableColumns()
    {
        return {DocumentEnums::AuthorsField,      DocumentEnums::FavouriteField,
                DocumentEnums::ReadField,         DocumentEnums::AttachmentIconField,
                DocumentEnums::TitleField,        DocumentEnums::YearField,
                DocumentEnums::PublicationField,  DocumentEnums::AddedField,
                DocumentEnums::SearchResultField, DocumentEnums::LastReadField};
    }

    // The documents the table shows, top to bottom.
    QList<Document *> shown() const
    {
        QList<Document *> documents;
        // Returns bare pointers, compared by identity. They hold no reference, so the result is
        // only good while something else keeps the documents alive.
        for (int row = 0; row < columns.rowCount(); ++row)
            documents.append(DocumentsModel::document(columns.index(row, 0)).data());
        return documents;
    }

    // The order the sort must give: the source rows of the sorting filter
    // stably sorted by the pairwise comparison of their sort values.
    QList<Document *> expected(int field, Qt::SortOrder order) const
    {
        // Pairs each document with its sort value, read once per row, so the comparison below
        // works on fixed values and asks the model nothing.
        struct Row
        {
            Document *document;
            QVariant key;
        };
        QVector<Row> rows;
        // Takes every row the field filter passes on, whether or not the search filter would hide
        // it. The result therefore matches shown() only while the search filter lets all rows
        // through; searches use expectedByScore().
        for (int row = 0; row < fieldFilter.rowCount(); ++row) {
            const QModelIndex index = fieldFilter.index(row, field);
            rows.append(
                    {DocumentsModel::document(index).data(), index.data(DocumentsModel::SortRole)});
        }
        // Nothing is trimmed, so the title of three spaces is not empty here, and a number 0 is
        // not either because its text is "0".
        const auto isEmpty
                = [](const QVariant &key) { return !key.isValid() || key.toString().isEmpty(); };
        // Empty values come first in ascending order. Two empty values give false both ways round,
        // which makes them tie, as the strict ordering std::stable_sort requires.
        const auto less = [&](const Row &left, const Row &right) {
            if (isEmpty(left.key))
                return !isEmpty(right.key);
            if (isEmpty(right.key))
                return false;
            // The left value's type picks the comparison, which relies on one column giving one
            // type. Types other than int and date-time, such as bool, are compared as text.
            switch (left.key.userType()) {
            case QMetaType::Int:
                return left.key.toInt() < right.key.toInt();
            case QMetaType::QDateTime:
                return left.key.toDateTime() < right.key.toDateTime();
            default:
                // Lower-casing both sides makes "apple", "Apple" and "APPLE" tie, so their order
                // comes from the source rows and not from their spelling.
                return UserCollation::compare(left.key.toString().toLower(),
                                              right.key.toString().toLower())
                        < 0;
            }
        };
        // Descending swaps the arguments instead of reversing the ascending result, so ties keep
        // their source order. With years 2001 (a), 1999, 2001 (b) this gives a, b, 1999; reversing
        // would give b, a, 1999.
        if (order == Qt::AscendingOrder)
            std::stable_sort(rows.begin(), rows.end(), less);
        else
            std::stable_sort(rows.begin(), rows.end(),
                             [&](const Row &left, const Row &right) { return less(right, left); });
        QList<Document *> documents;
        for (const Row &row : qAsConst(rows))
            documents.append(row.document);
        return documents;
    }

    // The searched rows by their scores, ties in source order both ways.
    QList<Document *> expectedByScore(const QHash<Document *, int> &scores,
                                      Qt::SortOrder order) const
    {
        QList<Document *> rows;
        for (int row = 0; row < fieldFilter.rowCount(); ++row) {
            // A document without an entry in scores is dropped, since the search filter is
            // expected to hide what the result does not hold. A score of 0 is still an entry and
            // keeps its row.
            Document *document = DocumentsModel::document(fieldFilter.index(row, 0)).data();
            if (scores.contains(document))
                rows.append(document);
        }
        // Both directions use a strict comparison, so equal scores give false either way and the
        // stable sort leaves them in source order.
        std::stable_sort(rows.begin(), rows.end(), [&](Document *left, Document *right) {
            return order == Qt::AscendingOrder ? scores.value(left) < scores.value(right)
                                               : scores.value(left) > scores.value(right);
        });
        return rows;
    }

    // The column filter numbers its columns by their position in tableColumns(), not by field:
    // TitleField is at position 4 and YearField at 5. A field missing from that list gives -1, so
    // a field must be listed there before a test can sort by it.
    void sortBy(int field, Qt::SortOrder order)
    {
        columns.sort(columns.columns().indexOf(field), order);
    }

    // Members are destroyed in reverse order, so each filter goes before the one it reads from.
    // Keep them declared from source to top.
    FolderDocumentsFilter folderFilter;
    SearchFilter fieldFilter;
    SearchFilter searchFilter;
    ColumnFilter columns;
};

// Values that tie, differ only in case or accents, or are empty, drawn in a
// fixed pseudo-random order.
static QList<Document::Pointer> documentsListOrderLibrary(int count)
{
    // There are 24 titles, so a library of 400 has at least 17 documents sharing one of them. The
    // empty title and the one made of spaces are different cases for expected().
    const QStringList titles {"apple",     "Apple",    "APPLE",  "äpfel",   "Äpfel",  "apfel",
                              "Émile",     "emile",    "Emile",  "zebra",   "Zürich", "zurich",
                              "",          "   ",      "ßtraße", "strasse", "Ωmega",  "omega",
                              "10 things", "9 things", "naïve",  "naive",   "Œuvre",  "oeuvre"};
    // Each entry is the author list of one document: the first has no authors, and one has two.
    const QList<QList<QStringList>> authors {{},
                                             {{"Anna", "Müller"}},
                                             {{"anna", "muller"}},
                                             {{"Anna", "Mueller"}},
                                             {{"Åsa", "Ångström"}, {"B", "Zed"}},
                                             {{"asa", "angstrom"}},
                                             {{"Zoë", "Ærø"}},
                                             {{"", "de la Cruz"}},
                                             {{"Ola", "Ødegaard"}}};
    // 2001 is listed twice, which makes it about twice as likely as the other years and adds ties.
    const QList<int> years {0, 1999, 2001, 2001, 2020, 1850};
    // A local time in the night when clocks went forward in much of Europe, so in those time zones
    // the hours added below step across the change.
    const QDateTime base(QDate(2019, 3, 31), QTime(1, 30));
    // The seed is set anew in each call, so two calls draw the same values: a library of 5 repeats
    // the first five documents of a library of 60, as separate documents.
    std::mt19937 random(20261214);
    QList<Document::Pointer> documents;
    for (int i = 0; i < count; ++i) {
        Document::Pointer document = Document::create();
        // The remainder is taken from the unsigned draw before the cast to int, which keeps the
        // index between 0 and size - 1. Casting first could make it negative.
        document->setFieldValue(DocumentEnums::TitleField,
                                titles.at(int(random() % titles.size())));
        document->setFieldValue(DocumentEnums::AuthorsField,
                                QVariant::fromValue(authors.at(int(random() % authors.size()))));
        document->setFieldValue(DocumentEnums::YearField, years.at(int(random() % years.size())));
        // Whole days and hours apart, many the same; some never set.
        const int offset = int(random() % 40);
        // An offset of 0 leaves the field unset. Otherwise the remainder by 7 gives hours and the
        // quotient days: 9 becomes one day and two hours after the base.
        if (offset > 0)
            document->setFieldValue(DocumentEnums::AddedField,
                                    base.addSecs(3600 * (offset % 7) + 86400 * (offset / 7)));
        document->setFieldValue(DocumentEnums::FavouriteField, random() % 3 == 0);
        // Each document takes six draws whatever values come out, so document i is the same for
        // any count. Adding or removing a draw changes the documents after it.
        document->setFieldValue(DocumentEnums::ExternalSortOrderField, int(random() % 5));
        documents.append(document);
    }
    return documents;
}

// Gives failures a readable form: the tests compare these strings before the pointers, so a wrong
// order shows up as titles and not as addresses.
static QString documentsListOrderTitles(const QList<Document *> &documents)
{
    QStringList titles;
    for (const Document *document : documents)
        titles.append(document->fieldValue<QString>(DocumentEnums::TitleField));
    return titles.join(QLatin1Char('|'));
}

// Each test builds its own fixture and chain, once per data row, so no documents or sort state
// carry over. The default locale is the one global setting changed, and the tests that change it
// put it back.
class DocumentsListOrderTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // Runs once before the tests, ahead of the first Document they create.
        Document::initClass();
        // Qt finds the argument types of queued signals by name, in the normalised spelling
        // without a space before the asterisk.
        qRegisterMetaType<QList<Group *>>("QList<Group*>");
    }

    void sortsInThePairwiseOrder_data()
    {
        QTest::addColumn<int>("field");
        QTest::addColumn<Qt::SortOrder>("order");
        // Six fields in two directions make 12 rows. No search runs in this test, so
        // SearchResultField is ordered by whatever sort value the field filter gives for that
        // column.
        for (const auto field : {DocumentEnums::TitleField, DocumentEnums::AuthorsField,
                                 DocumentEnums::YearField, DocumentEnums::AddedField,
                                 DocumentEnums::FavouriteField, DocumentEnums::SearchResultField}) {
            const QByteArray name = DocumentEnums::nameFromField(field).toLatin1();
            QTest::newRow((name + " ascending").constData()) << int(field) << Qt::AscendingOrder;
            QTest::newRow((name + " descending").constData()) << int(field) << Qt::DescendingOrder;
        }
    }

    void sortsInThePairwiseOrder()
    {
        QFETCH(int, field);
        QFETCH(Qt::SortOrder, order);
        CollectionsFixture fixture;
        fixture.library->addDocuments(documentsListOrderLibrary(400));
        DocumentsListChain chain(fixture);
        // Attached before the sort, so it also checks the signals and indexes the sort produces
        // and reports a broken model as a test failure.
        QAbstractItemModelTester tester(&chain.columns,
                                        QAbstractItemModelTester::FailureReportingMode::QtTest);
        QCOMPARE(chain.columns.rowCount(), 400);

        chain.sortBy(field, order);
        QCOMPARE(documentsListOrderTitles(chain.shown()),
                 documentsListOrderTitles(chain.expected(field, order)));
        // Titles cannot tell two documents called "apple" apart. Comparing the pointers checks
        // that tied documents kept their source order.
        QCOMPARE(chain.shown(), chain.expected(field, order));
    }

    // The field-query filter below narrows the rows and puts them in an
    // order of its own (its hits by score): the sorting filter still
    // orders each row by that row's own value, ties in the order it is
    // given.
    void sortsTheRowsAFieldQueryLetsThrough_data()
    {
        QTest::addColumn<int>("field");
        for (const auto field : {DocumentEnums::TitleField, DocumentEnums::YearField,
                                 DocumentEnums::AddedField, DocumentEnums::FavouriteField})
            QTest::newRow(DocumentEnums::nameFromField(field).toLatin1().constData()) << int(field);
    }

    void sortsTheRowsAFieldQueryLetsThrough()
    {
        QFETCH(int, field);
        CollectionsFixture fixture;
        const QList<Document::Pointer> documents = documentsListOrderLibrary(90);
        fixture.library->addDocuments(documents);
        DocumentsListChain chain(fixture);
        QAbstractItemModelTester tester(&chain.columns,
                                        QAbstractItemModelTester::FailureReportingMode::QtTest);
        SearchResult result;
        for (int i = 0; i < documents.size(); ++i) {
            // Leaves out documents 1, 4, 7 and so on, 30 of the 90. The scores jump about, 0, 1,
            // 5, 6 for documents 0, 2, 3, 5, so an order by score differs from the library's.
            if (i % 3 != 1)
                result.addResult(documents.at(i)->fieldValue<QString>(DocumentEnums::UuidField), {},
                                 (i * 11) % 7);
        }
        // No generated title contains this text. The rows come from the result handed over on the
        // next line, which has to follow the query it answers.
        chain.fieldFilter.setFilterFixedString(QStringLiteral("zyxwvut"));
        chain.fieldFilter.searchResultReady(result);
        // Sorts the lower filter itself. expected() reads its rows from that filter, so ties are
        // checked against the order it hands up and not against the list of documents above.
        chain.fieldFilter.sort(DocumentEnums::TitleField, Qt::DescendingOrder);
        QCOMPARE(chain.fieldFilter.rowCount(), 60);
        // The same 60 rows reach the table, which shows that the search filter hides nothing while
        // it has no query of its own.
        QCOMPARE(chain.columns.rowCount(), 60);

        // The descending sort starts from rows already sorted ascending, so ties must still come
        // from the source and not from the order shown before.
        for (const Qt::SortOrder order : {Qt::AscendingOrder, Qt::DescendingOrder}) {
            chain.sortBy(field, order);
            QCOMPARE(documentsListOrderTitles(chain.shown()),
                     documentsListOrderTitles(chain.expected(field, order)));
            QCOMPARE(chain.shown(), chain.expected(field, order));
        }
    }

    // Whatever the default locale, titles follow the user's collation,
    // also where its sort keys would order some texts otherwise (letters after z in Swedish; a
    // character beyond the basic plane next to a full-width one in the C locale).
    void titlesFollowTheComparisonInEveryLocale_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<Qt::SortOrder>("order");
        for (const QString &locale :
             {QStringLiteral("C"), QStringLiteral("de_DE"), QStringLiteral("sv_SE")}) {
            QTest::newRow(qPrintable(locale + QStringLiteral(" ascending")))
                    << locale << Qt::AscendingOrder;
            QTest::newRow(qPrintable(locale + QStringLiteral(" descending")))
                    << locale << Qt::DescendingOrder;
        }
    }

    void titlesFollowTheComparisonInEveryLocale()
    {
        QFETCH(QString, locale);
        QFETCH(Qt::SortOrder, order);
        CollectionsFixture fixture;
        QList<Document::Pointer> documents = documentsListOrderLibrary(200);
        // U+1F600 is the higher code point, but in UTF-16 it starts with the unit D83D, below
        // FF5E, so comparing by units and by code points gives opposite orders. Each of the two
        // titles occurs twice to make ties, and the two spellings of "Åsa" tie once lower-cased.
        for (const QString &title :
             {QStringLiteral("\U0001F600 smile"), QStringLiteral("\uFF5E"),
              QStringLiteral("\U0001F600 smile"), QStringLiteral("\u00C5sa"), QStringLiteral("Zed"),
              QStringLiteral("\u00E5sa"), QStringLiteral("\uFF5E")})
            documents.append(CollectionsFixture::document(title));
        // Spreads the special titles among the others. The order may differ between standard
        // libraries, which does no harm, because expected() reads the source order from the chain.
        std::shuffle(documents.begin(), documents.end(), std::mt19937(7));
        fixture.library->addDocuments(documents);
        DocumentsListChain chain(fixture);

        const QLocale saved;
        // Set after the chain is built and before the sort, so the sort has to use the locale in
        // force when it runs. expected() runs under the same locale.
        QLocale::setDefault(QLocale(locale));
        // A failing QCOMPARE returns from the test at once. The guard restores the locale on that
        // path too; otherwise later tests would run under this one.
        const auto restore = qScopeGuard([saved] { QLocale::setDefault(saved); });
        chain.sortBy(DocumentEnums::TitleField, order);
        QCOMPARE(documentsListOrderTitles(chain.shown()),
                 documentsListOrderTitles(chain.expected(DocumentEnums::TitleField, order)));
        QCOMPARE(chain.shown(), chain.expected(DocumentEnums::TitleField, order));
    }

    void namesAndTitlesFollowTheUsersLocale_data()
    {
        // The rows below can pass plain literals for this column because QTest stores a const char
        // * as a QString.
        QTest::addColumn<QString>("locale");
        QTest::addColumn<int>("field");
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<QStringList>("expected");
        // Both lists start with "Zhou", which is first in none of the expected orders, so rows
        // left unsorted cannot pass.
        const QStringList european {"Zhou", "Černý", "Øverland", "Adams", "Nowak", "Ünal"};
        const QStringList cyrillic {"Zhou", "Иванов", "Adams", "Андреев"};
        for (const auto field : {DocumentEnums::TitleField}) {
            const QByteArray name = DocumentEnums::nameFromField(field).toLatin1();
            // No language set: Unicode's neutral order, accented letters
            // beside their base letters, Cyrillic after Latin.
            QTest::newRow(name + " C")
                    << "C" << int(field) << european
                    << QStringList {"Adams", "Černý", "Nowak", "Øverland", "Ünal", "Zhou"};
            QTest::newRow(name + " C, Cyrillic")
                    << "C" << int(field) << cyrillic
                    << QStringList {"Adams", "Zhou", "Андреев", "Иванов"};
            QTest::newRow(name + " English")
                    << "en_GB" << int(field) << european
                    << QStringList {"Adams", "Černý", "Nowak", "Øverland", "Ünal", "Zhou"};
            // Danish letters Æ Ø Å come after Z.
            QTest::newRow(name + " Danish")
                    << "da_DK" << int(field) << european
                    << QStringList {"Adams", "Černý", "Nowak", "Ünal", "Zhou", "Øverland"};
            // Russian puts its own alphabet first.
            QTest::newRow(name + " Russian") << "ru_RU" << int(field) << cyrillic
                                             << QStringList {"Андреев", "Иванов", "Adams", "Zhou"};
        }
    }

    // The list sorted by title reads in the order of the user's language:
    // names with accents, Nordic letters and Cyrillic.
    void namesAndTitlesFollowTheUsersLocale()
    {
        QFETCH(QString, locale);
        QFETCH(int, field);
        QFETCH(QStringList, names);
        QFETCH(QStringList, expected);
        CollectionsFixture fixture;
        QList<Document::Pointer> documents;
        for (const QString &name : names) {
            documents.append(CollectionsFixture::document(name));
            // The same name also goes in as an author beside a constant "Ann", so the authors
            // differ only by that name.
            documents.last()->setFieldValue(
                    DocumentEnums::AuthorsField,
                    QVariant::fromValue(QList<QStringList> {{"Ann", name}}));
        }
        fixture.library->addDocuments(documents);
        DocumentsListChain chain(fixture);

        const QLocale saved;
        QLocale::setDefault(QLocale(locale));
        const auto restore = qScopeGuard([saved] { QLocale::setDefault(saved); });
        chain.sortBy(field, Qt::AscendingOrder);
        // The expected order is written out in the data rows and not computed with UserCollation,
        // so this also catches a mistake that the model and expected() would share. The names
        // differ within each row, so comparing titles is enough.
        QCOMPARE(documentsListOrderTitles(chain.shown()), expected.join(QLatin1Char('|')));
    }

    // Documents never read all take the same time of the sort: they tie,
    // and keep their source order both ways.
    void unreadDocumentsKeepTheirOrder_data()
    {
        QTest::addColumn<Qt::SortOrder>("order");
        QTest::newRow("ascending") << Qt::AscendingOrder;
        QTest::newRow("descending") << Qt::DescendingOrder;
    }

    void unreadDocumentsKeepTheirOrder()
    {
        QFETCH(Qt::SortOrder, order);
        CollectionsFixture fixture;
        // The generated documents have no LastReadField set. The large count matters: an unstable
        // sort can leave ties in place in a short list and move them only in a long one.
        fixture.library->addDocuments(documentsListOrderLibrary(3000));
        DocumentsListChain chain(fixture);
        // Taken from the sorting filter's source before sorting; with all rows tied, this is the
        // order both directions must show.
        QList<Document *> source;
        for (int row = 0; row < chain.fieldFilter.rowCount(); ++row)
            source.append(DocumentsModel::document(chain.fieldFilter.index(row, 0)).data());

        chain.sortBy(DocumentEnums::LastReadField, order);
        QVERIFY(chain.shown() == source);
    }

    void searchedRowsFollowTheScore()
    {
        CollectionsFixture fixture;
        const QList<Document::Pointer> documents = documentsListOrderLibrary(12);
        fixture.library->addDocuments(documents);
        DocumentsListChain chain(fixture);
        QAbstractItemModelTester tester(&chain.columns,
                                        QAbstractItemModelTester::FailureReportingMode::QtTest);
        // A filter whose rows go first, over the same rows as the search.
        SearchFilter preferred;
        // Reads from the same filter as the search filter does, so both see the same source rows.
        preferred.setSourceModel(&chain.fieldFilter);
        chain.searchFilter.setSortFilter(&preferred);

        // Scores 3, 1, 3, 0, 2, ... ; every other document preferred.
        SearchResult result;
        SearchResult preferredResult;
        QHash<Document *, int> scores;
        for (int i = 0; i < documents.size(); ++i) {
            const QString uuid = documents.at(i)->fieldValue<QString>(DocumentEnums::UuidField);
            // Scores repeat as 0, 3, 2, 1 and the even documents are preferred. The expected order
            // is thus 2, 6, 10 with score 2, then 0, 4, 8 with 0, then 1, 5, 9 with 3, then 3, 7,
            // 11 with 1: preference outweighs score.
            scores.insert(documents.at(i).data(), (i * 7) % 4);
            result.addResult(uuid, {}, (i * 7) % 4);
            if (i % 2 == 0)
                preferredResult.addResult(uuid, {}, 1);
        }
        preferred.setFilterFixedString(QStringLiteral("zyxwvut"));
        preferred.searchResultReady(preferredResult);
        chain.searchFilter.setFilterFixedString(QStringLiteral("zyxwvut"));
        chain.searchFilter.searchResultReady(result);
        chain.sortBy(DocumentEnums::SearchResultField, Qt::DescendingOrder);

        QList<Document *> source;
        for (int row = 0; row < chain.fieldFilter.rowCount(); ++row)
            source.append(DocumentsModel::document(chain.fieldFilter.index(row, 0)).data());
        const auto isPreferred = [&](Document *document) {
            return preferredResult.contains(
                    document->fieldValue<QString>(DocumentEnums::UuidField));
        };
        // Starts from all source rows, because all 12 documents are in the result and none is
        // hidden, not even those with score 0.
        QList<Document *> expected = source;
        std::stable_sort(expected.begin(), expected.end(), [&](Document *left, Document *right) {
            if (isPreferred(left) != isPreferred(right))
                return isPreferred(left);
            return scores.value(left) > scores.value(right);
        });
        QCOMPARE(chain.shown(), expected);
    }

    // Sorting by relevance again reads the result as it is now: new scores,
    // a narrower result and added documents all take their places.
    void relevanceFollowsEachResult()
    {
        CollectionsFixture fixture;
        QList<Document::Pointer> documents = documentsListOrderLibrary(30);
        fixture.library->addDocuments(documents);
        DocumentsListChain chain(fixture);
        QAbstractItemModelTester tester(&chain.columns,
                                        QAbstractItemModelTester::FailureReportingMode::QtTest);
        QHash<Document *, int> scores;
        // The multiplier changes the scores and the modulus leaves out each document whose index
        // is modulus - 1 after division. With 30 documents, 1000 leaves out none, while 4 leaves
        // out 3, 7, up to 27, seven in all.
        const auto search = [&](int multiplier, int modulus) {
            SearchResult result;
            // The map is shared with sortBothWays() and must describe the latest result only; old
            // entries would make expectedByScore() expect rows that are now hidden.
            scores.clear();
            for (const Document::Pointer &document : qAsConst(documents)) {
                const int index = documents.indexOf(document);
                if (index % modulus == modulus - 1)
                    continue;
                scores.insert(document.data(), (index * multiplier) % 5);
                result.addResult(document->fieldValue<QString>(DocumentEnums::UuidField), {},
                                 scores.value(document.data()));
            }
            chain.searchFilter.searchResultReady(result);
        };
        // A failing QCOMPARE inside a lambda returns from the lambda alone, so the test checks
        // currentTestFailed() after calling it to stop before the next step.
        const auto sortBothWays = [&]() {
            for (const Qt::SortOrder order : {Qt::DescendingOrder, Qt::AscendingOrder}) {
                chain.sortBy(DocumentEnums::SearchResultField, order);
                QCOMPARE(chain.shown(), chain.expectedByScore(scores, order));
            }
        };

        chain.searchFilter.setFilterFixedString(QStringLiteral("zyxwvut"));
        // The first change gives new scores: document 2 goes from 6 % 5 = 1 to 14 % 5 = 4. The
        // second only narrows the result, since multiplying by 7 or by 2 leaves the same remainder
        // by 5.
        for (const auto &scoring : {qMakePair(3, 1000), qMakePair(7, 1000), qMakePair(2, 4)}) {
            search(scoring.first, scoring.second);
            sortBothWays();
            if (QTest::currentTestFailed())
                return;
        }

        // A document added to the library is in no result until the next
        // search, which finds it.
        Document::Pointer added = CollectionsFixture::document(QStringLiteral("Added"));
        // The new document has no entry in scores, so expectedByScore() leaves it out and the
        // table must not show it yet.
        fixture.library->addDocuments({added});
        chain.folderFilter.ensureUpToDate();
        sortBothWays();
        if (QTest::currentTestFailed())
            return;
        // Placing it first gives it index 0 and score 0 and moves the other indexes up by one, so
        // the next search also scores the old documents anew.
        documents.prepend(added);
        search(3, 1000);
        sortBothWays();
    }

    // Documents the search leaves out go from the library, some before those
    // it finds: sorting again reads each found row's own score.
    void relevanceAfterLeftOutRowsGo()
    {
        CollectionsFixture fixture;
        const QList<Document::Pointer> documents = documentsListOrderLibrary(30);
        fixture.library->addDocuments(documents);
        DocumentsListChain chain(fixture);
        QAbstractItemModelTester tester(&chain.searchFilter,
                                        QAbstractItemModelTester::FailureReportingMode::QtTest);
        SearchResult result;
        QHash<Document *, int> scores;
        QList<Document::Pointer> leftOut;
        for (int i = 0; i < documents.size(); ++i) {
            // Leaves out documents 0, 3, 6 up to 27, ten in all, and scores the other 20.
            if (i % 3 == 0) {
                leftOut.append(documents.at(i));
                continue;
            }
            scores.insert(documents.at(i).data(), (i * 7) % 5);
            result.addResult(documents.at(i)->fieldValue<QString>(DocumentEnums::UuidField), {},
                             (i * 7) % 5);
        }
        chain.searchFilter.setFilterFixedString(QStringLiteral("zyxwvut"));
        chain.searchFilter.searchResultReady(result);
        chain.sortBy(DocumentEnums::SearchResultField, Qt::DescendingOrder);
        QCOMPARE(chain.shown(), chain.expectedByScore(scores, Qt::DescendingOrder));

        // Removes documents 0, 3, 6 and 9, none of them visible. Found documents behind them move
        // up in the source, number 10 by four rows, so a score remembered by source row would now
        // belong to another document.
        fixture.library->removeDocuments(leftOut.mid(0, 4));
        chain.folderFilter.ensureUpToDate();
        // Only hidden rows went, so the table still shows all 20 scored documents.
        QCOMPARE(chain.columns.rowCount(), scores.size());
        // The table is already sorted descending, so starting with ascending makes each sort here
        // a real change of direction.
        for (const Qt::SortOrder order : {Qt::AscendingOrder, Qt::DescendingOrder}) {
            chain.sortBy(DocumentEnums::SearchResultField, order);
            QCOMPARE(chain.shown(), chain.expectedByScore(scores, order));
        }
    }

    // Sorting again, the other way or back to a column, places rows by
    // their values as they are now: edited, added and removed documents
    // included, also where a change keeps the number of rows.
    void sortingAgainFollowsChanges()
    {
        CollectionsFixture fixture;
        QList<Document::Pointer> documents = documentsListOrderLibrary(40);
        fixture.library->addDocuments(documents);
        DocumentsListChain chain(fixture);
        // Without this an edit could move its row by itself. With it off, the right order after a
        // change has to come from the sort call.
        chain.searchFilter.setDynamicSortFilter(false);
        const auto sortBothWays = [&chain](int field) {
            // Each call ends ascending and the next begins descending, so no sort repeats the
            // column and direction of the one before it.
            for (const Qt::SortOrder order : {Qt::DescendingOrder, Qt::AscendingOrder}) {
                chain.sortBy(field, order);
                QCOMPARE(chain.shown(), chain.expected(field, order));
            }
        };
        sortBothWays(DocumentEnums::TitleField);
        documents.at(5)->setFieldValue(DocumentEnums::TitleField, QStringLiteral("Aaron"));
        // Lets notifications posted by the edit arrive before the next sort.
        QCoreApplication::processEvents();
        sortBothWays(DocumentEnums::TitleField);

        sortBothWays(DocumentEnums::YearField);
        // Earlier than any generated year except 0, so the document has to change its place in the
        // order.
        documents.at(9)->setFieldValue(DocumentEnums::YearField, 1600);
        QCoreApplication::processEvents();
        sortBothWays(DocumentEnums::YearField);

        Document::Pointer added = CollectionsFixture::document(QStringLiteral("Aa"));
        added->setFieldValue(DocumentEnums::YearField, 1500);
        // One document goes and one comes, so the count stays at 40. Values remembered from the
        // last sort and checked by row count alone would look current although the rows differ.
        fixture.library->removeDocuments({documents.at(7)});
        fixture.library->addDocuments({added});
        chain.folderFilter.ensureUpToDate();
        QCOMPARE(chain.columns.rowCount(), 40);
        sortBothWays(DocumentEnums::YearField);
    }

    void editsAndNewDocumentsTakeTheirPlace()
    {
        CollectionsFixture fixture;
        QList<Document::Pointer> documents = documentsListOrderLibrary(60);
        fixture.library->addDocuments(documents);
        DocumentsListChain chain(fixture);
        QAbstractItemModelTester tester(&chain.columns,
                                        QAbstractItemModelTester::FailureReportingMode::QtTest);
        QAbstractItemModelTester searchTester(
                &chain.searchFilter, QAbstractItemModelTester::FailureReportingMode::QtTest);
        // The only sort call in this test. From here on, edits, additions and removals must find
        // their places through dynamic sorting.
        chain.sortBy(DocumentEnums::TitleField, Qt::AscendingOrder);
        const int titleColumn = chain.columns.columns().indexOf(DocumentEnums::TitleField);

        // Renamed in the table: the row moves to its new place.
        const QModelIndex last = chain.columns.index(chain.columns.rowCount() - 1, titleColumn);
        // The edit moves the row, and a plain index does not follow it. The persistent index does,
        // so it can show that the moved row is the renamed one.
        const QPersistentModelIndex renamed(last);
        QVERIFY(chain.columns.setData(last, QStringLiteral("Aardvark"), Qt::EditRole));
        QCOMPARE(renamed.data().toString(), QStringLiteral("Aardvark"));
        QCOMPARE(chain.shown(), chain.expected(DocumentEnums::TitleField, Qt::AscendingOrder));

        // Added and removed: rows come and go in place.
        QList<Document::Pointer> added = documentsListOrderLibrary(5);
        // Apart from this new title, the five repeat the generated values of the first five
        // documents, so rows are inserted among ties and must take their source order there.
        added.first()->setFieldValue(DocumentEnums::TitleField, QStringLiteral("Émigré"));
        fixture.library->addDocuments(added);
        chain.folderFilter.ensureUpToDate();
        QCOMPARE(chain.columns.rowCount(), 65);
        QCOMPARE(chain.shown(), chain.expected(DocumentEnums::TitleField, Qt::AscendingOrder));
        // Takes two of the first documents and one of the added, 65 - 3 = 62. The documents
        // generated with the same values, such as added.at(3) for documents.at(3), stay, so rows
        // must go by identity and not by value.
        fixture.library->removeDocuments({documents.at(3), added.at(1), documents.at(40)});
        chain.folderFilter.ensureUpToDate();
        QCOMPARE(chain.columns.rowCount(), 62);
        QCOMPARE(chain.shown(), chain.expected(DocumentEnums::TitleField, Qt::AscendingOrder));
    }
};

// The class is declared in a .cpp file, so the moc output for its Q_OBJECT has to be included
// after it, as the next line does.
CORVANTA_TEST_CLASS(DocumentsListOrderTest)
#include "tst_DocumentsListOrder.moc"
