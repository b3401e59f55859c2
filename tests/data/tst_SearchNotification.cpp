/*
 * Checks the wording of a search notification and the signals it sends when a link is followed or
 * the notification is closed, and how its text reacts to indexing progress. Four tests take their
 * cases from a _data slot, whose rows Qt Test feeds one by one to the slot of the same name. The
 * notification comes from make, its parameter sets from restriction. Spies are attached before the
 * action, since they record only what is emitted after their creation. Texts are compared whole,
 * so spacing, punctuation and escaping count.
 */
#include "common/TestRegistry.h"

#include "data/search/SearchNotification.h"

#include <QSignalSpy>
#include <QtTest>

namespace {

using Parameters = QList<SearchParameters>;

// Builds one parameter set from a table of fields and their words. QHash yields its keys in no
// fixed order, so the order of fields in an expected text has to come from the notification, not
// from the order of these calls.
SearchParameters restriction(const QHash<DocumentEnums::Field, QStringList> &fields)
{
    SearchParameters parameters;
    for (auto it = fields.cbegin(); it != fields.cend(); ++it)
        parameters.setMustContain(it.key(), it.value());
    return parameters;
}

// Begins with its own full stop because it is appended to a text that ends without one. It is
// expected in rows where wholeLibrary is false, except for a term that is too short.
const QString allDocuments
        = QStringLiteral(". Search in <a href=\"searchIn://allDocuments\">All Documents</a>");

} // namespace

class SearchNotificationTest : public QObject
{
    Q_OBJECT

private:
    // Takes the arguments that vary most between tests first and reorders them for the
    // constructor, where the alternative comes second and the count last. The defaults give a
    // search of the whole library with one shown document, no suggestion and no error. The caller
    // owns the result; the tests put it into a smart pointer at once.
    static SearchNotification *make(const QString &text, const Parameters &parameters,
                                    SearchNotification::SearchState state, int shownCount = 1,
                                    const QString &alternative = QString(),
                                    const QString &errorText = QString(), bool wholeLibrary = true,
                                    const QString &scope = QStringLiteral("My Library"))
    {
        return new SearchNotification(text, alternative, parameters, scope, wholeLibrary, state,
                                      errorText, DocumentEnums::NullField, QString(), shownCount);
    }

private slots:
    void initTestCase()
    {
        // QSignalSpy looks up argument types by name and can store only registered ones, so this
        // has to run before a spy meets a signal with such an argument. Qt Test calls initTestCase
        // once, ahead of the tests.
        qRegisterMetaType<Notification::CloseReason>("Notification::CloseReason");
    }

