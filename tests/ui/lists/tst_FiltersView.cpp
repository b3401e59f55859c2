/*
 * Exercises the collections tree with simulated clicks, keys and drags, and checks the outcome in
 * the view, the model, the painted pixels and the stored library. One fixture stacks the
 * collections model, its sorting proxy, the delegates and the view; a helper plays the part of the
 * window system for drags. Indexes taken from the fixture belong to the proxy, whereas drag data
 * and drop flags are asked of the source model. Several connections are queued, so many results
 * appear after the event loop has run, and the tests poll or wait for them.
 */
#include "common/TestRegistry.h"
#include "common/TestTime.h"
#include "data/CollectionsFixture.h"

#include "ui/PaintedTextRecorder.h"
#include "ui/StylingPlatformScope.h"
#include "data/CatalogSearchGroup.h"
#include "data/DocumentCopyMovePolicy.h"
#include "data/FolderSortModel.h"
#include "data/ServicesFilter.h"
#include "data/TemplateFilter.h"
#include "libCorvanta/ExpandingLineEdit.h"
#include "libCorvanta/MacStyle.h"
#include "ui/lists/FilterNameEdit.h"
#include "ui/lists/FiltersView.h"
#include "ui/lists/FiltersViewEditDelegate.h"
#include "ui/delegates/FolderItemActionDelegate.h"
#include "ui/delegates/ItemInputDelegate.h"
#include "ui/widgets/RichTextDelegate.h"

#include <QPointer>
#include <QSignalSpy>
#include <QtTest>

// The collections tree as the main window assembles it, over a real library
// store: the collections model under its sorting proxy, the input delegate
// stacking the folder actions, the rich-text names and the rename delegate.
class FiltersViewFixture
{
public:
    // The model reads the given collections' store, so that object has to outlive this fixture.
    // The edit delegate receives the action and render delegates, which are declared before it and
    // so already exist.
    explicit FiltersViewFixture(CollectionsFixture &collections)
        : model(collections.store.store.data(), &policy)
        , edit(&actions, &render)
    {
        // The view knows one delegate, input, which is given the other three. Clicks, painting and
        // renaming therefore all enter through it.
        input.setActionDelegate(&actions);
        input.setRenderDelegate(&render);
        input.setEditDelegate(&edit);
        input.addView(&view);
        view.setItemDelegate(&input);
        // Sorting is switched on before the source model is set, so the rows are in order from the
        // start and stay so as the model changes.
        sorted.setDynamicSortFilter(true);
        sorted.sort(0);
        sorted.setSourceModel(&model);
        view.setModel(&sorted);
        // Queued, so the branch is not toggled while the delegate is still handling the event that
        // asked for it. A test that emits toggleBranch has to let the event loop run before it
        // sees an effect.
        QObject::connect(&actions, &FolderItemActionDelegate::toggleBranch, &view,
                         &FiltersView::toggleBranch, Qt::QueuedConnection);
        // This connection comes before the next one on purpose of order: queued calls are
        // delivered as they were posted, so the proxy is sorted and filtered afresh before the
        // view updates which rows are hidden.
        QObject::connect(&model, &FiltersModel::filterVisibilityChanged, &sorted,
                         &FolderSortModel::invalidate, Qt::QueuedConnection);
        // Connected by name, so the slot is looked up at run time; if it were renamed, Qt would
        // print a warning and rows would no longer be hidden, with no compile error.
        QObject::connect(&model, SIGNAL(filterVisibilityChanged()), &view,
                         SLOT(updateRowVisibility()), Qt::QueuedConnection);
        view.setDragDropMode(QAbstractItemView::DragDrop);
        view.setAcceptDrops(true);
        view.setDropIndicatorShown(true);
        view.resize(300, 460);
    }

    // Expands the tree first, so that nested rows have a rectangle to click or drag to. Returns
    // false if the window is not exposed in time, so callers have to check it. Rows added earlier,
    // such as a joined group's, are expanded too.
    bool show()
    {
        view.expandAll();
        view.show();
        view.activateWindow();
        return QTest::qWaitForWindowExposed(&view, TestTime::scaled(5000));
    }

