/*
 * Shows the documents a search accepts, ordered by score, or by a column's values when there is no
 * query. An inner proxy, the stage, drops rows, and this model sorts what is left through two
 * inverse maps, m_proxyToStage and m_stageToProxy, which follow each change the stage reports. A
 * new text is parsed and handed to a search job, whose result leads to refilter() and so to a new
 * layout. Sorts run between beginCachedComparisons() and endCachedComparisons(), where values are
 * read once per row. Caches are indexed by source row and must be dropped whenever those rows
 * move.
 */
#include "data/search/SearchFilter.h"

#include <QCollator>
#include <QSortFilterProxyModel>

#include <algorithm>
#include <typeinfo>
#include <numeric>
#include <utility>
#include <vector>

#include "data/DocumentSearchParser.h"
#include "data/DocumentsModel.h"
#include "data/FolderDocumentsFilter.h"
#include "data/FieldDescriptor.h"
#include "data/RichTextDisplay.h"
#include "libCorvanta/StringUtils.h"
#include "shared/text/NameParser.h"
#include "shared/text/UserCollation.h"

// The filtering half of the search filter: lets through the rows the
// search filter accepts, in their source order.
class SearchFilter::Stage : public QSortFilterProxyModel
{
public:
    // The owner is also the QObject parent, so the stage is deleted with it and m_owner stays
    // valid for as long as the stage is in use.
    explicit Stage(SearchFilter *owner)
        : QSortFilterProxyModel(owner)
        , m_owner(owner)
    { }

    // Opens the proxy's protected comparison to the owner, which falls back on it for values it
    // has no rule of its own for. It takes source indexes and follows the stage's sort role, case
    // sensitivity and locale setting.
    bool valueLessThan(const QModelIndex &left, const QModelIndex &right) const
    {
        return QSortFilterProxyModel::lessThan(left, right);
    }
    // Rows that come or go reach the owner as insertions and removals, unlike
    // SearchFilter::refilter(), which ends in a layout change.
    void refilter() { invalidateFilter(); }

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const override
    {
        // Runs while the stage builds its mapping, so the owner's result and row caches must
        // already belong together by then.
        return m_owner->filterAcceptsRow(sourceRow, sourceParent);
    }

private:
    SearchFilter *m_owner;
};

SearchFilter::SearchFilter(QObject *parent)
    : QAbstractProxyModel(parent)
    , m_stage(new Stage(this))
{
    // Each stage signal is translated into this model's own signal with this model's row numbers,
    // since a sort makes them differ from the stage's.
    connect(m_stage, &QAbstractItemModel::modelAboutToBeReset, this,
            &SearchFilter::stageAboutToBeReset);
    connect(m_stage, &QAbstractItemModel::modelReset, this, &SearchFilter::stageReset);
    connect(m_stage, &QAbstractItemModel::layoutAboutToBeChanged, this,
            &SearchFilter::stageLayoutAboutToBeChanged);
    connect(m_stage, &QAbstractItemModel::layoutChanged, this, &SearchFilter::stageLayoutChanged);
    connect(m_stage, &QAbstractItemModel::rowsInserted, this, &SearchFilter::stageRowsInserted);
    connect(m_stage, &QAbstractItemModel::rowsAboutToBeRemoved, this,
            &SearchFilter::stageRowsAboutToBeRemoved);
    connect(m_stage, &QAbstractItemModel::rowsRemoved, this, &SearchFilter::stageRowsRemoved);
    connect(m_stage, &QAbstractItemModel::dataChanged, this, &SearchFilter::stageDataChanged);
    connect(m_stage, &QAbstractItemModel::headerDataChanged, this,
            &SearchFilter::stageHeaderDataChanged);
    // The columns are the source's, one to one.
    connect(m_stage, &QAbstractItemModel::columnsAboutToBeInserted, this,
            [this](const QModelIndex &parent, int first, int last) {
                // While setSourceModel() runs, its own model reset covers the columns too, so they
                // are not announced a second time inside it.
                if (!parent.isValid() && !m_settingSource)
                    beginInsertColumns(QModelIndex(), first, last);
            });
    connect(m_stage, &QAbstractItemModel::columnsInserted, this, [this](const QModelIndex &parent) {
        if (!parent.isValid() && !m_settingSource)
            endInsertColumns();
    });
    connect(m_stage, &QAbstractItemModel::columnsAboutToBeRemoved, this,
            [this](const QModelIndex &parent, int first, int last) {
                if (!parent.isValid() && !m_settingSource)
                    beginRemoveColumns(QModelIndex(), first, last);
            });
    connect(m_stage, &QAbstractItemModel::columnsRemoved, this, [this](const QModelIndex &parent) {
        if (!parent.isValid() && !m_settingSource)
            endRemoveColumns();
    });
}

SearchFilter::~SearchFilter() = default;

// Works by setting the empty text: the running job is canceled and the filter goes on with an
// empty query. If the text is empty already, nothing happens.
void SearchFilter::cancelSearch()
{
    setFilterFixedString(QString());
}

QString SearchFilter::alternativeSearchText() const
{
    const QHash<QString, QString> replacements = m_result.suggestedReplacements();
    if (replacements.isEmpty())
        return QString();
    QString text = m_searchText;
    for (auto it = replacements.cbegin(); it != replacements.cend(); ++it)
        text.replace(it.key(), it.value(), Qt::CaseInsensitive);
    // A word replaced by an empty text would leave its two spaces side by side: "red xx car"
    // without "xx" is "red  car", which becomes "red car" here.
    text.replace(QLatin1String("  "), QLatin1String(" "));
    return text.trimmed();
}

bool SearchFilter::couldParseQuery() const
{
    // The text is stored before it is parsed, so a text the parser gave up on shows as a text
    // without parameters until another one is set.
    return m_searchText.isEmpty() || !m_searchParameters.isEmpty();
}

bool SearchFilter::searchInProgress() const
{
    return hasRunningJob() || sortFilterSearching();
}

bool SearchFilter::sortFilterSearching() const
{
    // A sort filter may have a sort filter of its own, and a search anywhere down the chain
    // counts. The chain must not lead back to itself, or the walk would not end.
    for (const SearchFilter *filter = m_sortFilter; filter; filter = filter->m_sortFilter) {
        if (filter->hasRunningJob())
            return true;
    }
    return false;
}

// Switching off lets every row through but keeps the text, the parameters and the result, so
// switching on again needs no new search.
void SearchFilter::setEnabled(bool enabled)
{
    if (enabled == m_enabled)
        return;
    m_enabled = enabled;
    invalidateFilter();
}

int SearchFilter::sortRole() const
{
    // The sort settings live in the stage because valueLessThan() compares by them. The stage
    // itself is not asked to sort; the comparisons of this class read the same settings through
    // these getters.
    return m_stage->sortRole();
}

void SearchFilter::setSortRole(int role)
{
    m_stage->setSortRole(role);
}

Qt::CaseSensitivity SearchFilter::sortCaseSensitivity() const
{
    return m_stage->sortCaseSensitivity();
}

void SearchFilter::setSortCaseSensitivity(Qt::CaseSensitivity sensitivity)
{
    m_stage->setSortCaseSensitivity(sensitivity);
}

bool SearchFilter::isSortLocaleAware() const
{
    return m_stage->isSortLocaleAware();
}

void SearchFilter::setSortLocaleAware(bool on)
{
    m_stage->setSortLocaleAware(on);
}

bool SearchFilter::dynamicSortFilter() const
{
    return m_stage->dynamicSortFilter();
}

void SearchFilter::setDynamicSortFilter(bool enable)
{
    // The stage lays its rows out again when sorting comes on, and this
    // filter sorts them then.
    m_stage->setDynamicSortFilter(enable);
}

// Filters and sorts everything again, whereas invalidateFilter() only lets rows in or out and
// keeps the order of the others.
void SearchFilter::invalidate()
{
    refilter();
}

void SearchFilter::invalidateFilter()
{
    m_stage->refilter();
}

void SearchFilter::setSortFilter(SearchFilter *filter)
{
    // The cached answers per row include whether the former sort filter accepted the row, so they
    // go with it. Nothing is sorted here: the new filter counts from the next sort on, or once it
    // reports updated().
    m_sortFilter = filter;
    forgetResultRows();
    if (filter)
        connect(filter, &SearchFilter::updated, this, &SearchFilter::sortFilterSearchCompleted);
}

