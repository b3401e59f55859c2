/*
 * Checks the actions a factory hands out: their texts, shortcuts and icons, and the usage they
 * report to an event log. A large table holds the expected properties for each id, and each of its
 * rows runs against a new factory, so no row depends on what another one registered. The icon
 * tests switch the styling platform, which is shared by the whole process, and put it back through
 * a guard. The last tests cover how a log reaches actions made before it was attached, which
 * actions it misses, and what a recorded use contains.
 */
#include "common/TestRegistry.h"
#include "data/TestLibraryStore.h"

#include "localData/EventLog.h"
#include "localData/FakeEventLog.h"
#include "shared/system/Platform.h"
#include "ui/actions/ActionFactory.h"
#include "ui/actions/SharedAction.h"

#include <QAction>
#include <QMenu>
#include <QToolBar>
#include <QtTest>

// Lets the enum be the type of a table column and be read back by QFETCH; it has to stand before
// both.
Q_DECLARE_METATYPE(ActionFactory::Action)

namespace {

// Restores the styling platform a test switched.
class StylingPlatformGuard
{
public:
    // Only remembers the platform. The test does the switching itself, after the guard exists.
    StylingPlatformGuard()
        : m_previous(Platform::stylingOperatingSystem())
    { }
    // A failing QCOMPARE returns from the test at once; the destructor still runs then, so later
    // tests do not inherit the switched platform.
    ~StylingPlatformGuard() { Platform::setStylingOperatingSystem(m_previous); }

private:
    Platform::OperatingSystem m_previous;
};

} // namespace

