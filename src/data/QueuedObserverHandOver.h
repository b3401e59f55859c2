#pragma once

#include <QObject>
#include <QScopedPointer>

#include "data/DocumentObserver.h"

// Hands the call-backs that reach an observer on a foreign thread over to the
// thread of a context object, where they run only while the observer still
// observes the document. Destroying the context (or this object, when it made
// its own context) drops the calls still queued.
class QueuedObserverHandOver : public DocumentObserver::ThreadHandOver
{
public:
    // A null context gives the hand-over a context of its own on the current
    // thread, for observers that are no QObject.
    QueuedObserverHandOver(DocumentObserver *observer, QObject *context = nullptr);
    ~QueuedObserverHandOver() override;

    bool handsOver() const override;
    void post(const Document::Pointer &document, std::function<void()> call,
              bool whileObserved) override;

private:
    DocumentObserver *m_observer;
    QScopedPointer<QObject> m_ownContext;
    QObject *m_context;
};
