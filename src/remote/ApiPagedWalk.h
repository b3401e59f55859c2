#pragma once

#include <QList>
#include <QString>

#include <functional>

// The page step shared by the walkers of marker-paged listings: hands the
// records over per page or collects them until the empty last page, and
// asks for the next page with the last record's id as the marker. Stops as
// soon as the walk is canceled (canceled is read live, callbacks may set it).
// The callbacks are taken by value: one of them may start a new walk, which
// replaces the walker's own copies.
namespace ApiPagedWalk {

enum Mode { PerPage = 0, AtEnd = 1 };

template<typename Record, typename Page>
void processPage(const Page &page, int mode, QList<Record> &collected, const bool &canceled,
                 std::function<void(const Record &)> onRecord,
                 std::function<void(const QString &)> requestNextPage,
                 std::function<void()> onFinished)
{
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
