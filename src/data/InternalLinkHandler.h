#pragma once

#include "data/GenericLinkHandler.h"

// Takes sign-up links (host "join") and asks for the sign-up form with the
// referrer the link names.
class InternalLinkHandler : public GenericLinkHandler
{
    Q_OBJECT

public:
    explicit InternalLinkHandler(QObject *parent = nullptr);
    ~InternalLinkHandler() override;

    using GenericLinkHandler::handle;
    // The referrer is the query item "referrer", else the link's path, else
    // "InternalLink"; links of any other host are Ignored.
    Result handle(const CorvantaUrl &link) override;

signals:
    void showJoinCorvantaForm(QString referrer);
};
