/*
 * Turns the calls of the repository interface into web requests and their answers into its
 * signals. An update check is split into batches kept under a number in m_updateChecks; each
 * answer or failure passes through endUpdateCheck(), which sends the next batch or closes the
 * check. All checks share m_checkedVersions, the installed times to compare with. Of searches only
 * one is outstanding, and a new one abandons it. Style texts are fetched independently of both.
 */
#include "citationFormat/OpenApiStyleRepositoryClient.h"

#include "libCorvanta/StringUtils.h"
#include "openapi/OApiStylesFilterResult.h"
#include "openapi/OApiStylesSearchResult.h"
#include "remote/ApiError.h"
#include "remote/OApiRequestStyles.h"
#include "remote/OpenApiFetchFile.h"

OpenApiStyleRepositoryClient::OpenApiStyleRepositoryClient(QObject *parent)
    : StyleRepositoryClient(parent)
{ }

void OpenApiStyleRepositoryClient::checkForUpdates(
        const QList<StyleRepositoryClient::StyleVersion> &styles)
{
    // The ids travel in the query of a GET: all the installed styles in one
    // would make an address far longer than servers take, so they go in
    // batches whose query stays short. The batches go one after another:
    // sent at once, a hundred of them would hold every connection the
    // other requests to the service need until all were answered.
    const int longestFilter = 1500;
    QList<QStringList> batches;
    QStringList batch;
    int length = 0;
    for (const StyleVersion &style : styles) {
        // The installed time is kept by id, because the answer carries only the remote time.
        m_checkedVersions.insert(style.id, style.updated);
        // Encoded, with the comma that separates it.
        const int size = StringUtils::toPercentEncoding(style.id).size() + 3;
        // With ids that each count 43 characters, 34 of them make 1462; the next would reach 1505,
        // so it opens a new batch. A single id beyond the limit still goes out, alone, since an
        // empty batch is never closed.
        if (!batch.isEmpty() && length + size > longestFilter) {
            batches.append(batch);
            batch.clear();
            length = 0;
        }
        batch.append(style.id);
        length += size;
    }
    // Without any styles one empty batch remains, so takeFirst() below has an element and the
    // caller still gets an answer.
    if (!batch.isEmpty() || batches.isEmpty())
        batches.append(batch);

    // Each check has its own number, so a second one started meanwhile collects its results
    // separately.
    const int check = ++m_lastUpdateCheck;
    UpdateCheck &state = m_updateChecks[check];
    for (const QStringList &ids : qAsConst(batches))
        state.unsentFilters.append(ids.join(QLatin1Char(',')));
    // Only the first batch leaves here; endUpdateCheck() sends the others as answers come in.
    sendUpdateCheck(check, state.unsentFilters.takeFirst());
}

void OpenApiStyleRepositoryClient::sendUpdateCheck(int check, const QString &filter)
{
    // The request has no parent and is freed by its own finished signal.
    auto *request = new OApiRequestStyles(nullptr);
    connect(request, &ApiRequest::finished, request, &QObject::deleteLater, Qt::QueuedConnection);
    // Having this object as context drops the lambda if the client is destroyed before the answer.
    connect(
            request, &OApiRequestStyles::filterResult, this,
            [this, check](const OApiStylesFilterResult &result) {
                answerUpdateCheck(check, result);
            },
            Qt::QueuedConnection);
    connect(
            request, &OApiRequestStyles::filterFailed, this,
            [this, check](const ApiError &error) { failUpdateCheck(check, error); },
            Qt::QueuedConnection);
    request->filter(filter);
}

void OpenApiStyleRepositoryClient::answerUpdateCheck(int check,
                                                       const OApiStylesFilterResult &result)
{
    QStringList &updated = m_updateChecks[check].updated;
    for (const OApiStyle &style : result.csls()) {
        const auto checked = m_checkedVersions.constFind(style.id());
        // The answer may name an id that was not asked for or that another check has already
        // handled.
        if (checked == m_checkedVersions.constEnd())
            continue;
        // An installed time of 10:00 against a remote 10:05 counts as an update; equal times do
        // not.
        const QDateTime remote = QDateTime::fromString(style.updated(), Qt::ISODate);
        // A remote time that cannot be read tells of no newer version; an
        // installed copy without a time is older than any known one.
        if (remote.isValid() && (!checked.value().isValid() || checked.value() < remote))
            updated.append(style.id());
        // Told once: a check still waiting hears of it no more.
        m_checkedVersions.erase(checked);
    }
    endUpdateCheck(check);
}

void OpenApiStyleRepositoryClient::failUpdateCheck(int check, const ApiError &error)
{
    UpdateCheck &state = m_updateChecks[check];
    if (!state.failed)
        emit updateCheckFailed(tr("Checking for style updates failed: %1").arg(error.toString()));
    // Must be set before endUpdateCheck(), which then gives up the unsent batches and emits no
    // success.
    state.failed = true;
    endUpdateCheck(check);
}

