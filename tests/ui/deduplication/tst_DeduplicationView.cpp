/*
 * Drives a duplicate-finding view through its public calls, real mouse and key events and pixel
 * grabs, and checks what it shows, emits and logs. Each test function builds its own
 * DeduplicationViewFixture, which supplies the view, finder, panel, notice bar, undo stack and
 * library, so tests share no state beyond the one-time Document setup. The usual path is to create
 * titled documents, search them, then read sets back through the proxy and compare them with
 * status text and signal spies. Spies have to be created before the action they watch, since they
 * record only later emissions.
 */
#include "common/TestRegistry.h"
#include "ui/DeduplicationViewFixture.h"

#include "localData/Event.h"
#include "localData/EventLog.h"
#include "ui/delegates/DeduplicationItemActionDelegate.h"
#include "ui/delegates/ItemInputDelegate.h"
#include "ui/widgets/CompactLabel.h"

#include <QApplication>
#include <QHeaderView>
#include <QMouseEvent>
#include <QPushButton>
#include <QUndoCommand>

namespace {

// Eight words; titles of consecutive windows share six of their seven word
// pairs, so the finder groups them below full similarity.
const QStringList dedupViewChainWords {"amber", "basil",  "cedar",  "dune", "ember",
                                       "fable", "garnet", "harbor", "iris", "jasper"};

// QStringList::mid cuts off at the end of the list, so only 0, 1 and 2 give full eight-word
// titles. Window 0 runs from amber to harbor and window 1 from basil to iris, so the two differ
// only in their outermost words.
QString dedupViewChainTitle(int first)
{
    return dedupViewChainWords.mid(first, 8).join(QLatin1Char(' '));
}

// Counts what the undo stack asks of it.
class DedupViewRecordedCommand : public QUndoCommand
{
public:
    // The counter is borrowed and must stay alive for as long as undo() can be called on the
    // command.
    explicit DedupViewRecordedCommand(int *undone)
        : m_undone(undone)
    { }
    void undo() override { ++*m_undone; }
    // QUndoStack::push() calls redo() at once, so this has to leave the counter alone for a pushed
    // command to start at zero.
    void redo() override { }

private:
    // Not owned; points at a local of the test that pushes the command.
    int *m_undone;
};

// Walks the whole log and adds one for each event of the given type. Callers compare a count taken
// before an action with one taken after it, so events already in the log do not matter.
int dedupViewEventCount(EventLog *log, Event::Type type)
{
    // The comparison below adds a bool, which counts as 0 or 1.
    int count = 0;
    for (int i = 0; i < log->count(); ++i)
        count += log->fetchEvent(i).type() == type;
    return count;
}

// Reads one pixel in image coordinates, which match widget coordinates at a device pixel ratio of
// 1. QColor built from a QRgb ignores alpha, so the result compares equal to the opaque colours
// the tests name.
QColor dedupViewPixel(const QImage &image, const QPoint &point)
{
    return QColor(image.pixel(point));
}

} // namespace

// Qt Test runs every private slot as a test, except that a slot ending in _data fills the table
// for the slot of the same name. The test body then runs once per row, with a new fixture each
// time.
class DeduplicationViewTest : public QObject
{
    Q_OBJECT

private slots:
    // Runs once before all the tests, so the class setup is done before a fixture creates its
    // first document.
    void initTestCase() { Document::initClass(); }

    // Both rows leave exactly one candidate: either only one document exists, or the second of two
    // is pending deletion.
    void tooFewCandidatesStartNoSearch_data()
    {
        QTest::addColumn<int>("documents");
        QTest::addColumn<bool>("secondPending");
        QTest::newRow("one document") << 1 << false;
        QTest::newRow("two, one pending deletion") << 2 << true;
    }