// Qt Test runs each private slot as a test; a slot ending in _data fills the table for the slot of
// the same name without it.
class ActionFactoryTest : public QObject
{
    Q_OBJECT

private slots:
    // Ids 0 to 53 in turn. They are written as numbers, so the table ties each numeric value to
    // its object name and texts, and a renumbered id shows up as a mismatch.
    void everyIdHasItsRow_data()
    {
        QTest::addColumn<ActionFactory::Action>("id");
        QTest::addColumn<QString>("objectName");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("iconText");
        QTest::addColumn<QString>("toolTip");
        QTest::addColumn<QKeySequence>("shortcut");
        QTest::addColumn<bool>("hasIcon");

        // An empty key sequence, which is also what shortcut() returns for an action without one.
        const QKeySequence none;
        // Adds a row in the order of the columns above. The id is part of the row's name, so ids
        // 16 and 45 stay apart although both have an empty object name.
        auto row = [](int id, const char *objectName, const char *text, const char *iconText,
                      const char *toolTip, const QKeySequence &shortcut, bool hasIcon) {
            QTest::newRow(qPrintable(QStringLiteral("%1 %2").arg(id).arg(objectName)))
                    << ActionFactory::Action(id) << QString::fromLatin1(objectName)
                    << QString::fromLatin1(text) << QString::fromLatin1(iconText)
                    << QString::fromLatin1(toolTip) << shortcut << hasIcon;
        };
        auto keys = [](const char *portable) { return QKeySequence(QLatin1String(portable)); };

        row(0, "newDocumentAction", "Add Files", "Add",
            "Import additional documents to the current collection", none, true);
        // No icon text: Qt falls back to the text.
        row(1, "addFilesAction", "Add Files", "Add Files", "Add Files", none, false);
        row(2, "addFolderAction", "Add Folder", "Add Folder", "Add Folder", none, false);
        row(3, "watchFolderAction", "Watch Folder", "Watch Folder", "Watch Folder", none, false);
        row(4, "addManualEntryAction", "Add Entry Manually", "Add Entry Manually",
            "Add Entry Manually", none, false);
        row(5, "emptyTrashAction", "Empty Trash", "Empty", "Delete all documents from the Trash",
            none, true);
        // Ids 6 and 7 share text and icon text; the object name and the tool tip tell moving to
        // the Trash from deleting out of it.
        row(6, "removeDocumentAction", "Delete Documents", "Delete Documents",
            "Move the selected documents to the Trash", none, true);
        row(7, "removeDocumentActionTrashContext", "Delete Documents", "Delete Documents",
            "Delete the selected documents from the Trash", none, true);
        row(8, "restoreDocumentAction", "Restore Documents", "Restore",
            "Restore the selected documents to their original location", none, true);
        row(9, "removeFromFolderAction", "Remove from Folder", "Remove from Folder",
            "Remove the selected documents from this folder", none, false);
        // Qt leaves the dots out of the icon text and the tool tip it derives.
        row(10, "renameDocumentAction", "Rename Document Files...", "Rename Document Files",
            "Rename Document Files", none, false);
        // Icon text and tool tip differ from the text here, so they cannot be derived from "New
        // Folder..."; the next row differs only in its tool tip, its icon text being the text
        // without the dots.
        row(11, "newFolderAction", "New Folder...", "Create Folder", "Create a new folder",
            keys("Ctrl+Shift+N"), true);
        row(12, "newGroupAction", "New Group...", "New Group", "Create a new group",
            keys("Ctrl+Shift+M"), false);
        row(13, "RemoveCollectionAction", "Remove Collection", "Remove Collection",
            "Remove the current collection", none, true);
        row(14, "editSettingsAction", "Edit Settings", "Edit Settings", "Edit Settings", none,
            false);
        row(15, "renameFolderAction", "Rename Collection...", "Rename Collection",
            "Rename Collection", keys("F2"), false);
        // Ids 16 and 45 expect nothing at all, not even an object name.
        row(16, "", "", "", "", none, false);
        // Refresh is a standard key, as are Find, SelectAll and HelpContents below: Qt resolves it
        // to the binding of the running platform, so the expected shortcut follows the platform,
        // where keys() names one combination.
        row(17, "synchronizeAction", "Synchronize Library", "Sync",
            "Synchronize your library with Corvanta Web", QKeySequence(QKeySequence::Refresh),
            true);
        row(18, "recommendAction", "Related Documents", "Related", "Recommend related documents",
            none, true);
        row(19, "catalogSearchAction", "Literature Search", "Literature Search",
            "Corvanta Catalog Search", keys("Ctrl+Shift+S"), true);
        row(20, "findAction", "Find", "Find", "Find", QKeySequence(QKeySequence::Find), false);
        row(21, "findNextAction", "Find Next", "Find Next", "Find Next", keys("Ctrl+G"), false);
        row(22, "findPreviousAction", "Find Previous", "Find Previous", "Find Previous",
            keys("Ctrl+Shift+G"), false);
        row(23, "selectAllAction", "Select All", "Select All", "Select All",
            QKeySequence(QKeySequence::SelectAll), false);
        row(24, "sendCitationAction", "Cite", "Cite", "Send citation to plugin", none, true);
        row(25, "cancelCitationAction", "Cancel", "Cancel", "Cancel sending citation to plugin",
            none, true);
        row(26, "fullScreenAction", "Fullscreen", "Fullscreen", "Fullscreen", none, true);
        // Ids 27, 36 and 39 have an object name but no text, icon or shortcut, unlike 16 and 45,
        // which lack the name too.
        row(27, "zoomAction", "", "", "", none, false);
        row(28, "zoomOutAction", "Zoom Out", "Zoom Out", "Zoom Out", none, true);
        row(29, "zoomInAction", "Zoom In", "Zoom In", "Zoom In", none, true);
        row(30, "rotateAnticlockwiseAction", "Rotate Left", "Rotate Left", "Rotate Left", none,
            true);
        row(31, "rotateClockwiseAction", "Rotate Right", "Rotate Right", "Rotate Right", none,
            true);
        row(32, "panAction", "Pan", "Pan", "Pan", none, true);
        row(33, "zoomModeFitPageAction", "Fit to Page", "Fit to Page", "Fit to Page", none, true);
        row(34, "zoomModeFitWidthAction", "Fit to Width", "Fit to Width", "Fit to Width", none,
            true);
        row(35, "zoomModeCustom", "Custom", "Custom", "Custom", none, false);
        row(36, "selectAction", "", "", "", none, false);
        row(37, "selectRectangleAction", "Select Rectangle", "Select Rectangle", "Select Rectangle",
            keys("Ctrl+Shift+R"), true);
        row(38, "selectFlowAction", "Select Text", "Select", "Select Text", keys("Ctrl+T"), true);
        row(39, "highlightAction", "", "", "", none, false);
        row(40, "highlightTextAction", "Highlight Text", "Highlight", "Highlight Text",
            keys("Ctrl+Shift+H"), true);
        row(41, "highlightRectangleAction", "Highlight Rectangle", "Highlight Rectangle",
            "Highlight Rectangle", none, true);
        row(42, "addNoteAction", "Add Note", "Note", "Add Note", keys("Ctrl+N"), true);
        row(43, "copyAction", "Copy", "Copy", "Copy", none, false);
        row(44, "pasteAction", "Paste", "Paste", "Paste", none, false);
        row(45, "", "", "", "", none, false);
        row(46, "selectColorAction", "Select Color", "Color", "Select Color", none, true);
        // Only an icon text: text() falls back to it.
        row(47, "internalOpenFileAction", "Open File", "Open File", "Open File", none, false);
        row(48, "externalOpenFileAction", "Open File Externally", "Open File Externally",
            "Open File Externally", none, false);
        // The icon text keeps its dots while the tool tip loses them: Qt strips dots from what it
        // derives, not from an icon text that was set.
        row(49, "editDocumentAction", "Edit...", "Edit...", "Edit", none, false);
        row(50, "openFolderAction", "Open Containing Folder", "Open Containing Folder",
            "Open Containing Folder", none, false);
        row(51, "actionNotDuplicates", "Not a Duplicate", "Not a Duplicate", "Not a Duplicate",
            none, false);
        row(52, "lookupMetadataAction", "Update Details", "Update Details", "Update Details", none,
            false);
        row(53, "helpAction", "Help Contents", "Help", "Open the Online Help Guide for Corvanta",
            QKeySequence(QKeySequence::HelpContents), true);
    }

