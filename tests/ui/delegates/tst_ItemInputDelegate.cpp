/*
 * Drives the input delegate through synthesized mouse, hover, help and key events on visible
 * views, and checks whether each ends at a row action, at the view itself or at the editor. Most
 * tests use a table fixture that already has an input delegate attached; two of them swap in a
 * local one by removing the view from the old delegate, adding it to the new one and setting that
 * as the item delegate. The last test builds its own tree views, to delete one while the delegate
 * still serves both. Positions are in viewport coordinates throughout, and views must be shown
 * before they receive pointer moves.
 */
#include "common/TestRegistry.h"

#include "ui/DocumentsTableFixture.h"
#include "common/RecordingDocumentObserver.h"
#include "common/TestTime.h"
#include "ui/widgets/RichTextDelegate.h"

#include <QHelpEvent>
#include <QHoverEvent>
#include <QLineEdit>
#include <QPointer>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QToolTip>
#include <QTreeView>
#include <QtTest>

// Notes the hover events the input delegate hands to cells, in order.
class HoverNotingInputDelegate : public ItemInputDelegate
{
public:
    using ItemInputDelegate::ItemInputDelegate;

    // One entry per event in the form "kind row,column", so entering the first cell gives "enter
    // 0,0".
    QStringList events;

    bool hoverEvent(const QAbstractItemView *view, const QModelIndex &index, const QRect &rect,
                    QHoverEvent *event) override
    {
        // Whatever is neither an enter nor a leave is noted as a move.
        const char *kind = event->type() == QEvent::HoverEnter ? "enter"
                : event->type() == QEvent::HoverLeave          ? "leave"
                                                               : "move";
        events.append(QStringLiteral("%1 %2,%3")
                              .arg(QLatin1String(kind))
                              .arg(index.row())
                              .arg(index.column()));
        // The event is still passed on, so the real hover handling, such as changing the cursor,
        // runs while it is being recorded.
        return ItemInputDelegate::hoverEvent(view, index, rect, event);
    }
};

// Every row gets a spinner-like animated action before its content.
class AnimatedRowActions : public ItemActionDelegate
{
public:
    // Type 0 marks the content, and an action listed before it is laid out at its left. The list
    // order therefore decides where the spinner goes.
    QList<ViewAction> layoutActions(const QModelIndex &index, const QSize &size,
                                    const QRect &rect) const override
    {
        ViewAction spinner(index, 1, ViewAction::DisplayOnly);
        spinner.rect = QRect(0, 0, 16, 16);
        // This flag is what makes the row ask for repeated repaints.
        spinner.animated = true;
        ViewAction content(index, 0, ViewAction::DisplayOnly);
        // The horizontal layout grows the content by one pixel each way when it measures with a
        // null cell, so one is taken off first: a hint of 100 by 20 goes in as 99 by 19 and comes
        // back as 100 by 20.
        content.rect = QRect(QPoint(0, 0), size - QSize(1, 1));
        QList<ViewAction> actions {spinner, content};
        layoutHorizontally(actions, rect.size(), LayoutOption());
        return actions;
    }
    void paint(QPainter *, const QStyleOptionViewItem &, const ViewAction &) const override { }
    void actionClicked(const QAbstractItemView *, const ViewAction &, const QPoint &) override { }
};

class ItemInputDelegateTest : public QObject
{
    Q_OBJECT

    static QString toolTipAt(QAbstractItemView *view, const QPoint &pos)
    {
        // The tool tip is shared by the whole application, so one left from an earlier call is
        // dismissed before asking for the next.
        QToolTip::hideText();
        QHelpEvent help(QEvent::ToolTip, pos, view->viewport()->mapToGlobal(pos));
        // sendEvent returns only after the event has been handled, so the tip can be read right
        // after it. An empty result means that no tip is showing.
        QApplication::sendEvent(view->viewport(), &help);
        return QToolTip::isVisible() ? QToolTip::text() : QString();
    }

    // Through the window, as the pointer moves: the application turns the
    // moves into the viewport's hover events.
    static void moveMouse(QWidget *widget, const QPoint &pos)
    {
        // The move goes to the native window, so the position is mapped from the widget to its
        // top-level window. The window handle exists only once that window has been created, hence
        // callers show their views first.
        QTest::mouseMove(widget->window()->windowHandle(), widget->mapTo(widget->window(), pos));
    }

