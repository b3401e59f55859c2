#pragma once

#include <QList>
#include <QObject>
#include <QVector>

#include "shared/eventloop/UpdateTimer.h"

class EntryModel;
class EntryProvider;
class EntryQuery;
class EntryView;

// Makes the model and the view of an entry table, wires them, and delivers
// to the provider what the view reports: the first few changes at once, the
// rest coalesced by a timer. Also captures and applies column layouts.
class EntryController : public QObject
{
    Q_OBJECT

public:
    // The layout of the view's header; the columns' visual order is not part of it.
    struct ColumnsDisplayState
    {
        struct Column
        {
            int width = 1;
            bool hidden = false;
        };

        bool isEmpty() const { return columns.isEmpty(); }

        int sortColumn = -1;
        Qt::SortOrder sortOrder = Qt::AscendingOrder;
        // In model (logical) order.
        QVector<Column> columns;
    };

    explicit EntryController(QWidget *parent);
    ~EntryController() override;

    void setProvider(EntryProvider *provider);
    EntryProvider *provider() const;
    EntryView *view() const { return m_view; }
    EntryModel *model() const { return m_model; }
    EntryQuery *query() const { return m_query; }

    // Delivers the current query now, for callers that changed it themselves.
    void queryModified();

    ColumnsDisplayState currentColumnDisplayState() const;
    // False, changing nothing, when the state does not fit the columns.
    bool applyColumnDisplayState(const ColumnsDisplayState &state);

    void setViewVariableHeightEntries();
    void setViewUniformEntryHeightAuto();
    void setViewUniformEntryHeight(int height);
    int viewUniformEntryHeight() const;
    void setViewStretchColumnsToFit(bool on);
    bool viewStretchColumnsToFit() const;
    void setViewHeaderHeightAuto();
    void setViewHeaderHeight(int height);
    int viewHeaderHeight() const;

signals:
    void providerChanged(EntryProvider *newProvider);

public slots:
    void scrollChanged(int startIndex, int numRows);
    void columnsChanged(const QList<int> &shownColumnIndices);
    void sortColumnChanged(int columnIndex, bool ascending);
    void deliverQuery();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void queryChanged();
    void deliverQueryFor(bool visible);

    // Queries delivered at once after a provider is set, before the timer takes over.
    static constexpr int ImmediateDeliveries = 5;

    EntryModel *m_model;
    EntryView *m_view;
    EntryQuery *m_query;
    EntryQuery *m_ownQuery;
    UpdateTimer m_updateTimer;
    int m_immediateDeliveries = ImmediateDeliveries;
};
