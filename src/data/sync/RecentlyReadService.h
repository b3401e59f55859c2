#pragma once

#include <QObject>
#include <QVector>

#include "localData/PdfViewState.h"

// The user's latest reading positions in PDF files, one per attached file,
// newest first; kept in step with the web service by its implementation.
class RecentlyReadService : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    virtual QVector<PdfViewState> recentActivities() const = 0;

signals:
    void updated();
};
