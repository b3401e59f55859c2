#pragma once

#include <QMetaObject>
#include <QNetworkAccessManager>
#include <QSet>
#include <QSharedPointer>
#include <QString>
#include <QUrl>

#include <memory>
#include <utility>

#include "network/CallDetails.h"
#include "remote/ApiRequest.h"
#include "remote/PageNotifier.h"

// What following the "Link" header of a Zotero listing takes, apart from the
// request and list types.
namespace ZoteroApiPaging {

// The https address of the next page; empty when the page is the last.
QUrl nextPageUrl(const ApiRequest::ReplyHeaders &headers);
// "Total-Results" of a page; 0 when missing or not a positive number.
int totalResults(const ApiRequest::ReplyHeaders &headers);
// The first call's attributes with the next address's query items put over
// its parameters: a name the address gives replaces the first call's value
// or is added; the others stay.
CallDetails::Attributes nextPageAttributes(const CallDetails::Attributes &first, const QUrl &next);
// The path of the next address; its host and scheme are never used, so the
// API key only ever goes to the configured API host.
QString nextPagePath(const QUrl &next);
// The next address as the page it names: its path and its query items in
// order of name, so that the same page named twice is recognised.
QString pageIdentity(const QUrl &next);
// Why the listing must stop before asking for the next page, or an empty
// text: the next page is one read already, or more pages were read than
// the announced total allows at the first page's size, plus one for a
// library that grew meanwhile. A listing without a total is only checked
// for repeats.
QString refusedNextPage(bool alreadyRead, int pagesRead, int total, int firstPageSize);
// Why a listing stopped at its page number page, which held only objects of
// the pages before.
QString repeatedPageText(int page);

} // namespace ZoteroApiPaging

// Collects every page of a Zotero listing: the owner asks for the first page
// through request(), the paginator asks for the pages the "Link" header
// names, reports progress after each page that has a successor and
// finished() after the last. Failures reach the owner through the request's
// own failure signal.
template<typename Request, typename List>
class ZoteroApiRequestPaginator
{
public:
    using ResultSignal = void (Request::*)(const List &, const ApiRequest::ReplyHeaders &);

    ZoteroApiRequestPaginator(QNetworkAccessManager *manager, ResultSignal resultSignal)
        : m_request(new Request(manager))
        , m_notifier(new PageNotifier)
    {
        m_connection = QObject::connect(
                m_request.get(), resultSignal, m_request.get(),
                [this](const List &page, const ApiRequest::ReplyHeaders &headers) {
                    pageReceived(page, headers);
                },
                Qt::DirectConnection);
    }

    ~ZoteroApiRequestPaginator() { QObject::disconnect(m_connection); }

    ZoteroApiRequestPaginator(const ZoteroApiRequestPaginator &) = delete;
    ZoteroApiRequestPaginator &operator=(const ZoteroApiRequestPaginator &) = delete;

    void pageReceived(const List &page, const ApiRequest::ReplyHeaders &headers)
    {
        if (m_pagesRead++ == 0)
            m_firstPageSize = page.size();
        // A page that brings no object the listing has not had is one sent
        // before under another address: asking on would never end.
        int fresh = 0;
        for (const auto &entry : page) {
            if (!m_keysSeen.contains(entry.key())) {
                m_keysSeen.insert(entry.key());
                ++fresh;
            }
        }
        if (!page.isEmpty() && fresh == 0) {
            m_notifier->emitFailed(ZoteroApiPaging::repeatedPageText(m_pagesRead));
            return;
        }
        m_results += page;
        const QUrl next = ZoteroApiPaging::nextPageUrl(headers);
        // A listing ends at its first empty page, whatever next page and
        // total that page names: no total is to be trusted for more.
        if (next.isEmpty() || page.isEmpty()) {
            m_notifier->emitFinished();
            return;
        }
        const int total = ZoteroApiPaging::totalResults(headers);
        if (m_pagesRead == 1)
            m_announcedTotal = total;
        const QString identity = ZoteroApiPaging::pageIdentity(next);
        const QString refusal = ZoteroApiPaging::refusedNextPage(
                m_pagesAsked.contains(identity), m_pagesRead, m_announcedTotal, m_firstPageSize);
        if (!refusal.isEmpty()) {
            m_notifier->emitFailed(refusal);
            return;
        }
        m_pagesAsked.insert(identity);
        m_notifier->emitPageProgress(m_results.size(), total);
        const CallDetails::Pointer first = m_request->originalCallDetails();
        if (!first)
            return;
        m_request->call(first->method, ZoteroApiPaging::nextPagePath(next),
                        ZoteroApiPaging::nextPageAttributes(first->attributes, next));
    }

    Request *request() const { return m_request.get(); }
    QSharedPointer<PageNotifier> notifier() const { return m_notifier; }
    const List &results() const { return m_results; }
    // The pages collected, handed over: they are released with the
    // caller's copy instead of living on until the next listing.
    List takeResults() { return std::exchange(m_results, List()); }

private:
    List m_results;
    // What the loop and length checks of the listing go by.
    QSet<QString> m_pagesAsked;
    QSet<QString> m_keysSeen;
    int m_pagesRead = 0;
    int m_firstPageSize = 0;
    int m_announcedTotal = 0;
    std::unique_ptr<Request> m_request;
    QSharedPointer<PageNotifier> m_notifier;
    QMetaObject::Connection m_connection;
};
