#pragma once

#include <QExplicitlySharedDataPointer>

#include "data/Document.h"
#include "data/sync/SyncService.h"

// The process-wide service through which the annotations of the synced
// library meet the web service. Only the synced library store gives it
// annotations to track; a plain local store has none to release.
class AnnotationsService : public SyncService
{
    Q_OBJECT

public:
    using Pointer = QExplicitlySharedDataPointer<AnnotationsService>;

    static Pointer instance();
    ~AnnotationsService() override;

public slots:
    void sync() override;
    void cancel() override;
    // Stops tracking the annotations of a document that left the library.
    void onDocumentRemoved(const Document::Pointer &document);

private:
    AnnotationsService();
};
