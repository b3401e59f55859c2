/*
 * Turns the selection in the field values view and the search text into fixed-string filters, and
 * describes the state of both in a notification. Selection changes feed the field filter; searched
 * text feeds the search filter, whose updated signal comes back here to move the documents view in
 * and out of its search mode. Choosing another field swaps the model of the values view, which
 * replaces the selection model, so the connection to it has to be made again. Signals of the
 * notification lead back here to clear, rename or search anew.
 */
#include "ui/lists/SearchFilterPresenter.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QItemSelectionModel>
#include <QSettings>

#include "data/FieldsModel.h"
#include "data/Filter.h"
#include "data/search/SearchEngine.h"
#include "data/search/SearchFilter.h"
#include "data/search/SearchNotification.h"
#include "localData/EventUtils.h"
#include "ui/notifications/NotificationBar.h"
#include "ui/chrome/SearchField.h"

SearchFilterPresenter::SearchFilterPresenter(
        SearchFilter *fieldFilter, SearchFilter *searchFilter, SearchField *searchField,
        NotificationBar *notificationBar, QAbstractItemView *fieldValuesView,
        DocumentsView *documentsView, QComboBox *fieldSelector,
        const QMap<DocumentEnums::Field, FieldsModel *> &fieldModels, Filter *allDocumentsFilter,
        EventLog *eventLog, QObject *parent)
    : QObject(parent)
    , m_fieldFilter(fieldFilter)
    , m_searchFilter(searchFilter)
    , m_searchField(searchField)
    , m_notificationBar(notificationBar)
    , m_fieldValuesView(fieldValuesView)
    , m_documentsView(documentsView)
    , m_fieldSelector(fieldSelector)
    , m_fieldModels(fieldModels)
    , m_allDocumentsFilter(allDocumentsFilter)
    , m_eventLog(eventLog)
{
    // A view without a model has no selection model yet; filterTypeChanged() makes this connection
    // once it has installed one.
    if (QItemSelectionModel *selection = m_fieldValuesView->selectionModel())
        connect(selection, &QItemSelectionModel::selectionChanged, this,
                &SearchFilterPresenter::selectedFilterChanged);
    // activated() reports only choices made by the user. Code that calls setCurrentIndex() must
    // call filterTypeChanged() itself, as readSettings() does.
    connect(m_fieldSelector, QOverload<int>::of(&QComboBox::activated), this,
            &SearchFilterPresenter::filterTypeChanged);
    connect(m_searchFilter, &SearchFilter::updated, this, &SearchFilterPresenter::searchUpdated);
}

SearchFilterPresenter::~SearchFilterPresenter() = default;

DocumentEnums::Field SearchFilterPresenter::fieldOfItem(const QVariant &data)
{
    if (data.userType() == qMetaTypeId<DocumentEnums::Field>())
        return data.value<DocumentEnums::Field>();
    bool ok = false;
    // An item may carry its field as a plain integer instead of the registered enum type. A
    // missing or non-numeric value leaves ok false and yields 0.
    const int field = data.toInt(&ok);
    return ok ? DocumentEnums::Field(field) : DocumentEnums::Field(0);
}

DocumentEnums::Field SearchFilterPresenter::selectedFilterField() const
{
    return fieldOfItem(m_fieldSelector->currentData(Qt::UserRole));
}

// For a tag value of my"tag the result is tag:"mytag", and an author list of A and B gives
// author:"A B". Fields without a case yield an empty string, which selectedFilterChanged() leaves
// out of the query.
QString SearchFilterPresenter::fieldValueTerm(DocumentEnums::Field field, const QVariant &value)
{
    QString pattern;
    QString text;
    switch (field) {
    case DocumentEnums::AuthorsField:
        pattern = QStringLiteral("author:\"%1\"");
        text = value.toStringList().join(QLatin1Char(' '));
        break;
    case DocumentEnums::KeywordsField:
        pattern = QStringLiteral("keyword:\"%1\"");
        text = value.toString();
        break;
    case DocumentEnums::TagsField:
        pattern = QStringLiteral("tag:\"%1\"");
        text = value.toString();
        break;
    case DocumentEnums::PublicationField:
        pattern = QStringLiteral("publication:\"%1\"");
        text = value.toString();
        break;
    default:
        return QString();
    }
    // The query syntax has no escape for a quote, which would end the term
    // early; the search compares values without their quotes.
    text.remove(QLatin1Char('"'));
    return pattern.arg(text);
}