// Parses the text, cancels the running job and starts a new one. The stage is not filtered again
// until the new job delivers or finishes, so a view keeps the previous rows in the meantime
// instead of turning empty at each keystroke.
void SearchFilter::setFilterFixedString(const QString &text)
{
    // A null and an empty text are the same search.
    if (text == m_searchText)
        return;
    m_searchText = text;

    if (text.trimmed().isEmpty()) {
        m_searchParameters.clear();
        m_errorType = 0;
    } else {
        DocumentSearchParser parser;
        // Without an engine the parser runs with its default setup, so a text can still be parsed
        // and reported as wrong.
        if (m_searchEngine)
            m_searchEngine->setupQueryParser(&parser);
        m_searchParameters = parser.parse(text);
        m_errorType = parser.errorType();
        m_tokenError = parser.tokenError();
        // What did not parse leaves the previous search running.
        if (m_searchParameters.isEmpty())
            return;
    }

    if (m_currentJob)
        m_currentJob->cancel();
    // The last search's jobs and its thousands of hits are let go of once
    // the new search runs: freeing them must not hold up its start.
    releaseLater(std::move(m_currentJob), std::move(m_resultJob), std::move(m_result));
    // A moved-from object has no specified content, so the result is set to an empty one
    // explicitly before anything asks it again.
    m_result = SearchResult();
    m_shownSnippets = SearchResult();
    SearchEngine::SearchFlags flags = m_searchFlags;
    if (m_snippetsOnDemand)
        flags |= SearchEngine::SnippetsOnDemand;
    m_currentJob = m_searchEngine ? m_searchEngine->asyncSearch(m_searchParameters, flags)
                                  : SearchJob::Pointer();
    // The two pointers part when the job finishes: searchCompleted() resets m_currentJob, while
    // m_resultJob stays. It makes snippets later on and tells signals of this search from those of
    // a replaced one.
    m_resultJob = m_currentJob;
    forgetResultRows();
    // Uuids still waiting here were asked for against the old result and would otherwise go to the
    // new job.
    m_snippetRequests.clear();
    if (!m_currentJob) {
        // A canceled engine (or none) runs nothing: the search ends at once
        // with an empty result.
        refilter();
        emit updated();
        emit searchFinished();
        return;
    }
    // Connected before the start, so that no signal of a job that ends quickly is missed.
    connect(m_currentJob.data(), &SearchJob::resultReady, this, &SearchFilter::searchResultReady);
    connect(m_currentJob.data(), &SearchJob::snippetsReady, this, &SearchFilter::snippetsReady);
    connect(m_currentJob.data(), &WorkerJob::finished, this, &SearchFilter::searchCompleted);
    m_currentJob->start();
}

void SearchFilter::releaseLater(SearchJob::Pointer currentJob, SearchJob::Pointer resultJob,
                                SearchResult result)
{
    // With nothing to free, no event is posted.
    if (!currentJob && !resultJob && result.count() == 0)
        return;
    // The closure takes over the references and drops them in a later pass of the event loop. If
    // this filter is destroyed first, Qt discards the queued call and the captured objects go with
    // it.
    QMetaObject::invokeMethod(
            this,
            [currentJob = std::move(currentJob), resultJob = std::move(resultJob),
             result = std::move(result)]() mutable {
                currentJob.reset();
                resultJob.reset();
                result = SearchResult();
            },
            Qt::QueuedConnection);
}

void SearchFilter::searchResultReady(const SearchResult &result)
{
    // A job let go of by a newer search may still have a result on its way:
    // it must not replace the newer search's rows.
    if (sender() && (!m_resultJob || sender() != m_resultJob.data()))
        return;
    // The result is replaced before the cached rows are forgotten and before refilter(), because
    // the cached scores and the stage's filtering are both read from m_result.
    m_result = result;
    forgetResultRows();
    // While a filter down the sort chain still searches, ordering by its answers would be
    // premature. sortFilterSearchCompleted() refilters once it reports and no job of this filter
    // is running.
    if (sortFilterSearching())
        return;
    refilter();
    emit updated();
}

void SearchFilter::snippetsReady(const SearchResult &snippets)
{
    // Stricter than searchResultReady(): a call without a sender is refused here too, since it
    // cannot be matched to the job whose result is shown.
    if (!m_resultJob || sender() != m_resultJob.data())
        return;
    // Kept beside the result, which the job shares: a few rows' excerpts
    // added to it would copy every hit.
    for (const QString &uuid : snippets.uuids()) {
        // The score of -1 is a mere filler. m_shownSnippets is asked for texts and for whether it
        // contains a uuid, while sorting takes scores from m_result.
        m_shownSnippets.addResult(uuid, snippets.fieldMatches(uuid), -1);
        m_shownSnippets.setFullTextSnippet(uuid, snippets.fullTextSnippet(uuid));
    }
    // Only the texts changed; a view repaints the rows it shows.
    const int rows = rowCount();
    // An empty model would give a last row of -1, and a source may have too few columns to reach
    // the search result column.
    if (rows > 0 && columnCount() > SearchResultColumn)
        emit dataChanged(index(0, SearchResultColumn), index(rows - 1, SearchResultColumn));
}

bool SearchFilter::snippetsPending(const QModelIndex &index) const
{
    const Document::Pointer document = DocumentsModel::document(index);
    return document && snippetsPending(document->fieldValue<QString>(DocumentEnums::UuidField));
}

bool SearchFilter::snippetsPending(const QString &uuid) const
{
    // Once snippetsReady() has stored a uuid it is no longer pending. This ends the circle in
    // which the repaint after dataChanged() calls data(), which would ask for the same excerpts
    // again.
    return m_result.snippetsPending(uuid) && !m_shownSnippets.contains(uuid);
}

void SearchFilter::askForSnippets(const Document::Pointer &document) const
{
    const QString uuid = document->fieldValue<QString>(DocumentEnums::UuidField);
    if (!m_resultJob || !snippetsPending(uuid))
        return;
    // The same uuid may be appended repeatedly, as a view asks for a row as often as it likes.
    // sendSnippetRequests() removes the duplicates.
    m_snippetRequests.append(uuid);
    if (m_snippetRequestQueued)
        return;
    // The rows of one paint go in one request.
    m_snippetRequestQueued = true;
    // This method is const because data() is, but the queued call needs a non-const context
    // object. The request list and its flag are mutable members.
    auto *self = const_cast<SearchFilter *>(this);
    QMetaObject::invokeMethod(
            self, [self] { self->sendSnippetRequests(); }, Qt::QueuedConnection);
}

void SearchFilter::sendSnippetRequests()
{
    // Cleared before the job is called, so that a request arriving during makeSnippets() queues a
    // call of its own instead of being left in the list.
    m_snippetRequestQueued = false;
    QStringList uuids;
    uuids.swap(m_snippetRequests);
    uuids.removeDuplicates();
    // A new search may have begun since the call was queued. It has emptied the list then, and
    // nothing is sent unless its own rows have asked since.
    if (m_resultJob && !uuids.isEmpty())
        m_resultJob->makeSnippets(uuids);
}

void SearchFilter::refilter()
{
    // Must come before the stage is invalidated: filterAcceptsRow() then answers from the row
    // cache, and the sort in stageLayoutChanged() finds the ranks ready.
    beginCachedComparisons(sortColumn(), sortOrder());
    // The stage lays its rows out anew, and this filter sorts them then,
    // both inside the cache.
    m_stage->invalidate();
    // The proxy builds its mapping on demand. Asking for the count makes it filter the rows now,
    // while the cache is still active.
    m_stage->rowCount(QModelIndex());
    endCachedComparisons();
}

void SearchFilter::sort(int column, Qt::SortOrder order)
{
    // The same sort of a dynamically sorted proxy compares nothing.
    if (dynamicSortFilter() && column == m_sortColumn && order == m_sortOrder)
        return;
    // Both members are set before the sort, because stageRowLessThan() and stageRowsByRank() read
    // the column and the direction from them and not from arguments.
    m_sortColumn = column;
    m_sortOrder = order;
    beginCachedComparisons(column, order);
    // The new order is worked out completely before changeOrder() announces a layout change, so
    // listeners hear of it only when it is ready.
    changeOrder(sortedStageRows(m_proxyToStage));
    endCachedComparisons();
}

