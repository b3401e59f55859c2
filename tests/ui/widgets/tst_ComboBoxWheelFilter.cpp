/*
 * Turns a wheel over a spin box inside a scroll area, once with the filter installed on the box
 * and once without, and checks which of the two takes the turn. Unfiltered, the spin box steps
 * from 5 to 6 and the form stays put; filtered, the value stays 5 and the scroll bar moves up from
 * 100.
 */
#include "common/SpontaneousWheel.h"
#include "common/TestRegistry.h"
#include "common/TestTime.h"

#include "ui/widgets/ComboBoxWheelFilter.h"

#include <QApplication>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QVBoxLayout>
#include <QtTest>

class ComboBoxWheelFilterTest : public QObject
{
    Q_OBJECT

private slots:
    void wheelOverAFilteredFieldScrollsTheForm_data()
    {
        QTest::addColumn<bool>("filtered");
        QTest::addColumn<int>("value");
        QTest::addColumn<bool>("scrolled");
        QTest::newRow("plain spin box") << false << 6 << false;
        QTest::newRow("filtered spin box") << true << 5 << true;
    }

    void wheelOverAFilteredFieldScrollsTheForm()
    {
        QFETCH(bool, filtered);
        QFETCH(int, value);
        QFETCH(bool, scrolled);

        QScrollArea area;
        auto *form = new QWidget;
        auto *layout = new QVBoxLayout(form);
        auto *spin = new QSpinBox(form);
        spin->setValue(5);
        layout->addWidget(spin);
        // Makes the form taller than the 200 pixel area, so that the scroll bar has a range and
        // can stand at 100. The layout is filled before setWidget(), which sizes the form from it.
        layout->addSpacing(2000);
        area.setWidget(form);
        area.resize(300, 200);
        ComboBoxWheelFilter filter;
        if (filtered)
            spin->installEventFilter(&filter);
        area.show();
        QVERIFY(QTest::qWaitForWindowExposed(&area, TestTime::scaled(5000)));

        // The form is scrolled a little; the wheel turns up over the field,
        // spontaneous as from the window system: only such wheels travel on.
        area.verticalScrollBar()->setValue(100);
        turnWheelSpontaneously(spin, 120);

        QCOMPARE(spin->value(), value);
        QCOMPARE(area.verticalScrollBar()->value() < 100, scrolled);
    }
};

CORVANTA_TEST_CLASS(ComboBoxWheelFilterTest)
#include "tst_ComboBoxWheelFilter.moc"
