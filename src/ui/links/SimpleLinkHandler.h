#pragma once

#include <QPointer>
#include <QUrl>
#include <QVector>

#include "data/GenericLinkHandler.h"

// Fixed routes from links to slots: a link whose scheme, host and path match
// a route calls the route's slot, queued, on its receiver. A route dies with
// its receiver. It adds no signals, so it has no meta-object of its own.
class SimpleLinkHandler : public GenericLinkHandler
{
public:
    struct LinkTarget
    {
        QUrl url;
        QPointer<QObject> receiver;
        // The plain name of a slot or invokable method, without arguments;
        // not copied, so it must outlive the handler.
        const char *slot;
    };

    explicit SimpleLinkHandler(QObject *parent = nullptr);
    SimpleLinkHandler(const QString &url, QObject *receiver, const char *slot,
                      QObject *parent = nullptr);
    ~SimpleLinkHandler() override;

    void addTarget(const QString &url, QObject *receiver, const char *slot);

    using GenericLinkHandler::handle;
    Result handle(const CorvantaUrl &link) override;

private:
    QVector<LinkTarget> m_targets;
};