    // Each id on a factory of its own: the first call registers the table.
    void everyIdHasItsRow()
    {
        QFETCH(ActionFactory::Action, id);
        QFETCH(QString, objectName);
        QFETCH(QString, text);
        QFETCH(QString, iconText);
        QFETCH(QString, toolTip);
        QFETCH(QKeySequence, shortcut);
        QFETCH(bool, hasIcon);

        // Declared before the factory, so the factory is destroyed first and the action, a child
        // of owner, after it.
        QObject owner;
        ActionFactory factory;
        QAction *action = factory.createSharedAction(id, &owner);
        QVERIFY(qobject_cast<SharedAction *>(action));
        QCOMPARE(action->parent(), &owner);
        QCOMPARE(action->objectName(), objectName);
        QCOMPARE(action->text(), text);
        QCOMPARE(action->iconText(), iconText);
        QCOMPARE(action->toolTip(), toolTip);
        QCOMPARE(action->shortcut(), shortcut);
        // The column says only whether there is an icon; which image it shows is not compared.
        QCOMPARE(!action->icon().isNull(), hasIcon);
        // One id alone may be checkable and one alone may have a widget shortcut; the comparisons
        // hold all other rows to the plain values. With Qt::WidgetShortcut, Select All reacts only
        // while a widget that carries the action has the focus, not anywhere in the window.
        QCOMPARE(action->isCheckable(), id == ActionFactory::FullScreen);
        QCOMPARE(action->shortcutContext(),
                 id == ActionFactory::SelectAll ? Qt::WidgetShortcut : Qt::WindowShortcut);
    }

    void idsWithoutARowStillGiveWorkingActions()
    {
        QObject owner;
        ActionFactory factory;
        // Both ids run on the same factory, so the second also covers a call after the table was
        // registered.
        for (ActionFactory::Action id : {ActionFactory::Action(16), ActionFactory::Action(45)}) {
            QAction *action = factory.createSharedAction(id, &owner);
            QVERIFY(action->text().isEmpty());
            QVERIFY(action->icon().isNull());
            // The spy has to exist before trigger(), as it records only what is emitted after it
            // was connected.
            QSignalSpy triggered(action, &QAction::triggered);
            action->trigger();
            QCOMPARE(triggered.count(), 1);
        }
        // Every call makes a new action, also for the same id.
        QVERIFY(factory.createSharedAction(ActionFactory::Recommend, &owner)
                != factory.createSharedAction(ActionFactory::Recommend, &owner));
    }

    void initActionGivesAPlainActionItsRow()
    {
        ActionFactory factory;
        QAction plain;
        // Set against the row's value on purpose: the last check passes only if initAction() also
        // writes properties that are off in the row, rather than just adding those that are on.
        plain.setCheckable(true);
        factory.initAction(ActionFactory::RenameFolder, &plain);
        QCOMPARE(plain.objectName(), QStringLiteral("renameFolderAction"));
        QCOMPARE(plain.shortcut(), QKeySequence(Qt::Key_F2));
        QVERIFY(!plain.isCheckable());
    }

    void colorCommandShowsTheDefaultColour()
    {
        QObject owner;
        ActionFactory factory;
        const QIcon icon = factory.createSharedAction(ActionFactory::SelectColor, &owner)->icon();
        QVERIFY(icon.availableSizes().contains(QSize(16, 16)));
        const QImage image = icon.pixmap(16, 16).toImage();
        // The centre pixel has the default colour and the corner is fully transparent, so the
        // colour must not fill the whole 16 by 16 image.
        QCOMPARE(image.pixelColor(8, 8), QColor(QStringLiteral("#fff5ad")));
        QCOMPARE(image.pixelColor(0, 0).alpha(), 0);
    }

    void toolBarIcons_data()
    {
        // The platform travels as an int, which needs no metatype declaration; the test casts it
        // back. The last column says whether the image for an active, switched-on button differs
        // from the normal one.
        QTest::addColumn<int>("os");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<bool>("activeOn");

        QTest::newRow("linux tool bar") << int(Platform::Linux) << "sync" << QSize(32, 32) << false;
        QTest::newRow("mac tool with on state")
                << int(Platform::Mac) << "pan" << QSize(32, 32) << true;
        QTest::newRow("mac without on state")
                << int(Platform::Mac) << "sync" << QSize(32, 32) << false;
        // No tool bar images for this platform: the small image stands in.
        QTest::newRow("windows falls back")
                << int(Platform::Windows) << "sync" << QSize(16, 16) << false;
        // A default QSize is invalid and marks the row that expects a null icon.
        QTest::newRow("no image at all")
                << int(Platform::Linux) << "no-such-image" << QSize() << false;
    }