// Opens a stretch in which the source must not change: sort keys and ranks are read once per row
// and relied on until endCachedComparisons(), which has to follow each call. If no ranks can be
// made, m_sortRanks stays empty and lessThan() compares row by row.
void SearchFilter::beginCachedComparisons(int column, Qt::SortOrder order)
{
    // What a sort filter accepts changes without a word to this filter.
    if (m_sortFilter)
        forgetResultRows();
    // Keys and ranks left from before may belong to another column, role or direction.
    m_sortKeys.clear();
    m_sortRanks.clear();
    // The caches hold the rows of a flat list, the only kind this filter
    // sorts; asked once here rather than at every comparison.
    QAbstractItemModel *source = sourceModel();
    // The empty source is tested first because index(0, 0) would be invalid there, and
    // hasChildren() of an invalid index asks about the root instead of a row.
    m_rowCacheActive
            = source && (source->rowCount() == 0 || !source->hasChildren(source->index(0, 0)));
    if (m_rowCacheActive && column >= 0 && column < source->columnCount())
        rankRows(column, order);
}

void SearchFilter::endCachedComparisons()
{
    // From here on values may change again, so keys and ranks are dropped. m_valueClasses is not:
    // it does not depend on the direction, so turning the sort of a column round needs no second
    // reading of its values.
    m_rowCacheActive = false;
    if (m_sortFilter)
        forgetResultRows();
    m_sortKeys.clear();
    m_sortRanks.clear();
    m_rankedColumn = -1;
}

// Gives each accepted row a rank of its own, which reduces a comparison in lessThan() to two
// integers. Rows are first put in classes of equal value or score, then ranked by class and,
// within one, by source order. Returns false with m_sortRanks still empty when the classes cannot
// be told, for example for values of mixed kinds.
bool SearchFilter::rankRows(int column, Qt::SortOrder order)
{
    // Only the rows this filter lets through are ever compared.
    const int count = sourceModel()->rowCount();
    QVector<int> rows;
    rows.reserve(count);
    for (int row = 0; row < count; ++row) {
        if (filterAcceptsRow(row, QModelIndex()))
            rows.append(row);
    }
    QVector<int> classes;
    // Without a query the column's values decide. With one the score decides, whatever the column.
    if (m_searchParameters.isEmpty()) {
        ValueClasses settings;
        settings.column = column;
        settings.role = sortRole();
        settings.localeAware = isSortLocaleAware();
        settings.caseSensitivity = sortCaseSensitivity();
        // Classes are reused only for the same row count and settings, and only if each accepted
        // row has one. A row let through since they were made still holds -1 and forces a new
        // reading.
        const bool known = m_valueClasses.rows.size() == count
                && m_valueClasses.column == settings.column && m_valueClasses.role == settings.role
                && m_valueClasses.localeAware == settings.localeAware
                && m_valueClasses.caseSensitivity == settings.caseSensitivity
                && std::all_of(rows.cbegin(), rows.cend(),
                               [this](int row) { return m_valueClasses.rows.at(row) >= 0; });
        if (known) {
            classes = m_valueClasses.rows;
        } else {
            classes.fill(-1, count);
            // Dropped before the attempt, so that a failure does not leave the classes of other
            // settings behind.
            m_valueClasses.rows.clear();
            if (!valueClasses(column, rows, classes))
                return false;
            // The time a document was last read changes without a word
            // from the model: it is read again at every sort.
            if (column != DocumentEnums::LastReadField) {
                settings.rows = classes;
                m_valueClasses = settings;
            }
        }
    } else if (m_scoreClasses.size() == count
               && std::all_of(rows.cbegin(), rows.cend(),
                              [this](int row) { return m_scoreClasses.at(row) >= 0; })) {
        // Scores depend on neither the column nor the direction, so these classes serve any later
        // sort of the same result.
        classes = m_scoreClasses;
    } else {
        classes.fill(-1, count);
        if (!scoreClasses(rows, classes))
            return false;
        // With a sort filter the classes also depend on what it accepts, which can change
        // unannounced, so they are made anew for each sort.
        if (!m_sortFilter)
            m_scoreClasses = classes;
    }
    // A counting sort by class. Rows of a class keep their source order,
    // which a descending sort asks for with the sides swapped
    // (inSourceOrder): there the later row ranks lower.
    int classCount = 0;
    for (const int row : qAsConst(rows))
        classCount = qMax(classCount, classes.at(row) + 1);
    // next[c] becomes the first free rank of class c. For rows 0 to 3 with classes 1, 0, 1, 0 the
    // counts are {0, 2, 2} and the sums {0, 2, 4}, so ascending ranks are 2, 0, 3, 1. A class
    // without rows, as reused classes may have, takes up no rank.
    QVector<int> next(classCount + 1, 0);
    for (const int row : qAsConst(rows))
        ++next[classes.at(row) + 1];
    std::partial_sum(next.begin(), next.end(), next.begin());
    // Rows the filter leaves out keep -1, which sends lessThan() on to the comparison by values.
    m_sortRanks.fill(-1, count);
    for (int i = 0; i < rows.size(); ++i) {
        // Descending, the same four rows are visited from 3 down to 0 and get the ranks 3, 1, 2,
        // 0. Read from the highest rank down this gives rows 0, 2, 1, 3: the higher class first,
        // and each pair of equals still in source order.
        const int row = rows.at(order == Qt::AscendingOrder ? i : rows.size() - 1 - i);
        m_sortRanks[row] = next[classes.at(row)]++;
    }
    m_rankedColumn = column;
    return true;
}

namespace {

// Needs nothing but operator<. The second comparison turns into 1 when left is the greater and 0
// when the two are equal.
template<typename T>
int compareSortValues(const T &left, const T &right)
{
    return left < right ? -1 : right < left;
}

// Sorts the rows by a three-way comparison and numbers their classes from
// `first` on: rows that compare equal share one.
template<typename Compare>
void assignSortClasses(QVector<int> rows, QVector<int> &classes, int first, Compare compare)
{
    // The sort need not be stable and works on a copy of the list: only class numbers are written,
    // and equal rows get the same one in whatever order they end up.
    std::sort(rows.begin(), rows.end(),
              [&](int left, int right) { return compare(left, right) < 0; });
    // Values 5, 3, 5 in rows 0, 1, 2 with first = 1 are visited as rows 1, 0, 2. Row 1 gets class
    // 1, and rows 0 and 2 share class 2.
    int rowClass = first;
    for (int i = 0; i < rows.size(); ++i) {
        if (i > 0 && compare(rows.at(i - 1), rows.at(i)) != 0)
            ++rowClass;
        classes[rows.at(i)] = rowClass;
    }
}

} // namespace

// Fills in the class of each given row by the column's values. The keys it stores in m_sortKeys on
// the way remain useful when it returns false: plainLessThan() then finds them there and does not
// read those values again.
bool SearchFilter::valueClasses(int column, const QVector<int> &rows, QVector<int> &classes) const
{
    const QVector<QVariant> values = sourceSortValues(rows, column);
    // Rows without a value form the first class, the others follow.
    QVector<int> valued;
    valued.reserve(rows.size());
    SortKey::Kind kind = SortKey::Empty;
    for (int i = 0; i < rows.size(); ++i) {
        const int row = rows.at(i);
        const SortKey::Kind rowKind = storeSortKey(row, column, values.at(i)).kind;
        if (rowKind == SortKey::Empty) {
            // The classes of valued rows start at 1, so 0 puts the rows without a value before all
            // of them, as plainLessThan() does.
            classes[row] = 0;
            continue;
        }
        // Values of other or mixed kinds are compared by the proxy's rules.
        if (rowKind == SortKey::Other || (kind != SortKey::Empty && rowKind != kind))
            return false;
        kind = rowKind;
        valued.append(row);
    }
    // All keys are stored by now and the comparisons below add none, so the list does not move
    // while the lambdas refer to it.
    const QVector<SortKey> &keys = m_sortKeys;
    switch (kind) {
    case SortKey::Number:
        assignSortClasses(valued, classes, 1, [&keys](int left, int right) {
            return compareSortValues(keys.at(left).number, keys.at(right).number);
        });
        break;
    case SortKey::DateTime:
        assignSortClasses(valued, classes, 1, [&keys](int left, int right) {
            return compareSortValues(keys.at(left).dateTime, keys.at(right).dateTime);
        });
        break;
    case SortKey::Text:
        if (!isSortLocaleAware()) {
            const Qt::CaseSensitivity sensitivity = sortCaseSensitivity();
            assignSortClasses(valued, classes, 1, [&keys, sensitivity](int left, int right) {
                return keys.at(left).text.compare(keys.at(right).text, sensitivity);
            });
        } else if (!textClassesByCollationKeys(valued, classes)) {
            // The attempt by keys may have written some classes before it gave up. The same rows
            // are all numbered again here, so none of those remain.
            assignSortClasses(valued, classes, 1, [&keys](int left, int right) {
                return UserCollation::compare(keys.at(left).text, keys.at(right).text);
            });
        }
        break;
    // Reached when no row has a value: all are in class 0 already.
    default:
        break;
    }
    return true;
}

