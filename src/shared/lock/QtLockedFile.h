#pragma once

#include <QFile>

// A file with an advisory lock of the operating system (fcntl record lock on
// the whole file). The lock excludes other processes, not threads, and dies
// with the process that holds it.
class QtLockedFile : public QFile
{
public:
    enum LockMode { NoLock = 0, ReadLock, WriteLock };

    QtLockedFile();
    explicit QtLockedFile(const QString &name);
    ~QtLockedFile() override;

    bool open(OpenMode mode) override;

    // With block false, fails at once when another process holds a
    // conflicting lock.
    bool lock(LockMode mode, bool block = true);
    bool unlock();
    bool isLocked() const { return m_lockMode != NoLock; }
    LockMode lockMode() const { return m_lockMode; }

private:
    LockMode m_lockMode = NoLock;
};
