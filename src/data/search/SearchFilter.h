#pragma once

#include <QAbstractProxyModel>
#include <QDateTime>
#include <QList>
#include <QPersistentModelIndex>
#include <QString>
#include <QStringList>
#include <QVector>

#include "data/Document.h"
#include "data/search/SearchEngine.h"
#include "data/search/SearchJob.h"
#include "data/search/SearchParameters.h"
#include "data/search/SearchResult.h"
#include "shared/eventloop/MetaObjectConnectionList.h"

// Narrows a list of documents to those a search finds and orders them by
// relevance: each new filter text runs one search job on the engine, whose
// results re-filter the rows. Also gives the search-result column its HTML.
//
// The rows a search lets through come from a filtering stage that keeps the
// source order; this model shows them in sort order through a permutation of
// the stage's rows, built at each sort from ranks worked out once per row, and
// kept in order as rows come, go and change.
class SearchFilter : public QAbstractProxyModel
{
    Q_OBJECT

public:
    // The column of the documents model that shows search results.
    static const int SearchResultColumn = DocumentEnums::SearchResultField;

    explicit SearchFilter(QObject *parent = nullptr);
    ~SearchFilter() override;

    // Set before the first text is given.
    void setSearchEngine(SearchEngine *engine) { m_searchEngine = engine; }
    SearchEngine *searchEngine() const { return m_searchEngine; }
    // Take effect with the next search.
    void setSearchFlags(SearchEngine::SearchFlags flags) { m_searchFlags = flags; }
    SearchEngine::SearchFlags searchFlags() const { return m_searchFlags; }
    // On (the default), the excerpts of a row are made when it is shown;
    // off, the search makes them for every hit before its first result.
    void setSnippetsOnDemand(bool onDemand) { m_snippetsOnDemand = onDemand; }
    // The row shows its title but its excerpts are still being made.
    bool snippetsPending(const QModelIndex &index) const;

    void cancelSearch();
    QString searchText() const { return m_searchText; }
    // The search text with the result's spelling suggestions applied; null
    // when there are none.
    QString alternativeSearchText() const;
    QList<SearchParameters> searchParameters() const { return m_searchParameters; }
    // The parser's verdict on the last text (0: no error; 2: a term is too short).
    int errorType() const { return m_errorType; }
    QString tokenError() const { return m_tokenError; }
    QString errorText() const { return m_result.errorText(); }
    bool couldParseQuery() const;
    // Also true while a filter reached through the sort filters searches.
    bool searchInProgress() const;

    // A disabled filter lets every row through.
    void setEnabled(bool enabled);
    bool isEnabled() const { return m_enabled; }
    // What a blank text lets through; takes effect with the next filtering.
    void setEmptyQueryAcceptsAllDocuments(bool accepts)
    {
        m_emptyQueryAcceptsAllDocuments = accepts;
    }
    // Rows the sort filter accepts go before those it does not.
    void setSortFilter(SearchFilter *filter);

    QString formatSearchResult(const Document::Pointer &document) const;
    // Title, authors, year and publication, field values escaped.
    static QString formatBasicDocumentString(const Document::Pointer &document);

    // Sorting settings, as a sort and filter proxy has them.
    int sortColumn() const { return m_sortColumn; }
    Qt::SortOrder sortOrder() const { return m_sortOrder; }
    int sortRole() const;
    void setSortRole(int role);
    Qt::CaseSensitivity sortCaseSensitivity() const;
    void setSortCaseSensitivity(Qt::CaseSensitivity sensitivity);
    bool isSortLocaleAware() const;
    void setSortLocaleAware(bool on);
    // On (the default), rows that come or change take their sorted place.
    bool dynamicSortFilter() const;
    void setDynamicSortFilter(bool enable);

    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    QModelIndex index(int row, int column,
                      const QModelIndex &parent = QModelIndex()) const override;
    QModelIndex parent(const QModelIndex &child) const override;
    QModelIndex sibling(int row, int column, const QModelIndex &idx) const override;
    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    bool hasChildren(const QModelIndex &parent = QModelIndex()) const override;
    QModelIndex mapToSource(const QModelIndex &proxyIndex) const override;
    QModelIndex mapFromSource(const QModelIndex &sourceIndex) const override;
    // Reads each row's sort value once for the whole sort.
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;
    void setSourceModel(QAbstractItemModel *model) override;

public slots:
    // Filters and sorts every row again.
    void invalidate();
    // Starts a search for a new text; an unchanged text does nothing.
    void setFilterFixedString(const QString &text);
    void searchCompleted();
    void sortFilterSearchCompleted();
    // Results from any job but that of the current search are ignored.
    void searchResultReady(const SearchResult &result);
    void snippetsReady(const SearchResult &snippets);

signals:
    // The accepted rows or their order may have changed.
    void updated();
    // A job of this filter finished, the current one or an older one.
    void searchFinished();

protected:
    virtual bool filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const;
    // Compares two source rows in the sort column.
    virtual bool lessThan(const QModelIndex &left, const QModelIndex &right) const;
    // Asks every row the filter again, leaving the order of the rows kept.
    void invalidateFilter();

private:
    class Stage;
    friend class Stage;

