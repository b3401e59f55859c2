/*
 * Drives the folder tree of the library window through real clicks, key presses and drops, and
 * checks what FolderPresenter selects, stores, creates and deletes. Each test builds its own
 * PresenterFixture, acts on its view or actions, then waits for the presenter's current filter to
 * settle before checking the models and the store. Modal dialogs are answered by a callback that
 * must be queued before the action that opens them. The global Settings object is shared by the
 * tests, so keys written here are removed again.
 */
#include "common/ProfileServiceSubstitute.h"
#include "common/TestRegistry.h"
#include "ui/FolderPresenterFixture.h"
#include "data/CollectionsFixture.h"

#include "data/DocumentCopyMovePolicy.h"
#include "data/FolderDocumentsFilter.h"
#include "data/FolderSortModel.h"
#include "data/MyPublicationsFilter.h"
#include "data/NoOpFilter.h"
#include "data/SpacerEntry.h"
#include "data/TemplateFilter.h"
#include "localData/FakeEventLog.h"
#include "services/database/IDatabaseService.h"
#include "shared/settings/Settings.h"
#include "ui/lists/FilterViewsController.h"
#include "ui/lists/FiltersView.h"
#include "ui/lists/FolderPresenter.h"
#include "ui/groups/GroupSettingsWidget.h"

#include <QAction>
#include <QDialogButtonBox>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QSettings>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTabBar>
#include <QTimer>
#include <QVBoxLayout>
#include <QtTest>

#include <functional>

// QtTest runs the private slots as tests, apart from special names such as cleanup() and the _data
// functions. The helpers therefore sit in the plain private section, where they are not taken for
// tests.
class FolderPresenterTest : public QObject
{
    Q_OBJECT

private:
    // Answers the next modal dialog from the event loop, as the user would.
    static void answerNextDialog(const std::function<void(QWidget *)> &answer)
    {
        // The zero timer fires once control is back in an event loop, including the nested loop of
        // a dialog's exec(). If no modal widget is up yet, the lambda queues itself again, so
        // polling ends only when a dialog is found. Call this before the action that opens the
        // dialog, and make sure one does open: callers' lambdas capture locals by reference, which
        // must still be alive when the answer runs.
        QTimer::singleShot(0, [answer] {
            QWidget *dialog = QApplication::activeModalWidget();
            if (dialog) {
                answer(dialog);
                return;
            }
            answerNextDialog(answer);
        });
    }

    static void clickButton(QWidget *dialog, QMessageBox::StandardButton which)
    {
        // A failed QVERIFY returns from this helper only, not from the calling test. It still
        // marks the test as failed and keeps the null box from being used below.
        auto *box = qobject_cast<QMessageBox *>(dialog);
        QVERIFY(box);
        QTest::mouseClick(box->button(which), Qt::LeftButton);
    }

private slots:
    // QtTest calls this after every test function and data row, passed or failed, so a folder path
    // written by one test cannot steer the selection in the next.
    void cleanup() { Settings::global()->remove(Settings::View_SelectedFolder); }

