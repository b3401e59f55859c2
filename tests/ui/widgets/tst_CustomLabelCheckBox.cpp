/*
 * Checks a button made of a separate check box and label: the parts take their object names from
 * the button, and a click on either one toggles it. Two signal spies on the button tell whether
 * one click counts as one change.
 */
#include "common/TestRegistry.h"
#include "common/TestTime.h"

#include "ui/widgets/CustomLabelCheckBox.h"

#include <QCheckBox>
#include <QLabel>
#include <QSignalSpy>
#include <QtTest>

class CustomLabelCheckBoxTest : public QObject
{
    Q_OBJECT

private slots:
    void partsAreNamedAfterTheButton()
    {
        QWidget form;
        auto *box = new CustomLabelCheckBox(&form);
        box->setObjectName(QStringLiteral("syncAttachments"));
        QCOMPARE(box->findChild<QCheckBox *>()->objectName(),
                 QStringLiteral("syncAttachments_checkbox"));
        QCOMPARE(box->findChild<QLabel *>()->objectName(), QStringLiteral("syncAttachments_label"));
        // The parts can also be found from the form, by name, through the button between them.
        QVERIFY(form.findChild<QCheckBox *>(QStringLiteral("syncAttachments_checkbox")));

        // A second name has to replace the first on both parts, not just be taken once.
        box->setObjectName(QStringLiteral("watchFolder"));
        QCOMPARE(box->checkBox()->objectName(), QStringLiteral("watchFolder_checkbox"));
        QCOMPARE(box->label()->objectName(), QStringLiteral("watchFolder_label"));
    }

    // The box, and the text beside it, toggle the button.
    void clickingTheBoxOrTheTextToggles()
    {
        CustomLabelCheckBox box;
        box.setText(QStringLiteral("Synchronize attached files with <b>every</b> computer"));
        box.resize(400, 40);
        box.show();
        QVERIFY(QTest::qWaitForWindowExposed(&box, TestTime::scaled(5000)));
        QSignalSpy states(&box, &CustomLabelCheckBox::stateChanged);
        QSignalSpy toggled(&box, &QAbstractButton::toggled);

        // Clicks go to the inner widgets themselves, while the state is read from the button, so
        // the parts have to pass them on.
        QTest::mouseClick(box.checkBox(), Qt::LeftButton, {}, box.checkBox()->rect().center());
        QVERIFY(box.isChecked());
        QCOMPARE(box.checkState(), Qt::Checked);

        QLabel *label = box.label();
        QTest::mouseClick(label, Qt::LeftButton, {},
                          QPoint(label->width() - 5, label->height() / 2));
        QVERIFY(!box.isChecked());
        QCOMPARE(box.checkState(), Qt::Unchecked);
        // One signal of each kind per click. A click handled by both the part and the button would
        // add more. Read before setChecked() below, which changes the state again.
        QCOMPARE(states.count(), 2);
        QCOMPARE(toggled.count(), 2);

        // Setting the button by code reaches the box.
        box.setChecked(true);
        QCOMPARE(box.checkState(), Qt::Checked);
    }
};

CORVANTA_TEST_CLASS(CustomLabelCheckBoxTest)
#include "tst_CustomLabelCheckBox.moc"
