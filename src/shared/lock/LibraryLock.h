#pragma once

#include <QString>

// Keeps a second program off the libraries of one data folder: a lock on a
// file in the folder, whose path is resolved through links, so a second home
// whose data folder links here meets the same lock. Held for the life of the
// object; the system lets it go however the process ends.
class LibraryLock
{
public:
    enum Result { Locked, HeldElsewhere, Unavailable };

    explicit LibraryLock(const QString &dataFolder);
    ~LibraryLock();
    LibraryLock(const LibraryLock &) = delete;
    LibraryLock &operator=(const LibraryLock &) = delete;

    // Never waits. Unavailable: the lock file cannot be made (a folder that
    // is missing or cannot be written), which says nothing of other programs.
    Result tryLock();
    bool isLocked() const { return m_descriptor >= 0; }
    // The data folder, links resolved.
    QString folder() const { return m_folder; }
    QString lockFilePath() const;

private:
    QString m_folder;
    int m_descriptor = -1;
};
