/*
 * Tests the filter pane on a full chain of models and widgets, from clicks in the value list to
 * the query text, the remaining rows, the logged events and the notice. Documents pass from the
 * model through the collection filter, the field filter and the search filter to the view, while
 * the presenter turns the selected values into the field filter's query. A test adds its documents
 * first and then calls show(), which indexes them, connects the chain and creates the presenter.
 * After a change of the query, settled() has to come before the rows are compared.
 */
#include "common/DocumentsViewSetup.h"
#include "common/TestRegistry.h"
#include "common/TestTime.h"
#include "data/SearchEngineFixture.h"
#include "data/TestLibraryStore.h"

#include "data/DocumentsModel.h"
#include "data/FieldsModel.h"
#include "data/FolderDocumentsFilter.h"
#include "data/Group.h"
#include "data/LibraryGroup.h"
#include "data/NoOpFilter.h"
#include "data/search/SearchFilter.h"
#include "data/search/SqliteSearchEngine.h"
#include "localData/Event.h"
#include "localData/EventLog.h"
#include "ui/lists/DocumentsTableView.h"
#include "ui/lists/DocumentsView.h"
#include "ui/notifications/NotificationBar.h"
#include "ui/chrome/SearchField_qt.h"
#include "ui/lists/SearchFilterPresenter.h"

#include <QComboBox>
#include <QListView>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QUndoStack>
#include <QVBoxLayout>
#include <QtTest>

// The library pane as the main window builds it over a real library store
// and search engine: documents, collection, field-value and search filters
// in front of the documents list, and the filter pane with its field
// chooser and value list, tied together by the presenter.
struct FilterPaneWindow
{
    // Members are built in the order of declaration: the store exists before its group 0 is
    // fetched, the undo stack before the field models and the table before the view.
    FilterPaneWindow()
        : library(store->groupFromId(0))
        , authors(DocumentEnums::AuthorsField, &undo)
        , keywords(DocumentEnums::KeywordsField, &undo)
        , tags(DocumentEnums::TagsField, &undo)
        , publications(DocumentEnums::PublicationField, &undo)
        , view(&table, nullptr, nullptr)
    {
        configureDocumentsViewAsMainWindow(view);
        engine.setDataStore(store.store.data());
    }

    // Each entry of people is a list with the last name first, such as {"Smith", "J"}. Left empty,
    // the authors field is not set at all.
    Document::Pointer add(const QString &title, const QStringList &documentTags,
                          const QList<QStringList> &people = {})
    {
        Document::Pointer document = Document::create();
        document->setFieldValue(DocumentEnums::TitleField, title);
        document->setTags(documentTags);
        if (!people.isEmpty())
            document->setFieldValue(DocumentEnums::AuthorsField, QVariant::fromValue(people));
        library->addDocuments({document});
        return document;
    }