    void theLibraryNodeSelectsAllDocuments()
    {
        PresenterFixture f;
        f.collections.library->addDocuments({CollectionsFixture::document(QStringLiteral("One")),
                                             CollectionsFixture::document(QStringLiteral("Two"))});
        Folder *folder = f.addFolder(QStringLiteral("Papers"));
        QVERIFY(f.show());
        // Created after show(), so selections signalled while the window opens are not counted.
        QSignalSpy selections(&f.presenter(), &FolderPresenter::filterSelected);

        // Clicking the library row gives two different results: the current filter becomes the All
        // Documents child, while the header and the views receive the library itself.
        f.click(f.indexOf(f.collections.library));
        Filter *all = f.collections.library->allDocumentsFilter();
        QTRY_COMPARE(f.presenter().currentFilter(), all);
        QTRY_COMPARE(selections.count(), 1);
        QCOMPARE(selections.first().first().value<Filter *>(), all);
        QCOMPARE(f.documents.rowCount(), 2);
        // The header and the views follow the collection.
        QCOMPARE(f.header.filter(), static_cast<Filter *>(f.collections.library));
        // QCOMPARE needs both sides to have the same type, hence the casts to Filter * here and
        // below.
        QCOMPARE(f.views.filter(), static_cast<Filter *>(f.collections.library));

        // The user's next click comes after the window has caught up.
        QTest::qWait(50);
        // Still 1 after the wait: a late second signal for the same click would show up here.
        QCOMPARE(selections.count(), 1);
        f.click(f.indexOf(folder));
        QTRY_COMPARE(selections.count(), 2);
        QCOMPARE(f.presenter().currentFilter(), static_cast<Filter *>(folder));
        // The folder was created empty, so the two library documents must leave the list.
        QCOMPARE(f.documents.rowCount(), 0);
        QCOMPARE(f.header.filter(), static_cast<Filter *>(folder));
        QTest::qWait(50);
        QCOMPARE(selections.count(), 2);

        // A node that cannot be selected keeps the collection.
        const QModelIndex spacer = [&] {
            // Searches the top-level rows only. Without a spacer the lambda returns an invalid
            // index and the block below is skipped.
            for (int row = 0; row < f.sorted.rowCount(); ++row) {
                if (qobject_cast<SpacerEntry *>(FiltersModel::filter(f.sorted.index(row, 0))))
                    return f.sorted.index(row, 0);
            }
            return QModelIndex();
        }();
        if (spacer.isValid()) {
            f.click(spacer);
            QTest::qWait(50);
            QCOMPARE(f.presenter().currentFilter(), static_cast<Filter *>(folder));
            QCOMPARE(selections.count(), 2);
        }

        // Unsaved settings keep the collection being edited.
        QMetaObject::invokeMethod(&f.header, "setOptionsChanged", Q_ARG(bool, true));
        f.click(f.indexOf(all));
        QTest::qWait(100);
        QCOMPARE(f.presenter().currentFilter(), static_cast<Filter *>(folder));
        QCOMPARE(selections.count(), 2);

        // Quick clicks end on the last collection clicked, and stay there.
        QMetaObject::invokeMethod(&f.header, "setOptionsChanged", Q_ARG(bool, false));
        f.click(f.indexOf(all));
        f.click(f.indexOf(folder));
        QTest::qWait(300);
        QCOMPARE(f.presenter().currentFilter(), static_cast<Filter *>(folder));
        const int settled = selections.count();
        // Two selections were counted before, and the two quick clicks may add at most one each: 2
        // + 2 = 4. Fewer is fine, since the first click may be overtaken by the second.
        QVERIFY(settled <= 4);
        QTest::qWait(100);
        QCOMPARE(selections.count(), settled);
    }

    void theSelectedCollectionIsStoredByPath()
    {
        PresenterFixture f;
        Folder *outer = f.addFolder(QStringLiteral("Outer"));
        Folder *inner = f.addFolder(QStringLiteral("Inner"), outer);
        QVERIFY(f.show());
        f.click(f.indexOf(inner));
        QTRY_COMPARE(f.presenter().currentFilter(), static_cast<Filter *>(inner));
        f.presenter().writeSettings(nullptr);
        const QString path = Settings::global()->value(Settings::View_SelectedFolder).toString();
        // The path starts at the library's display name and has a slash at both ends, with one
        // segment per nesting level.
        QCOMPARE(path,
                 QStringLiteral("/%1/Outer/Inner/")
                         .arg(f.collections.library->data(Qt::DisplayRole).toString()));

        // Read back, the path selects the folder again.
        f.click(f.indexOf(outer));
        // Moving to the outer folder first matters: with the inner one still selected, the check
        // after readSettings() would pass without anything being restored.
        QTRY_COMPARE(f.presenter().currentFilter(), static_cast<Filter *>(outer));
        f.presenter().readSettings(QSettings());
        QTRY_COMPARE(f.presenter().currentFilter(), static_cast<Filter *>(inner));

        // A placeholder selected at close removes the key.
        QModelIndex placeholder;
        const QModelIndex library = f.indexOf(f.collections.library);
        // The placeholder is a child of the library row, so only that row's children are searched.
        for (int row = 0; row < f.sorted.rowCount(library); ++row) {
            if (qobject_cast<TemplateFilter *>(
                        FiltersModel::filter(f.sorted.index(row, 0, library))))
                placeholder = f.sorted.index(row, 0, library);
        }
        QVERIFY(placeholder.isValid());
        // select() changes the selection but not the view's current index, so this step relies on
        // the presenter following the selection.
        f.view.selectionModel()->select(placeholder, QItemSelectionModel::ClearAndSelect);
        QTRY_VERIFY(qobject_cast<TemplateFilter *>(f.presenter().currentFilter()));
        f.presenter().writeSettings(nullptr);
        // With the key gone, value() falls back to the default, which is "/".
        QVERIFY(!Settings::global()->isCustomized(Settings::View_SelectedFolder));
        QCOMPARE(Settings::global()->value(Settings::View_SelectedFolder).toString(),
                 QStringLiteral("/"));
    }

