/*
 * Connects a view, its model and an entry provider. Scrolling, column and sort changes are
 * gathered in m_query, and deliverQueryFor() hands it to the provider and then clears it. After a
 * provider change the first few queries go out at once; later ones pass through the update timer,
 * which lets several changes share one delivery. Showing or hiding the view delivers a query
 * directly.
 */
#include "entryView/EntryController.h"

#include <QEvent>
#include <QHeaderView>
#include <QWidget>

#include "entryView/EntryModel.h"
#include "entryView/EntryProvider.h"
#include "entryView/EntryQuery.h"
#include "entryView/EntryView.h"

EntryController::EntryController(QWidget *parent)
    : QObject(parent)
    , m_model(new EntryModel(parent))
    , m_view(new EntryView(parent))
{
    qRegisterMetaType<QList<int>>("QList<int>");
    qRegisterMetaType<EntryProvider *>("EntryProvider*");
    m_updateTimer.setMinimumDelay(100);
    m_updateTimer.setMaximumDelay(300);

    m_view->setModel(m_model);
    m_view->init();

    connect(m_view, &EntryView::scrollChanged, this, &EntryController::scrollChanged);
    connect(m_view, &EntryView::columnsChanged, this, &EntryController::columnsChanged);
    connect(m_view, &EntryView::sortColumnChanged, this, &EntryController::sortColumnChanged);
    connect(&m_updateTimer, &UpdateTimer::update, this, &EntryController::deliverQuery);
    // The provider sorts the list it shares with other views only while
    // this view shows it; it learns a hide or a show at once, not at the
    // next query, or a change of the list meanwhile would sort it behind
    // the other view's back.
    m_view->installEventFilter(this);

    m_ownQuery = new EntryQuery;
    m_query = m_ownQuery;
}

EntryController::~EntryController()
{
    // Only the controller's own query is deleted; m_query may point to one that a provider
    // created.
    delete m_ownQuery;
}

void EntryController::setProvider(EntryProvider *provider)
{
    // Null is ignored, and the current provider stays in place.
    if (!provider)
        return;
    EntryQuery *query = provider->createQueryObject();
    // Chosen before the model gets the provider, so that changes signalled during the switch are
    // already recorded in the new provider's query.
    m_query = query ? query : m_ownQuery;
    m_model->setProvider(provider);
    emit providerChanged(provider);
    // Refilled right before the visible rows are updated, so that the queries this causes skip the
    // timer and the new list fills without delay.
    m_immediateDeliveries = ImmediateDeliveries;
    m_view->updateVisibleRows();
}

EntryProvider *EntryController::provider() const
{
    return m_model->provider();
}

void EntryController::scrollChanged(int startIndex, int numRows)
{
    m_query->setScrollInfo(startIndex, numRows);
    queryChanged();
}

void EntryController::columnsChanged(const QList<int> &shownColumnIndices)
{
    m_query->setVisibleColumns(shownColumnIndices);
    queryChanged();
}

void EntryController::sortColumnChanged(int columnIndex, bool ascending)
{
    m_query->setSortInfo(columnIndex, ascending);
    queryChanged();
}

void EntryController::queryChanged()
{
    if (m_immediateDeliveries < 1) {
        m_updateTimer.scheduleUpdate();
        return;
    }
    deliverQuery();
    --m_immediateDeliveries;
}

void EntryController::deliverQuery()
{
    deliverQueryFor(m_view->isVisible());
}

void EntryController::deliverQueryFor(bool visible)
{
    EntryProvider *provider = m_model->provider();
    if (!provider)
        return;
    // Visibility goes into the query before delivery, as the provider decides by it whether to
    // sort. Clearing afterwards keeps a sort or scroll from being sent again with the next query.
    m_query->setViewVisible(visible);
    provider->processQuery(m_query);
    m_query->clear();
}

bool EntryController::eventFilter(QObject *watched, QEvent *event)
{
    // The new visibility is read from the event's type. The event is then passed on, so the view
    // still handles it.
    if (watched == m_view && (event->type() == QEvent::Hide || event->type() == QEvent::Show))
        deliverQueryFor(event->type() == QEvent::Show);
    return QObject::eventFilter(watched, event);
}

void EntryController::queryModified()
{
    deliverQuery();
}

EntryController::ColumnsDisplayState EntryController::currentColumnDisplayState() const
{
    const QHeaderView *header = m_view->horizontalHeader();
    ColumnsDisplayState state;
    // The header moves its indicator along when sections are inserted before
    // it, so one never set points past the last section: that is no sort.
    const int section = header->sortIndicatorSection();
    // With 9 sections the valid indices are 0 to 8; an indicator at 9 is saved as -1, which
    // applyColumnDisplayState() takes as no sort.
    const bool onSection = section >= 0 && section < header->count();
    state.sortColumn = header->isSortIndicatorShown() && onSection ? section : -1;
    state.sortOrder = header->sortIndicatorOrder();
    // Sections are read by logical index, so the state does not record an order changed by
    // dragging.
    for (int section = 0; section < header->count(); ++section) {
        ColumnsDisplayState::Column column;
        column.width = header->sectionSize(section);
        column.hidden = header->isSectionHidden(section);
        state.columns.append(column);
    }
    return state;
}

bool EntryController::applyColumnDisplayState(const ColumnsDisplayState &state)
{
    QHeaderView *header = m_view->horizontalHeader();
    // Checked before anything is changed: a state saved with 8 columns is refused whole by a
    // header of 9, not applied in part.
    if (state.sortColumn >= header->count() || state.columns.size() != header->count())
        return false;
    if (state.sortColumn < 0) {
        header->setSortIndicatorShown(false);
    } else {
        header->setSortIndicatorShown(true);
        header->setSortIndicator(state.sortColumn, state.sortOrder);
    }
    for (int section = 0; section < state.columns.size(); ++section) {
        header->resizeSection(section, state.columns.at(section).width);
        header->setSectionHidden(section, state.columns.at(section).hidden);
    }
    return true;
}

void EntryController::setViewVariableHeightEntries()
{
    // This and the methods below pass view settings straight through; no query is recorded or
    // delivered for them here.
    m_view->setVariableRowHeight();
}

void EntryController::setViewUniformEntryHeightAuto()
{
    m_view->setUniformRowHeightAuto();
}

void EntryController::setViewUniformEntryHeight(int height)
{
    m_view->setUniformRowHeight(height);
}

int EntryController::viewUniformEntryHeight() const
{
    return m_view->uniformRowHeight();
}

void EntryController::setViewStretchColumnsToFit(bool on)
{
    m_view->setStretchColumnsToFit(on);
}

bool EntryController::viewStretchColumnsToFit() const
{
    return m_view->stretchColumnsToFit();
}

void EntryController::setViewHeaderHeightAuto()
{
    m_view->setHeaderHeightAuto();
}

void EntryController::setViewHeaderHeight(int height)
{
    m_view->setHeaderHeight(height);
}

int EntryController::viewHeaderHeight() const
{
    return m_view->headerHeight();
}

#include "moc_EntryController.cpp"