    void text_data()
    {
        // The values streamed into a row must follow this column order and match the types; string
        // literals are stored as QString. text() fetches by these names.
        QTest::addColumn<QString>("searchText");
        QTest::addColumn<Parameters>("parameters");
        QTest::addColumn<SearchNotification::SearchState>("state");
        QTest::addColumn<int>("shownCount");
        QTest::addColumn<QString>("alternative");
        QTest::addColumn<QString>("errorText");
        QTest::addColumn<bool>("wholeLibrary");
        QTest::addColumn<QString>("expected");

        const Parameters none;
        const Parameters tags {restriction({{DocumentEnums::TagsField, {"X", "y"}}})};
        // Authors are listed first and a NullField word is added on purpose: the expected text
        // still names tags first and leaves "free" out.
        const Parameters tagsAndAuthors {restriction({{DocumentEnums::AuthorsField, {"Smith"}},
                                                      {DocumentEnums::TagsField, {"x"}},
                                                      {DocumentEnums::NullField, {"free"}}})};
        // Fields within one set are joined by "and", separate sets by "or".
        const Parameters twoSets {restriction({{DocumentEnums::TagsField, {"x"}}}),
                                  restriction({{DocumentEnums::PublicationField, {"Nature"}}})};

        // The surrounding spaces and the typed quotes go, and the text adds its own pair. A count
        // of 0 does not yet mean "No results" while the search is running.
        QTest::newRow("quotes dropped while searching")
                << " \"heart\" " << none << SearchNotification::Searching << 0 << QString()
                << QString() << true << "Searching for \"heart\" in \"My Library\"";
        QTest::newRow("results") << "heart" << none << SearchNotification::SearchDone << 3
                                 << QString() << QString() << true
                                 << "Results for \"heart\" in \"My Library\"";
        QTest::newRow("no results")
                << "heart" << none << SearchNotification::SearchDone << 0 << QString() << QString()
                << true << "No results for \"heart\" in \"My Library\"";
        QTest::newRow("empty query in a collection")
                << "" << none << SearchNotification::SearchDone << 0 << QString() << QString()
                << false << "Empty search query" + allDocuments;
        // A query of spaces counts as empty. The count is 0 here too, but the empty query decides
        // the text.
        QTest::newRow("empty query in the library")
                << "  " << none << SearchNotification::SearchDone << 0 << QString() << QString()
                << true << "Empty search query";
        // Shows that words are lowercased, "X" to "x", and that several words of one field are
        // joined by a comma.
        QTest::newRow("tags alone, lowercased")
                << "" << tags << SearchNotification::SearchDone << 2 << QString() << QString()
                << true << "Showing documents tagged x, y";
        QTest::newRow("tags before authors")
                << "heart" << tagsAndAuthors << SearchNotification::SearchDone << 1 << QString()
                << QString() << true
                << "Results for \"heart\" in \"My Library\" in documents tagged x and authored "
                   "by smith";
        QTest::newRow("two parameter sets")
                << "" << twoSets << SearchNotification::SearchDone << 1 << QString() << QString()
                << true << "Showing documents tagged x or published in nature";
        // With a suggestion the text begins with "Results for" even though the count is 0.
        QTest::newRow("suggestion without restriction")
                << "teh" << none << SearchNotification::SearchDone << 0 << "the" << QString()
                << true
                << "Results for \"teh\" in \"My Library\"; did you mean "
                   "<a href=\"searchFor://the\">the</a>?";
        // A restriction changes the punctuation: the suggestion moves into brackets before it,
        // instead of following a semicolon at the end. The wording is "Results for" even in the
        // Searching state.
        QTest::newRow("suggestion with restriction")
                << "teh" << tags << SearchNotification::Searching << 0 << "the" << QString() << true
                << "Results for \"teh\" in \"My Library\". (did you mean "
                   "<a href=\"searchFor://the\">the</a>?) in documents tagged x, y";
        // The error text comes last, after the restriction and a full stop.
        QTest::newRow("failure after the restriction")
                << "heart" << tags << SearchNotification::SearchFailed << 0 << QString() << "E"
                << true
                << "Unable to search for \"heart\" in \"My Library\" in documents tagged x, y. E";
        QTest::newRow("failure of a restriction alone")
                << "" << tags << SearchNotification::SearchFailed << 0 << QString() << "E" << true
                << "Unable to show documents tagged x, y. E";
        // Outside the whole library the link to all documents follows the error text.
        QTest::newRow("failure without restriction")
                << "heart" << none << SearchNotification::SearchFailed << 0 << QString() << "E"
                << false << "Unable to search for \"heart\" in \"My Library\". E" + allDocuments;
        // Here the error text stands alone, without the "Unable to search" wording. It is escaped,
        // so its quotes become entities, and no link is added although wholeLibrary is false.
        QTest::newRow("term too short")
                << "a" << none << SearchNotification::TermTooShort << 0 << QString()
                << "Term \"a\" is too short" << false << "Term &quot;a&quot; is too short";
        QTest::newRow("term too short with a restriction")
                << "a" << tags << SearchNotification::TermTooShort << 0 << QString()
                << "Term \"a\" is too short" << true
                << "Term &quot;a&quot; is too short in documents tagged x, y";
        // Both the query and the restriction words are escaped, while the quotes that the text
        // puts around the query stay plain.
        QTest::newRow("typed markup is escaped")
                << "<b>&" << Parameters {restriction({{DocumentEnums::TagsField, {"<i>"}}})}
                << SearchNotification::SearchDone << 1 << QString() << QString() << true
                << "Results for \"&lt;b&gt;&amp;\" in \"My Library\" in documents tagged &lt;i&gt;";
        // The suggestion appears twice, in the link target and as the link text, and must be
        // escaped in both. It is offered although one document is shown.
        QTest::newRow("escaped suggestion")
                << "x" << none << SearchNotification::SearchDone << 1 << "a<b" << QString() << true
                << "Results for \"x\" in \"My Library\"; did you mean "
                   "<a href=\"searchFor://a&lt;b\">a&lt;b</a>?";
    }