    void aTypedFolderIsStoredWithAUniqueName()
    {
        PresenterFixture f;
        f.addFolder(QStringLiteral("Alpha"));
        QVERIFY(f.show());
        f.click(f.indexOf(f.collections.library->allDocumentsFilter()));
        QTRY_VERIFY(f.presenter().currentFilter());

        // "New Folder..." on All Documents edits the library's placeholder.
        f.newFolder.trigger();
        QTRY_VERIFY(f.editor());
        QVERIFY(qobject_cast<TemplateFilter *>(FiltersModel::filter(f.view.currentIndex())));

        QString label;
        QString initial;
        // Queued before Return is pressed, because that key press leads to the name dialog. The
        // lambda keeps the prompt and the proposed text for the checks further down.
        answerNextDialog([&](QWidget *dialog) {
            auto *input = qobject_cast<QInputDialog *>(dialog);
            QVERIFY(input);
            label = input->labelText();
            initial = input->textValue();
            // Outer blanks are dropped and each inner run of spaces or tabs becomes one space, so
            // this is stored as "Beta reading list".
            input->setTextValue(QStringLiteral("  Beta   reading \t list "));
            input->accept();
        });
        QLineEdit *editor = f.editor();
        // Selecting everything makes the typed keys replace the text already in the editor.
        // "aLPHA" differs from the existing "Alpha" only in case, which is enough to count as a
        // duplicate.
        editor->selectAll();
        QTest::keyClicks(editor, QStringLiteral("aLPHA"));
        QTest::keyClick(editor, Qt::Key_Return);
        QTRY_COMPARE(f.presenter().currentFilter()->data(Qt::DisplayRole).toString(),
                     QStringLiteral("Beta reading list"));
        QCOMPARE(label,
                 QStringLiteral("There is already a folder with that name. Enter a unique "
                                "name for the new folder:"));
        QCOMPARE(initial, QStringLiteral("aLPHA"));

        // The tree lets go of the old store first, as the window's store
        // change does: a load cut into slices paints the window between them.
        f.model.setDataStore(nullptr);
        // The names are read after reopening the store, so they show what was saved and not just
        // what the tree held in memory. The rejected "aLPHA" must not be among them.
        f.collections.store.reopen();
        QStringList names;
        for (Folder *folder : f.collections.store->allFolders())
            names.append(folder->name());
        // Sorted so that the comparison does not depend on the order in which the store returns
        // folders.
        names.sort();
        QCOMPARE(names,
                 (QStringList {QStringLiteral("Alpha"), QStringLiteral("Beta reading list")}));
    }