    // Call once the documents are in the library.
    bool show()
    {
        QCoreApplication::processEvents();
        // Indexes the documents that are in the library by now, which is why they must be added
        // before show().
        SearchEngineFixture::indexAllOf(engine);
        model.reset(new DocumentsModel(store.store.data()));
        // From here each filter takes the one before as its source, so a row reaches the view
        // after passing the collection, the field and the search filter.
        folderFilter.setSourceModel(model.data());
        folderFilter.setFilterObject(library);
        fieldFilter.setSearchEngine(&engine);
        fieldFilter.setSearchFlags(SearchEngine::SearchFlags(0x05));
        fieldFilter.setSourceModel(&folderFilter);
        searchFilter.setSearchEngine(&engine);
        searchFilter.setSearchFlags(SearchEngine::SearchFlags(0x7F));
        searchFilter.setSortRole(DocumentsModel::SortRole);
        searchFilter.setSortLocaleAware(true);
        searchFilter.setSourceModel(&fieldFilter);
        folderFilter.ensureUpToDate();
        view.setDocumentsModel(&searchFilter);
        view.setViewMode(DocumentsView::TableView);
        // The value lists read the unfiltered model and not the filter chain, so choosing a value
        // does not take the other values out of the list.
        for (FieldsModel *fields : {&authors, &keywords, &tags, &publications}) {
            fields->setSourceModel(model.data());
            fields->update();
        }

        auto *layout = new QVBoxLayout(&pane);
        layout->addWidget(&searchField);
        layout->addWidget(&selector);
        layout->addWidget(&values);
        layout->addWidget(&bar);
        // The tests address the fields by position: 0 authors, 1 author keywords, 2 tags, 3
        // publications. A new entry in between would shift their indexes.
        selector.addItem(QStringLiteral("Authors"), int(DocumentEnums::AuthorsField));
        selector.addItem(QStringLiteral("Author Keywords"), int(DocumentEnums::KeywordsField));
        selector.addItem(QStringLiteral("Tags"), int(DocumentEnums::TagsField));
        selector.addItem(QStringLiteral("Publications"), int(DocumentEnums::PublicationField));
        // The form starts on the tags.
        selector.setCurrentIndex(2);
        // Has to agree with the selector's entry, since the presenter is created later and takes
        // both as they are.
        values.setModel(&tags);
        values.setSelectionMode(QAbstractItemView::ExtendedSelection);
        // Created last, when the filters, the widgets and the field models it receives are set up.
        presenter.reset(new SearchFilterPresenter(
                &fieldFilter, &searchFilter, &searchField, &bar, &values, &view, &selector,
                QMap<DocumentEnums::Field, FieldsModel *> {
                        {DocumentEnums::AuthorsField, &authors},
                        {DocumentEnums::KeywordsField, &keywords},
                        {DocumentEnums::TagsField, &tags},
                        {DocumentEnums::PublicationField, &publications}},
                qobject_cast<LibraryGroup *>(library)->allDocumentsFilter(),
                store->eventLog()));
        // The log keeps events from the program's start on, as in a session.
        store->eventLog()->recordEvent(Event(Event::StartApplication));
        pane.resize(300, 500);
        pane.show();
        table.show();
        return QTest::qWaitForWindowExposed(&pane, TestTime::scaled(5000)) && QTest::qWaitForWindowExposed(&table, TestTime::scaled(5000));
    }

    // Clicks the values in the list as a user does, the first alone, the
    // others with Ctrl held.
    void select(const QStringList &shown)
    {
        // The first click has no modifier and so replaces an earlier selection; the following ones
        // add to it, in the order given.
        Qt::KeyboardModifiers modifiers = Qt::NoModifier;
        auto *fields = qobject_cast<FieldsModel *>(values.model());
        for (const QString &text : shown) {
            // The position among the displayed strings is used as the model row, so the text must
            // be written as the list shows it.
            const int row = fields->displayedStrings().indexOf(text);
            QVERIFY2(row >= 0, qPrintable(text));
            QTest::mouseClick(values.viewport(), Qt::LeftButton, modifiers,
                              values.visualRect(fields->index(row, 0)).center());
            modifiers = Qt::ControlModifier;
        }
    }

    // Waits until both filters have finished searching.
    bool settled()
    {
        return TestTime::waitFor(
                [this] {
                    return !fieldFilter.searchInProgress() && !searchFilter.searchInProgress();
                },
                15000);
    }

    // Sorted by title, so the comparisons do not depend on the view's order.
    QStringList shownTitles() const
    {
        QStringList titles;
        for (int row = 0; row < view.rowCount(); ++row)
            titles << view.documentForRow(row)->fieldValue<QString>(DocumentEnums::TitleField);
        titles.sort();
        return titles;
    }

    // Counts one event type in the whole log, which also holds other events; tests compare the
    // number before and after an action.
    int filterEvents() const
    {
        EventLog *log = store->eventLog();
        int events = 0;
        for (int i = 0; i < log->count(); ++i)
            events += log->fetchEvent(i).type() == Event::FilterByField ? 1 : 0;
        return events;
    }

