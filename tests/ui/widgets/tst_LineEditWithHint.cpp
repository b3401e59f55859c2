/*
 * Checks when a line edit shows its hint and where the hint begins. The first test runs over a
 * table of text, focus and enabled states and asks HintProbe for the result; the second compares
 * grabbed pictures. Real focus is needed for the table, so that test waits for an active window,
 * not merely an exposed one.
 */
#include "common/TestRegistry.h"
#include "common/TestTime.h"

#include "ui/HintProbe.h"

#include "ui/widgets/LineEditWithHint.h"

#include <QtTest>

class LineEditWithHintTest : public QObject
{
    Q_OBJECT

    HintProbe m_hintProbe;

private slots:
    void hintShowsOnlyWhileEmptyEnabledAndUnfocused_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("focused");
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<bool>("shown");
        QTest::newRow("empty") << QString() << false << true << true;
        QTest::newRow("focused, focus mode 0") << QString() << true << true << false;
        QTest::newRow("with text") << QStringLiteral("abc") << false << true << false;
        QTest::newRow("disabled") << QString() << false << false << false;
    }

    void hintShowsOnlyWhileEmptyEnabledAndUnfocused()
    {
        QFETCH(QString, text);
        QFETCH(bool, focused);
        QFETCH(bool, enabled);
        QFETCH(bool, shown);
        QWidget window;
        auto *edit = new LineEditWithHint(&window);
        // A second edit takes the focus in the unfocused rows, since activating the window could
        // otherwise leave it on the edit under test.
        auto *other = new LineEditWithHint(&window);
        edit->setGeometry(0, 0, 200, 30);
        other->setGeometry(0, 40, 200, 30);
        edit->setHint(QStringLiteral("Search..."));
        window.show();
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window, TestTime::scaled(5000)));
        if (focused)
            QTest::mouseClick(edit, Qt::LeftButton);
        else
            other->setFocus();
        // Focus must have settled before typing, as keys and hint both depend on it.
        QTRY_COMPARE(edit->hasFocus(), focused);
        QTest::keyClicks(edit, text);
        edit->setText(text); // a line edit that has no focus takes no keys
        edit->setEnabled(enabled);

        QCOMPARE(HintProbe::hintIsShown(edit), shown);
    }

    // The hint follows the left text edge, where a line edit that paints an
    // icon at its left lets its text begin.
    void hintStartsAtTheLeftTextEdge()
    {
        LineEditWithHint edit;
        edit.resize(200, 30);
        edit.setHint(QStringLiteral("Search..."));
        const QImage plain = edit.grab().toImage();
        edit.setLeftTextEdge(40);
        const QImage moved = edit.grab().toImage();
        // Scans column by column from the left and returns the first x at which the pictures
        // differ, or -1 when they are equal.
        const auto firstChangedColumn = [](const QImage &a, const QImage &b) {
            for (int x = 0; x < a.width(); ++x) {
                for (int y = 0; y < a.height(); ++y) {
                    if (a.pixel(x, y) != b.pixel(x, y))
                        return x;
                }
            }
            return -1;
        };
        // Without a hint just the empty edit remains, so differences from this picture belong to
        // the hint's letters.
        edit.setHint(QString());
        const QImage none = edit.grab().toImage();
        const int plainStart = firstChangedColumn(plain, none);
        const int movedStart = firstChangedColumn(moved, none);
        QVERIFY(plainStart >= 0);
        // If the first letter began at column 6, it would have to begin at 46 with the edge at 40.
        QCOMPARE(movedStart, plainStart + 40);
    }
};

CORVANTA_TEST_CLASS(LineEditWithHintTest)
#include "tst_LineEditWithHint.moc"
