#pragma once

#include <QUrl>

#include "data/GenericLinkHandler.h"

// Opens links outside the program, with the desktop's default application;
// the last handler of most chains.
class ExternalLinkHandler : public GenericLinkHandler
{
    Q_OBJECT

public:
    explicit ExternalLinkHandler(QObject *parent = nullptr);
    ~ExternalLinkHandler() override;

    using GenericLinkHandler::handle;
    // Handled once a web or mail link went to the desktop (whatever the
    // desktop made of it); Invalid for a link of any other scheme.
    Result handle(const CorvantaUrl &link) override;

    // Hands http, https and mailto links to the desktop and reports whether
    // it took them. Links come from documents, notices and web pages; a
    // "file:" or launcher link would run local programs, so any other scheme
    // is logged and refused.
    static bool openOutside(const QUrl &url);
    static bool isOpenableOutside(const QUrl &url);

private:
    static void logRefusedLink(const QUrl &url);
};
