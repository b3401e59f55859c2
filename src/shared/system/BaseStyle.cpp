#include "shared/system/BaseStyle.h"

#include "libCorvanta/ProxyStyle.h"

QStyle *findBaseStyle(QStyle *style)
{
    QStyle *base = Corvanta::ProxyStyle::baseForStyle(style);
    if (auto *proxy = qobject_cast<QProxyStyle *>(base))
        return proxy->baseStyle();
    return base;
}