    // The returned document is already in the fixture's library, so callers must not add it again.
    // Its file gives the attachment cell an action to open.
    static Document::Pointer documentWithFile(DocumentsTableFixture &fixture, const QString &title)
    {
        const Document::Pointer document = DocumentsTableFixture::document(title);
        fixture.library->addDocuments({document});
        document->setFiles({DocumentFile(QStringLiteral("cafe"),
                                         QUrl::fromLocalFile(fixture.localFile("a.pdf")))});
        return document;
    }

private slots:
    void initTestCase() { Document::initClass(); }

    void cleanup() { QToolTip::hideText(); }

    // A click on a row action acts once, on the release, and never reaches
    // the selection.
    void clicksOnActionsLeaveTheSelection_data()
    {
        // The field chooses both the cell to click and the change to listen for; the type chooses
        // the action within that cell.
        QTest::addColumn<int>("field");
        QTest::addColumn<int>("type");
        QTest::newRow("star") << int(DocumentEnums::FavouriteField)
                              << int(LibraryItemActionDelegate::ToggleFavourite);
        QTest::newRow("read mark")
                << int(DocumentEnums::ReadField) << int(LibraryItemActionDelegate::ToggleRead);
        QTest::newRow("file icon") << int(DocumentEnums::AttachmentIconField)
                                   << int(LibraryItemActionDelegate::OpenFile);
    }

    void clicksOnActionsLeaveTheSelection()
    {
        QFETCH(int, field);
        QFETCH(int, type);

        DocumentsTableFixture fixture;
        const Document::Pointer first = DocumentsTableFixture::document(QStringLiteral("First"));
        fixture.library->addDocuments({first});
        const Document::Pointer second = documentWithFile(fixture, QStringLiteral("Second"));
        QVERIFY(fixture.show());
        // The selection starts on the first document while all clicks go to the second one, so a
        // click that leaked through to the view would move the selection and be noticed.
        fixture.table.selectRow(fixture.row(first));
        const QModelIndexList selected = fixture.table.selectionModel()->selectedRows();
        QCOMPARE(selected.size(), 1);
        QSignalSpy opened(&fixture.actions, &LibraryItemActionDelegate::openFile);
        RecordingDocumentObserver observer;
        second->addObserver(&observer);
        const QString modified = QStringLiteral("modified ")
                + Document::nameFromField(DocumentEnums::Field(field));
        // Adds field changes and file openings, so one number serves every data row: a star click
        // gives 1 + 0, a file icon click 0 + 1. It is recomputed on each call from all events
        // since the start.
        const auto acted = [&] {
            int toggles = 0;
            for (const QString &event : observer.events())
                toggles += event.startsWith(modified) ? 1 : 0;
            return toggles + opened.count();
        };

        const QModelIndex index = fixture.cell(second, DocumentEnums::Field(field));
        const QPoint centre = fixture.actionCentre(index, type);
        QVERIFY(fixture.table.viewport()->rect().contains(centre));
        // Press and release are sent apart to show that the press alone does nothing yet.
        QTest::mousePress(fixture.table.viewport(), Qt::LeftButton, {}, centre);
        QCOMPARE(acted(), 0);
        QTest::mouseRelease(fixture.table.viewport(), Qt::LeftButton, {}, centre);
        QCOMPARE(acted(), 1);
        // The selected rows are compared with the list taken before the press, so both an added
        // row and a replaced one would fail.
        QCOMPARE(fixture.table.selectionModel()->selectedRows(), selected);

        // A double click on it is taken too, and acts no further.
        QTest::mouseDClick(fixture.table.viewport(), Qt::LeftButton, {}, centre);
        QCOMPARE(fixture.table.selectionModel()->selectedRows(), selected);
        QCOMPARE(acted(), 1);
        // Other buttons do nothing but are taken all the same.
        QTest::mouseClick(fixture.table.viewport(), Qt::RightButton, {}, centre);
        QCOMPARE(acted(), 1);
        QCOMPARE(fixture.table.selectionModel()->selectedRows(), selected);
    }

