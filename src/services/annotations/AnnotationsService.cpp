#include "services/annotations/AnnotationsService.h"

AnnotationsService::Pointer AnnotationsService::instance()
{
    static const Pointer s_instance(new AnnotationsService);
    return s_instance;
}

AnnotationsService::AnnotationsService() = default;

AnnotationsService::~AnnotationsService()
{
    cancel();
}

void AnnotationsService::sync() { }

void AnnotationsService::cancel()
{
    emit syncCancelled();
}

void AnnotationsService::onDocumentRemoved(const Document::Pointer &)
{
    // Annotations are tracked only while the synced library store is open;
    // the documents of a local store have none to release.
}
