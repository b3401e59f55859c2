#pragma once

#include <QObject>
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

public slots:
    // The entry for link-activation signals that carry the link as text.
    Result handle(const QString &link);
};
