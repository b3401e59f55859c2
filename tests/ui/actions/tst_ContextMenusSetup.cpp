/*
 * Builds a document menu and a duplicates menu through ContextMenusSetup and compares both, entry
 * by entry, with expected lists of QAction pointers. The actions are made first and handed over in
 * the constructor's argument order, then the menus are read back. Both expected lists are
 * assembled from the same two runs of entries, so a new order within a run has to hold in both
 * menus. Comparing pointers proves that the menus share the actions instead of holding copies.
 */
#include "common/TestRegistry.h"

#include "ui/actions/ActionFactory.h"
#include "ui/actions/ContextMenusSetup.h"
#include "ui/actions/SharedAction.h"

#include <QMenu>
#include <QtTest>

class ContextMenusSetupTest : public QObject
{
    Q_OBJECT

private slots:
    // The window's proxies of the table's commands and its own form actions,
    // as it passes them; a null entry stands for a separator.
    void bothMenusInOrderWithTheSameActions()
    {
        // Declared first so that it is destroyed last: the menus on the stack leave their parent
        // before it goes, and it then deletes the heap-made form actions as its children.
        QWidget window;
        QMenu documentMenu(&window);
        documentMenu.setObjectName(QStringLiteral("documentContextMenu"));
        QMenu duplicatesMenu(&window);
        ActionFactory factory;
        // Asks for the document menu's proxy even for entries expected in the duplicates menu,
        // because one and the same action has to appear in both.
        auto command = [&](ActionFactory::Action id) {
            auto *shared = qobject_cast<SharedAction *>(factory.createSharedAction(id, &window));
            return shared->actionForWidget(&documentMenu);
        };
        auto formAction
                = [&](const char *text) { return new QAction(QLatin1String(text), &window); };

        QAction *openFile = command(ActionFactory::InternalOpenFile);
        QAction *openExternally = command(ActionFactory::ExternalOpenFile);
        QAction *openFolder = command(ActionFactory::OpenFolder);
        QAction *edit = command(ActionFactory::EditDocument);
        QAction *rename = command(ActionFactory::RenameDocument);
        QAction *manualMerge = formAction("Merge");
        QAction *notDuplicate = command(ActionFactory::NotDuplicates);
        // Takes part as a submenu: the lists below hold its menuAction(), the QAction that stands
        // for a menu inside another.
        QMenu markAs(QStringLiteral("Mark As"), &window);
        QAction *copyAs = formAction("Copy As");
        QAction *exportAction = formAction("Export...");
        QAction *exportAnnotated = formAction("Export with Annotations...");
        // Passed to the setup like the rest, yet expected in neither menu.
        QAction *related = command(ActionFactory::Recommend);
        QAction *selectAll = command(ActionFactory::SelectAll);
        QAction *removeFromFolder = command(ActionFactory::RemoveFromFolder);
        QAction *remove = command(ActionFactory::RemoveDocument);
        QAction *removeFromTrash = command(ActionFactory::RemoveDocumentTrashContext);
        QAction *restore = command(ActionFactory::RestoreDocument);
        QAction *updateDetails = command(ActionFactory::LookupMetadata);

        ContextMenusSetup setup(&documentMenu, &duplicatesMenu, openFile, openExternally,
                                openFolder, edit, rename, manualMerge, notDuplicate, &markAs,
                                copyAs, exportAction, exportAnnotated, related, selectAll,
                                removeFromFolder, remove, removeFromTrash, restore, updateDetails);

        const QList<QAction *> shared = {updateDetails, nullptr, openFile, openExternally,
                                         openFolder,    nullptr, edit,     rename};
        const QList<QAction *> tail = {markAs.menuAction(), nullptr, copyAs,          exportAction,
                                       exportAnnotated,     nullptr, selectAll,       nullptr,
                                       removeFromFolder,    remove,  removeFromTrash, restore};
        const QList<QAction *> documentOrder = shared + QList<QAction *> {manualMerge} + tail;
        const QList<QAction *> duplicatesOrder
                = QList<QAction *> {manualMerge, notDuplicate, nullptr} + shared + tail;

        // The separators are created during the setup, so the test has no pointer for them;
        // turning each into null still checks its position.
        auto entries = [](const QMenu &menu) {
            QList<QAction *> list;
            const QList<QAction *> actions = menu.actions();
            for (QAction *action : actions)
                list.append(action->isSeparator() ? nullptr : action);
            return list;
        };
        // Eight shared entries, the merge action and twelve tail entries give 21; the duplicates
        // menu starts with three of its own, so 3 + 8 + 12 = 23.
        QCOMPARE(documentMenu.actions().size(), 21);
        QCOMPARE(duplicatesMenu.actions().size(), 23);
        QCOMPARE(entries(documentMenu), documentOrder);
        QCOMPARE(entries(duplicatesMenu), duplicatesOrder);
        QVERIFY(!documentMenu.actions().contains(related));
        QVERIFY(!duplicatesMenu.actions().contains(related));
        QCOMPARE(documentMenu.actions().at(0)->text(), QStringLiteral("Update Details"));
    }
};

CORVANTA_TEST_CLASS(ContextMenusSetupTest)
#include "tst_ContextMenusSetup.moc"