    void newFolderInsideTheSelectedFolder()
    {
        PresenterFixture f;
        Folder *parent = f.addFolder(QStringLiteral("Parent"));
        QVERIFY(f.show());
        f.click(f.indexOf(parent));
        QTRY_COMPARE(f.presenter().currentFilter(), static_cast<Filter *>(parent));

        // Unlike on All Documents, where a placeholder is edited first, here a real folder named
        // "New Folder" exists at once as a child of the selected one, and the editor then opens on
        // it.
        f.newFolder.trigger();
        QTRY_COMPARE(f.presenter().currentFilter()->data(Qt::DisplayRole).toString(),
                     QStringLiteral("New Folder"));
        auto *created = qobject_cast<Folder *>(f.presenter().currentFilter());
        QVERIFY(created);
        QCOMPARE(created->parentFolder(), parent);
        QTRY_VERIFY(f.editor());
        QCOMPARE(f.view.currentIndex(), f.indexOf(created));

        // In a read-only group nothing is made.
        f.collections.joinSharedGroup();
        f.collections.shared->setPermissions(Group::ReadOnly);
        // The group's row has to be visible in the view before it can be clicked.
        f.view.expandAll();
        f.click(f.indexOf(f.collections.shared.data()));
        QTRY_COMPARE(f.presenter().currentFilter(),
                     static_cast<Filter *>(f.collections.shared.data()));
        const int folders = f.collections.shared->childFilters().size();
        // Calls the slot by name instead of triggering the action, so the result does not depend
        // on whether the action is enabled.
        QMetaObject::invokeMethod(&f.presenter(), "addFolder");
        QTest::qWait(50);
        QCOMPARE(f.collections.shared->childFilters().size(), folders);
    }

    void removingAsksAndSelectsTheRowBelow()
    {
        PresenterFixture f;
        Folder *first = f.addFolder(QStringLiteral("First"));
        Folder *second = f.addFolder(QStringLiteral("Second"));
        QVERIFY(f.show());
        f.click(f.indexOf(first));
        QTRY_COMPARE(f.presenter().currentFilter(), static_cast<Filter *>(first));
        // Refreshes the enabled state of the remove action for the current selection.
        f.presenter().updateFilterContextMenuActions();
        QVERIFY(f.remove.isEnabled());

        QString question;
        answerNextDialog([&](QWidget *dialog) {
            question = qobject_cast<QMessageBox *>(dialog)->text();
            clickButton(dialog, QMessageBox::No);
        });
        f.remove.trigger();
        QTRY_COMPARE(question,
                     QStringLiteral("Remove folder 'First'? This action can not be reversed."));
        QTest::qWait(50);
        // Answering No must leave both folders in place.
        QCOMPARE(f.collections.library->topLevelFolders().size(), 2);

        answerNextDialog([&](QWidget *dialog) { clickButton(dialog, QMessageBox::Yes); });
        f.remove.trigger();
        QTRY_COMPARE(f.collections.library->topLevelFolders(), QList<Folder *> {second});
        // "Second" was the row below "First", so it takes over the selection.
        QTRY_COMPARE(f.presenter().currentFilter(), static_cast<Filter *>(second));
        // The menu records no key press.
        QVERIFY(!f.recorded().contains(QStringLiteral("RemoveFolderOrGroup/KeyPress")));

        // Below the last folder lies the placeholder: All Documents instead.
        f.presenter().updateFilterContextMenuActions();
        answerNextDialog([&](QWidget *dialog) { clickButton(dialog, QMessageBox::Yes); });
        // Backspace removes just as Delete does, and being a key press it is recorded, once. The
        // removal through the action before it added nothing to that count.
        QTest::keyClick(&f.view, Qt::Key_Backspace);
        QTRY_VERIFY(f.collections.library->topLevelFolders().isEmpty());
        QTRY_COMPARE(f.presenter().currentFilter()->data(Qt::DisplayRole).toString(),
                     QStringLiteral("All Documents"));
        QCOMPARE(f.recorded().count(QStringLiteral("RemoveFolderOrGroup/KeyPress")), 1);

        // Opened again as the next start would; the tree lets go of the old
        // store first, as the window's store change does.
        f.model.setDataStore(nullptr);
        f.collections.store.reopen();
        QVERIFY(f.collections.store->allFolders().isEmpty());
    }

