/*
 * Stands in for a real data source behind the entry table: it serves rows from memory and logs
 * what the table asks of it. The provider makes the cell delegates and gives them a pointer to its
 * own update log, so rows served by different cells end up in one list, in call order. An incoming
 * query is copied into a record, and the row count may then be announced by signal. Delegate
 * height and query object are read at the moment the table asks, so a test has to set them before
 * that.
 */
#pragma once

#include <QLabel>
#include <QMimeData>
#include <QPainter>
#include <QPointer>
#include <QSet>

#include "entryView/EntryCellDelegate.h"
#include "entryView/EntryHeaderDelegate.h"
#include "entryView/EntryProvider.h"
#include "entryView/EntryQuery.h"

// What a provider saw of one delivered query.
struct QueryRecord
{
    bool hasScroll = false;
    // Starts at -1, like numRows and sortColumn, so a value the query left unwritten can be told
    // from a real row or column 0.
    int startIndex = -1;
    int numRows = -1;
    bool hasSort = false;
    int sortColumn = -1;
    bool ascending = false;
    QList<int> visibleColumns;
    bool refreshAll = false;
    bool viewVisible = false;
};

// A cell delegate with a label per pooled cell, as widget columns have; it
// logs every row it is handed.
class TestCellDelegate : public EntryCellDelegate
{
public:
    // Keeps just the pointer to the log, so the log must outlive the delegate. The label has to
    // wait for onInit, which supplies its parent.
    TestCellDelegate(QList<QPair<int, int>> *updates, int height, bool withWidget)
        : m_updates(updates)
        , m_height(height)
        , m_withWidget(withWidget)
    { }
    // The parent widget may have deleted the label already. The QPointer is null in that case and
    // the delete does nothing.
    ~TestCellDelegate() override { delete m_label; }

    QWidget *widget() override { return m_label; }
    int height() override { return m_height; }

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QRect &,
               const EntryColumnInfo &, int, int, const Entry &) override
    {
        painter->fillRect(option.rect, Qt::darkGreen);
        // The label is a child widget, not paint output, so it has to be moved to the cell at
        // every paint or it would stay behind when the cell moves.
        if (m_label)
            m_label->setGeometry(option.rect);
    }

    // The row of the latest update, or -1 if no row has been served yet.
    int servedRow() const { return m_servedRow; }

protected:
    void onInit(QWidget *parent, QTableView *) override
    {
        if (m_withWidget)
            m_label = new QLabel(parent);
    }
    void onUpdateEntry(const Entry &entry, int row, int column) override
    {
        m_servedRow = row;
        // Logged before the label is looked at, so delegates that only paint leave a trace too.
        m_updates->append(qMakePair(row, column));
        if (m_label)
            m_label->setText(entry.data(column));
    }

private:
    QList<QPair<int, int>> *m_updates;
    int m_height;
    bool m_withWidget;
    int m_servedRow = -1;
    QPointer<QLabel> m_label;
};

// Draws a section the standard way, but with the title of the column description and a height
// fixed at construction.
class TestHeaderDelegate : public EntryHeaderDelegate
{
public:
    explicit TestHeaderDelegate(int height)
        : m_height(height)
    { }

    void paintSection(QPainter *painter, const QStyleOptionHeader &option,
                      const EntryColumnInfo &column, int) override
    {
        // The option is const, so the title goes into a copy.
        QStyleOptionHeader labelled(option);
        labelled.text = column.title;
        paintDefault(painter, labelled, column.id);
    }
    int height() override { return m_height; }

protected:
    void onInit(QWidget *, QTableView *) override { }

private:
    int m_height;
};

// A provider over rows kept in memory. Cell delegate names: "widget" makes a
// delegate with a label, "paint" one that only paints; any other name none.
// Header delegate name "header" makes a header delegate.
class TestEntryProvider : public EntryProvider
{
    Q_OBJECT

public:
    // m_columns must be set before setRowCount runs, because the row texts are built from it.
    explicit TestEntryProvider(const QVector<EntryColumnInfo> &columns, int rows = 0,
                               QObject *parent = nullptr)
        : EntryProvider(parent)
        , m_columns(columns)
    {
        setRowCount(rows);
    }
    // The delegates are held by raw pointer and die here, so no table may still be using them.
    ~TestEntryProvider() override
    {
        qDeleteAll(m_cellDelegates);
        qDeleteAll(m_headerDelegates);
    }

    // Rows get one text per column, "r<row>c<column>".
    void setRowCount(int rows)
    {
        // Every row is rebuilt below, which drops earlier edits. No signal is sent: a shown table
        // hears of the new count when processQuery or the caller announces it.
        m_entries.resize(rows);
        for (int row = 0; row < rows; ++row) {
            QStringList texts;
            for (int column = 0; column < m_columns.size(); ++column)
                texts << QStringLiteral("r%1c%2").arg(row).arg(column);
            m_entries[row] = Entry();
            m_entries[row].init(texts, QIcon(), 1000 + row);
        }
    }
    // Writable access; a change made through it emits no signal.
    QVector<Entry> &entries() { return m_entries; }