    // The document uuid of a source row, read once while the rows stay.
    struct RowKey
    {
        bool known = false;
        bool hasDocument = false;
        QString uuid;
    };

    // What filtering and sorting read of a source row.
    struct RowInfo
    {
        bool known = false;
        bool hasDocument = false;
        bool contained = false;
        bool sortAccepted = false;
        int score = -1;
    };

    // A row's sort value as a plain sort compares it, read once per sort.
    struct SortKey
    {
        enum Kind : quint8 { Unknown, Empty, Number, DateTime, Text, Other };
        Kind kind = Unknown;
        int column = -1;
        int number = 0;
        QDateTime dateTime;
        QString text;
    };

    bool hasRunningJob() const { return bool(m_currentJob); }
    bool sortFilterSearching() const;
    // Filters and sorts again at once, reading each row's document once
    // rather than at every comparison.
    void refilter();
    RowInfo rowInfo(int sourceRow) const;
    // While on, comparisons read the row caches instead of the source; a
    // sort by column then compares row ranks worked out here beforehand.
    void beginCachedComparisons(int column = -1, Qt::SortOrder order = Qt::AscendingOrder);
    void endCachedComparisons();
    // Places every source row in the order the comparisons below give,
    // sorting each row's value once; false where only pairwise comparison
    // gives that order (values of mixed kinds, rows without documents).
    bool rankRows(int column, Qt::SortOrder order);
    // Each source row's class: rows of one class tie, a lower class goes
    // first; false where no such classes can be given.
    bool valueClasses(int column, const QVector<int> &rows, QVector<int> &classes) const;
    bool scoreClasses(const QVector<int> &rows, QVector<int> &classes) const;
    // Texts compared by collation keys, each made once, where their order
    // agrees with the locale-aware comparison; false where it does not.
    bool textClassesByCollationKeys(const QVector<int> &rows, QVector<int> &classes) const;
    const SortKey &sortKey(const QModelIndex &sourceIndex) const;
    const SortKey &storeSortKey(int row, int column, const QVariant &value) const;
    // The sort values of these source rows, read at once where the models
    // below allow.
    QVector<QVariant> sourceSortValues(const QVector<int> &rows, int column) const;
    static SortKey::Kind sortKeyKind(const QVariant &value);
    bool plainLessThan(const QModelIndex &left, const QModelIndex &right) const;
    // Equal rows in their source order, whichever way the sort runs.
    bool inSourceOrder(const QModelIndex &left, const QModelIndex &right) const;
    bool baseLessThanOrSourceOrder(const QModelIndex &left, const QModelIndex &right) const;
    void forgetSourceRows()
    {
        m_rowKeys.clear();
        m_valueClasses.rows.clear();
        forgetResultRows();
    }
    // The rows' places in the search result, kept from sort to sort while
    // the result and the rows stay.
    void forgetResultRows()
    {
        m_rowCache.clear();
        m_scoreClasses.clear();
    }
    // Drops the references from a queued call, after the caller's work.
    void releaseLater(SearchJob::Pointer currentJob, SearchJob::Pointer resultJob,
                      SearchResult result);
    bool snippetsPending(const QString &uuid) const;
    void askForSnippets(const Document::Pointer &document) const;
    void sendSnippetRequests();

