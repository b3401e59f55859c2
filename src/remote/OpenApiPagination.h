#pragma once

#include <QVector>

#include <functional>

// Marker paging of a web API listing: an empty page ends the listing, any
// other page hands its last record on, whose id starts the next request.
template<typename T>
class OpenApiPagination
{
public:
    using NextPageCallback = std::function<void(const T &last)>;
    using EndCallback = std::function<void()>;

    OpenApiPagination(NextPageCallback nextPage, EndCallback end)
        : m_nextPage(std::move(nextPage))
        , m_end(std::move(end))
    { }

    void receivedPage(const QVector<T> &page)
    {
        if (page.isEmpty())
            m_end();
        else
            m_nextPage(T(page.last()));
    }

private:
    NextPageCallback m_nextPage;
    EndCallback m_end;
};