    void text()
    {
        QFETCH(QString, searchText);
        QFETCH(Parameters, parameters);
        QFETCH(SearchNotification::SearchState, state);
        QFETCH(int, shownCount);
        QFETCH(QString, alternative);
        QFETCH(QString, errorText);
        QFETCH(bool, wholeLibrary);
        QFETCH(QString, expected);
        QScopedPointer<SearchNotification> notification(make(
                searchText, parameters, state, shownCount, alternative, errorText, wholeLibrary));
        QCOMPARE(notification->text(), expected);
        QCOMPARE(notification->closeActionText(), QStringLiteral("Clear"));
        // Holds for each row of the table, those in the Searching state included.
        QVERIFY(!notification->isBusy());
    }

    void scopeNameIsEscaped()
    {
        // The name is escaped exactly once: "&" becomes "&amp;" and "<" becomes "&lt;". A second
        // pass would turn the latter into "&amp;lt;".
        QScopedPointer<SearchNotification> notification(
                make("x", {}, SearchNotification::SearchDone, 1, QString(), QString(), true,
                     QStringLiteral("R&D <lab>")));
        QCOMPARE(notification->text(),
                 QStringLiteral("Results for \"x\" in \"R&amp;D &lt;lab&gt;\""));
    }

    void linksStartSearches_data()
    {
        QTest::addColumn<bool>("withParameters");
        QTest::addColumn<QString>("link");
        QTest::addColumn<QStringList>("searches");
        QTest::addColumn<int>("clears");
        QTest::addColumn<int>("allDocuments");
        // What follows the scheme is the query, spaces included, without any decoding needed.
        QTest::newRow("suggestion")
                << false << "searchFor://the cat" << QStringList {"the cat"} << 0 << 0;
        // An empty search also drops the restriction, so clearFilter is expected once with
        // parameters and not at all in the next row, which has none.
        QTest::newRow("empty search with parameters")
                << true << "searchFor://" << QStringList {""} << 1 << 0;
        QTest::newRow("empty search without parameters")
                << false << "searchFor://" << QStringList {""} << 0 << 0;
        // Only selectAllDocuments is expected, with no new search and no clearing, even though
        // parameters are set.
        QTest::newRow("all documents")
                << true << "searchIn://allDocuments" << QStringList() << 0 << 1;
        // A link with another scheme must set off none of the three signals.
        QTest::newRow("other link") << true << "http://example.invalid" << QStringList() << 0 << 0;
    }

    void linksStartSearches()
    {
        QFETCH(bool, withParameters);
        QFETCH(QString, link);
        QFETCH(QStringList, searches);
        QFETCH(int, clears);
        // A count of signals, which hides the string of the same name declared above.
        QFETCH(int, allDocuments);
        const Parameters parameters = withParameters
                ? Parameters {restriction({{DocumentEnums::TagsField, {"x"}}})}
                : Parameters();
        QScopedPointer<SearchNotification> notification(
                make("x", parameters, SearchNotification::SearchDone));
        QSignalSpy search(notification.data(), &SearchNotification::beginSearch);
        QSignalSpy clear(notification.data(), &SearchNotification::clearFilter);
        QSignalSpy select(notification.data(), &SearchNotification::selectAllDocuments);
        // Through the base, as the notification views call it.
        static_cast<Notification *>(notification.data())->linkActivated(link);
        QStringList searched;
        // A spy is a list of argument lists, one for each emission. Collecting the first arguments
        // checks the number of searches, their text and their order in a single comparison.
        for (const QList<QVariant> &arguments : search)
            searched.append(arguments.at(0).toString());
        QCOMPARE(searched, searches);
        QCOMPARE(clear.count(), clears);
        QCOMPARE(select.count(), allDocuments);
    }

