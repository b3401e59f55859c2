#pragma once

#include <QList>
#include <QUrl>

#include "data/GenericLinkHandler.h"

// Takes web links given to the program from outside and asks for an import
// of the linked page.
class HttpLinkHandler : public GenericLinkHandler
{
    Q_OBJECT

public:
    explicit HttpLinkHandler(QObject *parent = nullptr);
    ~HttpLinkHandler() override;

    using GenericLinkHandler::handle;
    // Handled for an "http" or "https" link; Invalid for any other, the
    // program's own links included.
    Result handle(const CorvantaUrl &link) override;

signals:
    void importFromUrls(const QList<QUrl> &urls, const QString &referrer, bool open) const;
};