    // With nothing to compare, the view has to report the end of the search itself, without
    // starting the finder. The checks separate what happens during the call from what arrives
    // later.
    void tooFewCandidatesStartNoSearch()
    {
        QFETCH(int, documents);
        QFETCH(bool, secondPending);
        DeduplicationViewFixture fixture;
        const QList<Document::Pointer> collection
                = fixture.titled(documents, QStringLiteral("Sediment transport in deltas"));
        if (secondPending)
            collection.at(1)->setFieldValue(DocumentEnums::DeletionPendingField, true);
        // These two spies watch the finder's stages, tokenizing and comparing; both must still be
        // empty at the end.
        QSignalSpy tokenizing(fixture.finder.data(),
                              &DuplicateDocumentsFinder::addDocumentsStarted);
        QSignalSpy finding(fixture.finder.data(),
                           &DuplicateDocumentsFinder::findDuplicatesStarted);
        QSignalSpy finished(&fixture.view, &DeduplicationView::findDuplicatesFinished);
        QSignalSpy messages(&fixture.view, &DeduplicationView::showMessageSignal);

        fixture.view.searchDuplicates(collection);
        // No event loop has run since the call, so the finished signal must come from within
        // searchDuplicates() itself.
        QCOMPARE(finished.count(), 1);
        QVERIFY(messages.isEmpty());
        QCOMPARE(fixture.view.statusMessage(), QStringLiteral("No duplicates found."));
        // The message is deferred: it must still be absent after 50 ms, and the retrying compare
        // below then waits for it.
        QTest::qWait(50);
        QVERIFY(messages.isEmpty());
        QTRY_COMPARE(messages.count(), 1);
        QCOMPARE(messages.first().first().toString(), QStringLiteral("No duplicates found."));
        // Gives a finder started late the time to emit before its spies are checked.
        QTest::qWait(100);
        QVERIFY(tokenizing.isEmpty());
        QVERIFY(finding.isEmpty());
        QCOMPARE(fixture.view.model()->rowCount(), 0);
    }

    // Three equal titles and one unrelated title give one set of three. A lone set is opened for
    // the user, unlike several sets, which stay collapsed.
    void oneSetShowsExpandedAndSelected()
    {
        DeduplicationViewFixture fixture;
        QVERIFY(fixture.show());
        const QList<Document::Pointer> set
                = fixture.titled(3, QStringLiteral("Sediment transport in river deltas"));
        const Document::Pointer single = fixture.titled(1, dedupViewChainTitle(0)).first();
        QSignalSpy status(&fixture.view, &DeduplicationView::updateStatusMessage);
        QSignalSpy loaded(&fixture.view, &DeduplicationView::duplicatesLoadedInView);
        QSignalSpy finished(&fixture.view, &DeduplicationView::findDuplicatesFinished);

        fixture.view.searchDuplicates(set + QList<Document::Pointer> {single});
        // While the finder works there is no count to tell.
        QCOMPARE(fixture.view.statusMessage(), QString());
        QVERIFY(status.isEmpty());
        // QSignalSpy::wait() succeeds only if the signal comes while it waits, so this also relies
        // on the search not finishing inside searchDuplicates().
        QVERIFY(finished.wait(TestTime::scaled(20000)));
        QCOMPARE(loaded.count(), 1);

        QCOMPARE(fixture.proxy()->rowCount(), 1);
        QCOMPARE(fixture.sets().first().size(), 3);
        QVERIFY(fixture.view.isExpanded(fixture.setRow(0)));
        QCOMPARE(fixture.view.currentIndex(), fixture.setRow(0));
        QVERIFY(fixture.view.selectionModel()->isRowSelected(0, QModelIndex()));
        QCOMPARE(fixture.view.statusMessage(), QStringLiteral("3 duplicates found in 1 set"));
        // The signal may have been emitted more than once by now; the last text must agree with
        // statusMessage().
        QCOMPARE(status.last().first().toString(), QStringLiteral("3 duplicates found in 1 set"));
        // The argument counts sets, not documents: 1 here, although three documents are listed.
        QCOMPARE(loaded.last().first().toInt(), 1);
    }

    // Two sets are found: a loose pair of neighbouring word windows and three documents with the
    // same title. The exact set has to come first, be current and selected, and stay closed like
    // the other one.
    void severalSetsShowMostSimilarFirstCollapsed()
    {
        DeduplicationViewFixture fixture;
        QVERIFY(fixture.show());
        // The looser pair is added first: the order shown is the similarity's.
        QList<Document::Pointer> collection {fixture.titled(1, dedupViewChainTitle(0)).first(),
                                             fixture.titled(1, dedupViewChainTitle(1)).first()};
        const QList<Document::Pointer> exact
                = fixture.titled(3, QStringLiteral("Sediment transport in river deltas"));
        collection += exact;
        QVERIFY(fixture.search(collection));

        QCOMPARE(fixture.proxy()->rowCount(), 2);
        // Compared as sets because the order of documents within a group is not part of this
        // check.
        QCOMPARE(fixture.sets().first().toSet(), exact.toSet());
        // Column 4 holds the similarity; it is compared as a number and only for order, so the
        // exact scores may change.
        QVERIFY(fixture.setRow(0).siblingAtColumn(4).data().toInt()
                > fixture.setRow(1).siblingAtColumn(4).data().toInt());
        QCOMPARE(fixture.view.currentIndex(), fixture.setRow(0));
        QVERIFY(fixture.view.selectionModel()->isRowSelected(0, QModelIndex()));
        QVERIFY(!fixture.view.isExpanded(fixture.setRow(0)));
        QVERIFY(!fixture.view.isExpanded(fixture.setRow(1)));
        // The total adds up the members of both sets, 2 + 3 = 5, and the wording changes from "in"
        // to "across" for more than one set.
        QCOMPARE(fixture.view.statusMessage(),
                 QStringLiteral("5 duplicates found across 2 sets"));
    }