// A collation key is prepared once per text, which spares the sort a full collation at each
// comparison. One pass over neighbours then checks the order with the real comparison. On false,
// classes may be partly written and the caller has to number the rows itself.
bool SearchFilter::textClassesByCollationKeys(const QVector<int> &rows, QVector<int> &classes) const
{
    // The user's collator. Its keys order texts as the locale-aware
    // comparison does where that uses the same locale, which the check
    // below confirms.
    const QCollator collator = UserCollation::collator();
    std::vector<QCollatorSortKey> collationKeys;
    collationKeys.reserve(rows.size());
    for (const int row : rows)
        collationKeys.push_back(collator.sortKey(m_sortKeys.at(row).text));
    // Holds positions in rows and collationKeys, not row numbers. The keys stay in place and only
    // the positions are sorted.
    std::vector<int> order(rows.size());
    std::iota(order.begin(), order.end(), 0);
    std::sort(order.begin(), order.end(), [&collationKeys](int left, int right) {
        return collationKeys[left].compare(collationKeys[right]) < 0;
    });
    // Neighbours in key order must be in order, and tie exactly when their
    // keys do: then the comparison itself gives the same classes.
    int rowClass = 1;
    for (size_t i = 0; i < order.size(); ++i) {
        if (i > 0) {
            const int byKey = collationKeys[order[i - 1]].compare(collationKeys[order[i]]);
            const int compared = UserCollation::compare(m_sortKeys.at(rows.at(order[i - 1])).text,
                                                        m_sortKeys.at(rows.at(order[i])).text);
            // Two texts that the keys tell apart but the comparison calls equal, or the reverse,
            // would get other classes than plainLessThan() implies, so the keys are given up
            // altogether.
            if (compared > 0 || (compared == 0) != (byKey == 0))
                return false;
            if (byKey != 0)
                ++rowClass;
        }
        classes[rows.at(order[i])] = rowClass;
    }
    return true;
}

bool SearchFilter::scoreClasses(const QVector<int> &rows, QVector<int> &classes) const
{
    // Rows the sort filter accepts after those it does not, then by score.
    std::vector<std::pair<bool, int>> scores(classes.size());
    for (const int row : rows) {
        const RowInfo info = rowInfo(row);
        // lessThan() leaves rows without a document to the proxy's comparison, which no score can
        // stand for, so ranking is given up.
        if (!info.hasDocument)
            return false;
        // Pairs compare by the flag first, and false is less than true: {false, 90} < {true, 10} <
        // {true, 40}. A descending sort therefore shows the rows the sort filter accepts at the
        // top, whatever their scores.
        scores[row] = {m_sortFilter && info.sortAccepted, info.score};
    }
    assignSortClasses(rows, classes, 0, [&scores](int left, int right) {
        return compareSortValues(scores[left], scores[right]);
    });
    return true;
}

SearchFilter::SortKey::Kind SearchFilter::sortKeyKind(const QVariant &value)
{
    if (!value.isValid())
        return SortKey::Empty;
    switch (value.userType()) {
    // Only a plain int counts as a number here. Others, such as double, fall to the default case
    // and are compared by the proxy.
    case QMetaType::Int:
        return SortKey::Number;
    case QMetaType::QDateTime: {
        // Empty exactly when its text is, without writing the text: the
        // text of an invalid time, or of a year ISO dates cannot write, is
        // empty.
        const QDateTime time = value.toDateTime();
        const int year = time.date().year();
        return !time.isValid() || year < 0 || year > 9999 ? SortKey::Empty : SortKey::DateTime;
    }
    case QMetaType::QString:
        return value.toString().isEmpty() ? SortKey::Empty : SortKey::Text;
    default:
        // A value that QVariant cannot turn into text gives an empty string as well and so counts
        // as missing.
        return value.toString().isEmpty() ? SortKey::Empty : SortKey::Other;
    }
}

// Returns the stored key if it was read for this very column, else reads it. The reference points
// into m_sortKeys and lasts until that list is resized or cleared.
const SearchFilter::SortKey &SearchFilter::sortKey(const QModelIndex &sourceIndex) const
{
    const int row = sourceIndex.row();
    if (row < m_sortKeys.size() && m_sortKeys.at(row).kind != SortKey::Unknown
        && m_sortKeys.at(row).column == sourceIndex.column())
        return m_sortKeys.at(row);
    return storeSortKey(row, sourceIndex.column(), sourceIndex.data(sortRole()));
}

const SearchFilter::SortKey &SearchFilter::storeSortKey(int row, int column,
                                                        const QVariant &value) const
{
    // Grown to the source's full row count at once. plainLessThan() holds two keys together, and
    // growing by single rows could move the first while the second is stored.
    if (row >= m_sortKeys.size())
        m_sortKeys.resize(qMax(row + 1, sourceModel()->rowCount()));
    SortKey &key = m_sortKeys[row];
    // Reset first, so that no text or time of an earlier column stays behind: only the member that
    // belongs to the kind is set below.
    key = SortKey();
    key.column = column;
    key.kind = sortKeyKind(value);
    if (key.kind == SortKey::Number)
        key.number = value.toInt();
    else if (key.kind == SortKey::DateTime)
        key.dateTime = value.toDateTime();
    else if (key.kind == SortKey::Text)
        key.text = value.toString();
    return key;
}

// Returns one value per entry of rows, in the same order. Reading in bulk from the bottom model
// avoids passing through each proxy's data() for each row.
QVector<QVariant> SearchFilter::sourceSortValues(const QVector<int> &rows, int column) const
{
    // Down through the models below that pass the column's values through
    // unchanged, each row mapped by their row maps; a documents model at
    // the bottom gives all the values at once.
    QVector<int> mapped = rows;
    const QAbstractItemModel *model = sourceModel();
    const auto mapEach = [&mapped](const auto &map) {
        for (int &row : mapped) {
            if (row >= 0)
                row = map(row);
        }
    };
    QVector<QVariant> values;
    for (;;) {
        const auto *filter = qobject_cast<const SearchFilter *>(model);
        const auto *proxy = qobject_cast<const QSortFilterProxyModel *>(model);
        // The exact type is required, since a subclass may change values in its own data(). The
        // search result column is left out because this class makes its text itself instead of
        // passing it through.
        if (filter && typeid(*filter) == typeid(SearchFilter) && column != SearchResultColumn
            && filter->sourceModel()) {
            const QVector<int> &stageRows = filter->stageSourceRows();
            // Two steps lead down: the filter's row to its stage row, then to the row of its
            // source. A row that cannot be followed becomes -1, and mapEach() skips it from then
            // on.
            mapEach([filter, &stageRows](int row) {
                return row < filter->m_proxyToStage.size()
                        ? stageRows.value(filter->m_proxyToStage.at(row), -1)
                        : -1;
            });
            model = filter->sourceModel();
        } else if (proxy
                   && (typeid(*proxy) == typeid(QSortFilterProxyModel)
                       || typeid(*proxy) == typeid(FolderDocumentsFilter))
                   && proxy->sourceModel()) {
            mapEach([proxy, column](int row) {
                return proxy->mapToSource(proxy->index(row, column)).row();
            });
            model = proxy->sourceModel();
        } else {
            const auto *documents = qobject_cast<const DocumentsModel *>(model);
            if (documents && sortRole() == DocumentsModel::SortRole)
                values = documents->sortValues(mapped, column);
            // Leaves the loop with model at the lowest level reached, the one that the numbers in
            // mapped refer to.
            break;
        }
    }
    if (values.isEmpty())
        values.resize(rows.size());
    // Rows the bulk read did not give, asked one by one.
    for (int i = 0; i < rows.size(); ++i) {
        if (values.at(i).isValid())
            continue;
        // A row lost on the way down is asked of the direct source by its original number. A
        // document that has no value answers with an invalid one again.
        values[i] = mapped.at(i) >= 0 ? model->index(mapped.at(i), column).data(sortRole())
                                      : sourceModel()->index(rows.at(i), column).data(sortRole());
    }
    return values;
}