    // Searches the proxy, so the result fits the view and sorted but must not be passed to model,
    // which needs its own indexes.
    QModelIndex indexOf(const Filter *filter) const
    {
        return CollectionsFixture::find(sorted, filter);
    }

    // Looks at direct children only and returns the first placeholder row, or an invalid index if
    // the parent has none.
    QModelIndex templateRow(const QModelIndex &parent) const
    {
        for (int row = 0; row < sorted.rowCount(parent); ++row) {
            const QModelIndex index = sorted.index(row, 0, parent);
            if (qobject_cast<TemplateFilter *>(FiltersModel::filter(index)))
                return index;
        }
        return {};
    }

    // As the folder presenter does once "Create Folder..." is chosen.
    static void allowPlaceholderEdit(const QModelIndex &index)
    {
        // The cast gives null for any other kind of filter, and the call then changes nothing.
        if (auto *placeholder = qobject_cast<TemplateFilter *>(FiltersModel::filter(index)))
            placeholder->setCanEdit(true);
    }

    // In viewport coordinates, which is why the mouse and drag events are sent to the viewport and
    // not to the view itself.
    QPoint centre(const QModelIndex &index) const { return view.visualRect(index).center(); }

    void click(const QModelIndex &index)
    {
        QTest::mouseClick(view.viewport(), Qt::LeftButton, Qt::NoModifier, centre(index));
    }

    // A double click as the window system sends it: the first click, then
    // the second press as a double click.
    void doubleClick(const QModelIndex &index)
    {
        QTest::mouseClick(view.viewport(), Qt::LeftButton, Qt::NoModifier, centre(index));
        QTest::mouseDClick(view.viewport(), Qt::LeftButton, Qt::NoModifier, centre(index));
    }

    // Selects the row, then clicks it again as a user starts a rename.
    FilterNameEdit *startRename(const QModelIndex &index)
    {
        // The first click makes the row current; a rename begins with a click on a row that is
        // already selected.
        click(index);
        // Clicks apart, so the second is no double click.
        QTest::qWait(QApplication::doubleClickInterval() + 50);
        click(index);
        // Item views create their editors as children of the viewport, so that is where to look.
        // If none appears in time the result is null, and callers verify the pointer before using
        // it.
        if (!TestTime::waitFor([this] { return view.viewport()->findChild<FilterNameEdit *>(); }))
            return nullptr;
        return view.viewport()->findChild<FilterNameEdit *>();
    }

    DocumentCopyMovePolicy policy;
    FiltersModel model;
    FolderSortModel sorted;
    FolderItemActionDelegate actions;
    RichTextDelegate render;
    FiltersViewEditDelegate edit;
    ItemInputDelegate input;
    FiltersView view;
};

