/*
 * Checks the table model that shows a log's events, one row per event and four columns for type,
 * sequence number, time and attributes. The tests attach a log with setEventLog(), record events
 * before and after, and read the result through the usual model interface, with signal spies on
 * inserted and removed rows. They also cover what happens to the rows when the log is replaced,
 * detached or deleted, and the HTML that the model puts on the clipboard.
 */
#include "common/TestRegistry.h"

#include "localData/EventModel.h"
#include "localData/FakeEventLog.h"
#include "localData/InMemoryEventLog.h"

#include <QMimeData>
#include <QSignalSpy>
#include <QtTest>

using EventModelCells = QVector<QPair<int, int>>;

namespace {

Event eventModelTestEvent(Event::Type type, int sequenceNumber)
{
    Event event(type);
    event.setSequenceNumber(sequenceNumber);
    return event;
}

} // namespace

class EventModelTest : public QObject
{
    Q_OBJECT

private:
    // Passes the cells on in the given order, without sorting, since the order shapes the HTML.
    // The caller of mimeData() owns the returned object, hence the scoped pointer.
    static QString html(const EventModel &model, const EventModelCells &cells)
    {
        QModelIndexList indexes;
        for (const auto &cell : cells)
            indexes << model.index(cell.first, cell.second);
        QScopedPointer<QMimeData> mime(model.mimeData(indexes));
        return QString::fromUtf8(mime->data(QStringLiteral("text/html")));
    }

private slots:
    void followsItsLog()
    {
        FakeEventLog log;
        for (int i = 1; i <= 3; ++i)
            log.recordEvent(eventModelTestEvent(Event::Import, i));
        EventModel model;
        // Events recorded before the log was attached are taken over as rows at once; later ones
        // arrive through the log's signal.
        model.setEventLog(&log);
        QCOMPARE(model.rowCount(), 3);
        QCOMPARE(model.columnCount(), 4);

        QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
        log.recordEvent(eventModelTestEvent(Event::SyncCompleted, 4));
        QCOMPARE(model.rowCount(), 4);
        QCOMPARE(inserted.count(), 1);
        // Argument 1 of rowsInserted is the first new row. The fourth event lands in row 3, as
        // rows count from 0.
        QCOMPARE(inserted.at(0).at(1).toInt(), 3);
        QCOMPARE(model.index(3, 0).data().toString(), QStringLiteral("SyncCompleted"));
        QCOMPARE(model.index(3, 1).data(), QVariant(4));
        QCOMPARE(model.headerData(3, Qt::Vertical), QVariant(4));
    }

    void secondLogAppends()
    {
        FakeEventLog first;
        first.recordEvent(eventModelTestEvent(Event::Import, 1));
        InMemoryEventLog second;
        second.recordEvent(eventModelTestEvent(Event::CopyCitations, 1));
        second.recordEvent(eventModelTestEvent(Event::CopyCitations, 2));

        EventModel model;
        model.setEventLog(&first);
        // Switching to another log keeps the rows of the first and adds those of the second: 1 + 2
        // = 3.
        model.setEventLog(&second);
        QCOMPARE(model.rowCount(), 3);
        QCOMPARE(model.index(0, 0).data().toString(), QStringLiteral("Import"));
        QCOMPARE(model.index(2, 0).data().toString(), QStringLiteral("CopyCitations"));

        // The model has stopped following the first log, so this event must not appear.
        first.recordEvent(eventModelTestEvent(Event::Import, 2));
        QCOMPARE(model.rowCount(), 3);

        QSignalSpy removed(&model, &QAbstractItemModel::rowsRemoved);
        model.clear();
        QCOMPARE(model.rowCount(), 0);
        QCOMPARE(removed.count(), 1);
        // Argument 2 of rowsRemoved is the last row removed: rows 0 to 2 go in one signal.
        QCOMPARE(removed.at(0).at(2).toInt(), 2);
        // Clearing an empty model must stay silent, as there is no valid row range to announce.
        model.clear();
        QCOMPARE(removed.count(), 1);
    }

    // A library being closed takes its log along: the model lets go of it.
    void noLogEmptiesTheModel()
    {
        EventModel model;
        QSignalSpy removed(&model, &QAbstractItemModel::rowsRemoved);
        model.setEventLog(nullptr);
        QCOMPARE(model.rowCount(), 0);
        QCOMPARE(removed.count(), 0);

        QScopedPointer<InMemoryEventLog> log(new InMemoryEventLog);
        log->recordEvent(eventModelTestEvent(Event::Import, 1));
        log->recordEvent(eventModelTestEvent(Event::Import, 2));
        model.setEventLog(log.data());
        QCOMPARE(model.rowCount(), 2);
        // Unlike a switch to another log, detaching with null also removes the rows.
        model.setEventLog(nullptr);
        QCOMPARE(model.rowCount(), 0);
        QCOMPARE(removed.count(), 1);
        log->recordEvent(eventModelTestEvent(Event::Import, 3));
        QCOMPARE(model.rowCount(), 0);

        // A log deleted while the model follows it is not reached again.
        model.setEventLog(log.data());
        // The log kept its events while detached, the third one included, so attaching it again
        // brings three rows.
        QCOMPARE(model.rowCount(), 3);
        log.reset();
        FakeEventLog next;
        next.recordEvent(eventModelTestEvent(Event::SyncCompleted, 1));
        model.setEventLog(&next);
        // The three rows outlive their deleted log, and the new log's single event is appended to
        // them.
        QCOMPARE(model.rowCount(), 4);
        QCOMPARE(model.index(3, 0).data().toString(), QStringLiteral("SyncCompleted"));
    }

