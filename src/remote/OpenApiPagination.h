#pragma once

#include <QVector>

#include <functional>

#include "remote/ApiPagedWalk.h"

// Marker paging of a web API listing: an empty page ends the listing, any
// other page hands its last record on, whose id starts the next request. A
// page the listing gave before ends it with the failure callback.
template<typename T>
class OpenApiPagination
{
public:
    using NextPageCallback = std::function<void(const T &last)>;
    using EndCallback = std::function<void()>;
    using FailureCallback = std::function<void(const ApiError &error)>;

    OpenApiPagination(NextPageCallback nextPage, EndCallback end, FailureCallback failed)
        : m_nextPage(std::move(nextPage))
        , m_end(std::move(end))
        , m_failed(std::move(failed))
    { }

    void receivedPage(const QVector<T> &page)
    {
        if (page.isEmpty())
            m_end();
        else if (m_seen.repeats(page.last().id()))
            m_failed(ApiPagedWalk::SeenMarkers::repeatedPageError());
        else
            m_nextPage(T(page.last()));
    }

private:
    NextPageCallback m_nextPage;
    EndCallback m_end;
    FailureCallback m_failed;
    ApiPagedWalk::SeenMarkers m_seen;
};
