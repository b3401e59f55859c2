#pragma once

#include <QObject>
#include <QVector>

#include "data/DocumentFile.h"
#include "localData/PdfViewState.h"
#include "remote/ApiError.h"
#include "shared/utils/Option.h"

// The user's latest reading positions in PDF files, one per attached file,
// newest first; kept in step with the web service by its implementation.
class RecentlyReadService : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    // The position just read in the viewer; it goes first in the list.
    virtual void record(const PdfViewState &state) = 0;
    virtual QVector<PdfViewState> recentActivities() const = 0;
    // The first position of the list in that file, else nothing.
    virtual Option<PdfViewState> findByFileId(const DocumentFile::Id &id) const = 0;

    // One position per file, the newer one of a file winning; a newer
    // position on the same page keeps the older one's horizontal position
    // and zoom, which the server does not store. Newest first.
    static QVector<PdfViewState> mergeActivities(const QVector<PdfViewState> &local,
                                                 const QVector<PdfViewState> &server);

public slots:
    // Sends what is pending and fetches the server's list.
    virtual void sync() = 0;

signals:
    void updated();
    void updateError(ApiError error);
    void clientUpdatesSent();
    void clientUpdateError(ApiError error);
};