    void theDeleteKeyRemovesOnlyWhileAllowed()
    {
        PresenterFixture f;
        Folder *folder = f.addFolder(QStringLiteral("Kept"));
        QVERIFY(f.show());
        f.click(f.indexOf(f.collections.library->allDocumentsFilter()));
        QTRY_VERIFY(f.presenter().currentFilter());
        f.presenter().updateFilterContextMenuActions();
        // All Documents cannot be removed, so the action is off. The key must then do nothing at
        // all: no dialog, no recorded event, no folder lost.
        QVERIFY(!f.remove.isEnabled());
        QTest::keyClick(&f.view, Qt::Key_Delete);
        QTest::qWait(100);
        QVERIFY(!QApplication::activeModalWidget());
        QVERIFY(f.recorded().isEmpty() || !f.recorded().contains("RemoveFolderOrGroup/KeyPress"));
        QCOMPARE(f.collections.library->topLevelFolders(), QList<Folder *> {folder});

        f.click(f.indexOf(folder));
        QTRY_COMPARE(f.presenter().currentFilter(), static_cast<Filter *>(folder));
        f.presenter().updateFilterContextMenuActions();
        answerNextDialog([&](QWidget *dialog) { clickButton(dialog, QMessageBox::No); });
        QTest::keyClick(&f.view, Qt::Key_Delete);
        // The event is recorded although the question is answered No: it counts the key press, not
        // the removal.
        QTRY_COMPARE(f.recorded().count(QStringLiteral("RemoveFolderOrGroup/KeyPress")), 1);
        QCOMPARE(f.collections.library->topLevelFolders(), QList<Folder *> {folder});
    }

    void dropsOnMyPublicationsAskFirst_data()
    {
        QTest::addColumn<bool>("agree");
        QTest::newRow("declined") << false;
        QTest::newRow("agreed") << true;
    }

    void dropsOnMyPublicationsAskFirst()
    {
        QFETCH(bool, agree);
        // Makes sure the warning is not skipped, whatever value was in effect before.
        Settings::global()->setValue(Settings::General_SkipMyPublicationsWarning, false,
                                     Settings::RunOnlyStorage);
        PresenterFixture f;
        const Document::Pointer paper = CollectionsFixture::document(QStringLiteral("Mine"));
        f.collections.library->addDocuments({paper});
        Folder *folder = f.addFolder(QStringLiteral("Plain"));
        MyPublicationsFilter *publications = f.collections.library->myPublicationsFilter();

        bool asked = false;
        answerNextDialog([&](QWidget *dialog) {
            asked = true;
            // This dialog is searched for its button box, so the message box helper clickButton()
            // is not used here.
            auto *buttons = dialog->findChild<QDialogButtonBox *>();
            QTest::mouseClick(
                    buttons->button(agree ? QDialogButtonBox::Ok : QDialogButtonBox::Cancel),
                    Qt::LeftButton);
        });
        QScopedPointer<QMimeData> data(f.collections.dragData({paper}));
        // Row and column -1 mean a drop directly on the parent index, here My Publications, and
        // not between its children.
        f.model.dropMimeData(data.data(), Qt::CopyAction, -1, -1,
                             CollectionsFixture::find(f.model, publications));
        // Checked without waiting: the question must have been asked and answered by the time
        // dropMimeData() returns.
        QVERIFY(asked);
        // The paper joins My Publications exactly when the user agreed, so one comparison covers
        // both data rows.
        QCOMPARE(publications->accepts(paper), agree);

        // Elsewhere no question is asked.
        QScopedPointer<QMimeData> again(f.collections.dragData({paper}));
        // No answer is queued for this drop, so a dialog would find nobody to close it.
        QVERIFY(f.model.dropMimeData(again.data(), Qt::CopyAction, -1, -1,
                                     CollectionsFixture::find(f.model, folder)));
        // Only the plain folder is listed, in both rows: belonging to My Publications does not
        // show up in folders().
        QCOMPARE(paper->folders(), QList<Folder *> {folder});
        // cleanup() clears only the selected folder, so this key is removed by the test itself.
        Settings::global()->remove(Settings::General_SkipMyPublicationsWarning);
        QTest::qWait(20);
    }
};

CORVANTA_TEST_CLASS(FolderPresenterTest)
#include "tst_FolderPresenter.moc"