// Drag events as the window system delivers them to the tree's viewport.
class FiltersViewDrag
{
public:
    // Takes ownership of data. The enter event is sent right away, because a view expects it
    // before any move.
    FiltersViewDrag(FiltersView *view, QMimeData *data)
        : m_view(view)
        , m_data(data)
    {
        QDragEnterEvent enter(QPoint(2, 2), Qt::CopyAction | Qt::MoveAction, m_data.data(),
                              Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(m_view->viewport(), &enter);
    }

    ~FiltersViewDrag()
    {
        // Ends the drag so that the view can drop its drag state. The data is still alive here,
        // since members are destroyed after this body, and the view has to be alive as well:
        // declare the drag after the fixture.
        QDragLeaveEvent leave;
        QApplication::sendEvent(m_view->viewport(), &leave);
    }

    // Whether the row under pos takes the drag, and with which action.
    QPair<bool, Qt::DropAction> moveTo(const QPoint &pos)
    {
        // Offers both copy and move, so the returned action is the view's own choice. The action
        // means something only when the first value is true.
        QDragMoveEvent move(pos, Qt::CopyAction | Qt::MoveAction, m_data.data(), Qt::LeftButton,
                            Qt::NoModifier);
        QApplication::sendEvent(m_view->viewport(), &move);
        return {move.isAccepted(), move.dropAction()};
    }

private:
    FiltersView *m_view;
    QScopedPointer<QMimeData> m_data;
};

class FiltersViewTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        Document::initClass();
        // Queued connections and signal spies can carry a type only if it is registered, and the
        // lookup goes by name, so the text has to match the spelling in the signal.
        qRegisterMetaType<QList<Group *>>("QList<Group*>");
    }

    // Gives each test, and each data row, Linux styling to begin with. Tests about other platforms
    // nest a second scope, which ends with the test function and so before cleanup() resets this
    // one.
    void init() { m_styling.reset(new StylingPlatformScope(Platform::Linux)); }
    void cleanup() { m_styling.reset(); }

    // The personal library cannot be folded away, whatever the user tries.
    void personalLibraryStaysExpanded()
    {
        CollectionsFixture collections;
        collections.addFolder(collections.library, QStringLiteral("Reading"));
        FiltersViewFixture tree(collections);
        QVERIFY(tree.show());
        const QModelIndex library = tree.indexOf(collections.library);
        // The child matters: a row without children may be collapsed, so an empty library would
        // not test the rule.
        QVERIFY(tree.sorted.hasChildren(library));
        QVERIFY(!tree.view.canCollapseItem(library));
        QVERIFY(tree.view.isExpanded(library));

        QSignalSpy doubleClicked(&tree.view, &QAbstractItemView::doubleClicked);
        tree.doubleClick(library);
        // The library row swallows the double click altogether: not even the signal gets out. A
        // folder, by contrast, reports it once.
        QCOMPARE(doubleClicked.count(), 0);
        QVERIFY(tree.view.isExpanded(library));

        tree.view.setFocus();
        tree.view.setCurrentIndex(library);
        // In a plain tree Minus and Left would collapse the row and Right would step to the first
        // child. Here neither the expansion nor the current row may change.
        for (Qt::Key key : {Qt::Key_Minus, Qt::Key_Plus, Qt::Key_Left, Qt::Key_Right}) {
            QTest::keyClick(&tree.view, key);
            QCOMPARE(tree.view.currentIndex(), QModelIndex(library));
            QVERIFY2(tree.view.isExpanded(library), qPrintable(QString::number(key)));
        }

        // A branch-arrow click collapses it, and it opens again at once.
        QSignalSpy collapsed(&tree.view, &QTreeView::collapsed);
        emit tree.actions.toggleBranch(library);
        QTRY_COMPARE(collapsed.count(), 1);
        QTRY_VERIFY(tree.view.isExpanded(library));
        // Collapsing directly takes effect at once, so the next line sees it closed. The reopening
        // comes from the event loop, which is why the last check polls.
        tree.view.collapse(library);
        QVERIFY(!tree.view.isExpanded(library));
        QTRY_VERIFY(tree.view.isExpanded(library));
    }

    // A folder, or any row without children, folds and takes keys and
    // double clicks as any tree does.
    void foldersAndLeavesPassToTheTree_data()
    {
        QTest::addColumn<bool>("withChild");
        QTest::newRow("folder with a subfolder") << true;
        QTest::newRow("row without children") << false;
    }

    void foldersAndLeavesPassToTheTree()
    {
        QFETCH(bool, withChild);
        CollectionsFixture collections;
        Folder *folder = collections.addFolder(collections.library, QStringLiteral("Reading"));
        if (withChild)
            collections.addFolder(collections.library, QStringLiteral("Inner"), folder);
        FiltersViewFixture tree(collections);
        QVERIFY(tree.show());
        const QModelIndex row = tree.indexOf(folder);
        // Holds for both data rows: the ban on collapsing covers neither a nested folder branch
        // nor a leaf.
        QVERIFY(tree.view.canCollapseItem(row));
        if (withChild)
            QVERIFY(tree.view.isExpanded(row));

        QSignalSpy doubleClicked(&tree.view, &QAbstractItemView::doubleClicked);
        tree.doubleClick(row);
        QCOMPARE(doubleClicked.count(), 1);
        // Lets the double-click interval run out, so that the click is over before the state is
        // examined and keys are sent.
        QTest::qWait(QApplication::doubleClickInterval() + 50);
        if (withChild) {
            // Folded by the double click, and it stays folded.
            QCOMPARE(tree.view.isExpanded(row), false);
            // A library row would reopen itself from the event loop. The short wait gives such a
            // reopening the chance to show up before the second check.
            QTest::qWait(20);
            QCOMPARE(tree.view.isExpanded(row), false);
            tree.view.setFocus();
            tree.view.setCurrentIndex(row);
            QTest::keyClick(&tree.view, Qt::Key_Plus);
            QVERIFY(tree.view.isExpanded(row));
            QTest::keyClick(&tree.view, Qt::Key_Minus);
            QVERIFY(!tree.view.isExpanded(row));
        }
    }

    void renameCommitsThroughTheModel()
    {
        CollectionsFixture collections;
        Folder *folder = collections.addFolder(collections.library, QStringLiteral("Reading"));
        {
            // The inner block destroys the view and models before the store is reopened further
            // down.
            FiltersViewFixture tree(collections);
            QVERIFY(tree.show());
            const QModelIndex row = tree.indexOf(folder);

            // Where the name is painted before the editor covers it.
            PaintedTextRecorder painted(tree.view.viewport()->size());
            tree.view.viewport()->render(&painted);
            // Stays at -1 if the name is not painted, so the check after the loop fails instead of
            // comparing against a made-up position.
            qreal nameLeft = -1;
            for (const PaintedTextRecorder::Text &text : painted.texts()) {
                if (text.text == QLatin1String("Reading"))
                    nameLeft = text.position.x();
            }
            QVERIFY(nameLeft > 0);

            QSignalSpy begun(&tree.view, &FiltersView::beginSelectedClickedEdit);
            FilterNameEdit *editor = tree.startRename(row);
            QVERIFY(editor);
            QCOMPARE(begun.count(), 1);
            QCOMPARE(begun.first().first().toModelIndex(), QModelIndex(row));
            QVERIFY(tree.view.isEditingItem(row));
            // The same delegate serves folders and placeholders, and this property tells them
            // apart: false for an existing folder, true for the placeholder row.
            QCOMPARE(editor->property(FiltersViewEditDelegate::templateProperty()).toBool(), false);
            QCOMPARE(editor->text(), QStringLiteral("Reading"));
            QCOMPARE(editor->geometry(), tree.view.visualRect(row));
            QTRY_VERIFY(editor->lineEdit()->hasFocus());
            // The typed text starts under the painted name.
            editor->lineEdit()->setCursorPosition(0);
            // With the cursor at position 0 its rectangle marks where the text begins. The centre
            // is used because the rectangle has a width, and it is mapped to the viewport, the
            // coordinates in which the painted name was recorded.
            const QRect cursor
                    = editor->lineEdit()->inputMethodQuery(Qt::ImCursorRectangle).toRect();
            const int textLeft
                    = editor->lineEdit()->mapTo(tree.view.viewport(), cursor.center()).x();
            // Allows 4 pixels either way: a name painted at 40 accepts editor text starting from
            // 36 to 44.
            QVERIFY2(qAbs(textLeft - nameLeft) <= 4,
                     qPrintable(QStringLiteral("%1 vs %2").arg(textLeft).arg(nameLeft)));

            editor->lineEdit()->selectAll();
            // Names are limited to 255 characters, so 45 of the 300 typed are dropped. Selecting
            // all first replaces the old name, and the next selection replaces the long one.
            QTest::keyClicks(editor->lineEdit(), QString(300, QLatin1Char('n')));
            QCOMPARE(editor->text().size(), 255);
            editor->lineEdit()->selectAll();
            QTest::keyClicks(editor->lineEdit(), QStringLiteral("Renamed"));

            QSignalSpy closeRequests(editor, &FilterNameEdit::closeRequest);
            QSignalSpy closed(&tree.input, SIGNAL(closeEditor(QWidget *)));
            // Return may delete the editor, so the line edit is held in a guarded pointer and
            // tested before its signal is emitted again.
            QPointer<Corvanta::ExpandingLineEdit> lineEdit = editor->lineEdit();
            QTest::keyClick(lineEdit, Qt::Key_Return);
            // A second finish, as when the closing editor loses focus.
            if (lineEdit)
                emit lineEdit->editingFinished();
            // However many times editing finishes, one close request and one closeEditor may come
            // out, or the rename would be committed twice.
            QCOMPARE(closeRequests.count(), 1);
            QCOMPARE(closed.count(), 1);
            QTRY_VERIFY(!tree.view.viewport()->findChild<FilterNameEdit *>());
            QCOMPARE(folder->name(), QStringLiteral("Renamed"));
            QVERIFY(!tree.view.isEditingItem(row));
        }
        // The shared group and the documents are released before the store is reopened, so that no
        // object of the old session is held here. The names are then read from storage, which
        // proves that the rename was saved and not just changed in memory.
        collections.shared.reset();
        collections.joined = false;
        collections.documents.reset();
        collections.store.reopen();
        QStringList names;
        for (Folder *stored : collections.store->allFolders())
            names << stored->name();
        QCOMPARE(names, QStringList {QStringLiteral("Renamed")});
    }

    void placeholderEditorClosesWithoutCreating_data()
    {
        // A key of 0 is no key press but stands for hiding the editor, which the test tells apart
        // with a plain truth check.
        QTest::addColumn<int>("key");
        QTest::newRow("Tab") << int(Qt::Key_Tab);
        QTest::newRow("Backtab") << int(Qt::Key_Backtab);
        QTest::newRow("Up") << int(Qt::Key_Up);
        QTest::newRow("Down") << int(Qt::Key_Down);
        QTest::newRow("hidden") << 0;
    }

    void placeholderEditorClosesWithoutCreating()
    {
        QFETCH(int, key);
        CollectionsFixture collections;
        FiltersViewFixture tree(collections);
        QVERIFY(tree.show());
        const QModelIndex placeholder = tree.templateRow(tree.indexOf(collections.library));
        // Has to precede the rename clicks, since the placeholder takes an editor only after
        // editing has been allowed.
        tree.allowPlaceholderEdit(placeholder);
        QVERIFY(placeholder.isValid());
        const int foldersBefore = collections.library->allFolders().size();

        QSignalSpy requested(&tree.model, &FiltersModel::newFilterRequested);
        FilterNameEdit *editor = tree.startRename(placeholder);
        QVERIFY(editor);
        QVERIFY(editor->property(FiltersViewEditDelegate::templateProperty()).toBool());
        QTRY_VERIFY(editor->lineEdit()->hasFocus());
        editor->lineEdit()->selectAll();
        // Real text is typed so that a wrongly accepted edit would have a name to create a folder
        // with.
        QTest::keyClicks(editor->lineEdit(), QStringLiteral("Unwanted"));
        if (key)
            QTest::keyClick(editor->lineEdit(), Qt::Key(key));
        else
            editor->hide();

        QTRY_VERIFY(!tree.view.viewport()->findChild<FilterNameEdit *>());
        // Gives a late request time to arrive before the count is checked; polling for 0 would
        // succeed at once and prove nothing.
        QTest::qWait(20);
        QCOMPARE(requested.count(), 0);
        QCOMPARE(collections.library->allFolders().size(), foldersBefore);
    }

    // Return on the placeholder does ask for the new folder.
    void placeholderReturnAsksForAFolder()
    {
        CollectionsFixture collections;
        FiltersViewFixture tree(collections);
        QVERIFY(tree.show());
        const QModelIndex placeholder = tree.templateRow(tree.indexOf(collections.library));
        tree.allowPlaceholderEdit(placeholder);
        QSignalSpy requested(&tree.model, &FiltersModel::newFilterRequested);
        FilterNameEdit *editor = tree.startRename(placeholder);
        QVERIFY(editor);
        QTRY_VERIFY(editor->lineEdit()->hasFocus());
        editor->lineEdit()->selectAll();
        QTest::keyClicks(editor->lineEdit(), QStringLiteral("Wanted"));
        QTest::keyClick(editor->lineEdit(), Qt::Key_Return);
        // The signal only asks for a folder and passes the typed name as its first argument.
        QTRY_COMPARE(requested.count(), 1);
        QCOMPARE(requested.first().first().toString(), QStringLiteral("Wanted"));
    }

    void dragsShowOnlyWhereTheyLand()
    {
        CollectionsFixture collections;
        Folder *mine = collections.addFolder(collections.library, QStringLiteral("Mine"));
        Document::Pointer document = CollectionsFixture::document(QStringLiteral("Paper"));
        collections.library->addDocuments({document});
        FiltersViewFixture tree(collections);
        // The group joins after the model was built, so its rows have to be picked up from the
        // running library. show() comes later and expands them.
        collections.joinSharedGroup();
        Folder *theirs = collections.addFolder(collections.shared.data(), QStringLiteral("Theirs"));
        QVERIFY(tree.show());
        const QModelIndex mineRow = tree.indexOf(mine);
        const QModelIndex theirsRow = tree.indexOf(theirs);
        QVERIFY(theirsRow.isValid());

        {
            // A folder cannot move into another group's folder.
            FiltersViewDrag drag(&tree.view, tree.model.mimeData({tree.model.index(mine)}));
            // The target row accepts drops in general, so the refusal below depends on what is
            // dragged and not on the row's flags.
            QVERIFY(tree.model.flags(tree.model.index(theirs)) & Qt::ItemIsDropEnabled);
            const auto taken = drag.moveTo(tree.centre(theirsRow));
            QVERIFY(!taken.first);
            // A refused drag must leave no trace: no target index and no indicator. The folder
            // itself also stays at the top level.
            QVERIFY(!tree.view.dropIndex().isValid());
            QVERIFY(tree.view.dropIndicatorRect().isNull());
            QCOMPARE(mine->parentFolder(), nullptr);
        }
        {
            FiltersViewDrag drag(&tree.view, collections.dragData({document}));
            const auto taken = drag.moveTo(tree.centre(mineRow));
            QVERIFY(taken.first);
            // Both actions were offered and the view picks copy, so the document stays where it
            // was. The indicator covers the entire row, as the drop goes onto it and not between
            // rows.
            QCOMPARE(taken.second, Qt::CopyAction);
            QCOMPARE(tree.view.dropIndex(), QModelIndex(mineRow));
            QCOMPARE(tree.view.dropIndicatorRect(), tree.view.visualRect(mineRow));
        }
    }

    void rowsHoldingTheSelectedDocumentAreShaded_data()
    {
        QTest::addColumn<int>("styling");
        QTest::addColumn<QColor>("shade");
        QTest::newRow("Linux") << int(Platform::Linux)
                               << QApplication::palette().color(QPalette::Mid);
        QTest::newRow("macOS") << int(Platform::Mac) << QColor(233, 239, 245);
    }

    void rowsHoldingTheSelectedDocumentAreShaded()
    {
        QFETCH(int, styling);
        QFETCH(QColor, shade);
        // Set before the fixture is built, so the view is constructed under the styling being
        // tested.
        StylingPlatformScope scope {Platform::OperatingSystem(styling)};
        CollectionsFixture collections;
        Folder *holding = collections.addFolder(collections.library, QStringLiteral("Holding"));
        Folder *other = collections.addFolder(collections.library, QStringLiteral("Other"));
        Document::Pointer document = CollectionsFixture::document(QStringLiteral("Paper"));
        collections.library->addDocuments({document});
        holding->addDocument(document);
        FiltersViewFixture tree(collections);
        QCOMPARE(FiltersView::rowHighlightColor(), shade);
        QVERIFY(tree.show());
        tree.model.setSelectedDocument(document);

        const QModelIndex holdingRow = tree.indexOf(holding);
        const QModelIndex otherRow = tree.indexOf(other);
        QVERIFY(holdingRow.data(FiltersModel::HighlightRole).toBool());
        // The right edge of a row is a gap that nothing is painted over.
        auto edgeColour = [&tree](const QModelIndex &index) {
            // Samples two pixels inside the right edge, at mid-height: for a row from 0 to 299
            // that is x 297. Each call grabs the viewport anew, so polling sees later repaints.
            const QRect rect = tree.view.visualRect(index);
            return tree.view.viewport()->grab().toImage().pixelColor(rect.right() - 2,
                                                                     rect.center().y());
        };
        QTRY_COMPARE(edgeColour(holdingRow).rgb(), shade.rgb());
        QVERIFY(edgeColour(otherRow).rgb() != shade.rgb());

        // Selection wins over shading: once the row is current, the same pixel has to show the
        // active highlight colour. It is the active one because show() activates the window.
        tree.view.setCurrentIndex(holdingRow);
        QTRY_VERIFY(edgeColour(holdingRow).rgb() != shade.rgb());
        QCOMPARE(edgeColour(holdingRow).rgb(),
                 tree.view.palette().color(QPalette::Active, QPalette::Highlight).rgb());
    }

    void macStylingMarksTheTreeAndDrawsDropTargets()
    {
        StylingPlatformScope scope(Platform::Mac);
        CollectionsFixture collections;
        Folder *mine = collections.addFolder(collections.library, QStringLiteral("Mine"));
        Document::Pointer document = CollectionsFixture::document(QStringLiteral("Paper"));
        collections.library->addDocuments({document});
        FiltersViewFixture tree(collections);
        QCOMPARE(tree.view.property("CORVANTA_MAC_PLACES_BAR").toBool(), true);
        QCOMPARE(tree.view.palette().color(QPalette::Active, QPalette::HighlightedText),
                 QColor(Qt::white));
        // The source-list background, active and inactive.
        QCOMPARE(tree.view.palette().brush(QPalette::Active, QPalette::Base),
                 Corvanta::MacStyle::standardBrush(Corvanta::MacStyle::SourceListGroupHeaderBrush,
                                                   QStyle::State_Active));
        QCOMPARE(tree.view.palette().brush(QPalette::Inactive, QPalette::Base),
                 Corvanta::MacStyle::standardBrush(Corvanta::MacStyle::SourceListGroupHeaderBrush,
                                                   QStyle::State_None));
        QVERIFY(tree.show());
        const QRect row = tree.view.visualRect(tree.indexOf(mine));
        // Taken before the drag starts, as the reference for both the changed border and the
        // unchanged library row.
        const QImage before = tree.view.viewport()->grab().toImage();

        // Lives to the end of the function, so the second picture is taken while the drag still
        // hovers. It is destroyed before the tree, whose viewport receives the leave event.
        FiltersViewDrag drag(&tree.view, collections.dragData({document}));
        QVERIFY(drag.moveTo(row.center()).first);
        const QImage during = tree.view.viewport()->grab().toImage();
        // The border of the target row, drawn in the highlight colour.
        const QPoint border(row.left() + 1, row.center().y());
        QVERIFY(during.pixelColor(border) != before.pixelColor(border));
        const QColor highlight = tree.view.palette().color(QPalette::Highlight);
        // Compares hues within 20 degrees instead of exact colours, so a lighter or blended shade
        // of the highlight still passes.
        QVERIFY2(qAbs(during.pixelColor(border).hue() - highlight.hue()) < 20,
                 qPrintable(during.pixelColor(border).name()));
        // Other rows are left as they were.
        const QRect library = tree.view.visualRect(tree.indexOf(collections.library));
        QCOMPARE(during.copy(library), before.copy(library));
    }

    void invisibleChildIsHiddenForGood()
    {
        CollectionsFixture collections;
        FiltersViewFixture tree(collections);
        auto *catalog
                = new CatalogSearchGroup(QStringLiteral("Catalog"), QString(), collections.library);
        collections.library->addChildFilter(catalog);
        QVERIFY(tree.show());
        // The visibility signal makes the proxy rebuild its order, which would leave a plain index
        // stale; a persistent one follows the row.
        const QPersistentModelIndex row = tree.indexOf(catalog);
        QVERIFY(row.isValid());
        QSignalSpy visibility(&tree.model, &FiltersModel::filterVisibilityChanged);
        QVERIFY(!tree.view.isRowHidden(row.row(), row.parent()));

        catalog->setInvisible(true);
        // The model reports the change at once, but the view's update is queued, so the hidden
        // state is polled.
        QCOMPARE(visibility.count(), 1);
        QTRY_VERIFY(tree.view.isRowHidden(row.row(), row.parent()));
        catalog->setInvisible(false);
        // Time for a queued update to run. The row must still be hidden afterwards: making the
        // filter visible again does not bring it back in this view.
        QTest::qWait(20);
        QVERIFY(tree.view.isRowHidden(row.row(), row.parent()));
    }

private:
    // Filled by init() and emptied by cleanup(), so the styling lasts for one test function.
    QScopedPointer<StylingPlatformScope> m_styling;
};

CORVANTA_TEST_CLASS(FiltersViewTest)
#include "tst_FiltersView.moc"