    // The text of a row is the view's own: a press selects the row and a
    // move with the button held starts a drag; a press on a star does not.
    void pressOnTheTextSelectsAndDrags()
    {
        DocumentsTableFixture fixture;
        const Document::Pointer first = DocumentsTableFixture::document(QStringLiteral("First"));
        const Document::Pointer second = DocumentsTableFixture::document(QStringLiteral("Second"));
        fixture.library->addDocuments({first, second});
        QVERIFY(fixture.show());

        const QRect title
                = fixture.table.visualRect(fixture.cell(second, DocumentEnums::TitleField));
        const QPoint start = title.center();
        QTest::mousePress(fixture.table.viewport(), Qt::LeftButton, {}, start);
        QCOMPARE(fixture.table.selectionModel()->selectedRows().size(), 1);
        QCOMPARE(fixture.table.selectionModel()->selectedRows().first().row(), fixture.row(second));
        // A drag begins once the pointer is far enough from the press. With a start distance of
        // 10, the first move is 4 pixels away and the second 24, well past the limit.
        fixture.moveWithLeftButton(start + QPoint(4, 0));
        fixture.moveWithLeftButton(start + QPoint(4 + 2 * QApplication::startDragDistance(), 0));
        QCOMPARE(fixture.table.dragsStarted, 1);
        // Ends the first gesture, so that the press on the star below starts a new one.
        QTest::mouseRelease(fixture.table.viewport(), Qt::LeftButton, {},
                            start + QPoint(4 + 2 * QApplication::startDragDistance(), 0));

        // The star is in the first document's row while the second one is selected, so a press
        // that reached the view would change the selection.
        const QPoint star = fixture.actionCentre(fixture.cell(first, DocumentEnums::FavouriteField),
                                                 LibraryItemActionDelegate::ToggleFavourite);
        QTest::mousePress(fixture.table.viewport(), Qt::LeftButton, {}, star);
        fixture.moveWithLeftButton(star + QPoint(0, 2));
        // This move is also beyond the start distance, so the drag count stays at 1 because the
        // press was taken by the action, not because the pointer moved too little.
        fixture.moveWithLeftButton(star + QPoint(0, 2 * QApplication::startDragDistance()));
        QCOMPARE(fixture.table.dragsStarted, 1);
        QCOMPARE(fixture.table.selectionModel()->selectedRows().first().row(), fixture.row(second));
    }

    // Moving from cell to cell: the old cell's leave, then the new cell's
    // enter; within a cell, moves. The pointer becomes a hand over a
    // clickable action.
    void hoverLeavesBeforeEntering()
    {
        DocumentsTableFixture fixture;
        const Document::Pointer first = DocumentsTableFixture::document(QStringLiteral("First"));
        const Document::Pointer second = DocumentsTableFixture::document(QStringLiteral("Second"));
        fixture.library->addDocuments({first, second});
        QVERIFY(fixture.show());
        // Replaces the fixture's delegate with the recording one but keeps its action and render
        // delegates, so the cells are laid out as before.
        HoverNotingInputDelegate input;
        input.setActionDelegate(&fixture.actions);
        input.setRenderDelegate(&fixture.render);
        // The table is detached from the old delegate first; otherwise two input delegates would
        // be attached to the same view.
        fixture.input.removeView(&fixture.table);
        input.addView(&fixture.table);
        fixture.table.setItemDelegate(&input);

        const QModelIndex title = fixture.cell(first, DocumentEnums::TitleField);
        const QModelIndex star = fixture.cell(first, DocumentEnums::FavouriteField);
        // Same column as the other star but another row, so going from one to the other checks
        // that a change of row alone counts as a new cell.
        const QModelIndex below = fixture.cell(second, DocumentEnums::FavouriteField);
        const QPoint inTitle = fixture.table.visualRect(title).center();
        const QPoint onStar
                = fixture.actionCentre(star, LibraryItemActionDelegate::ToggleFavourite);
        const QPoint onBelow
                = fixture.actionCentre(below, LibraryItemActionDelegate::ToggleFavourite);

        QWidget *viewport = fixture.table.viewport();
        moveMouse(viewport, inTitle);
        // Ten pixels to the right is still inside the title cell, which should give a move and no
        // second enter.
        moveMouse(viewport, inTitle + QPoint(10, 0));
        QCOMPARE(viewport->cursor().shape(), Qt::ArrowCursor);
        moveMouse(viewport, onStar);
        QCOMPARE(viewport->cursor().shape(), Qt::PointingHandCursor);
        moveMouse(viewport, onBelow);
        moveMouse(viewport, inTitle);
        QCOMPARE(viewport->cursor().shape(), Qt::ArrowCursor);

        const QString t = QStringLiteral("%1,%2").arg(title.row()).arg(title.column());
        const QString s = QStringLiteral("%1,%2").arg(star.row()).arg(star.column());
        const QString b = QStringLiteral("%1,%2").arg(below.row()).arg(below.column());
        // Five pointer moves give eight events: one enter, one move, and then a leave with an
        // enter for each of the three changes of cell.
        const QStringList expected {"enter " + t, "move " + t,  "leave " + t, "enter " + s,
                                    "leave " + s, "enter " + b, "leave " + b, "enter " + t};
        QCOMPARE(input.events, expected);
        // The local delegate is declared after the fixture and so is destroyed before it. The view
        // does not own its delegate, so the table gets the fixture's one back while both are
        // alive.
        fixture.table.setItemDelegate(&fixture.input);
    }

