#pragma once

#include <QExplicitlySharedDataPointer>
#include <QObject>

#include <memory>

#include "data/sync/Service.h"

class Fareweller;

// Entry point of the export of the whole library to a Zotero web library:
// one per process, making a worker per export.
class FarewellService : public QObject, public Service
{
    Q_OBJECT

public:
    FarewellService();
    ~FarewellService() override;

    static QExplicitlySharedDataPointer<FarewellService> instance();
    // Stores a replacement and hands back the one stored before.
    static QExplicitlySharedDataPointer<FarewellService>
    setOverwritten(QExplicitlySharedDataPointer<FarewellService> service);

    // A new worker with a new notifier on every call.
    std::shared_ptr<Fareweller> createWorker() const;
};