// Rebuilds the whole field query from the current selection instead of applying the change that
// was signalled, so it can run at any time. Selecting the tags x and y gives tag:"x" tag:"y".
void SearchFilterPresenter::selectedFilterChanged()
{
    QItemSelectionModel *selection = m_fieldValuesView->selectionModel();
    const QModelIndexList selected = selection ? selection->selectedIndexes() : QModelIndexList();
    // Deselecting everything lifts the field filter but is not recorded as an event.
    if (selected.isEmpty()) {
        m_fieldFilter->setFilterFixedString(QString());
        updateSearchNotification();
        return;
    }

    const DocumentEnums::Field field = selectedFilterField();
    FieldsModel *model = m_fieldModels.value(field);
    QStringList terms;
    for (const QModelIndex &index : selected) {
        // The value is read from the chosen field's own model by row and column, which fits
        // because filterTypeChanged() puts that same model into the view. With no model for the
        // field the value is null, and the loop ends with no terms.
        const QVariant value = model ? model->data(model->index(index.row(), index.column()),
                                                   Qt::EditRole)
                                     : QVariant();
        // "All" has no value: it and whatever follows it count for nothing.
        if (value.isNull())
            break;
        const QString term = fieldValueTerm(field, value);
        if (!term.isEmpty())
            terms.append(term);
    }
    // Terms collected before a null value was met still count. If there are none, the join is
    // empty and the filter is lifted, just as with no selection.
    m_fieldFilter->setFilterFixedString(terms.join(QLatin1Char(' ')));
    if (m_eventLog)
        EventUtils::recordFilterSelectionChange(m_eventLog, field);
    updateSearchNotification();
}

void SearchFilterPresenter::filterTypeChanged()
{
    FieldsModel *model = m_fieldModels.value(selectedFilterField());
    // Picking the field that is already shown keeps the model and the selected values.
    if (model && model != m_fieldValuesView->model()) {
        // The old query names values of the previous field, so it is dropped before that field's
        // values leave the view.
        m_fieldFilter->setFilterFixedString(QString());
        m_fieldValuesView->setModel(model);
        m_fieldValuesView->selectionModel()->select(model->index(0, 0),
                                                    QItemSelectionModel::ClearAndSelect);
    }
    // The new selection model is connected only now, so the "All" row
    // chosen above records no event and makes no notice.
    if (QItemSelectionModel *selection = m_fieldValuesView->selectionModel()) {
        // When the model did not change, the selection model is already connected. Without this
        // disconnect a second connection would be added, and selectedFilterChanged() would run
        // twice for one change.
        disconnect(selection, &QItemSelectionModel::selectionChanged, this,
                   &SearchFilterPresenter::selectedFilterChanged);
        connect(selection, &QItemSelectionModel::selectionChanged, this,
                &SearchFilterPresenter::selectedFilterChanged);
    }
}

// Touches only the selection. The filter follows through selectionChanged and
// selectedFilterChanged(), which finds no value in the "All" row and sets an empty query.
void SearchFilterPresenter::selectCatchAllRow()
{
    FieldsModel *model = m_fieldModels.value(selectedFilterField());
    if (model && m_fieldValuesView->selectionModel())
        m_fieldValuesView->selectionModel()->select(model->index(0, 0),
                                                    QItemSelectionModel::ClearAndSelect);
}

// Resets the field part alone; the text of the search filter stays in force.
void SearchFilterPresenter::clearFilter()
{
    selectCatchAllRow();
}

void SearchFilterPresenter::startSearch(const QString &text)
{
    m_searchFilter->setFilterFixedString(text);
    // Refreshed here as well as in searchUpdated(), so that a search still in progress can already
    // be shown as such.
    updateSearchNotification();
}

void SearchFilterPresenter::searchUpdated()
{
    // A query that cannot be parsed, or an update that arrives while the field is disabled, leaves
    // the highlight, the view mode and the notification as they were.
    if (!m_searchField->isEnabled() || !m_searchFilter->couldParseQuery())
        return;
    const QString text = m_searchFilter->searchText();
    m_documentsView->setHighlightText(text);
    if (!text.isEmpty()) {
        // Only a mode other than the search view is remembered. When a search for "a" is refined
        // to "ab", the view is already in search mode, and saving that would lose the mode to
        // return to.
        if (m_documentsView->viewMode() != DocumentsView::SearchView)
            m_savedViewMode = m_documentsView->viewMode();
        m_documentsView->setViewMode(DocumentsView::SearchView);
        m_documentsView->resizeRowsToContents();
    } else if (m_savedViewMode != DocumentsView::Uninitialized) {
        m_documentsView->setViewMode(m_savedViewMode);
    }
    updateSearchNotification();
}

