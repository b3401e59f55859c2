#pragma once

#include "shared/utils/Option.h"

#include <QMetaEnum>
#include <QMetaObject>
#include <QString>

// Enumerator lookup by name through Qt's meta-object system.
namespace EnumUtils {

// The value of the first enumerator of Owner's enumeration enumName, in
// declaration order, whose name equals key under cs; defaultValue when none does.
template<typename Owner, typename E, typename S>
Option<E> enumValue(const char *enumName, const S &key, Option<E> defaultValue,
                    Qt::CaseSensitivity cs)
{
    const QMetaObject &metaObject = Owner::staticMetaObject;
    const int index = metaObject.indexOfEnumerator(enumName);
    if (index < 0)
        return defaultValue;
    const QMetaEnum metaEnum = metaObject.enumerator(index);
    for (int i = 0; i < metaEnum.keyCount(); ++i) {
        if (QString::compare(key, QLatin1String(metaEnum.key(i)), cs) == 0)
            return Option<E>(static_cast<E>(metaEnum.value(i)));
    }
    return defaultValue;
}

} // namespace EnumUtils
