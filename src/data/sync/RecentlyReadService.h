#pragma once

#include <QObject>
#include <QVector>

#include "data/DocumentFile.h"
#include "localData/PdfViewState.h"
#include "shared/utils/Option.h"

// The user's latest reading positions in PDF files, one per attached file,
// newest first; kept in step with the web service by its implementation.
class RecentlyReadService : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    virtual QVector<PdfViewState> recentActivities() const = 0;
    // The first position of the list in that file, else nothing.
    virtual Option<PdfViewState> findByFileId(const DocumentFile::Id &id) const = 0;

signals:
    void updated();
};
