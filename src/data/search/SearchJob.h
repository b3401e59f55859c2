#pragma once

#include <QExplicitlySharedDataPointer>
#include <QList>

#include "data/search/SearchParameters.h"
#include "data/search/SearchResult.h"
#include "shared/jobs/WorkerJob.h"

// One running search of the library: holds its query and the latest result,
// announces every new result with resultReady() and ends with finished().
// A canceled job announces nothing more.
class SearchJob : public WorkerJob
{
    Q_OBJECT

public:
    using Pointer = QExplicitlySharedDataPointer<SearchJob>;

    explicit SearchJob(const QList<SearchParameters> &query);
    ~SearchJob() override;

    QList<SearchParameters> query() const { return m_query; }
    SearchResult result() const { return m_result; }
    // Ignored once the job is canceled.
    void setResult(const SearchResult &result);

    // Asks for the excerpts of documents whose snippets are pending; they
    // come with snippetsReady(). A job that makes every excerpt at once has
    // none pending and does nothing.
    virtual void makeSnippets(const QStringList &uuids);

public slots:
    virtual void start() = 0;
    virtual void wait() = 0;

protected slots:
    virtual void cancelQuery() = 0;

signals:
    void resultReady(SearchResult result);
    // The excerpts asked for, one entry per document.
    void snippetsReady(SearchResult snippets);

private:
    const QList<SearchParameters> m_query;
    SearchResult m_result;
};

Q_DECLARE_METATYPE(SearchJob::Pointer)
