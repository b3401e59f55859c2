/*
 * Specialises CustomDocumentsViewPresenter for catalog hits that arrive asynchronously through
 * searchResult() or searchFailed(). The base class decides when the view opens and closes and
 * calls back through the four protected overrides.
 */
#pragma once

#include <QHash>
#include <QList>
#include <QPointer>
#include <QSet>
#include <QUrl>

#include "data/CanonicalDocument.h"
#include "openapi/OApiPlainDocumentList.h"
#include "remote/ApiError.h"
#include "remote/ApiRequest.h"
#include "ui/lists/CustomDocumentsViewPresenter.h"

class CatalogLinkBadge;
class CatalogSearchGroup;
class EventLog;
class OApiRequestSearchcatalog;
class QFrame;
class SearchField;
class SpecialActionRowDelegate;

// The catalog search: the search field's text becomes a catalog request
// whose hits fill a list of their own, page by page. A special last row
// loads the next page or says that nothing was found.
class CatalogSearchViewPresenter : public CustomDocumentsViewPresenter
{
    Q_OBJECT

public:
    enum { PageSize = 25 };

    CatalogSearchViewPresenter(CustomDocumentsViewPresenter::Data data, QFrame *frame,
                               SearchField *searchField, QObject *parent = nullptr);
    ~CatalogSearchViewPresenter() override;

    CatalogSearchGroup *catalogSearchGroup() const { return m_catalogSearchGroup; }
    void clear();
    QString statusMessage();
    void setEventLog(EventLog *eventLog);

protected slots:
    // Reached from setDocumentsSelected() while the view is active, after the action panel is
    // filled, and also with an empty selection.
    void onDocumentsSelected(const QList<Document::Pointer> &selected) override;
    // The filter is the whole library for the Panel and Action methods, but the drop target for
    // Drag.
    void onDocumentsAddedToLibrary(const QHash<Document::Pointer, Document::Pointer> &sourceToDestMap,
                                   Filter *filter, AddedMethod method) override;
    void open() override;
    // filterSelected() calls this for every selection other than the own group, so it also runs
    // when the view is not open.
    void close(Filter *filter) override;

private slots:
    void searchTextChanged(QString text);
    void addSearchField();
    void onSelectionChanged();
    void searchResult(OApiPlainDocumentList result, ApiRequest::ReplyHeaders replyHeaders);
    void searchFailed(ApiError apiError);

private:
    void recordExaminedResults();
    void startSearchRequest(const QString &query);
    // Overload resolution tells the two apart: a QString goes to the query version, so an address
    // has to be passed as a QUrl.
    void startSearchRequest(const QUrl &url);
    void showResultsPage();
    void showDocumentsList(bool show);
    void getMoreResults();
    void resort();
    void setGetMoreResultsEntryEnabled(bool enabled, bool hasResults);
    void updateDocumentsAddedStatus();

    QFrame *m_frame;
    SearchField *m_searchField;
    QString m_query;
    Document::Pointer m_fakeDocument;
    int m_totalResults = 0;
    QUrl m_nextUrl;
    SpecialActionRowDelegate *m_specialActionDelegate;
    OApiRequestSearchcatalog *m_request;
    bool m_loadingMoreResults = false;
    // Not owned; the QPointer turns null when the log is destroyed.
    QPointer<EventLog> m_eventLog;
    // Being sets, these count an index once however often it is inserted.
    QSet<int> m_selectedIndexes;
    QSet<int> m_addedIndexes;
    QList<Document::Pointer> m_documents;
    QHash<Document::Pointer, CanonicalDocument> m_canonicalDocuments;
    int m_resultIndex = 0;
    CatalogSearchGroup *m_catalogSearchGroup = nullptr;
};
