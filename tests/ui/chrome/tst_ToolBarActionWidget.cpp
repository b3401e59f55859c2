#include "common/TestRegistry.h"
#include "common/TestTime.h"

#include "ui/chrome/ToolBarActionWidget.h"
#include "ui/widgets/SpacerWidget.h"

#include <QAction>
#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QToolBar>
#include <QToolButton>
#include <QWidgetAction>
#include <QtTest>

namespace {

// A shown tool bar in a window, and actions with icon texts of their own.
struct ActionWidgetWindow
{
    ActionWidgetWindow()
    {
        toolBar = new QToolBar(&window);
        window.addToolBar(toolBar);
        window.resize(600, 120);
    }
    QAction *action(const QString &iconText)
    {
        auto *made = new QAction(QStringLiteral("%1...").arg(iconText), &window);
        made->setIconText(iconText);
        return made;
    }
    ToolBarActionWidget *place(ToolBarActionWidget *widget)
    {
        widget->addToToolBar();
        window.show();
        return widget;
    }
    QStringList buttonNames(ToolBarActionWidget *widget) const
    {
        QStringList names;
        for (QWidget *button : widget->buttonWidgets())
            names.append(button->objectName());
        return names;
    }
    static QStringList captionTexts(ToolBarActionWidget *widget)
    {
        QStringList texts;
        for (QLabel *label : widget->captions())
            texts.append(label->text());
        return texts;
    }
    bool slotShown(ToolBarActionWidget *widget) const { return widget->isVisibleTo(&window); }

    QMainWindow window;
    QToolBar *toolBar;
};

} // namespace

class ToolBarActionWidgetTest : public QObject
{
    Q_OBJECT

private slots:
    void groupsNameTheirSegments_data()
    {
        QTest::addColumn<int>("actions");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<QStringList>("captions");

        const QStringList two = {"leftMostButton", "rightMostButton"};
        QTest::newRow("two untitled") << 2 << QString() << two << QStringList({"A", "B"});
        QTest::newRow("two titled") << 2 << "Zoom" << two << QStringList({"Zoom"});
        QTest::newRow("three untitled")
                << 3 << QString()
                << QStringList({"leftMostButton", "middleButton", "rightMostButton"})
                << QStringList({"A", "B", "C"});
        QTest::newRow("one untitled")
                << 1 << QString() << QStringList({"leftMostButton"}) << QStringList({"A"});
    }

    void groupsNameTheirSegments()
    {
        QFETCH(int, actions);
        QFETCH(QString, title);
        QFETCH(QStringList, names);
        QFETCH(QStringList, captions);
        ActionWidgetWindow window;
        QVector<QAction *> group;
        for (int i = 0; i < actions; ++i)
            group.append(window.action(QString(QChar('A' + i))));
        auto *widget = window.place(new ToolBarActionWidget(window.toolBar, group, title));
        QVERIFY(QTest::qWaitForWindowExposed(&window.window, TestTime::scaled(5000)));

        QCOMPARE(window.buttonNames(widget), names);
        QCOMPARE(ActionWidgetWindow::captionTexts(widget), captions);
        // Each caption carries the light shadow line under its text.
        for (QLabel *caption : widget->captions()) {
            QVERIFY(caption->isVisible());
            auto *shadow = qobject_cast<QGraphicsDropShadowEffect *>(caption->graphicsEffect());
            QVERIFY(shadow);
            QCOMPARE(shadow->offset(), QPointF(0, 1));
            QCOMPARE(shadow->color(), QColor(255, 255, 255, 127));
        }
        // Side by side, in the order given.
        for (int i = 1; i < actions; ++i)
            QVERIFY(widget->buttonWidgets().at(i)->x() > widget->buttonWidgets().at(i - 1)->x());
        for (int i = 0; i < actions; ++i)
            QVERIFY(widget->containsAction(group.at(i)));
    }

    void singleActionsAndWidgetActions()
    {
        ActionWidgetWindow window;
        QAction *sync = window.action(QStringLiteral("Sync"));
        auto *single = window.place(new ToolBarActionWidget(window.toolBar, sync));
        auto *button = qobject_cast<QToolButton *>(single->buttonWidgets().first());
        QVERIFY(button);
        QVERIFY(button->objectName().isEmpty());
        QCOMPARE(button->property("toolbarControl").toBool(), true);
        QCOMPARE(button->defaultAction(), sync);
        QCOMPARE(ActionWidgetWindow::captionTexts(single), QStringList({"Sync"}));

        auto *field = new QLineEdit;
        auto *fieldAction = new QWidgetAction(&window.window);
        fieldAction->setIconText(QStringLiteral(" "));
        fieldAction->setDefaultWidget(field);
        auto *wrapped = window.place(new ToolBarActionWidget(window.toolBar, fieldAction));
        QCOMPARE(wrapped->buttonWidgets().first(), field);
        QCOMPARE(field->parentWidget(), wrapped);
        QVERIFY(field->objectName().isEmpty());
        QVERIFY(!field->property("toolbarControl").isValid());
    }

