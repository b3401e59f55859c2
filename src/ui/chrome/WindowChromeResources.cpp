#include "ui/chrome/WindowChromeResources.h"

#include <QtGlobal>

// Outside any namespace: the resource's registration function is global.
void initWindowChromeResources()
{
    static const bool registered = [] {
        Q_INIT_RESOURCE(windowChrome);
        return true;
    }();
    Q_UNUSED(registered)
}