    // Feeds the view a result under an id from a different search while a hand-picked merge is
    // shown. The manual flag must drop, while the rows, status and current index stay as they were
    // and no completion signal is emitted.
    void resultOfAnotherSearchOnlyClearsTheHandPickedFlag()
    {
        DeduplicationViewFixture fixture;
        QVERIFY(fixture.show());
        const QList<Document::Pointer> set
                = fixture.titled(2, QStringLiteral("Sediment transport in river deltas"));
        fixture.view.setAutomaticSearch(false);
        fixture.view.searchDuplicates(set);
        fixture.view.showMergeDocuments({DeduplicationViewFixture::uuid(set.at(0)),
                                         DeduplicationViewFixture::uuid(set.at(1))});
        QVERIFY(fixture.view.isManualMerge());
        // Status and current index are remembered just before the foreign result, so a reload that
        // resets either of them shows up below.
        const QString status = fixture.view.statusMessage();
        const QModelIndex current = fixture.view.currentIndex();
        QSignalSpy finished(&fixture.view, &DeduplicationView::findDuplicatesFinished);
        QSignalSpy loaded(&fixture.view, &DeduplicationView::duplicatesLoadedInView);

        const QString other = DeduplicationViewFixture::uuid(
                fixture.titled(1, QStringLiteral("Unrelated")).first());
        // The foreign result names a document outside the shown set, so loading it by mistake
        // would change what sets() returns.
        fixture.view.findDuplicatesResults(4711, {{other, other}});

        QVERIFY(!fixture.view.isManualMerge());
        QCOMPARE(fixture.sets(), QList<QList<Document::Pointer>> {set});
        QCOMPARE(fixture.view.statusMessage(), status);
        QCOMPARE(fixture.view.currentIndex(), current);
        QVERIFY(finished.isEmpty());
        QVERIFY(loaded.isEmpty());
    }

    // Taking one of three leaves a set of two, but taking one of two leaves a single document,
    // which is no set. Dismissing through the set row removes the whole set and logs no event.
    void notADuplicateThroughThePanel_data()
    {
        QTest::addColumn<int>("setSize");
        QTest::addColumn<bool>("onSetRow");
        QTest::addColumn<QString>("status");
        QTest::addColumn<int>("events");
        QTest::newRow("one of three") << 3 << false << "2 duplicates found in 1 set" << 1;
        QTest::newRow("one of two") << 2 << false << "No duplicates found." << 1;
        QTest::newRow("set row") << 3 << true << "No duplicates found." << 0;
    }