    // Editing is the edit delegate's: its editor opens on the title, its
    // keys commit to the document or close the editor untouched.
    void editingGoesThroughTheEditDelegate()
    {
        DocumentsTableFixture fixture;
        const Document::Pointer document = DocumentsTableFixture::document(QStringLiteral("Draft"));
        fixture.library->addDocuments({document});
        QVERIFY(fixture.show());
        // Only a double click may open the editor here, which keeps the single click that comes
        // before it from doing so.
        fixture.table.setEditTriggers(QAbstractItemView::DoubleClicked);
        const QModelIndex title = fixture.cell(document, DocumentEnums::TitleField);
        const QPoint inTitle = fixture.table.visualRect(title).center();
        // Looked up afresh on each call, because the view creates an editor for each edit and
        // disposes of it afterwards; a stored pointer could dangle.
        const auto editor = [&] { return fixture.table.viewport()->findChild<QLineEdit *>(); };
        // A double click as the system delivers it: a click, then the second
        // press as a double click.
        const auto doubleClick = [&] {
            QTest::mouseClick(fixture.table.viewport(), Qt::LeftButton, {}, inTitle);
            QTest::mouseDClick(fixture.table.viewport(), Qt::LeftButton, {}, inTitle);
        };

        doubleClick();
        QTRY_VERIFY(editor() && editor()->isVisible());
        QCOMPARE(editor()->text(), QStringLiteral("Draft"));
        // With the old text selected, the typed text replaces it instead of being added to
        // "Draft".
        editor()->selectAll();
        QTest::keyClicks(editor(), QStringLiteral("Final"));
        QTest::keyClick(editor(), Qt::Key_Escape);
        // A closed editor may be hidden for a while before it is deleted, so either state counts
        // as closed.
        QTRY_VERIFY(!editor() || !editor()->isVisible());
        // "Final" had been typed by now, so finding "Draft" shows that Escape dropped the edit.
        QCOMPARE(document->fieldValue<QString>(DocumentEnums::TitleField), QStringLiteral("Draft"));

        doubleClick();
        QTRY_VERIFY(editor() && editor()->isVisible());
        editor()->selectAll();
        QTest::keyClicks(editor(), QStringLiteral("Final"));
        QTest::keyClick(editor(), Qt::Key_Return);
        // Return commits the same text that Escape discarded, so the key is the only difference
        // between the two rounds.
        QTRY_COMPARE(document->fieldValue<QString>(DocumentEnums::TitleField),
                     QStringLiteral("Final"));
        QTRY_VERIFY(!editor() || !editor()->isVisible());
    }

    void toolTips_data()
    {
        QTest::addColumn<int>("field");
        QTest::addColumn<bool>("withFile");
        QTest::addColumn<QString>("tip");
        QTest::newRow("open file")
                << int(DocumentEnums::AttachmentIconField) << true << QStringLiteral("Open File");
        QTest::newRow("add to library") << int(DocumentEnums::PresentInLibraryField) << false
                                        << QStringLiteral("Add to library");
        // No tip of its own: the model's tip shows.
        QTest::newRow("star") << int(DocumentEnums::FavouriteField) << false
                              << QStringLiteral("Add to favorites");
        QTest::newRow("read mark")
                << int(DocumentEnums::ReadField) << false << QStringLiteral("Mark as read");
    }

    void toolTips()
    {
        QFETCH(int, field);
        QFETCH(bool, withFile);
        QFETCH(QString, tip);

        DocumentsTableFixture fixture;
        Document::Pointer document;
        if (withFile) {
            document = documentWithFile(fixture, QStringLiteral("Paper"));
        } else {
            document = DocumentsTableFixture::document(QStringLiteral("Paper"));
            fixture.library->addDocuments({document});
        }
        QVERIFY(fixture.show());
        const QModelIndex index = fixture.cell(document, DocumentEnums::Field(field));
        const QRect cell = fixture.table.visualRect(index);
        // The cell's centre is the fallback for a cell whose layout holds nothing but content.
        QPoint pos = cell.center();
        for (const ViewAction &action : fixture.actions.layoutActions(index, QSize(1, 1), cell)) {
            // Action rectangles are relative to their cell, so the cell's corner is added to get a
            // viewport position. With several actions the last one that is not content wins.
            if (action.type != 0)
                pos = action.rect.center() + cell.topLeft();
        }
        QCOMPARE(toolTipAt(&fixture.table, pos), tip);
    }

