#pragma once

#include <QList>

#include "data/GenericLinkHandler.h"

// A chain of handlers tried in order; it does not own them.
class UnionLinkHandler : public GenericLinkHandler
{
    Q_OBJECT

public:
    explicit UnionLinkHandler(QObject *parent = nullptr);
    ~UnionLinkHandler() override;

    // The chain itself, for callers to append to.
    QList<GenericLinkHandler *> &handlers() { return m_handlers; }

    using GenericLinkHandler::handle;
    // Handled when one of the chain handled the link, Ignored otherwise.
    Result handle(const CorvantaUrl &link) override;

private:
    QList<GenericLinkHandler *> m_handlers;
};