    // Dismisses a document or a whole set, checks the view, panel and event log at once, then
    // searches the same documents again to see what was remembered.
    void notADuplicateThroughThePanel()
    {
        QFETCH(int, setSize);
        QFETCH(bool, onSetRow);
        QFETCH(QString, status);
        QFETCH(int, events);
        DeduplicationViewFixture fixture;
        QVERIFY(fixture.show());
        const QList<Document::Pointer> set
                = fixture.titled(setSize, QStringLiteral("Sediment transport in river deltas"));
        QVERIFY(fixture.search(set));
        QVERIFY(fixture.view.isExpanded(fixture.setRow(0)));
        EventLog *log = fixture.library->eventLog();
        // The baseline for the difference checked after the dismissal.
        const int eventsBefore = dedupViewEventCount(log, Event::DocumentNotADuplicate);

        const QModelIndex row
                = onSetRow ? fixture.setRow(0).siblingAtColumn(3) : fixture.documentRow(0, 1, 3);
        // Read before the dismissal, because the index no longer refers to this document once rows
        // are removed.
        const Document::Pointer picked = fixture.documentAt(row);
        fixture.click(row);
        // The test puts the panel into the state that fits the clicked row, since its buttons
        // depend on the kind of selection.
        if (onSetRow)
            fixture.panel.setClusterSelected(true, false, setSize);
        else
            fixture.panel.setDuplicateCandidateSelected(2, setSize);
        // Looked up by object name; findChild() returns null if a name changes, and the check
        // below stops the test before a null button is used.
        auto *button = fixture.panel.findChild<QPushButton *>(QStringLiteral("notADuplicate"));
        auto *confirmation
                = fixture.panel.findChild<QPushButton *>(QStringLiteral("confirmation"));
        QVERIFY(button && confirmation);
        QSignalSpy statusSpy(&fixture.view, &DeduplicationView::updateStatusMessage);
        if (onSetRow) {
            // The set row's panel offers no such button: the menu action's
            // path ends in the same slot.
            QVERIFY(button->isHidden());
            fixture.view.notADuplicate();
        } else {
            QTest::mouseClick(button, Qt::LeftButton);
        }

        QCOMPARE(fixture.view.statusMessage(), status);
        QCOMPARE(statusSpy.last().first().toString(), status);
        // The panel must be hidden exactly when no set is left, so this one line covers all three
        // rows of the table.
        QCOMPARE(fixture.panel.isHidden(), fixture.proxy()->rowCount() == 0);
        QCOMPARE(dedupViewEventCount(log, Event::DocumentNotADuplicate) - eventsBefore, events);
        if (setSize == 3 && !onSetRow) {
            QCOMPARE(fixture.proxy()->rowCount(), 1);
            QCOMPARE(fixture.view.totalDocuments(), 2);
            QVERIFY(!fixture.sets().first().contains(picked));
        } else {
            QCOMPARE(fixture.proxy()->rowCount(), 0);
        }

        // A new search remembers the decision, and only a decision.
        QVERIFY(fixture.search(set));
        const QList<QList<Document::Pointer>> again = fixture.sets();
        // A dismissed set comes back whole, as no event was recorded for it. A document marked as
        // no duplicate stays out: of three, two return, and of two, none.
        if (onSetRow) {
            QCOMPARE(again.size(), 1);
            QCOMPARE(again.first().size(), setSize);
        } else if (setSize == 3) {
            QCOMPARE(again.size(), 1);
            QCOMPARE(again.first().size(), 2);
            QVERIFY(!again.first().contains(picked));
        } else {
            QVERIFY(again.isEmpty());
        }
    }

    // Marking one of two documents pending deletion leaves a single one, so the set dissolves.
    void theLastSetMergedOrDismissedLeavesNoDuplicates()
    {
        DeduplicationViewFixture fixture;
        QVERIFY(fixture.show());
        const QList<Document::Pointer> set
                = fixture.titled(2, QStringLiteral("Sediment transport in river deltas"));
        QVERIFY(fixture.search(set));
        QCOMPARE(fixture.view.statusMessage(), QStringLiteral("2 duplicates found in 1 set"));
        QVERIFY(!fixture.panel.isHidden());
        // A merge marks the duplicates pending deletion; the rows follow.
        set.at(0)->setFieldValue(DocumentEnums::DeletionPendingField, true);
        // No new search and no event processing comes between the field change and this check, so
        // the rows have to follow the change directly.
        QCOMPARE(fixture.proxy()->rowCount(), 0);
        QCOMPARE(fixture.view.statusMessage(), QStringLiteral("No duplicates found."));
        QVERIFY(fixture.panel.isHidden());
    }

    void deleteKeyOnRows_data()
    {
        QTest::addColumn<bool>("documentRow");
        // Modifiers and keys travel as int and are cast back to their Qt types for the key click.
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<int>("key");
        QTest::newRow("document, plain") << true << int(Qt::NoModifier) << int(Qt::Key_Delete);
        QTest::newRow("document, shift") << true << int(Qt::ShiftModifier) << int(Qt::Key_Delete);
        QTest::newRow("document, control")
                << true << int(Qt::ControlModifier) << int(Qt::Key_Delete);
        QTest::newRow("document, both, backspace")
                << true << int(Qt::ShiftModifier | Qt::ControlModifier) << int(Qt::Key_Backspace);
        // Shift is held here too, so the missing signal can only be due to the kind of row.
        QTest::newRow("set row") << false << int(Qt::ShiftModifier) << int(Qt::Key_Delete);
    }

