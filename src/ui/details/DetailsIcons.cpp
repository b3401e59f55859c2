#include "ui/details/DetailsIcons.h"

#include <QtGlobal>

// Outside any namespace: the resource's registration function is global.
static void registerDetailsIconsResource()
{
    Q_INIT_RESOURCE(detailsIcons);
}

void DetailsIcons::ensureRegistered()
{
    static const bool registered = [] {
        registerDetailsIconsResource();
        return true;
    }();
    Q_UNUSED(registered)
}
