/*
 * Fills the main tool bar from a table of shared actions and checks its slots, captions,
 * full-screen handling and style sheet. ToolBarWindow plays the main window: its constructor makes
 * the search field, the bar and the actions, and populates the bar unless told not to. Settings
 * that shape the bar must therefore be written before the helper is constructed. The tests find
 * slots by walking the bar or by action id, and recognise an action by its proxy for the bar. The
 * global settings and the profile service outlive a single test, so they are reset between tests.
 */
#include "common/ProfileServiceSubstitute.h"
#include "common/TestRegistry.h"
#include "common/TestTime.h"
#include "ui/StoredGlobalSetting.h"
#include "ui/StylingPlatformScope.h"

#include "shared/settings/Settings.h"
#include "ui/chrome/MainToolBar.h"
#include "ui/chrome/SearchField_qt.h"
#include "ui/chrome/ToolBarActionWidget.h"
#include "ui/chrome/ToolBarProfileWidget.h"
#include "ui/actions/ActionFactory.h"
#include "ui/actions/SharedAction.h"
#include "ui/widgets/SpacerWidget.h"

#include <QContextMenuEvent>
#include <QLabel>
#include <QMainWindow>
#include <QMenu>
#include <QToolBar>
#include <QtTest>

namespace {

// Counts the events of one type that reach the tool bar's filter.
class CountingMainToolBar : public MainToolBar
{
public:
    using MainToolBar::MainToolBar;
    // Counts first and then forwards, so the real filter still handles the event and decides the
    // result. QEvent::User is the type the full-screen test sends itself.
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::User)
            ++userEvents;
        return MainToolBar::eventFilter(watched, event);
    }
    int userEvents = 0;
};

// The main window's side: the "Toolbar Layout" menu, a search field, the
// table of shared actions and the tool bar filled from it.
struct ToolBarWindow
{
    // The bar takes the menu's address, and the initialiser list has built the menu before the
    // body runs. Passing false leaves the bar without actions, enough for reading its style sheet.
    explicit ToolBarWindow(bool populate = true)
        : layoutMenu(QStringLiteral("Toolbar Layout"))
    {
        field = new SearchField_qt;
        toolBar = new CountingMainToolBar(&layoutMenu, field, &window);
        // The ids are raw values of ActionFactory::Action, so renumbering that enum changes which
        // actions reach the bar. The table is complete before populateToolBar gets it.
        for (int id : {0, 5, 8, 11, 13, 17, 24, 25, 28, 29, 32, 33, 34, 36, 39, 42, 46, 53, 43, 26})
            actions.insert(ActionFactory::Action(id),
                           factory.createSharedAction(ActionFactory::Action(id), &owner));
        if (populate)
            toolBar->populateToolBar(actions);
        window.resize(1400, 200);
    }
    QToolBar *bar() const { return qobject_cast<QToolBar *>(toolBar->qtWidget()); }
    // Goes through the bar's actions in their order and stops at the first SpacerWidget. Widgets
    // of other kinds are passed over, so the result holds slots alone.
    QList<ToolBarActionWidget *> buttonsBeforeSpacer() const
    {
        QList<ToolBarActionWidget *> found;
        for (QAction *action : bar()->actions()) {
            QWidget *widget = bar()->widgetForAction(action);
            if (qobject_cast<SpacerWidget *>(widget))
                break;
            if (auto *slot = qobject_cast<ToolBarActionWidget *>(widget))
                found.append(slot);
        }
        return found;
    }
    QList<QLabel *> captions() const
    {
        QList<QLabel *> all;
        for (auto *slot : bar()->findChildren<ToolBarActionWidget *>())
            for (QLabel *label : slot->captions())
                all.append(label);
        return all;
    }
    // actionForWidget gives the same proxy each time for one widget, so the result can be compared
    // with what the bar holds. The id must be one of those in the table.
    QAction *proxy(int id) const
    {
        return qobject_cast<SharedAction *>(actions.value(ActionFactory::Action(id)))
                ->actionForWidget(bar());
    }

    // Members are destroyed in reverse order, so the window goes last, after the action table, the
    // factory, the owner and the menu.
    QMainWindow window;
    QMenu layoutMenu;
    SearchField_qt *field;
    CountingMainToolBar *toolBar;
    QObject owner;
    ActionFactory factory;
    QHash<ActionFactory::Action, QAction *> actions;
};

} // namespace