    // The view only reports the key and leaves the deletion to whoever listens. On a set row it
    // must not report anything.
    void deleteKeyOnRows()
    {
        QFETCH(bool, documentRow);
        QFETCH(int, modifiers);
        QFETCH(int, key);
        DeduplicationViewFixture fixture;
        QVERIFY(fixture.show());
        QVERIFY(fixture.search(
                fixture.titled(3, QStringLiteral("Sediment transport in river deltas"))));
        fixture.click(documentRow ? fixture.documentRow(0, 2, 2)
                                  : fixture.setRow(0).siblingAtColumn(2));
        QSignalSpy pressed(&fixture.view, &DeduplicationView::deleteKeyPressed);
        fixture.view.setFocus();
        QTest::keyClick(&fixture.view, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        if (!documentRow) {
            QVERIFY(pressed.isEmpty());
            return;
        }
        QCOMPARE(pressed.count(), 1);
        // The first argument tells whether Shift was held and the second whether Control was. The
        // row with both modifiers and Backspace therefore expects true and true, the plain one
        // false and false.
        QCOMPARE(pressed.first().at(0).toBool(), bool(modifiers & Qt::ShiftModifier));
        QCOMPARE(pressed.first().at(1).toBool(), bool(modifiers & Qt::ControlModifier));
        // Nothing was removed by the key itself.
        QCOMPARE(fixture.view.totalDocuments(), 3);
    }

    // A double click on a set row toggles it and never opens a file; on a document row it opens
    // the attached file, if there is one.
    void doubleClicksToggleSetsAndOpenFiles()
    {
        DeduplicationViewFixture fixture;
        QVERIFY(fixture.show());
        const QList<Document::Pointer> set
                = fixture.titled(3, QStringLiteral("Sediment transport in river deltas"));
        // Attached before the search, so the file is there when the rows are built.
        fixture.attach(set.at(1), "first attached file");
        QVERIFY(fixture.search(set));
        QSignalSpy opened(&fixture.view, &DeduplicationView::openFile);
        const QModelIndex setRow = fixture.setRow(0);
        QVERIFY(fixture.view.isExpanded(setRow));

        fixture.doubleClick(setRow.siblingAtColumn(3));
        QVERIFY(!fixture.view.isExpanded(setRow));
        fixture.doubleClick(setRow.siblingAtColumn(3));
        QVERIFY(fixture.view.isExpanded(setRow));
        QVERIFY(opened.isEmpty());

        // The order of documents within a set is not assumed, so the row of the document with the
        // file is looked up.
        int withFile = -1;
        for (int row = 0; row < 3; ++row) {
            if (fixture.documentAt(fixture.documentRow(0, row)) == set.at(1))
                withFile = row;
        }
        QVERIFY(withFile >= 0);
        // Picks another row of the three, wrapping at the end: 2 gives (2 + 1) % 3 = 0.
        const int withoutFile = (withFile + 1) % 3;
        fixture.doubleClick(fixture.documentRow(0, withoutFile, 3));
        QVERIFY(opened.isEmpty());
        fixture.doubleClick(fixture.documentRow(0, withFile, 3));
        QCOMPARE(opened.count(), 1);
        QCOMPARE(opened.first().first().value<Document::Pointer>(), set.at(1));
    }

    // Checks first which icons each cell offers by asking the delegate for its layout, then that
    // clicks on two of those icons do what they promise.
    void rowActionsOfSetsAndDocuments()
    {
        DeduplicationViewFixture fixture;
        QVERIFY(fixture.show());
        const QList<Document::Pointer> set
                = fixture.titled(2, QStringLiteral("Sediment transport in river deltas"));
        fixture.attach(set.at(0), "attached to the first");
        QVERIFY(fixture.search(set));
        // The actions belong to a delegate nested in the view's item delegate. Both casts give
        // null for an unexpected type, which is checked before use.
        auto *delegate = qobject_cast<ItemInputDelegate *>(fixture.view.itemDelegate());
        QVERIFY(delegate);
        auto *actions = qobject_cast<DeduplicationItemActionDelegate *>(delegate->actionDelegate());
        QVERIFY(actions);

        // Returns the action types of a cell in layout order; the comparisons below are therefore
        // sensitive to order as well as content.
        auto actionTypes = [&](const QModelIndex &index) {
            QList<int> types;
            for (const ViewAction &action :
                 actions->layoutActions(index, fixture.view.visualRect(index).size(),
                                        fixture.view.visualRect(index))) {
                types.append(action.type);
                // QCOMPARE returns without a value when it fails, which cannot compile in a lambda
                // returning a list. The inner lambda takes that return; a failure is still
                // recorded, but the loop goes on.
                if (action.type == DeduplicationItemActionDelegate::OpenFileAction)
                    [&] { QCOMPARE(action.toolTip, QStringLiteral("Open File")); }();
            }
            return types;
        };
        // With only two documents, 1 - withFile is always the row without a file.
        int withFile = fixture.documentAt(fixture.documentRow(0, 0)) == set.at(0) ? 0 : 1;
        const QList<int> arrow {DeduplicationItemActionDelegate::ExpandAction,
                                DeduplicationItemActionDelegate::ContentAction};
        const QList<int> file {DeduplicationItemActionDelegate::OpenFileAction,
                               DeduplicationItemActionDelegate::ContentAction};
        const QList<int> content {DeduplicationItemActionDelegate::ContentAction};
        QCOMPARE(actionTypes(fixture.setRow(0)), arrow);
        // The preview holds the file of its documents.
        QCOMPARE(actionTypes(fixture.setRow(0).siblingAtColumn(1)), file);
        QCOMPARE(actionTypes(fixture.documentRow(0, withFile, 0)), content);
        QCOMPARE(actionTypes(fixture.documentRow(0, withFile, 1)), file);
        QCOMPARE(actionTypes(fixture.documentRow(0, 1 - withFile, 1)), content);
        // Even with a file attached, the open icon belongs to column 1 alone; the title cell
        // offers just its content.
        QCOMPARE(actionTypes(fixture.documentRow(0, withFile, 3)), content);

        // The icons answer clicks: the arrow toggles, the file icon opens.
        QSignalSpy opened(&fixture.view, &DeduplicationView::openFile);
        // The click goes to the viewport because item views receive mouse events there and
        // visualRect() is in viewport coordinates.
        QTest::mouseClick(fixture.view.viewport(), Qt::LeftButton, Qt::NoModifier,
                          fixture.view.visualRect(fixture.documentRow(0, withFile, 1)).center());
        QCOMPARE(opened.count(), 1);
        QCOMPARE(opened.first().first().value<Document::Pointer>(), set.at(0));
        QTest::mouseClick(fixture.view.viewport(), Qt::LeftButton, Qt::NoModifier,
                          fixture.view.visualRect(fixture.setRow(0)).center());
        // The only set was opened by the search, so one click on its arrow must close it.
        QVERIFY(!fixture.view.isExpanded(fixture.setRow(0)));
        QCOMPARE(fixture.view.currentIndex(), fixture.setRow(0));
    }

    // Finds the link in the notice by hovering, clicks it and checks that the recorded command was
    // undone exactly once.
    void undoLinkOfTheMergedNoticeUndoes()
    {
        DeduplicationViewFixture fixture;
        QVERIFY(fixture.show());
        int undone = 0;
        // The stack takes ownership of the command and runs its empty redo(), leaving its index at
        // 1.
        fixture.undoStack.push(new DedupViewRecordedCommand(&undone));
        fixture.view.showUndoMessage(2);
        auto *label = fixture.bar.findChild<CompactLabel *>(
                QStringLiteral("notificationBarTextLabel"));
        QVERIFY(label);
        QTRY_VERIFY(label->isVisible());
        QVERIFY(label->text().contains(QStringLiteral("2 documents have been merged.")));
        // The user moves along the line until the pointer turns into a hand
        // over the link, and clicks there.
        QPoint link;
        // Starting at x = 1 keeps every probed point non-null, so a null point can mean that the
        // link has not been found yet.
        for (int x = 1; x < label->width() && link.isNull(); ++x) {
            const QPoint at(x, label->height() / 2);
            QMouseEvent move(QEvent::MouseMove, at, label->mapToGlobal(at), Qt::NoButton,
                             Qt::NoButton, Qt::NoModifier);
            // sendEvent() delivers the move before it returns, so the cursor shape can be read
            // straight away.
            QApplication::sendEvent(label, &move);
            if (label->cursor().shape() == Qt::PointingHandCursor)
                link = at;
        }
        QVERIFY(!link.isNull());
        // Hovering alone must not undo anything; only the click below may.
        QCOMPARE(undone, 0);
        QTest::mouseClick(label, Qt::LeftButton, Qt::NoModifier, link);
        QTRY_COMPARE(undone, 1);
        // Back from 1 to 0, which shows that the undo went through the stack and was not a direct
        // call on the command.
        QCOMPARE(fixture.undoStack.index(), 0);
    }

    void closingANoticeIsReported_data()
    {
        QTest::addColumn<bool>("merged");
        QTest::newRow("merged") << true;
        QTest::newRow("merging") << false;
    }

    // Closing either kind of notice, after a merge or during a manual one, must emit
    // notificationClosed once.
    void closingANoticeIsReported()
    {
        QFETCH(bool, merged);
        DeduplicationViewFixture fixture;
        QVERIFY(fixture.show());
        QSignalSpy closed(&fixture.view, &DeduplicationView::notificationClosed);
        if (merged)
            fixture.view.showUndoMessage(3);
        else
            fixture.view.showManualMergeMessage(3);
        auto *close = fixture.bar.findChild<QPushButton *>(
                QStringLiteral("notificationBarCloseButton"));
        QVERIFY(close);
        // The notice may appear with a delay, so the button is clicked only once it is visible.
        QTRY_VERIFY(close->isVisible());
        QTest::mouseClick(close, Qt::LeftButton);
        QTRY_COMPARE(closed.count(), 1);
    }

    // Runs an empty search first and then checks the header. The narrow columns 0 and 1 have exact
    // widths, column 4 has a lower bound, and column 3 stretches to take the space left over.
    void headerSections()
    {
        DeduplicationViewFixture fixture;
        QVERIFY(fixture.show());
        fixture.view.searchDuplicates({});
        QHeaderView *header = fixture.view.header();
        QCOMPARE(header->sectionSize(0), 22);
        QCOMPARE(header->sectionSize(1), 25);
        QVERIFY(header->sectionSize(4) >= 75);
        QCOMPARE(header->sectionResizeMode(0), QHeaderView::Fixed);
        QCOMPARE(header->sectionResizeMode(3), QHeaderView::Stretch);
        QCOMPARE(header->sectionResizeMode(4), QHeaderView::Fixed);
    }

    // The expected width grows by 0.58 pixels per point: 50 gives 29 and 100 gives 58. It is the
    // distance from the first to the last bar pixel, so one less than the number of pixels drawn.
    void similarityBars_data()
    {
        QTest::addColumn<int>("similarity");
        QTest::addColumn<int>("barWidth"); // -1: no bar
        QTest::newRow("0") << 0 << -1;
        QTest::newRow("50") << 50 << 29;
        QTest::newRow("100") << 100 << 58;
    }

    // Writes a chosen similarity into a set row that is not selected, grabs its cell and measures
    // the bar by colour. The offsets are fixed pixel positions within the cell, so a change to the
    // delegate's geometry has to be carried over here.
    void similarityBars()
    {
        QFETCH(int, similarity);
        QFETCH(int, barWidth);
        DeduplicationViewFixture fixture;
        QVERIFY(fixture.show());
        QList<Document::Pointer> collection
                = fixture.titled(2, QStringLiteral("Sediment transport in river deltas"));
        collection += fixture.titled(2, QStringLiteral("Glacial lakes of the northern plains"));
        QVERIFY(fixture.search(collection));
        fixture.view.collapseAll();
        // The second set is not selected; its similarity is the case's.
        DeduplicationTreeModel *model = fixture.view.deduplicationTreeModel();
        auto *proxy = fixture.view.proxyModel();
        // The source index is kept because the row may move in the proxy when the view is sorted
        // below; it is mapped back afterwards.
        const QModelIndex unselected = proxy->mapToSource(fixture.setRow(1));
        // value() gives a copy, so the changed similarity takes effect only through setData() with
        // the same role.
        auto information = unselected.data(Qt::UserRole + 2).value<DeduplicationItem::Information>();
        information.similarity = similarity;
        model->setData(unselected, QVariant::fromValue(information), Qt::UserRole + 2);
        fixture.view.sortByColumn(DeduplicationTreeModel::TitleColumn, Qt::AscendingOrder);
        QCoreApplication::processEvents();
        const QModelIndex row = proxy->mapFromSource(unselected);
        // A selected row gets a different frame colour, so the grey expected below holds only
        // while this row is not selected.
        QVERIFY(!fixture.view.selectionModel()->isRowSelected(row.row(), QModelIndex()));

        const QRect cell = fixture.view.visualRect(row.siblingAtColumn(4));
        // Grabbing just the cell makes its top left corner the origin of all the points below.
        const QImage image = fixture.view.viewport()->grab(cell).toImage();
        const int middle = image.height() / 2;
        // The frame: grey along its top edge, white inside.
        QCOMPARE(dedupViewPixel(image, QPoint(36, middle - 5)), QColor(191, 202, 213));
        QCOMPARE(dedupViewPixel(image, QPoint(6, middle)), QColor(Qt::white));
        QCOMPARE(dedupViewPixel(image, QPoint(66, middle)), QColor(Qt::white));
        // The bar is whatever is not white inside the frame.
        int first = -1;
        // Both ends stay at -1 if no coloured pixel is found, which is what a similarity of 0
        // expects.
        int last = -1;
        for (int x = 6; x <= 66; ++x) {
            if (dedupViewPixel(image, QPoint(x, middle)) != QColor(Qt::white)) {
                if (first < 0)
                    first = x;
                last = x;
            }
        }
        if (barWidth < 0) {
            QCOMPARE(first, -1);
        } else {
            // A full bar covers 7 to 65, since 7 + 58 = 65, so the inner points 6 and 66 stay
            // white at every similarity tested.
            QCOMPARE(first, 7);
            QCOMPARE(last - first, barWidth);
            // Samples the middle of the bar, away from its ends: x = 21 for a similarity of 50 and
            // x = 36 for 100.
            QCOMPARE(dedupViewPixel(image, QPoint(first + barWidth / 2, middle)),
                     QColor(156, 170, 178));
        }
    }

    // Selecting one document tints the rest of its set, including the set row, but neither the
    // selected row itself nor the other set. The last part checks the frame of a selected set row.
    void selectionTintsItsSet()
    {
        DeduplicationViewFixture fixture;
        QVERIFY(fixture.show());
        QList<Document::Pointer> collection
                = fixture.titled(3, QStringLiteral("Sediment transport in river deltas"));
        collection += fixture.titled(2, QStringLiteral("Glacial lakes of the northern plains"));
        QVERIFY(fixture.search(collection));
        // Both sets have to be open, as visualRect() gives an empty rectangle for rows inside a
        // collapsed parent.
        fixture.view.expand(fixture.setRow(0));
        fixture.view.expand(fixture.setRow(1));
        // Both sets are alike: find the set of three wherever it sorts.
        const int big = fixture.proxy()->rowCount(fixture.setRow(0)) == 3 ? 0 : 1;
        const int small = 1 - big;
        fixture.click(fixture.documentRow(big, 1, 3));
        // Lets the repaints caused by expanding and clicking run before the grab.
        QCoreApplication::processEvents();
        const QImage image = fixture.view.viewport()->grab().toImage();
        const QColor tint(203, 224, 244);
        // A spot of each cell where no text or icon is drawn.
        auto spot = [&](const QModelIndex &index) {
            const QRect rect = fixture.view.visualRect(index);
            return dedupViewPixel(image, QPoint(rect.right() - 2, rect.top() + 2));
        };
        // Row 1 is the clicked one, so rows 0 and 2 of the same set carry the tint while row 1
        // must differ from it.
        for (int column : {0, 2, 3}) {
            QCOMPARE(spot(fixture.setRow(big).siblingAtColumn(column)), tint);
            QCOMPARE(spot(fixture.documentRow(big, 0, column)), tint);
            QCOMPARE(spot(fixture.documentRow(big, 2, column)), tint);
            QVERIFY(spot(fixture.documentRow(big, 1, column)) != tint);
            QVERIFY(spot(fixture.setRow(small).siblingAtColumn(column)) != tint);
            QVERIFY(spot(fixture.documentRow(small, 0, column)) != tint);
        }
        // The selected row is drawn as the style selects, with a blue frame
        // around its bar.
        QCOMPARE(spot(fixture.documentRow(big, 1, 3)),
                 fixture.view.palette().color(QPalette::Active, QPalette::Highlight));
        fixture.view.collapseAll();
        fixture.click(fixture.setRow(small).siblingAtColumn(3));
        QCoreApplication::processEvents();
        const QRect bar = fixture.view.visualRect(fixture.setRow(small).siblingAtColumn(4));
        // The first image is a snapshot from before the selection moved, so the newly selected row
        // needs a grab of its own.
        const QImage selected = fixture.view.viewport()->grab(bar).toImage();
        // The same point on the frame's top edge that is grey for a set row without selection in
        // similarityBars().
        QCOMPARE(dedupViewPixel(selected, QPoint(36, selected.height() / 2 - 5)),
                 QColor(65, 136, 198));
    }
};

// The class with Q_OBJECT is defined in a source file, so its generated moc code has to be
// included after the definition.
CORVANTA_TEST_CLASS(DeduplicationViewTest)
#include "tst_DeduplicationView.moc"