    // Whether processQuery announces the row count.
    bool announceCount = true;
    // Read when a delegate is made, so a later change does not reach existing delegates.
    int cellDelegateHeight = 24;
    // Handed out as it is and not deleted here.
    EntryQuery *queryObject = nullptr;
    QSet<int> readOnlyRows;

    QList<QueryRecord> queries;
    QList<QPair<int, int>> cellUpdates;
    int cellDelegatesMade = 0;
    // Counts refused calls as well, unlike acceptedEntries.
    int setEntryCalls = 0;
    QList<QPair<int, Entry>> acceptedEntries;
    QList<QList<int>> mimeRows;
    int drops = 0;

    QVector<EntryColumnInfo> getAllAvailableColumns() override { return m_columns; }

    EntryHeaderDelegate *createHeaderDelegate(const QString &name, int) override
    {
        if (name != QLatin1String("header"))
            return nullptr;
        m_headerDelegates.append(new TestHeaderDelegate(30));
        return m_headerDelegates.last();
    }

    EntryCellDelegate *createCellDelegate(const QString &name, int) override
    {
        const bool widget = name == QLatin1String("widget");
        if (!widget && name != QLatin1String("paint"))
            return nullptr;
        ++cellDelegatesMade;
        m_cellDelegates.append(new TestCellDelegate(&cellUpdates, cellDelegateHeight, widget));
        return m_cellDelegates.last();
    }

    EntryQuery *createQueryObject() override { return queryObject; }

    void processQuery(EntryQuery *query) override
    {
        QueryRecord record;
        record.hasScroll = query->hasScrollInfo();
        query->scrollInfo(record.startIndex, record.numRows);
        record.hasSort = query->hasSortInfo();
        query->sortInfo(record.sortColumn, record.ascending);
        record.visibleColumns = query->visibleColumns();
        record.refreshAll = query->shouldRefreshAll();
        record.viewVisible = query->isViewVisible();
        // Logged before the signal, so a directly connected slot already finds this query in the
        // list.
        queries.append(record);
        if (announceCount)
            emit entryCountChanged(m_entries.size());
    }

    Entry &getEntry(int row) override
    {
        if (row >= 0 && row < m_entries.size())
            return m_entries[row];
        // Reset on each call, because callers get a writable reference and may have changed it the
        // last time.
        m_missing = Entry();
        return m_missing;
    }

    bool setEntry(int row, const Entry &entry) override
    {
        ++setEntryCalls;
        if (row < 0 || row >= m_entries.size())
            return false;
        acceptedEntries.append(qMakePair(row, entry));
        m_entries[row] = entry;
        // Sent after the row is stored, so a listener that reads it back gets the new entry. The
        // arguments are the first row and the number of rows.
        emit entriesChanged(row, 1);
        return true;
    }

    // Just an answer for the table; setEntry does not check it.
    bool isReadOnly(int row) override { return readOnlyRows.contains(row); }

    QVariant tooltip(int row, int column) override
    {
        return QStringLiteral("tip %1/%2").arg(row).arg(column);
    }

    QStringList mimeTypes() override { return {QStringLiteral("application/x-test-rows")}; }

    QMimeData *mimeData(const QList<int> &rows) override
    {
        mimeRows.append(rows);
        auto *data = new QMimeData;
        // The payload is the number of rows as text: rows 1 and 4 give "2". The object has no
        // owner here, so the caller must delete it.
        data->setData(QStringLiteral("application/x-test-rows"), QByteArray::number(rows.size()));
        return data;
    }

    bool canDropMimeData(const QMimeData *data, Qt::DropAction, int, int,
                         const QModelIndex &) override
    {
        return data->hasFormat(QStringLiteral("application/x-test-rows"));
    }

    bool dropMimeData(const QMimeData *, Qt::DropAction, int, int, const QModelIndex &) override
    {
        ++drops;
        return true;
    }

    const QList<TestCellDelegate *> &cellDelegates() const { return m_cellDelegates; }

private:
    QVector<EntryColumnInfo> m_columns;
    QVector<Entry> m_entries;
    Entry m_missing;
    QList<TestCellDelegate *> m_cellDelegates;
    QList<TestHeaderDelegate *> m_headerDelegates;
};

// The title is the id in capitals, so "name" gives "NAME". The header delegate name is left unset;
// a test that wants one must fill it in.
inline EntryColumnInfo makeColumn(const QString &id, int flags = 0,
                                  const QString &cellDelegate = QString(),
                                  QSize sizeHint = QSize(-1, -1))
{
    EntryColumnInfo column;
    column.id = id;
    column.title = id.toUpper();
    column.flags = flags;
    column.cellDelegateName = cellDelegate;
    column.sizeHint = sizeHint;
    return column;
}