    void cellTexts()
    {
        FakeEventLog log;
        Event event = eventModelTestEvent(Event::PdfPageChanged, 12);
        // Set in the order Url, Page, yet the texts below list Page first: the display does not
        // follow the order of setting.
        event.set(Event::Url, QStringLiteral("a")).set(Event::Page, 2);
        event.setTimestamp(1700000000);
        log.recordEvent(event);
        EventModel model;
        model.setEventLog(&log);

        QCOMPARE(model.index(0, 0).data().toString(), QStringLiteral("PdfPageChanged"));
        // The number has to stay an integer and not become text.
        QCOMPARE(model.index(0, 1).data().userType(), int(QMetaType::Int));
        const QString time = model.index(0, 2).data().toString();
        QCOMPARE(time, eventTimeString(1700000000));
        // The cell shows local time, so the expected text is computed here; a fixed text would
        // hold in one time zone only.
        QCOMPARE(time,
                 QDateTime::fromSecsSinceEpoch(1700000000)
                         .time()
                         .toString(QStringLiteral("hh:mm:ss")));
        QCOMPARE(model.index(0, 3).data().toString(), QStringLiteral("Page: 2, Url: a"));
        QCOMPARE(eventAttributeString(event, QStringLiteral("; ")),
                 QStringLiteral("Page: 2; Url: a"));
        QCOMPARE(eventAttributeString(Event(Event::Import), QStringLiteral(", ")), QString());

        // The raw data role is answered in the attributes column alone, where it gives a map from
        // attribute name to value.
        QVERIFY(!model.index(0, 0).data(Qt::UserRole).isValid());
        const QVariantMap map = model.index(0, 3).data(Qt::UserRole).toMap();
        QCOMPARE(map.keys(), QStringList({QStringLiteral("Page"), QStringLiteral("Url")}));
        QCOMPARE(map.value(QStringLiteral("Page")), QVariant(2));
        QVERIFY(!model.index(0, 3).data(Qt::ToolTipRole).isValid());
        QVERIFY(!model.data(QModelIndex()).isValid());
    }

    void headers()
    {
        EventModel model;
        QCOMPARE(model.headerData(0, Qt::Horizontal).toString(), QStringLiteral("Event"));
        QCOMPARE(model.headerData(1, Qt::Horizontal).toString(), QStringLiteral("Seq. No."));
        QCOMPARE(model.headerData(2, Qt::Horizontal).toString(), QStringLiteral("Time"));
        QCOMPARE(model.headerData(3, Qt::Horizontal).toString(), QStringLiteral("Attributes"));
        // Column 4 is one past the last. The header there is an empty string, not an invalid
        // variant.
        QCOMPARE(model.headerData(4, Qt::Horizontal), QVariant(QString()));
        QVERIFY(!model.headerData(0, Qt::Horizontal, Qt::ToolTipRole).isValid());
    }

    // A new table row starts whenever a cell's model row differs from that of the cell before it,
    // and cells are not regrouped: the sequence row 0, row 1, row 0 gives three table rows. The
    // empty table row at the start belongs to the expected text too.
    void clipboardHtml_data()
    {
        QTest::addColumn<EventModelCells>("cells");
        QTest::addColumn<QString>("expected");
        QTest::newRow("rows in order") << EventModelCells {{0, 0}, {0, 1}, {1, 0}}
                                       << "<html>\n<table>\n<tr></tr><tr>\n<td>Import</td><td>1</"
                                          "td></tr><tr>\n<td>CopyCitations</td></tr>\n"
                                          "</table>\n</html>";
        QTest::newRow("rows interleaved") << EventModelCells {{0, 0}, {1, 0}, {0, 1}}
                                          << "<html>\n<table>\n<tr></tr><tr>\n<td>Import</td></"
                                             "tr><tr>\n<td>CopyCitations</td></tr><tr>\n"
                                             "<td>1</td></tr>\n</table>\n</html>";
        // Attribute values come from outside: markup in them stays text.
        QTest::newRow("escaped") << EventModelCells {{1, 3}}
                                 << "<html>\n<table>\n<tr></tr><tr>\n<td>SearchQuery: &lt;b&gt;x "
                                    "&amp; y&lt;/b&gt;</td></tr>\n"
                                    "</table>\n</html>";
    }

    void clipboardHtml()
    {
        QFETCH(EventModelCells, cells);
        QFETCH(QString, expected);
        FakeEventLog log;
        log.recordEvent(eventModelTestEvent(Event::Import, 1));
        log.recordEvent(eventModelTestEvent(Event::CopyCitations, 2)
                                .set(Event::SearchQuery, QStringLiteral("<b>x & y</b>")));
        EventModel model;
        model.setEventLog(&log);
        QCOMPARE(html(model, cells), expected);
    }
};

CORVANTA_TEST_CLASS(EventModelTest)
#include "tst_EventModel.moc"