    // One hidden action hides the whole slot; all visible again bring it back.
    void hiddenActionHidesTheSlot()
    {
        ActionWidgetWindow window;
        QAction *zoomOut = window.action(QStringLiteral("Out"));
        QAction *zoomIn = window.action(QStringLiteral("In"));
        auto *zoom = window.place(
                new ToolBarActionWidget(window.toolBar, {zoomOut, zoomIn}, QStringLiteral("Zoom")));
        QVERIFY(QTest::qWaitForWindowExposed(&window.window, TestTime::scaled(5000)));
        QVERIFY(window.slotShown(zoom));

        // The tool bar lays the change out on its next turn.
        zoomIn->setVisible(false);
        QTRY_VERIFY(!window.slotShown(zoom));
        zoomOut->setVisible(false);
        zoomIn->setVisible(true);
        QTest::qWait(20);
        QVERIFY(!window.slotShown(zoom));
        zoomOut->setVisible(true);
        QTRY_VERIFY(window.slotShown(zoom));
        QVERIFY(zoom->buttonWidgets().at(0)->isVisible());
        QVERIFY(zoom->buttonWidgets().at(1)->isVisible());
    }

    void disabledActionGreysItsButton_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<int>("actions");
        QTest::addColumn<bool>("captionGreys");

        QTest::newRow("untitled group") << QString() << 2 << true;
        QTest::newRow("titled group") << "Folders" << 2 << false;
        QTest::newRow("single action") << QString() << 0 << false;
    }

    void disabledActionGreysItsButton()
    {
        QFETCH(QString, title);
        QFETCH(int, actions);
        QFETCH(bool, captionGreys);
        ActionWidgetWindow window;
        QAction *first = window.action(QStringLiteral("Send"));
        QAction *second = window.action(QStringLiteral("Cancel"));
        ToolBarActionWidget *widget = actions == 0
                ? new ToolBarActionWidget(window.toolBar, first)
                : new ToolBarActionWidget(window.toolBar, {first, second}, title);
        window.place(widget);
        QVERIFY(QTest::qWaitForWindowExposed(&window.window, TestTime::scaled(5000)));

        first->setEnabled(false);
        QVERIFY(!widget->buttonWidgets().first()->isEnabled());
        QCOMPARE(widget->captions().first()->isEnabled(), !captionGreys);
        if (actions == 2) {
            QVERIFY(widget->buttonWidgets().at(1)->isEnabled());
            if (captionGreys)
                QVERIFY(widget->captions().at(1)->isEnabled());
        }
        first->setEnabled(true);
        QVERIFY(widget->buttonWidgets().first()->isEnabled());
        QVERIFY(widget->captions().first()->isEnabled());
    }

    void captionsOffStayOffOnChanges()
    {
        ActionWidgetWindow window;
        QAction *send = window.action(QStringLiteral("Send"));
        QAction *cancel = window.action(QStringLiteral("Cancel"));
        auto *citation = window.place(new ToolBarActionWidget(window.toolBar, {send, cancel}, {}));
        QVERIFY(QTest::qWaitForWindowExposed(&window.window, TestTime::scaled(5000)));

        citation->setTextVisible(false);
        for (QLabel *caption : citation->captions())
            QVERIFY(!caption->isVisible());
        send->setEnabled(false);
        send->setText(QStringLiteral("Send again"));
        QVERIFY(!citation->captions().first()->isVisible());
        citation->setTextVisible(true);
        QVERIFY(citation->captions().first()->isVisible());
    }

    void spacerHintsItsWidthAndGrows()
    {
        QWidget row;
        auto *layout = new QHBoxLayout(&row);
        auto *fixed = new QWidget;
        fixed->setFixedWidth(50);
        auto *spacer = new SpacerWidget(20, QSizePolicy::MinimumExpanding, &row);
        layout->addWidget(fixed);
        layout->addWidget(spacer);
        QCOMPARE(spacer->sizeHint().width(), 20);
        QCOMPARE(spacer->sizePolicy().horizontalPolicy(), QSizePolicy::MinimumExpanding);
        QCOMPARE(spacer->sizePolicy().verticalPolicy(), QSizePolicy::Expanding);
        row.resize(400, 40);
        row.show();
        QVERIFY(QTest::qWaitForWindowExposed(&row, TestTime::scaled(5000)));
        QVERIFY(spacer->width() > 300);
        row.resize(90, 40);
        QTRY_VERIFY(spacer->width() >= 20);

        SpacerWidget zero(QSizePolicy::Fixed);
        QCOMPARE(zero.sizeHint().width(), 0);
    }
};

CORVANTA_TEST_CLASS(ToolBarActionWidgetTest)
#include "tst_ToolBarActionWidget.moc"