class MainToolBarTest : public QObject
{
    Q_OBJECT

private slots:
    // Runs before every test function and data row: a stored choice, such as hidden captions,
    // would otherwise carry over into the next one.
    void init()
    {
        Settings::global()->clear();
        IProfileService::setOverwritten(IProfileService::Pointer(new ProfileServiceSubstitute));
    }
    // Puts an empty pointer in place of the substitute, so that it does not stay set between
    // tests.
    void cleanup() { IProfileService::setOverwritten(IProfileService::Pointer()); }

    // The coloured setting adds one slot, the one for SelectColor: 13 becomes 14.
    void slotsBeforeTheSpacer_data()
    {
        QTest::addColumn<bool>("colouredAnnotations");
        QTest::addColumn<int>("slotCount");
        QTest::newRow("plain annotations") << false << 13;
        QTest::newRow("coloured annotations") << true << 14;
    }

    void slotsBeforeTheSpacer()
    {
        QFETCH(bool, colouredAnnotations);
        QFETCH(int, slotCount);
        // Written before the window is built, because the bar is populated in the helper's
        // constructor.
        Settings::global()->setValue(Settings::Feature_ColoredAnnotations, colouredAnnotations);
        ToolBarWindow window;
        window.window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window.window, TestTime::scaled(5000)));
        const QList<ToolBarActionWidget *> found = window.buttonsBeforeSpacer();
        QCOMPARE(found.size(), slotCount);
        QVERIFY(found.first()->containsAction(window.proxy(ActionFactory::Select)));
        QVERIFY(found.last()->containsAction(window.proxy(ActionFactory::Help)));
        QCOMPARE(window.toolBar->getActionButtonWidget(ActionFactory::SelectColor) != nullptr,
                 colouredAnnotations);
        // After the spacer: the search field, then the profile area.
        QVERIFY(window.field->isVisible());
        QVERIFY(window.toolBar->profileWidget()->isVisible());
        // The profile widget may sit deeper than the bar's direct children, so its origin is
        // mapped to the bar before the comparison.
        QVERIFY(window.field->x()
                < window.toolBar->profileWidget()->mapTo(window.bar(), QPoint()).x());
    }

    void citationPairIsOneSegmentedControl()
    {
        ToolBarWindow window;
        window.window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window.window, TestTime::scaled(5000)));
        auto *citation = qobject_cast<ToolBarActionWidget *>(
                window.toolBar->getActionButtonWidget(ActionFactory::SendCitation));
        QVERIFY(citation);
        // Both ids lead to one widget, so two actions share a slot. Here each has its own caption,
        // while the zoom pair below shares the single caption Zoom.
        QCOMPARE(window.toolBar->getActionButtonWidget(ActionFactory::CancelCitation), citation);
        QCOMPARE(citation->captions().size(), 2);
        QCOMPARE(citation->captions().at(0)->text(), window.proxy(24)->iconText());
        QCOMPARE(citation->captions().at(1)->text(), window.proxy(25)->iconText());
        // The object names mark the end segments of the control; the style sheet can select
        // buttons by such names, as its #middleButton rule shows.
        QCOMPARE(citation->buttonWidgets().at(0)->objectName(), QStringLiteral("leftMostButton"));
        QCOMPARE(citation->buttonWidgets().at(1)->objectName(), QStringLiteral("rightMostButton"));

        auto *zoom = qobject_cast<ToolBarActionWidget *>(
                window.toolBar->getActionButtonWidget(ActionFactory::ZoomIn));
        QVERIFY(zoom);
        QCOMPARE(window.toolBar->getActionButtonWidget(ActionFactory::ZoomOut), zoom);
        QCOMPARE(zoom->captions().size(), 1);
        QCOMPARE(zoom->captions().first()->text(), QStringLiteral("Zoom"));
        QVERIFY(window.toolBar->getActionButtonWidget(ActionFactory::NewDocument));
        QVERIFY(!window.toolBar->getActionButtonWidget(ActionFactory::Copy));
    }

    void layoutMenuAndNoContextMenu()
    {
        ToolBarWindow window;
        window.window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window.window, TestTime::scaled(5000)));
        QCOMPARE(window.layoutMenu.actions().size(), 1);
        QAction *showText = window.layoutMenu.actions().first();
        QCOMPARE(showText->text(), QStringLiteral("Show Text"));
        QVERIFY(showText->isCheckable());
        QVERIFY(showText->isChecked());
        QCOMPARE(window.bar()->objectName(), QStringLiteral("mainWindowToolbar"));
        QVERIFY(!window.bar()->isMovable());

        const QPoint at = window.bar()->rect().center();
        QContextMenuEvent rightClick(QContextMenuEvent::Mouse, at, window.bar()->mapToGlobal(at));
        QApplication::sendEvent(window.bar(), &rightClick);
        // Gives a menu opened through the event loop time to appear before its absence is checked.
        QTest::qWait(50);
        QVERIFY(!QApplication::activePopupWidget());
        // Covers menus below the window in the object tree; the layout menu was made without a
        // parent and is not among them.
        for (QMenu *menu : window.window.findChildren<QMenu *>())
            QVERIFY(!menu->isVisible());
    }

    // The choice is stored and, read back at the next start, applied: the
    // bar used to forget it at every start.
    void showTextHidesEveryCaptionAndIsRemembered()
    {
        {
            // The inner block destroys this window before the next is built, so the choice has to
            // come back from the stored setting.
            ToolBarWindow window;
            window.window.show();
            QVERIFY(QTest::qWaitForWindowExposed(&window.window, TestTime::scaled(5000)));
            QStringList titles;
            for (QLabel *caption : window.captions()) {
                QVERIFY(caption->isVisible());
                titles.append(caption->text());
            }
            for (const char *title : {"Zoom", "Zoom To Fit", "Folders"})
                QVERIFY(titles.contains(QLatin1String(title)));

            window.layoutMenu.actions().first()->trigger();
            for (QLabel *caption : window.captions())
                QVERIFY2(!caption->isVisible(), qPrintable(caption->text()));
            // Compared as a QVariant, because toBool() would also give false if nothing had been
            // stored.
            QCOMPARE(storedGlobalSetting("toolbar/showText"), QVariant(false));

            window.layoutMenu.actions().first()->trigger();
            for (QLabel *caption : window.captions())
                QVERIFY(caption->isVisible());
            QCOMPARE(storedGlobalSetting("toolbar/showText").toBool(), true);
            // Leaves the stored choice at off. With cleared settings the text is shown, so ending
            // at on would prove nothing about remembering.
            window.layoutMenu.actions().first()->trigger();
        }
        ToolBarWindow next;
        next.window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&next.window, TestTime::scaled(5000)));
        QVERIFY(!next.layoutMenu.actions().first()->isChecked());
        // Without this check the loop below would pass on an empty list.
        QVERIFY(!next.captions().isEmpty());
        for (QLabel *caption : next.captions())
            QVERIFY(!caption->isVisible());
    }

    void fullScreenFiltersTheWindowOnce()
    {
        ToolBarWindow window;
        window.window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window.window, TestTime::scaled(5000)));
        auto sendUserEvent = [&window] {
            QEvent event(QEvent::User);
            QApplication::sendEvent(&window.window, &event);
        };
        // Entering twice must not count one event twice. After leaving, the count has to stay at
        // 1, which shows that the window's events no longer reach the filter.
        window.toolBar->setFullScreenMode(true);
        window.toolBar->setFullScreenMode(true);
        sendUserEvent();
        QCOMPARE(window.toolBar->userEvents, 1);

        // Hidden by hand, so that the last check can show that leaving full screen makes the bar
        // visible again.
        window.bar()->hide();
        window.toolBar->setFullScreenMode(false);
        sendUserEvent();
        QCOMPARE(window.toolBar->userEvents, 1);
        QVERIFY(window.bar()->isVisible());
    }

    void styleSheetHasItsRules()
    {
        StylingPlatformScope scope(Platform::Mac);
        ToolBarWindow window(false);
        const QString sheet = window.bar()->styleSheet();
        QCOMPARE(sheet, MainToolBar::styleSheet(QStringLiteral("mac"), 1.0));
        QCOMPARE(sheet.count(QLatin1Char('{')), 32);
        QCOMPARE(sheet.count(QLatin1Char('}')), 32);
        // Splitting at the closing brace removes it, so the expected rules end without one.
        // SkipEmptyParts drops the empty piece after the last brace; 32 parts for 32 braces also
        // means that nothing follows it.
        const QStringList rules = sheet.split(QLatin1Char('}'), Qt::SkipEmptyParts);
        QCOMPARE(rules.size(), 32);
        QCOMPARE(rules.first(),
                 QStringLiteral(
                         "QToolBar {border-image: url(:images/mac/background-shine.png) 21 0 1 "
                         "0 stretch stretch;border-width: 21px 0px 1px 0px;max-height: "
                         "33px;\tpadding: 8px;\tspacing: 10px;"));
        QCOMPARE(rules.at(2),
                 QStringLiteral(
                         "QToolButton[toolbarControl=true] {border-image: "
                         "url(:images/mac/button.png) 2 6 2 6 stretch stretch;border-width: "
                         "2px 6px 2px 6px;min-width: 29px;max-width: 29px;min-height: "
                         "19px;max-height: 19px;icon-size: 16px 16px;\tpadding: 0px;\tmargin: "
                         "0px;"));
        QVERIFY(rules.contains(QStringLiteral(
                "QToolButton#middleButton:hover {border-image: "
                "url(:images/mac/left-button-hover.png) "
                "2 6 2 6 stretch stretch;border-width: 2px 6px 2px 0px;padding: 0px 0px 0px "
                "6px;max-width: 80px;")));
        QCOMPARE(rules.last(),
                 QStringLiteral("QToolButton[popupMode=\"1\"]:disabled {border-image: "
                                "url(:images/mac/split-button-disabled.png) 2 19 2 6 stretch "
                                "stretch;border-width: 2px 19px 2px 6px;"));
        // Every image the sheet names is among the program's resources.
        QRegularExpression image(QStringLiteral("url\\((:images/[^)]+)\\)"));
        auto match = image.globalMatch(sheet);
        int images = 0;
        while (match.hasNext()) {
            const QString path = match.next().captured(1);
            QVERIFY2(!QImage(path).isNull(), qPrintable(path));
            ++images;
        }
        // Guards the loop above: a pattern that matched nothing would check no image and still
        // pass.
        QCOMPARE(images, 27);
        const QString linux = MainToolBar::styleSheet(QStringLiteral("linux"), 1.0);
        QVERIFY(!QImage(QStringLiteral(":images/linux/left-button-selected.png")).isNull());
        QCOMPARE(linux.count(QStringLiteral(":images/linux/")), 27);
    }

    // Widgets with a style sheet of their own get the property. The walk still goes on through
    // plain, which has none, to reach styled beneath it.
    void stylePropertyReachesStyledChildren()
    {
        QWidget top;
        auto *plain = new QWidget(&top);
        auto *styled = new QLabel(plain);
        styled->setStyleSheet(QStringLiteral("QLabel[os=\"mac\"] { color: rgb(200, 0, 0); }"));
        auto *styledTop = new QWidget(&top);
        styledTop->setStyleSheet(QStringLiteral("QWidget { background: white; }"));
        styled->setText(QStringLiteral("x"));
        top.show();
        QVERIFY(QTest::qWaitForWindowExposed(&top, TestTime::scaled(5000)));
        // Before the call the selector on os does not match, so the red seen afterwards comes from
        // the new property.
        QVERIFY(styled->palette().color(QPalette::WindowText) != QColor(200, 0, 0));

        setStylePropertyRecursive(&top, "os", QStringLiteral("mac"));
        QVERIFY(!top.property("os").isValid());
        QVERIFY(!plain->property("os").isValid());
        QCOMPARE(styled->property("os").toString(), QStringLiteral("mac"));
        QCOMPARE(styledTop->property("os").toString(), QStringLiteral("mac"));
        // The sheet was applied again, so its selector on the property holds.
        QCOMPARE(styled->palette().color(QPalette::WindowText), QColor(200, 0, 0));
    }
};

CORVANTA_TEST_CLASS(MainToolBarTest)
#include "tst_MainToolBar.moc"