    // Without an action delegate the input delegate is its render delegate:
    // the same pixels, the same sizes, and clicks select.
    void withoutActionDelegate()
    {
        DocumentsTableFixture fixture;
        const Document::Pointer document
                = DocumentsTableFixture::document(QStringLiteral("A <b>bold</b> title"));
        fixture.library->addDocuments({document});
        QVERIFY(fixture.show());
        ItemInputDelegate input;
        input.setRenderDelegate(&fixture.render);
        fixture.input.removeView(&fixture.table);
        input.addView(&fixture.table);
        fixture.table.setItemDelegate(&input);

        QStyleOptionViewItem option;
        // Both delegates are asked with the same option, filled from the table, so a difference in
        // size can only come from the delegates.
        option.initFrom(&fixture.table);
        option.widget = &fixture.table;
        for (DocumentEnums::Field field :
             {DocumentEnums::TitleField, DocumentEnums::FavouriteField}) {
            const QModelIndex index = fixture.cell(document, field);
            QCOMPARE(input.sizeHint(option, index), fixture.render.sizeHint(option, index));
        }
        // The viewport is grabbed once through the input delegate and once with the render
        // delegate set directly. Nothing else changes in between, so the images must match pixel
        // for pixel.
        const QImage stacked = fixture.table.viewport()->grab().toImage();
        fixture.table.setItemDelegate(&fixture.render);
        const QImage alone = fixture.table.viewport()->grab().toImage();
        QCOMPARE(stacked, alone);
        // Put back before the click, which has to pass through the input delegate to mean
        // anything.
        fixture.table.setItemDelegate(&input);

        const QModelIndex star = fixture.cell(document, DocumentEnums::FavouriteField);
        QTest::mouseClick(fixture.table.viewport(), Qt::LeftButton, {},
                          fixture.table.visualRect(star).center());
        // The same click would toggle the star if an action delegate were set; here the field
        // stays false and the row is selected instead.
        QVERIFY(!document->fieldValue<bool>(DocumentEnums::FavouriteField));
        QCOMPARE(fixture.table.selectionModel()->selectedRows().size(), 1);
    }

    // A view deleted without removeView leaves the delegate: the animation
    // step and a later hover elsewhere never reach it.
    void viewDestroyedWithoutRemoveView()
    {
        // Declaration order matters: the model and the delegates come before the kept view, so
        // they are destroyed after it and it never holds a dangling pointer to them.
        QStandardItemModel model;
        for (const QString &text : {QStringLiteral("One"), QStringLiteral("Two")})
            model.appendRow(new QStandardItem(text));
        AnimatedRowActions actions;
        RichTextDelegate render;
        HoverNotingInputDelegate input;
        input.setActionDelegate(&actions);
        input.setRenderDelegate(&render);

        QTreeView kept;
        kept.setModel(&model);
        input.addView(&kept);
        kept.setItemDelegate(&input);
        kept.show();
        // The guarded pointer clears itself on deletion. This view is on the heap so that it can
        // be destroyed in the middle of the test.
        QPointer<QTreeView> dropped = new QTreeView;
        dropped->setModel(&model);
        input.addView(dropped);
        dropped->setItemDelegate(&input);
        // Placed 40 pixels to the right of the kept window so that the two do not overlap and each
        // pointer move lands on one view only.
        dropped->move(kept.frameGeometry().right() + 40, kept.y());
        dropped->show();
        QVERIFY(QTest::qWaitForWindowExposed(&kept, TestTime::scaled(5000)));
        QVERIFY(QTest::qWaitForWindowExposed(dropped, TestTime::scaled(5000)));

        // The dropped view holds the hover and has rows waiting to animate.
        moveMouse(dropped->viewport(), dropped->visualRect(model.index(0, 0)).center());
        QCOMPARE(input.events, QStringList {"enter 0,0"});
        // repaint paints at once instead of queuing an update, so the animated rows are registered
        // before the view goes away.
        dropped->viewport()->repaint();
        delete dropped.data();
        // Deletion alone must have taken the view off the list, since removeView was not called.
        QCOMPARE(input.views(), QList<QAbstractItemView *> {&kept});

        // The next step repaints the kept view only; a hover there enters
        // without a leave sent to the deleted view.
        QTest::qWait(250);
        moveMouse(kept.viewport(), kept.visualRect(model.index(1, 0)).center());
        // The hover is on row 1 this time, so its entry cannot be confused with the one from the
        // deleted view. A "leave 0,0" between the two would mean that the old hover had been kept.
        QCOMPARE(input.events, (QStringList {"enter 0,0", "enter 1,0"}));
    }
};

CORVANTA_TEST_CLASS(ItemInputDelegateTest)
#include "tst_ItemInputDelegate.moc"