// Orders by the column's value: rows without one first, ties by source row. Both halves must
// agree. The cached half serves whole sorts, the other places single rows that were inserted or
// changed, and a difference would put those in the wrong spot of a sorted list.
bool SearchFilter::plainLessThan(const QModelIndex &left, const QModelIndex &right) const
{
    if (!m_rowCacheActive) {
        // Rows without a sort value come first, in their source order: two
        // of them compare false both ways, as the sort requires.
        const QVariant leftValue = left.data(sortRole());
        const QVariant rightValue = right.data(sortRole());
        const SortKey::Kind leftKind = sortKeyKind(leftValue);
        const SortKey::Kind rightKind = sortKeyKind(rightValue);
        if (leftKind == SortKey::Empty)
            return rightKind != SortKey::Empty || inSourceOrder(left, right);
        if (rightKind == SortKey::Empty)
            return false;
        // Texts in the user's collation, as in the sort below: a row
        // changed after the sort takes its place by the same order.
        if (leftKind == SortKey::Text && rightKind == SortKey::Text && isSortLocaleAware()) {
            const int compared
                    = UserCollation::compare(leftValue.toString(), rightValue.toString());
            return compared != 0 ? compared < 0 : inSourceOrder(left, right);
        }
        return baseLessThanOrSourceOrder(left, right);
    }

    // The same order, from values read once per row.
    const SortKey &leftKey = sortKey(left);
    const SortKey &rightKey = sortKey(right);
    if (leftKey.kind == SortKey::Empty)
        return rightKey.kind != SortKey::Empty || inSourceOrder(left, right);
    if (rightKey.kind == SortKey::Empty)
        return false;
    // Mixed kinds have no common member to compare, so the proxy decides from the original values.
    if (leftKey.kind != rightKey.kind || leftKey.kind == SortKey::Other)
        return baseLessThanOrSourceOrder(left, right);
    int compared = 0;
    switch (leftKey.kind) {
    case SortKey::Number:
        compared = leftKey.number < rightKey.number ? -1 : rightKey.number < leftKey.number;
        break;
    case SortKey::DateTime:
        compared = leftKey.dateTime < rightKey.dateTime ? -1 : rightKey.dateTime < leftKey.dateTime;
        break;
    // Only texts get here, as rows of the kinds Empty and Other have returned above.
    default:
        compared = isSortLocaleAware() ? UserCollation::compare(leftKey.text, rightKey.text)
                                       : leftKey.text.compare(rightKey.text, sortCaseSensitivity());
        break;
    }
    return compared != 0 ? compared < 0 : inSourceOrder(left, right);
}

bool SearchFilter::inSourceOrder(const QModelIndex &left, const QModelIndex &right) const
{
    // The proxy sorts stably from its previous order, and a descending sort
    // asks with the sides swapped: ties keep the source order both ways only
    // when they say so themselves.
    return sortOrder() == Qt::AscendingOrder ? left.row() < right.row() : right.row() < left.row();
}

bool SearchFilter::baseLessThanOrSourceOrder(const QModelIndex &left,
                                             const QModelIndex &right) const
{
    // The proxy only tells less from not less, so a tie shows when neither side is less than the
    // other. That takes both calls.
    if (m_stage->valueLessThan(left, right))
        return true;
    if (m_stage->valueLessThan(right, left))
        return false;
    return inSourceOrder(left, right);
}

// Collects what filtering and sorting by score need to know of a row, in two layers. m_rowKeys
// holds the uuid and depends on the source alone. m_rowCache also depends on the result and the
// sort filter. A new search can so look up scores without reading each document again.
SearchFilter::RowInfo SearchFilter::rowInfo(int sourceRow) const
{
    if (sourceRow >= m_rowCache.size())
        m_rowCache.resize(qMax(sourceRow + 1, sourceModel()->rowCount()));
    RowInfo &info = m_rowCache[sourceRow];
    if (info.known)
        return info;
    info.known = true;
    if (sourceRow >= m_rowKeys.size())
        m_rowKeys.resize(qMax(sourceRow + 1, sourceModel()->rowCount()));
    RowKey &key = m_rowKeys[sourceRow];
    if (!key.known) {
        key.known = true;
        const Document::Pointer document
                = DocumentsModel::document(sourceModel()->index(sourceRow, 0));
        key.hasDocument = bool(document);
        if (document)
            key.uuid = document->fieldValue<QString>(DocumentEnums::UuidField);
    }
    info.hasDocument = key.hasDocument;
    if (key.hasDocument) {
        // A document the search did not find has no match info. It gets the score -1 and contained
        // stays false, which is what filterAcceptsRow() returns.
        const SearchResult::MatchInfo *match = m_result.matchInfo(key.uuid);
        info.contained = match != nullptr;
        info.score = match ? match->score : -1;
    }
    // The sort filter is asked with this filter's source row number, so both filters must stand on
    // the same source rows.
    info.sortAccepted = m_sortFilter && m_sortFilter->filterAcceptsRow(sourceRow, QModelIndex());
    return info;
}

void SearchFilter::searchCompleted()
{
    auto *job = qobject_cast<SearchJob *>(sender());
    if (job && job == m_currentJob.data()) {
        // Reset before updated() goes out, so that its listeners no longer find the finished job.
        // m_resultJob still holds the job for later snippets.
        m_currentJob.reset();
        // A search without hits may not have led to a refilter yet, and the rows of the search
        // before it have to go.
        if (m_result.count() == 0)
            refilter();
        emit updated();
    }
    // Sent for a replaced job as well, so it does not by itself mean that the current search has
    // ended. searchInProgress() tells.
    emit searchFinished();
}

void SearchFilter::sortFilterSearchCompleted()
{
    // Lets the sort filter build its mapping before this one asks it.
    if (m_sortFilter)
        m_sortFilter->rowCount(QModelIndex());
    if (hasRunningJob())
        return;
    refilter();
    emit updated();
}

// Serves the stage and also other filters that use this one as their sort filter. Those may ask at
// any time, so it must answer without an active cache too.
bool SearchFilter::filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const
{
    if (!m_enabled)
        return true;
    if (m_searchParameters.isEmpty())
        return m_emptyQueryAcceptsAllDocuments;
    // The cache is indexed by top-level rows only, so a row under a parent takes the longer way
    // below.
    if (m_rowCacheActive && !sourceParent.isValid())
        return rowInfo(sourceRow).contained;
    const Document::Pointer document
            = DocumentsModel::document(sourceModel()->index(sourceRow, 0, sourceParent));
    return document && m_result.contains(document->fieldValue<QString>(DocumentEnums::UuidField));
}

// Tries the cheapest answer first: ranks, then values when there is no query, then cached scores,
// then scores read through the documents. All of these have to express one order, because a list
// sorted by ranks later takes in single rows by the slower comparisons.
bool SearchFilter::lessThan(const QModelIndex &left, const QModelIndex &right) const
{
    if (!m_sortRanks.isEmpty() && left.column() == m_rankedColumn
        && right.column() == m_rankedColumn && left.row() < m_sortRanks.size()
        && right.row() < m_sortRanks.size()) {
        const int leftRank = m_sortRanks.at(left.row());
        const int rightRank = m_sortRanks.at(right.row());
        // A rank means nothing against a row without one, so both are needed.
        if (leftRank >= 0 && rightRank >= 0)
            return leftRank < rightRank;
    }
    if (m_searchParameters.isEmpty())
        return plainLessThan(left, right);

    if (m_rowCacheActive) {
        const RowInfo leftInfo = rowInfo(left.row());
        const RowInfo rightInfo = rowInfo(right.row());
        if (!leftInfo.hasDocument || !rightInfo.hasDocument)
            return m_stage->valueLessThan(left, right);
        // The sides differ here, so left is the lesser exactly when right is the accepted one.
        if (m_sortFilter && leftInfo.sortAccepted != rightInfo.sortAccepted)
            return rightInfo.sortAccepted;
        if (leftInfo.score != rightInfo.score)
            return leftInfo.score < rightInfo.score;
        return inSourceOrder(left, right);
    }

    // The same order as in the cached branch, for rows placed one at a time outside a sort: sort
    // filter first, then score, then source row.
    const Document::Pointer leftDocument = DocumentsModel::document(left);
    const Document::Pointer rightDocument = DocumentsModel::document(right);
    if (!leftDocument || !rightDocument)
        return m_stage->valueLessThan(left, right);
    if (m_sortFilter) {
        const bool leftAccepted = m_sortFilter->filterAcceptsRow(left.row(), left.parent());
        const bool rightAccepted = m_sortFilter->filterAcceptsRow(right.row(), right.parent());
        if (leftAccepted != rightAccepted)
            return rightAccepted;
    }
    const int leftScore
            = m_result.score(leftDocument->fieldValue<QString>(DocumentEnums::UuidField));
    const int rightScore
            = m_result.score(rightDocument->fieldValue<QString>(DocumentEnums::UuidField));
    if (leftScore != rightScore)
        return leftScore < rightScore;
    return inSourceOrder(left, right);
}

