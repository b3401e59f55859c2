#include "common/TestRegistry.h"
#include "data/TestLibraryStore.h"

#include "localData/Event.h"
#include "localData/EventLog.h"
#include "localData/EventModel.h"
#include "ui/dialogs/DebugDialog.h"
#include "ui/dialogs/EventViewer.h"
#include "ui/widgets/PopoverWidget.h"

#include <QApplication>
#include <QClipboard>
#include <QMimeData>
#include <QPushButton>
#include <QScrollBar>
#include <QTableView>
#include <QtTest>

class EventViewerTest : public QObject
{
    Q_OBJECT

private:
    // The console's own viewer over the account's real event log, as the
    // main window hands it over.
    struct Fixture
    {
        TestLibraryStore library;
        DebugDialog console;
        EventViewer *viewer = nullptr;

        Fixture()
        {
            console.setEventLog(library->eventLog());
            console.show();
            for (QPushButton *button : console.findChildren<QPushButton *>()) {
                if (button->text() == QStringLiteral("Show Event Viewer"))
                    QTest::mouseClick(button, Qt::LeftButton);
            }
            viewer = console.eventViewer();
        }
        EventLog *log() { return library->eventLog(); }
        QTableView *table() { return viewer->table(); }
        void click(int row, int column)
        {
            const QModelIndex index = table()->model()->index(row, column);
            table()->scrollTo(index);
            QTest::mouseClick(table()->viewport(), Qt::LeftButton, Qt::NoModifier,
                              table()->visualRect(index).center());
        }
        QPushButton *button(const QString &text)
        {
            for (QPushButton *candidate : viewer->findChildren<QPushButton *>()) {
                if (candidate->text() == text)
                    return candidate;
            }
            return nullptr;
        }
    };

    static QStringList detailsColumn(EventViewer *viewer, int column)
    {
        QStringList texts;
        QAbstractItemModel *model = viewer->detailsTable()->model();
        for (int row = 0; row < model->rowCount(); ++row)
            texts << model->index(row, column).data().toString();
        return texts;
    }

private slots:
    void popoverOnlyForAttributes_data()
    {
        QTest::addColumn<int>("column");
        QTest::addColumn<bool>("withAttributes");
        QTest::addColumn<bool>("shown");
        QTest::newRow("type") << 0 << true << false;
        QTest::newRow("sequence") << 1 << true << false;
        QTest::newRow("time") << 2 << true << false;
        QTest::newRow("attributes") << 3 << true << true;
        QTest::newRow("no attributes") << 3 << false << false;
    }

    void popoverOnlyForAttributes()
    {
        QFETCH(int, column);
        QFETCH(bool, withAttributes);
        QFETCH(bool, shown);
        Fixture fixture;
        QVERIFY(fixture.viewer && fixture.viewer->isVisible());
        QCOMPARE(fixture.viewer->windowTitle(), QStringLiteral("Event Viewer"));

        Event event(Event::StartApplication);
        if (withAttributes) {
            // Recorded out of name order on purpose.
            event.set(Event::Field, QStringLiteral("title")).set(Event::Action, 7);
        }
        fixture.log()->recordEvent(event);
        const int row = fixture.table()->model()->rowCount() - 1;
        QVERIFY(row >= 0);
        fixture.click(row, column);

        QCOMPARE(fixture.viewer->popover()->isActive(), shown);
        if (!shown)
            return;
        QStringList names{Event::attributeName(Event::Field), Event::attributeName(Event::Action)};
        names.sort();
        QCOMPARE(detailsColumn(fixture.viewer, 0), names);
        const QStringList values = detailsColumn(fixture.viewer, 1);
        QCOMPARE(values.size(), 2);
        QVERIFY(values.contains(QStringLiteral("title")));
        QVERIFY(values.contains(QStringLiteral("7")));
    }

    void clearKeepsListingLaterEvents()
    {
        Fixture fixture;
        for (int i = 0; i < 60; ++i)
            fixture.log()->recordEvent(Event(Event::StartApplication));
        QVERIFY(fixture.table()->model()->rowCount() >= 60);
        const int logged = fixture.log()->count();

        QTest::mouseClick(fixture.button(QStringLiteral("Clear")), Qt::LeftButton);
        QCOMPARE(fixture.table()->model()->rowCount(), 0);
        QCOMPARE(fixture.log()->count(), logged);

        fixture.log()->recordEvent(Event(Event::StartApplication).set(Event::Count, 3));
        QCOMPARE(fixture.table()->model()->rowCount(), 1);
        QCOMPARE(fixture.table()->model()->index(0, 3).data(Qt::UserRole).toMap().size(), 1);
        QScrollBar *bar = fixture.table()->verticalScrollBar();
        QTRY_COMPARE(bar->value(), bar->maximum());
    }

    void copyPutsSelectedRowsAsHtml()
    {
        Fixture fixture;
        for (int i = 0; i < 3; ++i)
            fixture.log()->recordEvent(Event(Event::StartApplication).set(Event::Count, 100 + i));
        const int last = fixture.table()->model()->rowCount() - 1;
        fixture.table()->selectRow(last - 1);
        fixture.table()->selectionModel()->select(
                fixture.table()->model()->index(last, 0),
                QItemSelectionModel::Select | QItemSelectionModel::Rows);

        QApplication::clipboard()->clear();
        QTest::mouseClick(fixture.button(QStringLiteral("Copy")), Qt::LeftButton);
        const QMimeData *copied = QApplication::clipboard()->mimeData();
        QVERIFY(copied && copied->hasHtml());
        const QString html = copied->html();
        QVERIFY2(html.contains(QStringLiteral("<table")), qPrintable(html));
        // Two rows of every column, nothing of the unselected first event.
        QCOMPARE(html.count(QStringLiteral("<td")), 2 * fixture.table()->model()->columnCount());
        QVERIFY(html.contains(QStringLiteral("101")));
        QVERIFY(html.contains(QStringLiteral("102")));
    }
};

CORVANTA_TEST_CLASS(EventViewerTest)
#include "tst_EventViewer.moc"
