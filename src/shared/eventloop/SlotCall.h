#pragma once

#include <QMetaType>
#include <QObject>
#include <QPointer>
#include <QVariant>
#include <QVector>

// A recorded call of a slot by name, with its argument values and its target,
// replayed later (for example once a document has finished opening). The
// target is guarded: a deleted target leaves nothing to call.
class SlotCall
{
public:
    SlotCall() = default;
    // The slot's name without its argument list; not copied, so a literal.
    SlotCall(const char *name, QObject *target);

    // Stores the value as the argument at the index; -1 appends. Places
    // skipped over hold invalid values.
    template<typename T>
    void bind(const T &value, int index = -1)
    {
        qRegisterMetaType<T>();
        setArgument(QVariant::fromValue(value), index);
    }

    // Calls the slot on the receiver, or on the recorded target when none is
    // given. At most seven arguments are passed.
    bool invoke(QObject *receiver = nullptr) const;

    const char *name() const { return m_name; }
    QVector<QVariant> arguments() const { return m_arguments; }
    QObject *target() const { return m_target; }

private:
    void setArgument(const QVariant &value, int index);

    const char *m_name = nullptr;
    QVector<QVariant> m_arguments;
    QPointer<QObject> m_target;
};
