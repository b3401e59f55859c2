#include "common/TestRegistry.h"
#include "common/TestTime.h"
#include "data/CollectionsFixture.h"

#include "ui/PaintedTextRecorder.h"
#include "data/DocumentCopyMovePolicy.h"
#include "data/FolderSortModel.h"
#include "shared/system/Platform.h"
#include "ui/delegates/CountAction.h"
#include "ui/delegates/FolderItemActionDelegate.h"
#include "ui/delegates/ItemInputDelegate.h"
#include "ui/widgets/RichTextDelegate.h"
#include "ui/widgets/Throbber.h"

#include <QPaintEvent>
#include <QPointer>
#include <QSignalSpy>
#include <QTreeView>
#include <QtTest>

// Counts the paint events of a viewport that cover a rectangle.
class FolderRowPaintCounter : public QObject
{
public:
    FolderRowPaintCounter(QWidget *viewport, const QRect &row)
        : m_row(row)
    {
        viewport->installEventFilter(this);
    }

    int count = 0;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint
            && static_cast<QPaintEvent *>(event)->region().intersects(m_row))
            ++count;
        return false;
    }

private:
    QRect m_row;
};

// The collections tree as the main window builds it: the real collections
// model of a library store under its sorting proxy, in a tree view with the
// input delegate stacking the folder action delegate over a rich-text one.
class FolderTreeFixture
{
public:
    FolderTreeFixture()
        : model(collections.store.store.data(), &policy)
    {
        collections.joinSharedGroup();
        sorted.setDynamicSortFilter(true);
        sorted.sort(0);
        sorted.setSourceModel(&model);
        input.setActionDelegate(&actions);
        input.setRenderDelegate(&render);
        view.setIndentation(0);
        view.setRootIsDecorated(false);
        view.setHeaderHidden(true);
        view.setModel(&sorted);
        input.addView(&view);
        view.setItemDelegate(&input);
        view.resize(320, 480);
    }

    bool show()
    {
        view.expandAll();
        view.show();
        return QTest::qWaitForWindowExposed(&view, TestTime::scaled(5000));
    }

    QModelIndex indexOf(const Filter *filter) const
    {
        return CollectionsFixture::find(sorted, filter);
    }

    QList<ViewAction> layout(const QModelIndex &index) const
    {
        QStyleOptionViewItem option;
        option.initFrom(&view);
        option.widget = &view;
        option.rect = view.visualRect(index);
        return actions.layoutActions(index, render.sizeHint(option, index), option.rect);
    }

    static const ViewAction *action(const QList<ViewAction> &actions, int type)
    {
        for (const ViewAction &action : actions) {
            if (action.type == type)
                return &action;
        }
        return nullptr;
    }

    // The centre of an action of the row, in viewport coordinates.
    QPoint centreOf(const QModelIndex &index, int type) const
    {
        const QList<ViewAction> laidOut = layout(index);
        const ViewAction *found = action(laidOut, type);
        return found ? found->rect.center() + view.visualRect(index).topLeft() : QPoint(-1, -1);
    }

    Throbber *throbber() const { return actions.findChild<Throbber *>(); }

    CollectionsFixture collections;
    DocumentCopyMovePolicy policy;
    FiltersModel model;
    FolderSortModel sorted;
    FolderItemActionDelegate actions;
    RichTextDelegate render;
    ItemInputDelegate input;
    QTreeView view;
};

class FolderItemActionDelegateTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        Document::initClass();
        qRegisterMetaType<QList<Group *>>("QList<Group*>");
    }

    void init()
    {
        m_styling = Platform::stylingOperatingSystem();
        Platform::setStylingOperatingSystem(Platform::Linux);
    }

    void cleanup() { Platform::setStylingOperatingSystem(m_styling); }

    // Indentation and arrows: the text of a row at level L starts at
    // 10 + 11 L, with the arrow, when there is one, just before it.
    void branchIndentation()
    {
        FolderTreeFixture tree;
        Folder *outer
                = tree.collections.addFolder(tree.collections.library, QStringLiteral("Outer"));
        Folder *inner = tree.collections.addFolder(tree.collections.library,
                                                   QStringLiteral("Inner"), outer);
        Folder *leaf = tree.collections.addFolder(tree.collections.library, QStringLiteral("Leaf"));
        QVERIFY(tree.show());

        struct Row
        {
            const Filter *filter;
            int level;
            int spacer;
            bool arrow;
        };
        const QList<Row> rows {{tree.collections.library, 0, 10, false},
                               {outer, 1, 10, true},
                               {leaf, 1, 21, false},
                               {inner, 2, 32, false}};
        for (const Row &row : rows) {
            const QModelIndex index = tree.indexOf(row.filter);
            QVERIFY(index.isValid());
            QCOMPARE(itemLevel(index), row.level);
            // The library has children, yet a top-level row never folds.
            QCOMPARE(tree.sorted.hasChildren(index), row.filter != leaf && row.filter != inner);

            const QList<ViewAction> actions = tree.layout(index);
            const QRect cell = tree.view.visualRect(index);
            QCOMPARE(actions.first().type, int(FolderItemActionDelegate::SpacerAction));
            QCOMPARE(actions.first().rect.left(), 0);
            QCOMPARE(actions.first().rect.width(), row.spacer);
            const ViewAction *arrow
                    = FolderTreeFixture::action(actions, FolderItemActionDelegate::BranchAction);
            QCOMPARE(arrow != nullptr, row.arrow);
            if (arrow) {
                QCOMPARE(arrow->rect, QRect(row.spacer, 0, 11, cell.height()));
                QVERIFY(arrow->clickable);
                QCOMPARE(arrow->cursorShape, int(Qt::ArrowCursor));
            }
            const ViewAction *content
                    = FolderTreeFixture::action(actions, FolderItemActionDelegate::ContentAction);
            QCOMPARE(content->rect.left(), 10 + 11 * row.level);
            // The five-pixel gap closes every row at its right edge.
            QCOMPARE(actions.last().rect, QRect(cell.width() - 5, (cell.height() - 16) / 2, 5, 16));
        }

        // The painted names follow the content: one level is 11 pixels, an
        // arrow takes no room of its own.
        PaintedTextRecorder painted(tree.view.viewport()->size());
        tree.view.viewport()->render(&painted);
        QHash<QString, qreal> textLeft;
        for (const PaintedTextRecorder::Text &text : painted.texts())
            textLeft.insert(text.text, text.position.x());
        for (const QString &name :
             {QStringLiteral("Outer"), QStringLiteral("Inner"), QStringLiteral("Leaf")})
            QVERIFY2(textLeft.contains(name), qPrintable(painted.strings().join(QLatin1Char('|'))));
        QCOMPARE(textLeft.value(QStringLiteral("Leaf")), textLeft.value(QStringLiteral("Outer")));
        QCOMPARE(textLeft.value(QStringLiteral("Inner")) - textLeft.value(QStringLiteral("Outer")),
                 11.0);
        QVERIFY(textLeft.value(QStringLiteral("Outer")) >= 21);
    }

    void unreadBadge_data()
    {
        QTest::addColumn<int>("access");
        QTest::addColumn<bool>("read");
        QTest::addColumn<int>("styling");
        QTest::addColumn<QString>("badge");
        const int linuxStyling = Platform::Linux;
        QTest::newRow("subscribed, unread")
                << int(SyncedFilter::SubscribedAccess) << false << linuxStyling << "(3)";
        QTest::newRow("subscribed, all read")
                << int(SyncedFilter::SubscribedAccess) << true << linuxStyling << QString();
        QTest::newRow("private, unread")
                << int(SyncedFilter::PrivateAccess) << false << linuxStyling << QString();
        QTest::newRow("public, unread")
                << int(SyncedFilter::PublicAccess) << false << linuxStyling << QString();
        // The Mac badge is a filled pill with the bare number.
        QTest::newRow("subscribed, unread, mac styling")
                << int(SyncedFilter::SubscribedAccess) << false << int(Platform::Mac) << "3";
    }

    void unreadBadge()
    {
        QFETCH(int, access);
        QFETCH(bool, read);
        QFETCH(int, styling);
        QFETCH(QString, badge);

        Platform::setStylingOperatingSystem(Platform::OperatingSystem(styling));
        FolderTreeFixture tree;
        Folder *folder
                = tree.collections.addFolder(tree.collections.library, QStringLiteral("Reading"));
        folder->setAccessType(SyncedFilter::AccessType(access));
        QList<Document::Pointer> documents;
        for (const QString &title :
             {QStringLiteral("One"), QStringLiteral("Two"), QStringLiteral("Three")}) {
            Document::Pointer document = CollectionsFixture::document(title);
            document->setFieldValue(DocumentEnums::ReadField, read);
            documents.append(document);
        }
        tree.collections.library->addDocuments(documents);
        folder->accept(documents);
        QTRY_COMPARE(folder->count(), 3);
        QCOMPARE(folder->unreadCount(), read ? 0 : 3);
        QVERIFY(tree.show());

        const QModelIndex index = tree.indexOf(folder);
        const QList<ViewAction> actions = tree.layout(index);
        const ViewAction *count
                = FolderTreeFixture::action(actions, FolderItemActionDelegate::UnreadBadgeAction);
        QCOMPARE(count != nullptr, !badge.isEmpty());

        PaintedTextRecorder painted(tree.view.viewport()->size());
        tree.view.viewport()->render(&painted);
        QCOMPARE(painted.strings().contains(QStringLiteral("(3)")), badge == QLatin1String("(3)"));
        QCOMPARE(painted.strings().contains(QStringLiteral("3")), badge == QLatin1String("3"));
        if (!count)
            return;
        QVERIFY(!count->clickable);
        // Sized for the number and packed at the right, before the gap.
        const QRect cell = tree.view.visualRect(index);
        QCOMPARE(count->rect.size(), CountAction::rect(3).size());
        QCOMPARE(count->rect.right(), cell.width() - 6);
        for (const PaintedTextRecorder::Text &text : painted.texts()) {
            if (text.text == badge) {
                QVERIFY(text.position.x() >= cell.left() + count->rect.left());
                QVERIFY(text.position.y() > cell.top() && text.position.y() <= cell.bottom() + 1);
            }
        }
    }

    // The frozen group's warning takes the click, so the row is not
    // selected, and nothing else happens; the arrow of a folder toggles it.
    void clicksOnTheRowActions()
    {
        FolderTreeFixture tree;
        tree.collections.shared->setFrozen(true);
        Folder *outer
                = tree.collections.addFolder(tree.collections.library, QStringLiteral("Outer"));
        tree.collections.addFolder(tree.collections.library, QStringLiteral("Inner"), outer);
        QVERIFY(tree.show());
        QSignalSpy toggles(&tree.actions, &FolderItemActionDelegate::toggleBranch);

        const QModelIndex group = tree.indexOf(tree.collections.shared.data());
        const QPoint warning = tree.centreOf(group, FolderItemActionDelegate::FrozenGroupAction);
        QVERIFY(tree.view.viewport()->rect().contains(warning));
        QTest::mouseClick(tree.view.viewport(), Qt::LeftButton, {}, warning);
        QVERIFY(tree.view.selectionModel()->selectedIndexes().isEmpty());
        QCOMPARE(toggles.count(), 0);
        QVERIFY(tree.collections.shared->isFrozen());
        QVERIFY(tree.view.isExpanded(tree.sorted.parent(group)));

        // The same row's name selects it as usual.
        const QRect groupCell = tree.view.visualRect(group);
        QTest::mouseClick(tree.view.viewport(), Qt::LeftButton, {},
                          QPoint(groupCell.left() + 30, groupCell.center().y()));
        QCOMPARE(tree.view.selectionModel()->selectedIndexes(), QModelIndexList {group});

        const QModelIndex folder = tree.indexOf(outer);
        const QPoint arrow = tree.centreOf(folder, FolderItemActionDelegate::BranchAction);
        QTest::mousePress(tree.view.viewport(), Qt::LeftButton, {}, arrow);
        QCOMPARE(toggles.count(), 0);
        QTest::mouseRelease(tree.view.viewport(), Qt::LeftButton, {}, arrow);
        QCOMPARE(toggles.count(), 1);
        QCOMPARE(toggles.first().first().value<QModelIndex>(), folder);
        // The click went to the arrow, not to the selection.
        QCOMPARE(tree.view.selectionModel()->selectedIndexes(), QModelIndexList {group});
        // A right click on the arrow toggles nothing.
        QTest::mouseClick(tree.view.viewport(), Qt::RightButton, {}, arrow);
        QCOMPARE(toggles.count(), 1);
    }

    // Starting sets the count to one: two starts and one end end it.
    void startingTwiceAndEndingOnce()
    {
        FolderTreeFixture tree;
        Folder *folder
                = tree.collections.addFolder(tree.collections.library, QStringLiteral("Import"));
        QVERIFY(tree.show());
        const QModelIndex index = tree.indexOf(folder);
        const auto spinner = [&] {
            return FolderTreeFixture::action(tree.layout(index),
                                             FolderItemActionDelegate::SpinnerAction)
                    != nullptr;
        };
        QVERIFY(!spinner());
        QVERIFY(!tree.throbber()->isActive());

        tree.actions.incrementActivityIndicator(folder);
        tree.actions.incrementActivityIndicator(folder);
        QVERIFY(spinner());
        QVERIFY(tree.throbber()->isActive());
        const QList<ViewAction> busy = tree.layout(index);
        const ViewAction *shown
                = FolderTreeFixture::action(busy, FolderItemActionDelegate::SpinnerAction);
        QCOMPARE(shown->rect.size(), QSize(16, 16));
        QVERIFY(shown->animated);
        QVERIFY(!shown->clickable);

        QSignalSpy updates(folder, &Filter::dataChanged);
        tree.actions.decrementActivityIndicator(folder);
        QVERIFY(!spinner());
        QVERIFY(!tree.throbber()->isActive());
        QCOMPARE(updates.count(), 1);
    }

    // A spinner row repaints itself every 100 ms while the spinner is laid
    // out, and stops one step after it is gone.
    void spinnerRowsRepaintWhileBusy()
    {
        FolderTreeFixture tree;
        QVERIFY(tree.show());
        Group *library = tree.collections.library;
        const QModelIndex index = tree.indexOf(library);
        FolderRowPaintCounter paints(tree.view.viewport(), tree.view.visualRect(index));
        QTest::qWait(300);
        QCOMPARE(paints.count, 0);

        // A group announces the change itself, so its row shows the spinner.
        tree.actions.incrementActivityIndicator(library);
        QTRY_VERIFY(paints.count > 0);
        const int started = paints.count;
        QTest::qWait(1000);
        const int steps = paints.count - started;
        // About ten steps; a loaded machine may run fewer, never more.
        QVERIFY2(steps >= 3 && steps <= 12, qPrintable(QString::number(steps)));

        // The row is repainted without the spinner, then one more step
        // comes; after that the row stays still.
        tree.actions.decrementActivityIndicator(library);
        int stopped = -1;
        for (int i = 0; i < 10 && stopped != paints.count; ++i) {
            stopped = paints.count;
            QTest::qWait(300);
        }
        QCOMPARE(paints.count, stopped);
        QTest::qWait(500);
        QCOMPARE(paints.count, stopped);
    }

    // A collection whose removal is requested leaves the table: ending the
    // other busy collection then empties it and stops the spinner.
    void removedCollectionLeavesTheTable()
    {
        FolderTreeFixture tree;
        Folder *removed
                = tree.collections.addFolder(tree.collections.library, QStringLiteral("Removed"));
        Group *library = tree.collections.library;
        QVERIFY(tree.show());

        tree.actions.incrementActivityIndicator(removed);
        tree.actions.incrementActivityIndicator(library);
        removed->remove();
        QVERIFY(!tree.indexOf(removed).isValid());
        // Leaving through the removal does not stop the spinner.
        QVERIFY(tree.throbber()->isActive());

        QSignalSpy removedUpdates(removed, &Filter::dataChanged);
        tree.actions.decrementActivityIndicator(library);
        QVERIFY(!tree.throbber()->isActive());
        tree.actions.decrementAllActivityIndicators();
        QCOMPARE(removedUpdates.count(), 0);
    }

    // A busy collection deleted outright is forgotten as well, so ending
    // every activity later touches no deleted collection.
    void deletedCollectionIsForgotten()
    {
        FolderTreeFixture tree;
        QPointer<Folder> deleted = new Folder(QStringLiteral("Gone"), nullptr, nullptr,
                                              tree.collections.store.store.data(), false);
        tree.actions.incrementActivityIndicator(deleted);
        tree.actions.incrementActivityIndicator(tree.collections.library);
        delete deleted.data();
        QSignalSpy updates(tree.collections.library, &Filter::dataChanged);
        tree.actions.decrementAllActivityIndicators();
        QCOMPARE(updates.count(), 1);
        QVERIFY(!tree.throbber()->isActive());
    }

private:
    Platform::OperatingSystem m_styling = Platform::Linux;
};

CORVANTA_TEST_CLASS(FolderItemActionDelegateTest)
#include "tst_FolderItemActionDelegate.moc"