    void toolBarIcons()
    {
        QFETCH(int, os);
        QFETCH(QString, name);
        QFETCH(QSize, size);
        QFETCH(bool, activeOn);

        // Has to come before the switch, or it would remember the test's platform instead of the
        // previous one.
        StylingPlatformGuard guard;
        Platform::setStylingOperatingSystem(Platform::OperatingSystem(os));
        const QIcon icon = ActionFactory::createToolBarIcon(name);
        if (!size.isValid()) {
            QVERIFY(icon.isNull());
            return;
        }
        // With no image in the list, value(0) gives an invalid size, so the comparison fails
        // instead of reading past the end.
        QCOMPARE(icon.availableSizes(QIcon::Normal, QIcon::Off).value(0), size);
        const QImage normal = icon.pixmap(size, QIcon::Normal, QIcon::Off).toImage();
        // For a mode and state without an image of its own, Qt falls back to another one of the
        // icon. Equal pictures therefore mean that there is no separate on state, as with "sync"
        // on the Mac.
        const QImage active = icon.pixmap(size, QIcon::Active, QIcon::On).toImage();
        QCOMPARE(active != normal, activeOn);
    }

    void attachingReachesTheActionsThatAreStillThere()
    {
        FakeEventLog log;
        ActionFactory factory;
        QObject keptOwner;
        auto *goneOwner = new QObject;
        auto *kept = qobject_cast<SharedAction *>(
                factory.createSharedAction(ActionFactory::Find, &keptOwner));
        factory.createSharedAction(ActionFactory::FindNext, goneOwner);
        // Deletes the FindNext action with its owner while the factory lives on. attachEventLog()
        // must then pass over that action and still reach the one that is left.
        delete goneOwner;
        factory.attachEventLog(&log);
        QCOMPARE(kept->eventLog(), &log);
    }

    // Uses before the log is attached, of masters and of later actions are
    // not recorded; a proxy's use names the widget it sits in.
    void usageGoesToTheAccountsEventLog()
    {
        TestLibraryStore library;
        EventLog *log = library->eventLog();
        QVERIFY(log);
        log->recordEvent(Event(Event::StartApplication));
        // Later checks compare with this count, so the event just recorded and any the store wrote
        // earlier do not matter.
        const int before = log->count();

        QObject owner;
        ActionFactory factory;
        // Made before the log is attached, while the Help action below is made after it; the two
        // take different paths.
        auto *sync = qobject_cast<SharedAction *>(
                factory.createSharedAction(ActionFactory::Synchronize, &owner));
        QToolBar toolBar;
        toolBar.setObjectName(QStringLiteral("mainWindowToolbar"));
        QMenu menu;
        menu.setObjectName(QStringLiteral("documentContextMenu"));
        // The action that stands for sync in this tool bar. It is triggered twice, before and
        // after the log is attached, and only the second use may count.
        QAction *inToolBar = sync->actionForWidget(&toolBar);
        inToolBar->trigger();
        QCOMPARE(log->count(), before);

        factory.attachEventLog(log);
        auto *later = qobject_cast<SharedAction *>(
                factory.createSharedAction(ActionFactory::Help, &owner));
        // An action made after attachEventLog() is not given the log, so even a use through its
        // menu leaves the count as it was.
        later->actionForWidget(&menu)->trigger();
        // Triggered directly, the action has no widget to name as the place of use, and nothing is
        // recorded although it has the log.
        sync->trigger();
        QCOMPARE(log->count(), before);

        // The same proxy as before now records, so it must find the log at the time of use and not
        // keep what it saw when it was made.
        inToolBar->trigger();
        QCOMPARE(log->count(), before + 1);
        // Events are fetched by position, so the newest one is at count() - 1.
        const Event event = log->fetchEvent(log->count() - 1);
        QCOMPARE(event.type(), Event::UserInteraction);
        // Fixes the number behind the name as well, so renumbering the event types fails here.
        QCOMPARE(int(event.type()), 81);
        QCOMPARE(event.get(Event::Action).toString(), QStringLiteral("synchronizeAction"));
        QCOMPARE(event.get(Event::Location).toString(), QStringLiteral("mainWindowToolbar"));
        QCOMPARE(event.get(Event::Method).toString(), QStringLiteral("Unverified"));
    }
};

// The test class is declared in a source file, so the code moc generates for its Q_OBJECT has to
// be included after it.
CORVANTA_TEST_CLASS(ActionFactoryTest)
#include "tst_ActionFactory.moc"
