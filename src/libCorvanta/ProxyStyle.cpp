#include "ProxyStyle.h"

namespace Corvanta {

QStyle *ProxyStyle::baseForStyle(QStyle *style)
{
    auto *proxy = qobject_cast<QProxyStyle *>(style);
    return proxy ? proxy->baseStyle() : style;
}

} // namespace Corvanta

#include "moc_ProxyStyle.cpp"