void OpenApiStyleRepositoryClient::endUpdateCheck(int check)
{
    UpdateCheck &state = m_updateChecks[check];
    if (!state.failed && !state.unsentFilters.isEmpty()) {
        sendUpdateCheck(check, state.unsentFilters.takeFirst());
        return;
    }
    // The entry is taken out before the signal goes out, so a slot that starts a new check at once
    // meets no leftovers. The shared times are cleared only when no other check still needs them.
    const UpdateCheck ended = m_updateChecks.take(check);
    if (m_updateChecks.isEmpty())
        m_checkedVersions.clear();
    if (!ended.failed)
        emit updateCheckSuccess(ended.updated);
}

void OpenApiStyleRepositoryClient::fetchStyle(const QString &id)
{
    const QString encoded = StringUtils::toPercentEncoding(id);
    // An empty id would leave the path "/styles/" without naming a style, so it fails here without
    // a request. The failure signal is then emitted before fetchStyle() returns.
    if (encoded.isEmpty()) {
        ApiError error;
        error.setErrorMessage(
                QStringLiteral("Invalid usage of API to fetch a style: styleId is mandatory"));
        oapiFetchFailed(id, error);
        return;
    }
    auto *request = new OpenApiFetchFile(nullptr);
    // As a child of the client, an unfinished fetch is destroyed together with it.
    request->setParent(this);
    connect(request, &ApiRequest::finished, request, &QObject::deleteLater, Qt::QueuedConnection);
    connect(
            request, &OpenApiFetchFile::downloadFinished, this,
            [this](const QString &url, const QByteArray &content) {
                oapiFetchFinished(url, content);
            },
            Qt::QueuedConnection);
    connect(request, &OpenApiFetchFile::downloadFailed, this,
            &OpenApiStyleRepositoryClient::oapiFetchFailed, Qt::QueuedConnection);
    request->fetchPath(QStringLiteral("/styles/%1").arg(encoded));
}

void OpenApiStyleRepositoryClient::oapiFetchFinished(const QString &, const QByteArray &content)
{
    emit fetchedStyle(content);
}

void OpenApiStyleRepositoryClient::oapiFetchFailed(const QString &, const ApiError &error)
{
    emit fetchFailed(tr("Fetching style failed: %1").arg(error.toString()));
}

void OpenApiStyleRepositoryClient::searchStyles(const QString &query, int offset, int limit)
{
    // The QPointer turns null by itself once the request is deleted, so this never touches a dead
    // one.
    if (m_searchRequest) {
        emit searchCanceled();
        // A call the request has not started yet may still answer: the
        // abandoned search is not heard any more.
        disconnect(m_searchRequest, nullptr, this, nullptr);
        // Only connections to this object were cut; the one that deletes the request has the
        // request itself as receiver and stays.
        m_searchRequest->cancel();
        m_searchRequest = nullptr;
    }
    // An empty query thus serves to cancel the running search without starting another.
    if (query.isEmpty())
        return;

    auto *request = new OApiRequestStyles(nullptr);
    connect(request, &ApiRequest::finished, request, &QObject::deleteLater, Qt::QueuedConnection);
    connect(request, &OApiRequestStyles::searchResult, this,
            &OpenApiStyleRepositoryClient::oapiSearchFinished, Qt::QueuedConnection);
    connect(request, &OApiRequestStyles::searchFailed, this,
            &OpenApiStyleRepositoryClient::oapiSearchFailed, Qt::QueuedConnection);
    m_searchRequest = request;
    request->search(query, Option<qint32>(offset), Option<qint32>(limit));
}

void OpenApiStyleRepositoryClient::oapiSearchFinished(const OApiStylesSearchResult &result)
{
    // Only the outstanding request may clear the pointer; a late answer from another one must not
    // make a newer search impossible to cancel.
    if (m_searchRequest && sender() == m_searchRequest)
        m_searchRequest = nullptr;
    SearchResults results;
    results.offset = result.offset();
    results.total = result.total();
    // The query travels with the page so that a receiver can tell a further page from a new
    // search.
    results.query = result.query();
    for (const OApiStyle &style : result.csls())
        results.styles.append(
                CslStyleMetadata(style.id(), style.title(), style.description(), style.authors(),
                                 QDateTime::fromString(style.updated(), Qt::ISODate)));
    emit searchSuccess(results);
}

void OpenApiStyleRepositoryClient::oapiSearchFailed(const ApiError &error)
{
    if (m_searchRequest && sender() == m_searchRequest)
        m_searchRequest = nullptr;
    emit searchFailed(tr("Style search failed: %1").arg(error.toString()));
}

#include "moc_OpenApiStyleRepositoryClient.cpp"
