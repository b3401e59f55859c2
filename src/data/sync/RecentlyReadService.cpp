/*
 * Merges two lists of reading positions into one with a single position per file, newest first. A
 * hash finds the position kept so far for a file, and a separate vector remembers the order in
 * which files first appeared, as the hash has none.
 */
#include "data/sync/RecentlyReadService.h"

#include <QHash>

#include <algorithm>

QVector<PdfViewState> RecentlyReadService::mergeActivities(const QVector<PdfViewState> &local,
                                                           const QVector<PdfViewState> &server)
{
    QHash<DocumentFile::Id, PdfViewState> kept;
    QVector<DocumentFile::Id> order;
    // Local positions come first, so on equal timestamps the local one stays, with its status and
    // id.
    const QVector<PdfViewState> all = local + server;
    for (const PdfViewState &state : all) {
        auto found = kept.find(state.fileId());
        if (found == kept.end()) {
            kept.insert(state.fileId(), state);
            order.append(state.fileId());
            continue;
        }
        const PdfViewState &older = found.value();
        if (older.timestamp() >= state.timestamp())
            continue;
        // Starts from the newer state, so its timestamp, id and status win. Example: the older one
        // is at page 3, x 40, y 100, zoom 1.5, and the newer at page 3, y 300; the result is page
        // 3, x 40, y 300, zoom 1.5. On another page the newer state is taken whole.
        PdfViewState merged = state;
        // The server keeps only the page and the vertical position: on the
        // same page the rest of the older position still holds.
        if (older.position().pageNumber() == state.position().pageNumber()) {
            merged.setPosition(
                    PdfPoint(state.position().pageNumber(),
                             QPointF(older.position().point().x(), state.position().point().y())));
            if (older.zoomMode().hasValue())
                merged.setZoomMode(older.zoomMode());
            if (older.zoomFactor().hasValue())
                merged.setZoomFactor(older.zoomFactor());
            if (older.rotation().hasValue())
                merged.setRotation(older.rotation());
        }
        found.value() = merged;
    }

    QVector<PdfViewState> merged;
    merged.reserve(order.size());
    for (const DocumentFile::Id &id : qAsConst(order))
        merged.append(kept.value(id));
    // Stable, so files with equal timestamps keep the order of their first appearance.
    std::stable_sort(merged.begin(), merged.end(),
                     [](const PdfViewState &a, const PdfViewState &b) {
                         return a.timestamp() > b.timestamp();
                     });
    return merged;
}

#include "moc_RecentlyReadService.cpp"
