/*
 * Compares a plain combo box with one that leaves the wheel to its surroundings. Both sit in the
 * same scrolling form, and one wheel turn must either change the selection or scroll the form. A
 * last test covers a box with no parent to scroll.
 */
#include "common/SpontaneousWheel.h"
#include "common/TestRegistry.h"
#include "common/TestTime.h"

#include "ui/widgets/ComboBoxNoWheel.h"

#include <QApplication>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>
#include <QtTest>

namespace {

// A tall form in a scroll area with the combo box at its top.
struct ScrollingForm
{
    explicit ScrollingForm(bool noWheel)
    {
        auto *form = new QWidget;
        auto *layout = new QVBoxLayout(form);
        combo = noWheel ? new ComboBoxNoWheel(form) : new QComboBox(form);
        combo->addItems({QStringLiteral("Journal Article"), QStringLiteral("Book"),
                         QStringLiteral("Thesis")});
        combo->setCurrentIndex(1);
        layout->addWidget(combo);
        // The spacing makes the form far taller than the 200-pixel area, so there is something to
        // scroll.
        layout->addSpacing(2000);
        // The area takes ownership of the form, and the combo box is freed with it. The layout
        // must be in place before this call for the form to show.
        area.setWidget(form);
        area.resize(300, 200);
        area.show();
    }

    QScrollArea area;
    QComboBox *combo;
};

} // namespace

class ComboBoxNoWheelTest : public QObject
{
    Q_OBJECT

private slots:
    void wheelScrollsTheFormAndKeepsTheSelection_data()
    {
        QTest::addColumn<bool>("noWheel");
        QTest::addColumn<int>("index");
        QTest::addColumn<bool>("scrolled");
        // The plain box takes the wheel: what the class is for.
        QTest::newRow("plain combo box") << false << 2 << false;
        // From index 1, the plain box moves to 2 and the form stays put; this box stays at 1 and
        // the form scrolls.
        QTest::newRow("no-wheel combo box") << true << 1 << true;
    }

    void wheelScrollsTheFormAndKeepsTheSelection()
    {
        QFETCH(bool, noWheel);
        QFETCH(int, index);
        QFETCH(bool, scrolled);
        ScrollingForm form(noWheel);
        QVERIFY(QTest::qWaitForWindowExposed(&form.area, TestTime::scaled(5000)));
        QCOMPARE(form.area.verticalScrollBar()->value(), 0);

        // In Qt's units, -120 is one notch towards the user, which means the next item or further
        // down the form.
        turnWheelSpontaneously(form.combo, -120);
        QCOMPARE(form.combo->currentIndex(), index);
        QCOMPARE(form.area.verticalScrollBar()->value() > 0, scrolled);
    }

    void parentlessBoxIgnoresTheWheel()
    {
        ComboBoxNoWheel combo;
        combo.addItems({QStringLiteral("a"), QStringLiteral("b")});
        combo.show();
        QVERIFY(QTest::qWaitForWindowExposed(&combo, TestTime::scaled(5000)));
        turnWheelSpontaneously(&combo, -120);
        // The first item added to an empty box becomes current, so 0 means the wheel changed
        // nothing.
        QCOMPARE(combo.currentIndex(), 0);

        // Other input still works the box.
        QTest::keyClick(&combo, Qt::Key_Down);
        QCOMPARE(combo.currentIndex(), 1);
    }
};

CORVANTA_TEST_CLASS(ComboBoxNoWheelTest)
#include "tst_ComboBoxNoWheel.moc"
