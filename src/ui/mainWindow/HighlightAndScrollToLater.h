#pragma once

#include <QList>
#include <QObject>

#include <functional>

#include "data/Document.h"

// Tries once more, after a delay, to highlight documents the window could
// not highlight at once, then deletes itself. A child of what it calls into,
// so it never outlives it.
class HighlightAndScrollToLater : public QObject
{
    Q_OBJECT

public:
    HighlightAndScrollToLater(int delay,
                              std::function<bool(const QList<Document::Pointer> &)> highlight,
                              const QList<Document::Pointer> &documents, QObject *parent);
    ~HighlightAndScrollToLater() override;

private slots:
    void timeout();

private:
    std::function<bool(const QList<Document::Pointer> &)> m_highlight;
    QList<Document::Pointer> m_documents;
};
