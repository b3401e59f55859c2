#include "common/TestRegistry.h"
#include "common/TestTime.h"

#include "libCorvanta/UtilityLog.h"
#include "libCorvanta/WidgetInspector.h"

#include <QLineEdit>
#include <QVBoxLayout>
#include <QtTest>

// The inspector's shortcut pressed on real windows, offscreen; what it
// writes is caught at the utility log's hook.
class WidgetInspectorTest : public QObject
{
    Q_OBJECT

    static QStringList &written()
    {
        static QStringList messages;
        return messages;
    }
    static void collect(const QString &message) { written().append(message); }

    static void showAndFocus(QWidget *window, QWidget *focus)
    {
        window->show();
        QVERIFY(QTest::qWaitForWindowActive(window, TestTime::scaled(5000)));
        focus->setFocus();
        QTRY_VERIFY(focus->hasFocus());
    }

private slots:
    void init()
    {
        written().clear();
        UtilityLog::setSink(&WidgetInspectorTest::collect);
    }
    void cleanup() { UtilityLog::setSink(nullptr); }

    void shortcutDescribesTheFocusWidgetUpToItsWindow()
    {
        QWidget window;
        window.setObjectName(QStringLiteral("inspectedWindow"));
        auto *panel = new QWidget(&window);
        panel->setObjectName(QStringLiteral("panel"));
        auto *edit = new QLineEdit(panel);
        edit->setObjectName(QStringLiteral("titleEdit"));
        (new QVBoxLayout(panel))->addWidget(edit);
        (new QVBoxLayout(&window))->addWidget(panel);
        WidgetInspector::registerGlobalShortcut(QKeySequence(Qt::CTRL + Qt::SHIFT + Qt::Key_I),
                                                &window);
        showAndFocus(&window, edit);

        QTest::keyClick(edit, Qt::Key_I, Qt::ControlModifier | Qt::ShiftModifier);
        QCOMPARE(written().size(), 1);
        const QStringList lines = written().first().split(QLatin1Char('\n'));
        QCOMPARE(lines.size(), 4);
        QCOMPARE(lines.at(0), QStringLiteral("Widget inspector:"));
        QVERIFY2(lines.at(1).startsWith(QStringLiteral("QLineEdit \"titleEdit\" ")),
                 qPrintable(lines.at(1)));
        QVERIFY(lines.at(2).startsWith(QStringLiteral("QWidget \"panel\" ")));
        QVERIFY(lines.at(3).startsWith(QStringLiteral("QWidget \"inspectedWindow\" ")));
        // The typed letter did not reach the edit.
        QVERIFY(edit->text().isEmpty());
    }

    // Each window has its own: one press is one description, from the
    // window it was pressed in.
    void shortcutsOfTwoWindowsStayApart()
    {
        QLineEdit first;
        first.setObjectName(QStringLiteral("first"));
        QLineEdit second;
        second.setObjectName(QStringLiteral("second"));
        const QKeySequence keys(Qt::CTRL + Qt::SHIFT + Qt::Key_I);
        WidgetInspector::registerGlobalShortcut(keys, &first);
        WidgetInspector::registerGlobalShortcut(keys, &second);
        second.show();
        showAndFocus(&first, &first);

        QTest::keyClick(&first, Qt::Key_I, Qt::ControlModifier | Qt::ShiftModifier);
        QCOMPARE(written().size(), 1);
        QVERIFY(written().first().contains(QStringLiteral("QLineEdit \"first\"")));
        QVERIFY(!written().first().contains(QStringLiteral("\"second\"")));
    }
};

CORVANTA_TEST_CLASS(WidgetInspectorTest)
#include "tst_WidgetInspector.moc"
