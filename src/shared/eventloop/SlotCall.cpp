/*
 * Keeps argument values as variants and, on invoke(), passes pointers to them to Qt's call by
 * name.
 */
#include "shared/eventloop/SlotCall.h"

#include <QDebug>

#include <array>

SlotCall::SlotCall(const char *name, QObject *target)
    : m_name(name)
    , m_target(target)
{ }

void SlotCall::setArgument(const QVariant &value, int index)
{
    if (index < 0) {
        m_arguments.append(value);
        return;
    }
    // With two arguments stored, index 4 grows the list to five and leaves places 2 and 3 invalid.
    if (index >= m_arguments.size())
        m_arguments.resize(index + 1);
    m_arguments[index] = value;
}

bool SlotCall::invoke(QObject *receiver) const
{
    QObject *object = receiver ? receiver : m_target.data();

    // QMetaObject::invokeMethod takes at most ten arguments; seven are used.
    std::array<QGenericArgument, 7> arguments;
    const int count = qMin(m_arguments.size(), int(arguments.size()));
    for (int i = 0; i < count; ++i) {
        // A reference, not a copy: the generic argument only points at the variant's data, which
        // must last until the call. For a receiver on another thread Qt copies the values by type
        // name, which is why bind() registers the type.
        const QVariant &value = m_arguments.at(i);
        arguments[i] = QGenericArgument(QMetaType::typeName(value.userType()), value.constData());
    }

    if (object
        && QMetaObject::invokeMethod(object, m_name, Qt::AutoConnection, arguments[0], arguments[1],
                                     arguments[2], arguments[3], arguments[4], arguments[5],
                                     arguments[6])) {
        return true;
    }
    qWarning() << "Invoking" << m_name << "on" << object << "failed";
    return false;
}
