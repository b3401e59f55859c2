/*
 * Types into an ExpandingLineEdit to check that its width follows the text between its starting
 * width and the right edge of its parent.
 */
#include "common/TestRegistry.h"
#include "common/TestTime.h"

#include "libCorvanta/ExpandingLineEdit.h"

#include <QtTest>

class ExpandingLineEditTest : public QObject
{
    Q_OBJECT

private slots:
    void growsWithTheTypedTextUpToItsParent()
    {
        QWidget parent;
        parent.resize(400, 60);
        auto *edit = new Corvanta::ExpandingLineEdit(&parent);
        // These numbers set both limits: the width starts at 80, and from x = 10 in a parent 400
        // wide it can reach 400 - 10 = 390.
        edit->setGeometry(10, 10, 80, 24);
        parent.show();
        QVERIFY(QTest::qWaitForWindowExposed(&parent, TestTime::scaled(5000)));
        edit->setFocus();

        // Two letters fit into 80, so the width must not change yet.
        QTest::keyClicks(edit, QStringLiteral("ab"));
        QCOMPARE(edit->width(), 80);
        QTest::keyClicks(edit, QStringLiteral(" a folder name that needs room"));
        QVERIFY(edit->width() > 80);
        QVERIFY(edit->width() >= edit->fontMetrics().horizontalAdvance(edit->text()));
        QTest::keyClicks(edit, QStringLiteral(" and far more than the window can ever show"));
        QCOMPARE(edit->width(), 390);
        // Shorter again: it shrinks back, never below where it started.
        edit->selectAll();
        // One key press removes the whole selection, so the width has to drop from 390 to 80 in a
        // single change.
        QTest::keyClick(edit, Qt::Key_Backspace);
        QCOMPARE(edit->width(), 80);
    }
};

CORVANTA_TEST_CLASS(ExpandingLineEditTest)
#include "tst_ExpandingLineEdit.moc"
