/*
 * Runs a stored callback once from a single-shot timer, then schedules its own deletion, so the
 * creator need not keep the pointer.
 */
#include "ui/mainWindow/HighlightAndScrollToLater.h"

#include <QTimer>

HighlightAndScrollToLater::HighlightAndScrollToLater(
        int delay, std::function<bool(const QList<Document::Pointer> &)> highlight,
        const QList<Document::Pointer> &documents, QObject *parent)
    : QObject(parent)
    , m_highlight(std::move(highlight))
    , m_documents(documents)
{
    // With this object as the context, the call is dropped if the parent deletes it before the
    // delay ends.
    QTimer::singleShot(delay, this, &HighlightAndScrollToLater::timeout);
}

HighlightAndScrollToLater::~HighlightAndScrollToLater() = default;

void HighlightAndScrollToLater::timeout()
{
    // The last attempt: its result is not looked at.
    if (m_highlight)
        m_highlight(m_documents);
    deleteLater();
}

#include "moc_HighlightAndScrollToLater.cpp"
