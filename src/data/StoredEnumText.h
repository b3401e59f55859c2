#pragma once

#include <QMetaEnum>
#include <QString>

#include "shared/log/ApplicationLog.h"
#include "shared/utils/EnumUtils.h"

// Enumerations are stored in the library database by their key texts and
// read back without regard to case. A text that names no key is damaged
// data: it is logged and read as the enumeration's value 0, so that one bad
// row cannot make a library unopenable.
namespace StoredEnumText {

template<typename E>
QString key(E value)
{
    return QString::fromLatin1(QMetaEnum::fromType<E>().valueToKey(static_cast<int>(value)));
}

template<typename Owner, typename E>
E value(const char *enumName, const QString &text)
{
    const Option<E> found = EnumUtils::enumValue<Owner, E, QString>(enumName, text, Option<E>(),
                                                                    Qt::CaseInsensitive);
    if (found)
        return found.value();
    LOG << "Unknown" << enumName << text << "read as" << key(static_cast<E>(0));
    return static_cast<E>(0);
}

} // namespace StoredEnumText