void SearchFilter::setSourceModel(QAbstractItemModel *model)
{
    beginResetModel();
    // The stage resets itself when it gets its source. The flag keeps its signals from being
    // passed on, since the whole change lies inside the reset begun above.
    m_settingSource = true;
    m_sourceConnections.disconnectAll();
    forgetSourceRows();
    QAbstractProxyModel::setSourceModel(model);
    if (model) {
        // Whatever moves the source's rows leaves the uuids read per row
        // behind. Connected before the stage, so that the caches are
        // forgotten before the stage's rows follow the source's.
        // The stage renumbers its rows' source rows without a word where
        // the source's rows it leaves out come or go.
        const auto forget = [this] {
            forgetSourceRows();
            m_stageSourceRows.clear();
        };
        m_sourceConnections << QList<QMetaObject::Connection> {
                connect(model, &QAbstractItemModel::rowsAboutToBeInserted, this, forget),
                connect(model, &QAbstractItemModel::rowsInserted, this, forget),
                connect(model, &QAbstractItemModel::rowsAboutToBeRemoved, this, forget),
                connect(model, &QAbstractItemModel::rowsRemoved, this, forget),
                connect(model, &QAbstractItemModel::rowsAboutToBeMoved, this, forget),
                connect(model, &QAbstractItemModel::rowsMoved, this, forget),
                connect(model, &QAbstractItemModel::modelAboutToBeReset, this, forget),
                connect(model, &QAbstractItemModel::modelReset, this, forget),
                connect(model, &QAbstractItemModel::layoutAboutToBeChanged, this, forget),
                connect(model, &QAbstractItemModel::layoutChanged, this, forget),
                // A row may be given another document.
                connect(model, &QAbstractItemModel::dataChanged, this,
                        [this] { forgetSourceRows(); }),
                // The stage's rows go with the source.
                connect(model, &QObject::destroyed, this,
                        [this] {
                            // With these maps empty the row count is 0 at once, and no row leads
                            // to the destroyed source any more.
                            m_proxyToStage.clear();
                            m_stageToProxy.clear();
                            m_stageSourceRows.clear();
                        }),
        };
    }
    m_stage->setSourceModel(model);
    m_settingSource = false;
    m_stageSourceRows.clear();
    // The rows are in place before endResetModel(), because views read them as soon as the reset
    // ends.
    setOrder(sortedStageRows(QVector<int>()));
    endResetModel();
}

QModelIndex SearchFilter::index(int row, int column, const QModelIndex &parent) const
{
    if (parent.isValid() || row < 0 || column < 0 || row >= m_proxyToStage.size()
        || column >= columnCount())
        return QModelIndex();
    // The index carries no pointer or id: its row number alone leads back through m_proxyToStage.
    return createIndex(row, column);
}

QModelIndex SearchFilter::parent(const QModelIndex &) const
{
    return QModelIndex();
}

QModelIndex SearchFilter::sibling(int row, int column, const QModelIndex &idx) const
{
    return idx.isValid() ? index(row, column) : QModelIndex();
}

int SearchFilter::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_proxyToStage.size();
}

int SearchFilter::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_stage->columnCount();
}

bool SearchFilter::hasChildren(const QModelIndex &parent) const
{
    return !parent.isValid() && !m_proxyToStage.isEmpty();
}

QModelIndex SearchFilter::mapToSource(const QModelIndex &proxyIndex) const
{
    // The row is checked against the present size, as an index kept by a caller may be older than
    // the last change.
    if (!proxyIndex.isValid() || proxyIndex.model() != this
        || proxyIndex.row() >= m_proxyToStage.size())
        return QModelIndex();
    return m_stage->mapToSource(
            m_stage->index(m_proxyToStage.at(proxyIndex.row()), proxyIndex.column()));
}

QModelIndex SearchFilter::mapFromSource(const QModelIndex &sourceIndex) const
{
    const QModelIndex stageIndex = m_stage->mapFromSource(sourceIndex);
    if (!stageIndex.isValid() || stageIndex.parent().isValid())
        return QModelIndex();
    // A stage row has no proxy row while stageRowsInserted() has not yet put it in its place.
    const int row = m_stageToProxy.value(stageIndex.row(), -1);
    return row < 0 ? QModelIndex() : index(row, stageIndex.column());
}

QVariant SearchFilter::headerData(int section, Qt::Orientation orientation, int role) const
{
    QAbstractItemModel *source = sourceModel();
    if (!source)
        return QVariant();
    if (orientation == Qt::Horizontal)
        return source->headerData(section, orientation, role);
    // A vertical header belongs to the source row shown there, so it moves along with a sort.
    const QModelIndex sourceIndex = mapToSource(index(section, 0));
    return sourceIndex.isValid() ? source->headerData(sourceIndex.row(), orientation, role)
                                 : QVariant();
}

int SearchFilter::stageSourceRow(int stageRow) const
{
    return stageSourceRows().value(stageRow, -1);
}

const QVector<int> &SearchFilter::stageSourceRows() const
{
    // Asked for every row in a sort: made once, rather than mapping an
    // index through the stage at each comparison.
    const int count = m_stage->rowCount();
    // A differing size is the only sign of a stale list noticed here. Whatever may change the
    // stage's mapping while the count stays the same has to clear m_stageSourceRows itself.
    if (m_stageSourceRows.size() != count) {
        m_stageSourceRows.resize(count);
        for (int row = 0; row < count; ++row)
            m_stageSourceRows[row] = m_stage->mapToSource(m_stage->index(row, 0)).row();
    }
    return m_stageSourceRows;
}

QModelIndex SearchFilter::stageRowSourceIndex(int stageRow) const
{
    return sourceModel()->index(stageSourceRow(stageRow), m_sortColumn);
}

bool SearchFilter::stageRowLessThan(int left, int right) const
{
    const QModelIndex leftIndex = stageRowSourceIndex(left);
    const QModelIndex rightIndex = stageRowSourceIndex(right);
    // Descending swaps the sides and does not negate the answer: negated, two equal rows would
    // each be less than the other, which the sort algorithms do not allow.
    return m_sortOrder == Qt::AscendingOrder ? lessThan(leftIndex, rightIndex)
                                             : lessThan(rightIndex, leftIndex);
}

// Returns the stage rows in display order without changing the model. The order in previous is the
// starting point only if it has as many rows as the stage; otherwise it describes an older state
// and the stage's own order is taken.
QVector<int> SearchFilter::sortedStageRows(const QVector<int> &previous)
{
    const int count = m_stage->rowCount();
    QVector<int> rows(count);
    if (previous.size() == count)
        rows = previous;
    else
        std::iota(rows.begin(), rows.end(), 0);
    // No column (or one the source lacks) restores the source order.
    if (m_sortColumn < 0 || m_sortColumn >= columnCount()) {
        std::iota(rows.begin(), rows.end(), 0);
        return rows;
    }
    // refilter() and sort() open the cache before they get here. Only a stretch opened by this
    // call is closed by it, or the caller's cache would end too early.
    const bool cached = m_rowCacheActive;
    if (!cached)
        beginCachedComparisons(m_sortColumn, m_sortOrder);
    if (!m_sortRanks.isEmpty() && m_rankedColumn == m_sortColumn) {
        QVector<int> byRank = stageRowsByRank();
        // An empty answer for a filled stage means that the ranks do not fit its rows. The sort by
        // comparison below then does the work.
        if (byRank.size() == count) {
            if (!cached)
                endCachedComparisons();
            return byRank;
        }
    }
    std::stable_sort(rows.begin(), rows.end(),
                     [this](int left, int right) { return stageRowLessThan(left, right); });
    if (!cached)
        endCachedComparisons();
    return rows;
}

QVector<int> SearchFilter::stageRowsByRank() const
{
    // The ranks number the rows the filter accepts without a gap: each
    // stage row goes in its rank's slot.
    const QVector<int> &sourceRows = stageSourceRows();
    const int count = sourceRows.size();
    QVector<int> places(m_sortRanks.size(), -1);
    for (int row = 0; row < count; ++row) {
        const int rank = m_sortRanks.value(sourceRows.at(row), -1);
        // A row without a rank, or two rows with the same one, shows that the ranks were made for
        // other rows. The caller gets an empty list in that case.
        if (rank < 0 || rank >= places.size() || places.at(rank) >= 0)
            return QVector<int>();
        // If stage rows 0, 1, 2 have the ranks 2, 0, 1, places begins 1, 2, 0. Ascending that is
        // the order itself, descending it is read backwards as 0, 2, 1. The slots left over hold
        // -1 and are skipped.
        places[rank] = row;
    }
    QVector<int> order;
    order.reserve(count);
    // A descending sort puts the higher ranks first.
    if (m_sortOrder == Qt::AscendingOrder) {
        for (const int row : qAsConst(places)) {
            if (row >= 0)
                order.append(row);
        }
    } else {
        for (int i = places.size() - 1; i >= 0; --i) {
            if (places.at(i) >= 0)
                order.append(places.at(i));
        }
    }
    return order;
}

