#pragma once

#include <QObject>
#include <QStack>
#include <QString>

// The process-wide stack of status texts; the splash screen shows its top
// while the program opens and repairs the library. Used by one thread at a
// time; statusChanged() reaches other threads through queued connections.
class StatusHandler : public QObject
{
    Q_OBJECT

public:
    // Created on first use, and again after the previous one was deleted.
    static StatusHandler *instance();

    static void push(const QString &message);
    // Ignored on an empty stack.
    static void pop();
    static void replace(const QString &message);

    QString currentStatus() const { return m_stack.isEmpty() ? QString() : m_stack.top(); }

signals:
    void statusChanged(const QString &status);

private:
    StatusHandler() = default;

    QStack<QString> m_stack;
};
