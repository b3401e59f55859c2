#include "AnnotationObserver.h"

#include "shared/log/ApplicationLog.h"

AnnotationObserver::~AnnotationObserver()
{
    // An annotation still holding this observer would call a dead object.
    if (m_count != 0)
        LOG << "ASSERT: m_count == 0";
}

void AnnotationObserver::annotationModified(const QString &uuid,
                                            Annotation::ChangeDetails changeDetails)
{
    Q_UNUSED(uuid)
    Q_UNUSED(changeDetails)
}

void AnnotationObserver::annotationRemoved(const QString &uuid)
{
    Q_UNUSED(uuid)
}