    // The source row of a stage row.
    int stageSourceRow(int stageRow) const;
    const QVector<int> &stageSourceRows() const;
    QModelIndex stageRowSourceIndex(int stageRow) const;
    // Whether the stage row goes before the other in the current sort.
    bool stageRowLessThan(int left, int right) const;
    bool sortsOnChange() const { return m_sortColumn >= 0 && dynamicSortFilter(); }
    // The stage's rows in the current sort, from the previous order where
    // only pairwise comparison gives it.
    QVector<int> sortedStageRows(const QVector<int> &previous);
    QVector<int> stageRowsByRank() const;
    void setOrder(QVector<int> order);
    // Changes the order as a layout change, persistent indexes following.
    void changeOrder(QVector<int> order);
    // The proxy rows of these stage rows, in order.
    QVector<int> proxyRows(int firstStageRow, int lastStageRow) const;
    void stageAboutToBeReset();
    void stageReset();
    void stageLayoutAboutToBeChanged();
    void stageLayoutChanged();
    void stageRowsInserted(const QModelIndex &parent, int first, int last);
    void stageRowsAboutToBeRemoved(const QModelIndex &parent, int first, int last);
    void stageRowsRemoved(const QModelIndex &parent, int first, int last);
    void stageDataChanged(const QModelIndex &topLeft, const QModelIndex &bottomRight,
                          const QVector<int> &roles);
    void stageHeaderDataChanged(Qt::Orientation orientation, int first, int last);

    SearchEngine *m_searchEngine = nullptr;
    SearchJob::Pointer m_currentJob;
    // The job whose result the rows show; it makes their excerpts.
    SearchJob::Pointer m_resultJob;
    QString m_searchText;
    SearchEngine::SearchFlags m_searchFlags = SearchEngine::SearchFlags(0x3F);
    QList<SearchParameters> m_searchParameters;
    SearchResult m_result;
    // The excerpts made for the rows shown, by the job of the result.
    SearchResult m_shownSnippets;
    int m_errorType = 0;
    QString m_tokenError;
    SearchFilter *m_sortFilter = nullptr;
    bool m_emptyQueryAcceptsAllDocuments = true;
    bool m_enabled = true;
    bool m_snippetsOnDemand = true;
    mutable QStringList m_snippetRequests;
    mutable bool m_snippetRequestQueued = false;
    bool m_rowCacheActive = false;
    mutable QVector<RowInfo> m_rowCache;
    mutable QVector<RowKey> m_rowKeys;
    mutable QVector<SortKey> m_sortKeys;
    // The value classes of the last sort by value, kept while the source
    // rows and the sort settings stay, so that sorting again (the other
    // way, or back to a column) reads no value.
    struct ValueClasses
    {
        int column = -1;
        int role = -1;
        bool localeAware = false;
        Qt::CaseSensitivity caseSensitivity = Qt::CaseSensitive;
        QVector<int> rows; // -1 for a row not placed
    };
    ValueClasses m_valueClasses;
    // The score classes of the last sort by relevance; -1 for a row not
    // placed. Kept as the row caches are.
    QVector<int> m_scoreClasses;
    // Source row to its place in the order of the running sort; empty when
    // the comparisons are pairwise.
    QVector<int> m_sortRanks;
    int m_rankedColumn = -1;
    MetaObjectConnectionList m_sourceConnections;

    Stage *m_stage = nullptr;
    int m_sortColumn = -1;
    Qt::SortOrder m_sortOrder = Qt::AscendingOrder;
    // Proxy row to stage row, and back.
    QVector<int> m_proxyToStage;
    QVector<int> m_stageToProxy;
    // Stage row to source row, made when first asked after a change.
    mutable QVector<int> m_stageSourceRows;
    // The persistent indexes across a change of the stage's layout.
    QList<QPair<QModelIndex, QPersistentModelIndex>> m_savedIndexes;
    bool m_settingSource = false;
};

// Abstract first, then tags, keywords, notes, authors and publication.
bool snippetFieldLessThan(const SearchResult::FieldMatch &a, const SearchResult::FieldMatch &b);
// The two matches best worth showing under the basic string, title and
// year left out.
QList<SearchResult::FieldMatch> chooseSnippetFields(const QList<SearchResult::FieldMatch> &matches);
