#pragma once

#include <QList>
#include <QObject>
#include <QSharedPointer>
#include <QString>

#include "shared/utils/CorvantaUrl.h"

// The base of the link handlers: offered a link, a handler answers whether it
// acted on it, so that handlers can be chained.
class GenericLinkHandler : public QObject
{
    Q_OBJECT

public:
    enum Result { Invalid = -1, Ignored = 0, Handled = 1 };
    Q_ENUM(Result)

    explicit GenericLinkHandler(QObject *parent = nullptr);
    ~GenericLinkHandler() override;

    // Invalid for an empty link, Ignored otherwise.
    virtual Result handle(const CorvantaUrl &link);

    // Offers the link to each handler in turn; true at the first that
    // handles it, false when none does.
    static bool tryHandlers(const CorvantaUrl &link, const QList<GenericLinkHandler *> &handlers);

public slots:
    // The entry for link-activation signals that carry the link as text.
    Result handle(const QString &link);
};

// The process-wide ExternalLinkHandler, the fall-back for links nobody else
// takes. Every call returns the same object, so callers can recognise it.
QSharedPointer<GenericLinkHandler> defaultLinkHandler();
