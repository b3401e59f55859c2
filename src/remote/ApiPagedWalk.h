#pragma once

#include <QCoreApplication>
#include <QList>
#include <QSet>
#include <QString>

#include <functional>

#include "remote/ApiError.h"

// The page step shared by the walkers of marker-paged listings: hands the
// records over per page or collects them until the empty last page, and
// asks for the next page with the last record's id as the marker. Stops as
// soon as the walk is canceled (canceled is read live, callbacks may set it),
// and fails on a page the walk was given before.
// The callbacks are taken by value: one of them may start a new walk, which
// replaces the walker's own copies.
namespace ApiPagedWalk {

enum Mode { PerPage = 0, AtEnd = 1 };

// The markers a walk has asked with. A service answering a page it gave
// before (its last record is one the walk asked after already) would keep
// the walk asking for ever; such a page ends the walk undelivered.
class SeenMarkers
{
public:
    void clear() { m_markers.clear(); }
    // True when the page's last id was a marker of this walk; otherwise it
    // is noted as the next one.
    bool repeats(const QString &lastId)
    {
        if (m_markers.contains(lastId))
            return true;
        m_markers.insert(lastId);
        return false;
    }

    static ApiError repeatedPageError()
    {
        return ApiError(ApiError::ServerError,
                        QCoreApplication::translate(
                                "ApiPagedWalk",
                                "The server sent a page of the list it had already sent; the "
                                "list was not read to its end"));
    }

private:
    QSet<QString> m_markers;
};

template<typename Record, typename Page>
void processPage(const Page &page, int mode, QList<Record> &collected, const bool &canceled,
                 SeenMarkers &seen, std::function<void(const Record &)> onRecord,
                 std::function<void(const QString &)> requestNextPage,
                 std::function<void()> onFinished, std::function<void(const ApiError &)> onError)
{
    if (!page.isEmpty() && seen.repeats(page.last().id())) {
        onError(SeenMarkers::repeatedPageError());
        return;
    }
    QString marker;
    if (mode == PerPage) {
        for (const Record &record : page) {
            if (canceled)
                return;
            marker = record.id();
            onRecord(record);
        }
        if (canceled)
            return;
        if (!page.isEmpty())
            requestNextPage(marker);
        else
            onFinished();
    } else if (mode == AtEnd) {
        for (const Record &record : page) {
            collected.append(record);
            marker = record.id();
        }
        if (!page.isEmpty()) {
            requestNextPage(marker);
            return;
        }
        // A copy: a callback may start a new walk, which empties the list.
        const QList<Record> all = collected;
        for (const Record &record : all) {
            if (canceled)
                return;
            onRecord(record);
        }
        if (!canceled)
            onFinished();
    }
}

} // namespace ApiPagedWalk
