/*
 * Puts a combo box into a table's header view, takes it out again, and checks the header's size
 * hint, the box's place and the box's parent along the way. A plain QHeaderView on the same model
 * gives the size the header must return to.
 */
#include "common/TestRegistry.h"
#include "common/TestTime.h"

#include "ui/widgets/ComboHeaderView.h"

#include <QComboBox>
#include <QLayout>
#include <QPointer>
#include <QStandardItemModel>
#include <QTableView>
#include <QtTest>

class ComboHeaderViewTest : public QObject
{
    Q_OBJECT

private slots:
    void headerShowsTheBoxAndGivesItBack()
    {
        QStandardItemModel model(3, 2);
        model.setHorizontalHeaderLabels({QStringLiteral("Title"), QStringLiteral("Authors")});
        QTableView table;
        auto *header = new ComboHeaderView(&table);
        table.setHorizontalHeader(header);
        table.setModel(&model);
        QHeaderView plain(Qt::Horizontal);
        plain.setModel(&model);

        auto *box = new QComboBox;
        box->addItems({QStringLiteral("All Fields"), QStringLiteral("Title only")});
        header->setComboBox(box);
        QCOMPARE(box->parent(), header);
        // One pixel on each side of the box, 1 + 1 in both directions, which is also why it sits
        // at (1, 1) once shown.
        QCOMPARE(header->sizeHint(), box->sizeHint() + QSize(2, 2));
        table.resize(400, 200);
        table.show();
        QVERIFY(QTest::qWaitForWindowExposed(&table, TestTime::scaled(5000)));
        QVERIFY(box->isVisible());
        QCOMPARE(box->geometry().topLeft(), QPoint(1, 1));

        QPointer<QComboBox> kept(box);
        header->setComboBox(nullptr);
        QVERIFY(kept);
        QCOMPARE(kept->parent(), header);
        QCOMPARE(header->layout()->indexOf(kept), -1);
        QCOMPARE(header->sizeHint(), plain.sizeHint());
        // Out of the layout but still a child of the header, which would otherwise delete it.
        delete kept;
    }
};

CORVANTA_TEST_CLASS(ComboHeaderViewTest)
#include "tst_ComboHeaderView.moc"