    void closingClearsTheSearch_data()
    {
        QTest::addColumn<bool>("withParameters");
        QTest::newRow("without parameters") << false;
        QTest::newRow("with parameters") << true;
    }

    void closingClearsTheSearch()
    {
        QFETCH(bool, withParameters);
        const Parameters parameters = withParameters
                ? Parameters {restriction({{DocumentEnums::TagsField, {"x"}}})}
                : Parameters();
        Notification::Pointer notification(make("x", parameters, SearchNotification::SearchDone));
        // The pointer is of the base type, so these two signals are looked up by their text in the
        // object's runtime meta-object. A changed signature would still compile but leave the spy
        // without a connection and its count at 0.
        QSignalSpy search(notification.data(), SIGNAL(beginSearch(QString)));
        QSignalSpy clear(notification.data(), SIGNAL(clearFilter()));
        QSignalSpy closed(notification.data(), &Notification::closed);
        notification->close(Notification::CloseButtonClicked);
        QCOMPARE(search.count(), 1);
        QCOMPARE(search.at(0).at(0).toString(), QString());
        // The search is reset on every close, but the filter is cleared only if there was a
        // restriction to clear.
        QCOMPARE(clear.count(), withParameters ? 1 : 0);
        QCOMPARE(closed.count(), 1);
        // The action buttons do nothing.
        notification->trigger(7);
        // Still the one search that close() started; trigger() has added none.
        QCOMPARE(search.count(), 1);
    }

    void indexingProgress_data()
    {
        QTest::addColumn<SearchNotification::SearchState>("state");
        QTest::addColumn<int>("completed");
        QTest::addColumn<int>("total");
        QTest::addColumn<QString>("percent");
        // 1 of 3 is 33.3 percent and gives 33; 2 of 3 is 66.7 and gives 67, where cutting off the
        // fraction would give 66.
        QTest::newRow("one third") << SearchNotification::Searching << 1 << 3 << "33";
        QTest::newRow("two thirds") << SearchNotification::Searching << 2 << 3 << "67";
        // 1 of 200 is exactly 0.5 percent and must show as 1.
        QTest::newRow("a half rounds up") << SearchNotification::Searching << 1 << 200 << "1";
        // A total of 0 must give 0 percent instead of a division by zero.
        QTest::newRow("no total") << SearchNotification::Searching << 4 << 0 << "0";
        // A null percent marks the states in which progress must leave the text alone. It differs
        // from "0", which is an expected text.
        QTest::newRow("done") << SearchNotification::SearchDone << 1 << 3 << QString();
        QTest::newRow("failed") << SearchNotification::SearchFailed << 1 << 3 << QString();
    }

    void indexingProgress()
    {
        QFETCH(SearchNotification::SearchState, state);
        QFETCH(int, completed);
        QFETCH(int, total);
        QFETCH(QString, percent);
        QScopedPointer<SearchNotification> notification(make("heart", {}, state));
        // Kept so that the finished and failed states can be compared with their own earlier text.
        const QString before = notification->text();
        QSignalSpy changed(notification.data(), &Notification::textChanged);
        notification->indexingProgressChanged(completed, total);
        // Tests for null, so the "0" row goes to the other branch. Here neither the text nor the
        // number of textChanged signals may change.
        if (percent.isNull()) {
            QCOMPARE(notification->text(), before);
            QCOMPARE(changed.count(), 0);
        } else {
            QCOMPARE(notification->text(),
                     QStringLiteral("Updating search index - %1% complete").arg(percent));
        }
    }

    void renameHasTheSignatureReceiversUse()
    {
        QScopedPointer<SearchNotification> notification(
                make("x", {}, SearchNotification::SearchDone));
        // String-based connections compare signatures as text, so the type has to be spelled
        // Document::Field in the signal's declaration; another name for the same type would
        // compile but no longer match. indexOfSignal returns -1 when nothing matches.
        QVERIFY(notification->metaObject()->indexOfSignal("rename(Document::Field,QString,QString)")
                >= 0);
    }
};

// The moc output is included below because the Q_OBJECT class is declared in a source file, not in
// a header.
CORVANTA_TEST_CLASS(SearchNotificationTest)

#include "tst_SearchNotification.moc"