// Replaces both maps at once and emits nothing: the caller must have announced the change. Each
// entry has to be a current row of the stage, since it serves as an index into a list of that
// length. Stage rows missing from the order map to -1.
void SearchFilter::setOrder(QVector<int> order)
{
    m_proxyToStage = std::move(order);
    m_stageToProxy.fill(-1, m_stage->rowCount());
    for (int row = 0; row < m_proxyToStage.size(); ++row)
        m_stageToProxy[m_proxyToStage.at(row)] = row;
}

// Announces a new order of the same rows and moves the persistent indexes with them. If proxy row
// 1 showed stage row 4 and the new order puts stage row 4 first, an index on row 1 ends up on row
// 0, so selections stay with their documents.
void SearchFilter::changeOrder(QVector<int> order)
{
    emit layoutAboutToBeChanged(QList<QPersistentModelIndex>(), VerticalSortHint);
    // Read after the announcement, because views may create further persistent indexes in answer
    // to it.
    const QModelIndexList from = persistentIndexList();
    QVector<int> stageRows;
    stageRows.reserve(from.size());
    // The stage rows are noted while the old map is still there, as setOrder() overwrites it.
    for (const QModelIndex &index : from)
        stageRows.append(m_proxyToStage.value(index.row(), -1));
    setOrder(std::move(order));
    QModelIndexList to;
    to.reserve(from.size());
    for (int i = 0; i < from.size(); ++i) {
        const int row = m_stageToProxy.value(stageRows.at(i), -1);
        to.append(row < 0 ? QModelIndex() : index(row, from.at(i).column()));
    }
    changePersistentIndexList(from, to);
    emit layoutChanged(QList<QPersistentModelIndex>(), VerticalSortHint);
}

void SearchFilter::stageAboutToBeReset()
{
    if (!m_settingSource)
        beginResetModel();
}

void SearchFilter::stageReset()
{
    if (m_settingSource)
        return;
    m_stageSourceRows.clear();
    // The stage's row numbers mean something new after a reset, so the former order is of no use
    // as a start.
    setOrder(sortedStageRows(QVector<int>()));
    endResetModel();
}

void SearchFilter::stageLayoutAboutToBeChanged()
{
    emit layoutAboutToBeChanged();
    // Each persistent index follows its stage row.
    m_savedIndexes.clear();
    for (const QModelIndex &index : persistentIndexList()) {
        // The stage keeps a persistent index of its own up to date through the layout change,
        // whereas a plain row number would be out of date by the time stageLayoutChanged() needs
        // it.
        const int stageRow = m_proxyToStage.value(index.row(), -1);
        m_savedIndexes.append(
                {index, QPersistentModelIndex(m_stage->index(stageRow, index.column()))});
    }
}

void SearchFilter::stageLayoutChanged()
{
    // The stage may have left rows, kept others and taken new ones in: its
    // rows are sorted anew, as a sort and filter proxy does then.
    m_stageSourceRows.clear();
    setOrder(sortedStageRows(QVector<int>()));
    QModelIndexList from;
    QModelIndexList to;
    from.reserve(m_savedIndexes.size());
    to.reserve(m_savedIndexes.size());
    for (const auto &saved : qAsConst(m_savedIndexes)) {
        from.append(saved.first);
        // The saved stage index turned invalid if the filter no longer accepts the row. The
        // persistent index that followed it becomes invalid as well.
        const int row = saved.second.isValid() ? m_stageToProxy.value(saved.second.row(), -1) : -1;
        to.append(row < 0 ? QModelIndex() : index(row, saved.first.column()));
    }
    m_savedIndexes.clear();
    changePersistentIndexList(from, to);
    emit layoutChanged();
}

void SearchFilter::stageRowsInserted(const QModelIndex &parent, int first, int last)
{
    if (parent.isValid())
        return;
    const int count = last - first + 1;
    m_stageSourceRows.clear();
    // Moves the known rows to their new stage numbers first. With two rows inserted at stage row
    // 1, the order {2, 0, 1} becomes {4, 0, 3}.
    for (int &row : m_proxyToStage) {
        if (row >= first)
            row += count;
    }
    // New rows take their sorted place where the sort follows changes,
    // their source place otherwise; a run of them going to one place comes
    // in at once.
    const bool sorted = sortsOnChange() && m_sortColumn < columnCount();
    const auto less = [this, sorted](int left, int right) {
        return sorted ? stageRowLessThan(left, right) : left < right;
    };
    QVector<int> rows(count);
    std::iota(rows.begin(), rows.end(), first);
    std::stable_sort(rows.begin(), rows.end(), less);
    // Rebuilds the reverse map at the stage's new size. The new rows map to -1 and are not shown
    // until their run is inserted.
    setOrder(m_proxyToStage);
    int next = 0;
    while (next < rows.size()) {
        const int place = int(std::upper_bound(m_proxyToStage.cbegin(), m_proxyToStage.cend(),
                                               rows.at(next), less)
                              - m_proxyToStage.cbegin());
        // Extends the run while the next new row also belongs before the row at place. With 10 and
        // 40 shown and 20, 30, 50 new, 20 goes to row 1 and 30 joins it. 50 lies beyond 40 and is
        // looked up again in the longer list, where it goes to row 4.
        int end = next + 1;
        while (end < rows.size()
               && (place == m_proxyToStage.size() || !less(m_proxyToStage.at(place), rows.at(end))))
            ++end;
        // The maps must change between the begin and end calls, since a view may read the old row
        // count up to the first and the new one from the second.
        beginInsertRows(QModelIndex(), place, place + end - next - 1);
        QVector<int> order = m_proxyToStage;
        order.insert(place, end - next, 0);
        std::copy(rows.cbegin() + next, rows.cbegin() + end, order.begin() + place);
        setOrder(std::move(order));
        endInsertRows();
        next = end;
    }
}

QVector<int> SearchFilter::proxyRows(int firstStageRow, int lastStageRow) const
{
    QVector<int> rows;
    for (int stageRow = firstStageRow; stageRow <= lastStageRow; ++stageRow) {
        const int row = m_stageToProxy.value(stageRow, -1);
        if (row >= 0)
            rows.append(row);
    }
    // Neighbours in the stage may be scattered here. In ascending order the callers can find the
    // runs that one signal covers.
    std::sort(rows.begin(), rows.end());
    return rows;
}

void SearchFilter::stageRowsAboutToBeRemoved(const QModelIndex &parent, int first, int last)
{
    if (parent.isValid())
        return;
    const QVector<int> rows = proxyRows(first, last);
    // Runs of neighbouring rows go at once, the last run first.
    int end = rows.size();
    // Going backwards keeps the numbers of the remaining runs right. For rows 2, 3 and 7, row 7
    // goes first and then 2 to 3, neither needing an adjustment.
    while (end > 0) {
        int start = end - 1;
        while (start > 0 && rows.at(start - 1) == rows.at(start) - 1)
            --start;
        beginRemoveRows(QModelIndex(), rows.at(start), rows.at(end - 1));
        // The stage still has the rows at this point, so the remaining entries keep their old
        // stage numbers. stageRowsRemoved() closes the gap afterwards.
        QVector<int> order = m_proxyToStage;
        order.remove(rows.at(start), end - start);
        setOrder(std::move(order));
        endRemoveRows();
        end = start;
    }
}

void SearchFilter::stageRowsRemoved(const QModelIndex &parent, int first, int last)
{
    if (parent.isValid())
        return;
    const int count = last - first + 1;
    m_stageSourceRows.clear();
    QVector<int> order = m_proxyToStage;
    // With stage rows 3 and 4 gone, stage row 5 is now 3. The displayed rows were already removed
    // before, so nothing is announced here.
    for (int &row : order) {
        if (row > last)
            row -= count;
    }
    setOrder(std::move(order));
}

