#pragma once

#include <QProxyStyle>

namespace Corvanta {

// Base of the program's proxy styles.
class ProxyStyle : public QProxyStyle
{
    Q_OBJECT

public:
    using QProxyStyle::QProxyStyle;

    // The style a proxy style wraps; any other style is its own base.
    static QStyle *baseForStyle(QStyle *style);
};

} // namespace Corvanta
