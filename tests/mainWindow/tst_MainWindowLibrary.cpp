/*
 * Drives a main window over a small library and checks what its models hold rather than how they
 * are painted. Each test slot makes its own Library, whose constructor fills in folders, a group
 * and four documents, and only then calls show(), so the window opens on finished data.
 * Collections are picked by their label, and the static helpers flatten the resulting models into
 * string lists that one comparison can check. Lists that may fill after a click are awaited with
 * QTRY_COMPARE.
 */
#include "common/TestRegistry.h"
#include "mainWindow/MainWindowFixture.h"

#include "data/FiltersModel.h"
#include "shared/ColumnFilter.h"
#include "ui/lists/DocumentsTableView.h"
#include "ui/lists/DocumentsView.h"
#include "ui/details/FieldsTreeView.h"
#include "ui/lists/FiltersView.h"
#include "ui/widgets/ComboBoxNoWheel.h"

#include <QCompleter>
#include <QtTest>

// The library pane of a window over a real library: the collections tree,
// the documents of a clicked collection, the filter pane and the editor's
// completion lists.
class MainWindowLibraryTest : public QObject
{
    Q_OBJECT

    // The tree's labels, depth first, indented by two blanks per level.
    static QStringList treeLabels(const QAbstractItemModel *model,
                                  const QModelIndex &parent = QModelIndex(), int depth = 0)
    {
        QStringList labels;
        for (int row = 0; row < model->rowCount(parent); ++row) {
            const QModelIndex index = model->index(row, 0, parent);
            // Group headers are rich text.
            QString label = index.data().toString();
            // With the tags gone, a label such as "<b>Lab</b>" becomes "Lab" and can match a
            // pattern anchored at both ends.
            label.remove(QRegularExpression(QStringLiteral("<[^>]*>")));
            labels.append(QString(depth * 2, QLatin1Char(' ')) + label);
            // The children follow directly after their parent, so a later position together with a
            // deeper indent places a row beneath an earlier one.
            labels += treeLabels(model, index, depth + 1);
        }
        return labels;
    }

    // Sorted, so that a comparison does not depend on the order the list shows; duplicate titles
    // are kept.
    static QStringList listedTitles(MainWindow *window)
    {
        QStringList titles;
        DocumentsView *view = window->documentsView();
        for (int row = 0; row < view->rowCount(); ++row)
            titles.append(
                    view->documentForRow(row)->fieldValue<QString>(DocumentEnums::TitleField));
        titles.sort();
        return titles;
    }

    // Top-level rows of the first column in model order, unsorted, so a comparison checks the
    // order too.
    static QStringList rows(const QAbstractItemModel *model)
    {
        QStringList texts;
        for (int row = 0; row < model->rowCount(); ++row)
            texts.append(model->index(row, 0).data().toString());
        return texts;
    }

    // The expected lists in the tests follow from these contents; a document added here changes
    // them.
    struct Library
    {
        Library()
        {
            Group *personal = fixture.personal();
            Folder *reading = fixture.addFolder(personal, QStringLiteral("Reading"));
            // The third argument is the parent folder, which puts Old one level below Reading.
            fixture.addFolder(personal, QStringLiteral("Old"), reading);
            SharedGroup *lab = fixture.addSharedGroup(QStringLiteral("Lab"));
            Document::Pointer tagged = fixture.addDocument(personal, QStringLiteral("Tagged"));
            // Given out of order on purpose of the comparisons below: the filter pane and the
            // completer are both expected to list alpha before beta.
            tagged->setFieldValue(DocumentEnums::TagsField, QStringList {"beta", "alpha"});
            fixture.addDocument(personal, QStringLiteral("Plain"));
            // The last argument bins the document: it is expected under Trash and not under All
            // Documents.
            fixture.addDocument(personal, QStringLiteral("Binned"), true);
            fixture.addDocument(lab, QStringLiteral("Shared paper"));
        }

        void click(const QString &label)
        {
            // A failing check returns from click() alone; the calling slot runs on, with the test
            // already marked as failed.
            QVERIFY2(fixture.clickCollection(label), qPrintable(label));
        }