// Builds a new notification on each call from the filters' present state, so callers must change
// the filters or the scope first.
void SearchFilterPresenter::updateSearchNotification()
{
    if (m_fieldFilter->searchText().isEmpty() && m_searchFilter->searchText().isEmpty()) {
        // With no query left the notification goes away, but not while the values view is
        // disabled.
        if (m_fieldValuesView->isEnabled())
            m_notificationBar->dismissNotification();
        return;
    }

    // An error of the search filter takes precedence; that of the field filter shows only when the
    // first has no text.
    QString errorText = m_searchFilter->errorText();
    if (errorText.isEmpty())
        errorText = m_fieldFilter->errorText();
    QString errorToken;
    SearchNotification::SearchState state;
    // Must come before the general failure test, which any nonzero error type would also meet.
    // Type 2 thus keeps its own state and names the offending token; if both filters report it,
    // the search filter's token is used.
    if (m_searchFilter->errorType() == 2 || m_fieldFilter->errorType() == 2) {
        const SearchFilter *tooShort
                = m_searchFilter->errorType() == 2 ? m_searchFilter : m_fieldFilter;
        errorToken = tooShort->tokenError();
        errorText = QStringLiteral("Term \"%1\" is too short").arg(errorToken);
        state = SearchNotification::TermTooShort;
    } else if (!errorText.isEmpty() || m_searchFilter->errorType() != 0
               || m_fieldFilter->errorType() != 0) {
        state = SearchNotification::SearchFailed;
    } else {
        state = m_searchFilter->searchInProgress() ? SearchNotification::Searching
                                                   : SearchNotification::SearchDone;
    }

    auto *notification = new SearchNotification(
            m_searchFilter->searchText(), m_searchFilter->alternativeSearchText(),
            m_fieldFilter->searchParameters(), m_scopeName, m_searchingWholeLibrary, state,
            errorText, selectedFilterField(), errorToken, m_documentsView->rowCount());
    // A suggested search goes into the search field and not straight to startSearch(), so the
    // field shows the text being searched for.
    connect(notification, &SearchNotification::beginSearch, m_searchField, &SearchField::setText);
    connect(notification, &SearchNotification::clearFilter, this,
            &SearchFilterPresenter::clearFilter);
    connect(notification, &SearchNotification::selectAllDocuments, this,
            &SearchFilterPresenter::selectAllDocuments);
    connect(notification, &SearchNotification::rename, this, &SearchFilterPresenter::rename);
    if (m_searchFilter->searchInProgress() && m_searchFilter->searchEngine())
        connect(m_searchFilter->searchEngine(), &SearchEngine::indexingProgressChanged,
                notification, &SearchNotification::indexingProgressChanged);
    // Handed to the bar only after its signals are connected.
    m_notificationBar->addNotification(Notification::Pointer(notification));
}

// Keeps the name and the result of a pointer comparison, not the filter itself, so a later change
// of the collection's name needs another call. A null filter gives an empty name.
void SearchFilterPresenter::setFilter(const Filter *filter)
{
    m_scopeName = filter ? filter->data(Qt::DisplayRole).toString() : QString();
    m_searchingWholeLibrary = filter == m_allDocumentsFilter;
    updateSearchNotification();
}

void SearchFilterPresenter::setEnabled(bool enabled)
{
    // The search field is switched first because searchUpdated() tests it: on disabling, an update
    // signalled by the filters during the calls below is then ignored.
    m_searchField->setEnabled(enabled);
    m_fieldValuesView->setEnabled(enabled);
    m_fieldFilter->setEnabled(enabled);
    m_searchFilter->setEnabled(enabled);
}

// Takes the first row whose displayed text equals the value exactly, case included. Without a
// match the current selection stays.
void SearchFilterPresenter::selectValue(const QString &value)
{
    QAbstractItemModel *model = m_fieldValuesView->model();
    if (!model)
        return;
    for (int row = 0; row < model->rowCount(); ++row) {
        const QModelIndex index = model->index(row, 0);
        if (index.data(Qt::DisplayRole).toString() == value) {
            m_fieldValuesView->setCurrentIndex(index);
            return;
        }
    }
}

void SearchFilterPresenter::rename(Document::Field field, QString oldValue, QString newValue)
{
    if (FieldsModel *model = m_fieldModels.value(field))
        model->doMerge(field, {oldValue}, newValue);
    if (FieldsModel *selected = m_fieldModels.value(selectedFilterField()))
        selected->update();
    // Comes last because it looks for the new value among the displayed rows, which can hold it
    // only after the merge and the update.
    selectValue(newValue);
}

void SearchFilterPresenter::readSettings(const QSettings &settings)
{
    // The fallback is the position of the authors item. If the chooser has none it stays -1, which
    // leaves no item current.
    int defaultIndex = -1;
    for (int i = 0; i < m_fieldSelector->count(); ++i) {
        if (fieldOfItem(m_fieldSelector->itemData(i, Qt::UserRole))
            == DocumentEnums::AuthorsField) {
            defaultIndex = i;
            break;
        }
    }
    m_fieldSelector->setCurrentIndex(
            settings.value(QStringLiteral("view/selectedFilter"), defaultIndex).toInt());
    // setCurrentIndex() does not emit activated(), so the values model is installed by this direct
    // call.
    filterTypeChanged();
}

void SearchFilterPresenter::writeSettings(QSettings *settings)
{
    // Stores the position in the chooser, not the field. Reordering or inserting items therefore
    // changes what an already saved setting selects.
    settings->setValue(QStringLiteral("view/selectedFilter"), m_fieldSelector->currentIndex());
}

#include "moc_SearchFilterPresenter.cpp"
