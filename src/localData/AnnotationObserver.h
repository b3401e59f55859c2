#pragma once

#include "localData/Annotation.h"

#include <QString>

// Follows changes of annotations it registered with (Annotation::addObserver).
// It must unregister from each of them before it is destroyed.
class AnnotationObserver
{
public:
    AnnotationObserver() = default;
    virtual ~AnnotationObserver();

    AnnotationObserver(const AnnotationObserver &) = delete;
    AnnotationObserver &operator=(const AnnotationObserver &) = delete;

    virtual void annotationModified(const QString &uuid, Annotation::ChangeDetails changeDetails);
    virtual void annotationRemoved(const QString &uuid);

    // Only Annotation::addObserver and removeObserver call these two.
    void annotationObserved() { ++m_count; }
    void annotationUnobserved() { --m_count; }

    // How many annotations have this observer registered.
    int observedCount() const { return m_count; }

private:
    int m_count = 0;
};
