#include "common/PaintRegionRecorder.h"
#include "common/TestRegistry.h"
#include "common/TestTime.h"

#include "ui/lists/SpecialActionRowDelegate.h"

#include <QHeaderView>
#include <QPaintEvent>
#include <QStandardItemModel>
#include <QTableView>
#include <QTimeLine>
#include <QtTest>

// A shown result list of four rows whose last row is the special row.
struct SpecialRowFixture
{
    SpecialRowFixture()
        : model(4, 4)
    {
        for (int row = 0; row < 4; ++row) {
            for (int column = 0; column < 4; ++column)
                model.setItem(row, column,
                              new QStandardItem(QStringLiteral("r%1c%2").arg(row).arg(column)));
        }
        view.setModel(&model);
        view.setColumnWidth(0, 60);
        view.setColumnWidth(1, 60);
        view.setColumnWidth(2, 320);
        view.setColumnWidth(3, 60);
        view.verticalHeader()->setDefaultSectionSize(40);
        view.resize(560, 220);
        delegate.setOnRow(&view, 3);
    }

    QRect cell(int row, int column) const { return view.visualRect(model.index(row, column)); }

    // The bounding box of whatever differs from the cell's own background.
    QRect inkIn(const QRect &rect) const
    {
        const QImage image = view.viewport()->grab().toImage();
        const QRgb background = image.pixel(rect.left() + 1, rect.top() + 1);
        QRect ink;
        for (int y = rect.top(); y <= rect.bottom(); ++y) {
            for (int x = rect.left(); x <= rect.right(); ++x) {
                if (image.pixel(x, y) != background)
                    ink |= QRect(x, y, 1, 1);
            }
        }
        return ink;
    }

    QStandardItemModel model;
    QTableView view;
    SpecialActionRowDelegate delegate;
};

class SpecialActionRowDelegateTest : public QObject
{
    Q_OBJECT

private slots:
    // The row shows its text centred in the third column and nothing of
    // the model's own texts; a text wider than the cell starts at its left.
    void textCentredInItsColumn()
    {
        SpecialRowFixture fixture;
        fixture.view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&fixture.view, TestTime::scaled(5000)));
        QCOMPARE(fixture.view.itemDelegateForRow(3), &fixture.delegate);

        fixture.delegate.setText(QStringLiteral("Load more results..."));
        fixture.view.viewport()->update();
        const QRect cell = fixture.cell(3, 2);
        const QRect ink = fixture.inkIn(cell);
        QVERIFY(!ink.isEmpty());
        QVERIFY2(qAbs((ink.left() - cell.left()) - (cell.right() - ink.right())) <= 6,
                 qPrintable(QStringLiteral("%1 %2").arg(ink.left()).arg(ink.right())));
        for (int column : {0, 1, 3})
            QVERIFY(fixture.inkIn(fixture.cell(3, column).adjusted(1, 1, -1, -1)).isEmpty());
        // Rows of the view's own delegate keep their texts.
        QVERIFY(!fixture.inkIn(fixture.cell(2, 0)).isEmpty());

        fixture.delegate.setText(
                QStringLiteral("No results found for \"%1\"").arg(QString(40, QLatin1Char('q'))));
        fixture.view.viewport()->update();
        QVERIFY(fixture.inkIn(cell).left() - cell.left() <= 4);
    }

    // While a request runs the cell shows the spinner, in a 16 px square
    // where the text's middle was, and is repainted as it turns; the text
    // comes back when it stops.
    void spinnerWhileBusy()
    {
        SpecialRowFixture fixture;
        fixture.delegate.setText(QStringLiteral("Load more results..."));
        fixture.view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&fixture.view, TestTime::scaled(5000)));
        const QRect cell = fixture.cell(3, 2);
        const QRect text = fixture.inkIn(cell);

        PaintRegionRecorder recorder;
        fixture.view.viewport()->installEventFilter(&recorder);
        fixture.delegate.showThrobber();
        QTRY_VERIFY(recorder.region.intersects(cell));
        const QRect spinner = fixture.inkIn(cell);
        QVERIFY(!spinner.isEmpty());
        QVERIFY(spinner.width() <= 16);
        QVERIFY(spinner.height() <= 16);
        QVERIFY(qAbs(spinner.center().x() - text.center().x()) <= 10);

        fixture.delegate.hideThrobber();
        fixture.view.viewport()->update();
        QCOMPARE(fixture.inkIn(cell), text);
    }

    // Given back, the row is the view's again and the spinner no longer
    // repaints it.
    void rowGivenBack()
    {
        SpecialRowFixture fixture;
        fixture.view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&fixture.view, TestTime::scaled(5000)));
        fixture.delegate.clearFromCurrentRow();
        QCOMPARE(fixture.view.itemDelegateForRow(3), fixture.view.itemDelegate());
        QVERIFY(!fixture.inkIn(fixture.cell(3, 0)).isEmpty());

        QTest::qWait(50);
        PaintRegionRecorder recorder;
        fixture.view.viewport()->installEventFilter(&recorder);
        fixture.delegate.showThrobber();
        QTest::qWait(200);
        QVERIFY(recorder.region.isEmpty());
        fixture.delegate.hideThrobber();
    }
};

CORVANTA_TEST_CLASS(SpecialActionRowDelegateTest)
#include "tst_SpecialActionRowDelegate.moc"