    TestLibraryStore store;
    Group *library;
    SqliteSearchEngine engine;
    QUndoStack undo;
    FieldsModel authors;
    FieldsModel keywords;
    FieldsModel tags;
    FieldsModel publications;
    QScopedPointer<DocumentsModel> model;
    FolderDocumentsFilter folderFilter;
    SearchFilter fieldFilter;
    SearchFilter searchFilter;
    DocumentsTableView table;
    DocumentsView view;
    // The layout makes the search field, selector, value list and bar children of this widget.
    // They are declared after it and so destroyed before it, which removes them from the pane;
    // otherwise the pane would delete members it does not own.
    QWidget pane;
    SearchField_qt searchField;
    QComboBox selector;
    QListView values;
    NotificationBar bar;
    // Last member, so it goes first and never outlives the filters and widgets it points to.
    QScopedPointer<SearchFilterPresenter> presenter;
};

class SearchFilterPresenterTest : public QObject
{
    Q_OBJECT

private slots:
    // Runs once, before the first test creates a document.
    void initTestCase() { Document::initClass(); }

    // The values chosen in the pane become field terms in the order they
    // were chosen; "All" and whatever comes after it count for nothing.
    void chosenValuesBecomeFieldTerms_data()
    {
        QTest::addColumn<int>("fieldIndex");
        QTest::addColumn<QStringList>("clicked");
        QTest::addColumn<QString>("query");
        QTest::newRow("tags a, b") << 2 << QStringList {"a", "b"} << "tag:\"a\" tag:\"b\"";
        QTest::newRow("tags b, a") << 2 << QStringList {"b", "a"} << "tag:\"b\" tag:\"a\"";
        // The list shows "J, Smith", but the term has the last name first and no comma.
        QTest::newRow("author Smith J") << 0 << QStringList {"J, Smith"} << "author:\"Smith J\"";
        // The term for "a" stays, while "b", chosen after "All", is ignored.
        QTest::newRow("rows after All") << 2 << QStringList {"a", "All", "b"} << "tag:\"a\"";
        QTest::newRow("All first") << 2 << QStringList {"All", "a"} << "";
    }

    void chosenValuesBecomeFieldTerms()
    {
        QFETCH(int, fieldIndex);
        QFETCH(QStringList, clicked);
        QFETCH(QString, query);
        FilterPaneWindow w;
        w.add(QStringLiteral("First"), {"a"}, {{"Smith", "J"}});
        w.add(QStringLiteral("Second"), {"b"}, {{"Jones", "K"}});
        QVERIFY(w.show());
        // QComboBox emits activated for a user's choice but not for a change from code, so the
        // test calls the presenter's slot itself, by name.
        if (fieldIndex != w.selector.currentIndex()) {
            w.selector.setCurrentIndex(fieldIndex);
            QTest::qWait(0);
            QMetaObject::invokeMethod(w.presenter.data(), "filterTypeChanged");
        }
        // Taken after the field was switched, so that only the clicks are counted.
        const int eventsBefore = w.filterEvents();
        w.select(clicked);
        QCOMPARE(w.fieldFilter.searchText(), query);
        // One event per click, even when the click adds no term: "a", "All", "b" logs three events
        // for a query with a single term.
        QCOMPARE(w.filterEvents(), eventsBefore + clicked.size());
        EventLog *log = w.store->eventLog();
        QCOMPARE(log->fetchEvent(log->count() - 1).get(Event::Field).toString(),
                 DocumentEnums::nameFromField(
                         fieldIndex == 0 ? DocumentEnums::AuthorsField : DocumentEnums::TagsField));
    }