        MainWindowFixture fixture;
    };

private slots:
    void collectionsTreeListsLibraryFoldersGroupAndTrash()
    {
        Library library;
        QVERIFY(library.fixture.show());
        auto *view = library.fixture.find<FiltersView>("foldersView");
        view->expandAll();

        const QStringList labels = treeLabels(view->model());
        const int personal = labels.indexOf(QRegularExpression("^ *My Library$"));
        QVERIFY2(personal >= 0, qPrintable(labels.join('|')));
        const int reading = labels.indexOf(QRegularExpression("^ *Reading$"));
        const int old = labels.indexOf(QRegularExpression("^ *Old$"));
        const int lab = labels.indexOf(QRegularExpression("^ *Lab$"));
        const int trash = labels.indexOf(QRegularExpression("^ *Trash$"));
        // A label that is not found has index -1. Since personal is at least 0, the chained
        // comparisons also prove that Reading and Old were found.
        QVERIFY2(reading > personal && old > reading && lab > 0 && trash > 0,
                 qPrintable(labels.join('|')));
        // Folders sit under the library, the subfolder under its parent.
        auto depth = [&](int i) { return labels[i].indexOf(QRegularExpression("\\S")); };
        // The depth is the column of the first non-blank character, so it counts blanks, two for
        // each level.
        QVERIFY(depth(reading) > depth(personal));
        QVERIFY(depth(old) > depth(reading));
        // Two more blanks mean exactly one level below My Library.
        QVERIFY(labels.contains(QString(depth(personal) + 2, ' ') + "All Documents"));
    }

    void clickedCollectionListsItsRows()
    {
        Library library;
        MainWindow *window = library.fixture.show();
        QVERIFY(window);
        // The list as a table, as the View menu's choice shows it.
        window->documentsView()->setViewMode(DocumentsView::TableView);

        library.click(QStringLiteral("All Documents"));
        QTRY_COMPARE(listedTitles(window), (QStringList {"Plain", "Tagged"}));
        auto *table = library.fixture.find<DocumentsTableView>("documentsTableView");
        QVERIFY(table->isVisible());
        QCOMPARE(table->model()->rowCount(), 2);

        library.click(QStringLiteral("Lab"));
        QTRY_COMPARE(listedTitles(window), QStringList {"Shared paper"});

        library.click(QStringLiteral("Trash"));
        QTRY_COMPARE(listedTitles(window), QStringList {"Binned"});
    }

    void filterPaneAndCompletionLists()
    {
        Library library;
        MainWindow *window = library.fixture.show();
        QVERIFY(window);

        ComboBoxNoWheel *combo = nullptr;
        // The combo box is recognised by one of its entries; findText gives -1 for those without
        // it.
        for (ComboBoxNoWheel *candidate : window->findChildren<ComboBoxNoWheel *>()) {
            if (candidate->findText(QStringLiteral("Filter by Authors")) >= 0)
                combo = candidate;
        }
        QVERIFY(combo);
        QCOMPARE(rows(combo->model()),
                 (QStringList {"Filter by Author Keywords", "Filter by Authors",
                               "Filter by My Tags", "Filter by Publications"}));
        // Entry 2 is "Filter by My Tags" in the order just compared.
        QCOMPARE(combo->itemData(2).value<DocumentEnums::Field>(), DocumentEnums::TagsField);

        // The pane lists the values of the selected collection, with the
        // catch-all row first; without a stored choice it starts on the
        // authors, and the user picks the tags.
        library.click(QStringLiteral("All Documents"));
        QCOMPARE(combo->currentText(), QStringLiteral("Filter by Authors"));
        const int tagsEntry = combo->findText(QStringLiteral("Filter by My Tags"));
        combo->setCurrentIndex(tagsEntry);
        // Qt sends activated only for a choice made by the user, not for setCurrentIndex, so the
        // signal is emitted by hand.
        emit combo->activated(tagsEntry);
        auto *values = window->findChild<FieldsTreeView *>();
        QVERIFY(values);
        QTRY_COMPARE(rows(values->model()), (QStringList {"All", "alpha", "beta"}));

        QCompleter *tags = nullptr;
        for (QCompleter *completer : window->findChildren<QCompleter *>()) {
            // The model is tested first because rows() dereferences it. The search runs once,
            // after the wait above has seen the tags arrive in the filter pane.
            if (completer->model() && rows(completer->model()).contains("alpha"))
                tags = completer;
        }
        QVERIFY(tags);
        // Unlike the filter pane, the completer has no "All" row.
        QTRY_COMPARE(rows(tags->model()), (QStringList {"alpha", "beta"}));
    }

    void citationsViewShowsItsFiveColumns()
    {
        Library library;
        MainWindow *window = library.fixture.show();
        QVERIFY(window);
        library.click(QStringLiteral("All Documents"));

        window->documentsView()->setViewMode(DocumentsView::CitationsView);
        auto *table = library.fixture.find<DocumentsTableView>("documentsTableView");
        auto *columns = qobject_cast<ColumnFilter *>(table->model());
        QVERIFY(columns);
        QList<int> expected {DocumentEnums::FavouriteField, DocumentEnums::ReadField,
                             DocumentEnums::AttachmentIconField, DocumentEnums::CitationField,
                             DocumentEnums::AddedFieldShort};
        // The order of the columns counts here, not just which ones are present.
        QCOMPARE(columns->columns(), expected);
        QCOMPARE(table->model()->columnCount(), 5);
    }
};

CORVANTA_TEST_CLASS(MainWindowLibraryTest)
#include "tst_MainWindowLibrary.moc"
