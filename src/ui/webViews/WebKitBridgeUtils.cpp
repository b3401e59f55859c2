/*
 * Copies a QObject's enum keys into dynamic properties of the same name through its meta-object; a
 * null object is left out.
 */
#include "ui/webViews/WebKitBridgeUtils.h"

#include <QMetaEnum>
#include <QMetaObject>

void WebKitBridgeUtils::mapEnumsToProperties(QObject *object)
{
    if (!object)
        return;
    const QMetaObject *metaObject = object->metaObject();
    for (int i = 0; i < metaObject->enumeratorCount(); ++i) {
        const QMetaEnum metaEnum = metaObject->enumerator(i);
        for (int k = 0; k < metaEnum.keyCount(); ++k)
            object->setProperty(metaEnum.key(k), metaEnum.value(k));
    }
}