    // Choosing another field in the combo box starts it on "All", with no
    // filter and no usage event.
    void switchingTheFieldResetsTheFilter()
    {
        FilterPaneWindow w;
        w.add(QStringLiteral("First"), {"a"}, {{"Smith", "J"}})
                ->setFieldValue(DocumentEnums::KeywordsField, QStringList {"k"});
        QVERIFY(w.show());
        w.select({"a"});
        QVERIFY(w.settled());
        QCOMPARE(w.shownTitles(), QStringList {"First"});
        const int events = w.filterEvents();

        // The user steps up from Tags to Author Keywords with the keyboard.
        w.selector.setFocus();
        QTest::keyClick(&w.selector, Qt::Key_Up);
        QCOMPARE(w.selector.currentText(), QStringLiteral("Author Keywords"));
        QCOMPARE(w.values.model(), &w.keywords);
        // The term for tag "a" must not be carried over to the keywords.
        QCOMPARE(w.fieldFilter.searchText(), QString());
        const QModelIndexList selected = w.values.selectionModel()->selectedIndexes();
        QCOMPARE(selected.size(), 1);
        QCOMPARE(selected.first().data().toString(), QStringLiteral("All"));
        QCOMPARE(w.filterEvents(), events);
        QVERIFY(w.settled());
        // The one document is listed again without a filter.
        QCOMPARE(w.view.rowCount(), 1);

        // The new list's selection is followed from now on.
        w.select({"k"});
        // Setting another model gives an item view a new selection model, so this term appears
        // only if the presenter follows the new one too.
        QCOMPARE(w.fieldFilter.searchText(), QStringLiteral("keyword:\"k\""));
        QCOMPARE(w.filterEvents(), events + 1);
    }

    // A double quote in a value must not end the term: only the documents
    // carrying that value stay.
    void valueWithAQuoteNarrowsToItsDocuments()
    {
        FilterPaneWindow w;
        // The other two documents each carry one word of the quoted tag, so a term broken at the
        // quote could let them through.
        w.add(QStringLiteral("Quoted"), {"say \"hi\""});
        w.add(QStringLiteral("Plain"), {"say"});
        w.add(QStringLiteral("Other"), {"hi"});
        QVERIFY(w.show());
        QVERIFY(w.settled());
        QCOMPARE(w.view.rowCount(), 3);
        w.select({"say \"hi\""});
        QVERIFY(w.settled());
        QCOMPARE(w.shownTitles(), QStringList {"Quoted"});
    }

    void settingsKeepTheChosenField()
    {
        QTemporaryDir dir;
        FilterPaneWindow w;
        w.add(QStringLiteral("First"), {"a"}, {{"Smith", "J"}});
        QVERIFY(w.show());
        {
            // Nothing stored: the authors entry.
            QSettings settings(dir.filePath("empty.conf"), QSettings::IniFormat);
            // The selector stood on the tags, so an empty file does not keep the current entry but
            // goes back to index 0.
            w.presenter->readSettings(settings);
            QCOMPARE(w.selector.currentText(), QStringLiteral("Authors"));
            QCOMPARE(w.values.model(), &w.authors);
        }
        QSettings settings(dir.filePath("stored.conf"), QSettings::IniFormat);
        w.selector.setCurrentIndex(3);
        w.presenter->writeSettings(&settings);
        QCOMPARE(settings.value("view/selectedFilter").toInt(), 3);
        // Moves away from the stored entry, so that the next read has something to restore.
        w.selector.setCurrentIndex(1);
        w.presenter->readSettings(settings);
        QCOMPARE(w.selector.currentText(), QStringLiteral("Publications"));
        QCOMPARE(w.values.model(), &w.publications);
    }

    // With both filters empty the notice goes, unless the value list is
    // disabled.
    void emptyFiltersDismissTheNoticeOnlyWhenEnabled_data()
    {
        QTest::addColumn<bool>("enabled");
        QTest::newRow("enabled") << true;
        QTest::newRow("disabled") << false;
    }

    void emptyFiltersDismissTheNoticeOnlyWhenEnabled()
    {
        QFETCH(bool, enabled);
        FilterPaneWindow w;
        w.add(QStringLiteral("First"), {"a"});
        QVERIFY(w.show());
        w.select({"a"});
        // The notice has to be there first, or its absence at the end would mean nothing.
        QVERIFY(w.bar.currentNotification());
        // Empties the filter behind the pane's back: "a" stays selected in the list. The search
        // filter never got a text, so both are empty now.
        w.fieldFilter.setFilterFixedString(QString());
        w.values.setEnabled(enabled);
        w.presenter->updateSearchNotification();
        // The notice is gone exactly when the list is enabled: true equals true in the first row,
        // false equals false in the second.
        QCOMPARE(!w.bar.currentNotification(), enabled);
    }
};

CORVANTA_TEST_CLASS(SearchFilterPresenterTest)
#include "tst_SearchFilterPresenter.moc"