void SearchFilter::stageDataChanged(const QModelIndex &topLeft, const QModelIndex &bottomRight,
                                    const QVector<int> &roles)
{
    if (!topLeft.isValid() || topLeft.parent().isValid())
        return;
    QVector<int> changed;
    // Only rows that have a place in this model are collected.
    for (int stageRow = topLeft.row(); stageRow <= bottomRight.row(); ++stageRow) {
        if (m_stageToProxy.value(stageRow, -1) >= 0)
            changed.append(stageRow);
    }
    // Rows whose sort value changed move to their place, as one layout
    // change; many of them, and the whole list is sorted again.
    const bool sortValueChanged = sortsOnChange() && m_sortColumn < columnCount()
            && topLeft.column() <= m_sortColumn && m_sortColumn <= bottomRight.column()
            && (roles.isEmpty() || roles.contains(sortRole()));
    if (sortValueChanged && !changed.isEmpty()) {
        QVector<int> order;
        // A few rows are taken out and put back by binary search. For more of them, sorting the
        // whole list with each value read once takes the place of many separate searches and
        // insertions.
        if (changed.size() > 16) {
            order = sortedStageRows(m_proxyToStage);
        } else {
            order.reserve(m_proxyToStage.size());
            // All rows of the changed range leave the list, since a binary search needs the
            // remaining ones to be in order among themselves, which a changed value would break.
            for (const int stageRow : qAsConst(m_proxyToStage)) {
                if (stageRow < topLeft.row() || stageRow > bottomRight.row())
                    order.append(stageRow);
            }
            const auto less = [this](int left, int right) { return stageRowLessThan(left, right); };
            QVector<int> moving = changed;
            std::stable_sort(moving.begin(), moving.end(), less);
            for (const int stageRow : qAsConst(moving))
                order.insert(std::upper_bound(order.begin(), order.end(), stageRow, less),
                             stageRow);
        }
        // If each row is still in its place, no layout change is sent.
        if (order != m_proxyToStage)
            changeOrder(std::move(order));
    }
    // The changed rows, a run of neighbours at a time.
    const QVector<int> rows = proxyRows(topLeft.row(), bottomRight.row());
    int start = 0;
    while (start < rows.size()) {
        int end = start + 1;
        while (end < rows.size() && rows.at(end) == rows.at(end - 1) + 1)
            ++end;
        emit dataChanged(index(rows.at(start), topLeft.column()),
                         index(rows.at(end - 1), bottomRight.column()), roles);
        start = end;
    }
}

void SearchFilter::stageHeaderDataChanged(Qt::Orientation orientation, int first, int last)
{
    // Columns are numbered alike in the stage and here. A range of stage rows may be scattered
    // after a sort, so a vertical change is announced for all rows.
    if (orientation == Qt::Horizontal)
        emit headerDataChanged(orientation, first, last);
    else if (!m_proxyToStage.isEmpty())
        emit headerDataChanged(orientation, 0, m_proxyToStage.size() - 1);
}

QVariant SearchFilter::data(const QModelIndex &index, int role) const
{
    if (index.column() != SearchResultColumn)
        return QAbstractProxyModel::data(index, role);
    switch (role) {
    case Qt::DisplayRole: {
        const Document::Pointer document = DocumentsModel::document(index);
        if (!document)
            return QVariant();
        // Only asks; the text returned now lacks excerpts still to be made. snippetsReady() later
        // reports the column as changed, and the view fetches the text again.
        askForSnippets(document);
        return formatSearchResult(document);
    }
    case RichTextDisplay::DisplayHintsRole:
        return int(RichTextDisplay::NoWrapHint);
    case RichTextDisplay::HeightCacheKeyRole: {
        // Each "<br>" starts a line of its own.
        const Document::Pointer document = DocumentsModel::document(index);
        // The key is the number of lines: one break after the title, one per field excerpt and one
        // for the full text. With two excerpts and a full text snippet these four breaks give 5.
        // When excerpts arrive the key changes, and the row no longer shares the height cached for
        // the shorter text.
        return document ? formatSearchResult(document).count(QLatin1String("<br>")) + 1 : 0;
    }
    default:
        return QAbstractProxyModel::data(index, role);
    }
}

QString SearchFilter::formatSearchResult(const Document::Pointer &document) const
{
    static const QString fieldColor = QStringLiteral("#888888");
    // The second argument puts a literal "%1" where "%2" stood. The finished prefix thus has its
    // colour filled in and one place left for the caption of each field.
    static const QString fieldPrefix = QStringLiteral("<br><font color=\"%1\">%2: </font>")
                                               .arg(fieldColor, QStringLiteral("%1"));

    QString html = QStringLiteral("<html>") + formatBasicDocumentString(document);
    const QString uuid = document->fieldValue<QString>(DocumentEnums::UuidField);
    // Excerpts and snippets are HTML from the index: their text is escaped
    // there and only the highlighting is markup.
    const SearchResult &excerpts = m_shownSnippets.contains(uuid) ? m_shownSnippets : m_result;
    for (const SearchResult::FieldMatch &match : chooseSnippetFields(excerpts.fieldMatches(uuid))) {
        if (match.text.isEmpty())
            continue;
        // The excerpt is appended and not filled in by arg(), so a percent sign in it is left as
        // it is.
        html += fieldPrefix.arg(FieldDescriptor(match.field, document->type()).fieldCaption())
                + match.text;
    }
    const QString snippet = excerpts.fullTextSnippet(uuid);
    if (!snippet.isEmpty())
        html += QStringLiteral("<br><font color=\"#333333\">%1</font>").arg(snippet);
    return html + QStringLiteral("</html>");
}

QString SearchFilter::formatBasicDocumentString(const Document::Pointer &document)
{
    static const QString metadataColor = QStringLiteral("#005500");

    QString html = QStringLiteral("<b>%1</b><br>")
                           .arg(document->fieldValue<QString>(DocumentEnums::TitleField)
                                        .toHtmlEscaped());
    html += QStringLiteral("<font color=\"%1\">").arg(metadataColor);

    QString authors;
    const QList<QStringList> people
            = document->fieldValue<QList<QStringList>>(DocumentEnums::AuthorsField);
    for (int i = 0; i < people.size(); ++i) {
        // The first author is written with the full first name, the others with initials, which
        // leaves room for more of them within the 40 characters below.
        if (i == 0) {
            authors += NameParser::formatName(people.at(i), NameParser::FirstLastOutput);
        } else {
            authors += QLatin1String("; ")
                    + NameParser::formatName(people.at(i), NameParser::InitialsLastOutput);
        }
    }
    // Shortened before it is escaped: the other way round the cut could fall inside an entity such
    // as "&amp;" and the markup would count towards the length.
    html += StringUtils::elideText(authors, 40).toHtmlEscaped();
    // Remembers whether something stands before the next part, so that the dash comes only between
    // parts. A document without authors begins with its year: "2010 - Journal".
    bool written = !people.isEmpty();

    const int year = document->fieldValue<int>(DocumentEnums::YearField);
    // A year of 0 stands for none.
    if (year != 0) {
        if (written)
            html += QLatin1String(" - ");
        html += QString::number(year);
        written = true;
    }
    const QString publication = document->fieldValue<QString>(DocumentEnums::PublicationField);
    if (!publication.isEmpty()) {
        if (written)
            html += QLatin1String(" - ");
        html += StringUtils::elideText(publication, 60).toHtmlEscaped();
    }
    return html + QLatin1String("</font>");
}

bool snippetFieldLessThan(const SearchResult::FieldMatch &a, const SearchResult::FieldMatch &b)
{
    static const QList<DocumentEnums::Field> preferred
            = {DocumentEnums::AbstractField, DocumentEnums::TagsField,
               DocumentEnums::KeywordsField, DocumentEnums::NoteField,
               DocumentEnums::AuthorsField,  DocumentEnums::PublicationField};
    // The six listed fields rank 0 to 5 in the order given. Any other field gets 6, the size of
    // the list, and so comes after them all.
    const auto rank = [](DocumentEnums::Field field) {
        const int position = preferred.indexOf(field);
        return position < 0 ? preferred.size() : position;
    };
    return rank(a.field) < rank(b.field);
}

QList<SearchResult::FieldMatch> chooseSnippetFields(const QList<SearchResult::FieldMatch> &matches)
{
    QList<SearchResult::FieldMatch> chosen;
    for (const SearchResult::FieldMatch &match : matches) {
        // The basic string shows these already.
        if (match.field != DocumentEnums::TitleField && match.field != DocumentEnums::YearField)
            chosen.append(match);
    }
    // Matches in Title, Note, Abstract and Keywords lose the title above and are ordered Abstract,
    // Keywords, Note. The first two are returned, which keeps a row's height small; fewer matches
    // are returned as they are.
    std::sort(chosen.begin(), chosen.end(), snippetFieldLessThan);
    return chosen.mid(0, 2);
}

#include "moc_SearchFilter.cpp"
