#pragma once

#include <QString>

#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

class SqlDatabaseKey;

// Runs the write-ahead log's checkpoints of one database file on a thread of
// its own, over a connection of its own. A checkpoint copies the log into the
// file and syncs both, which takes long enough to stall the thread that
// committed; SQLite's own automatic checkpoint runs in the commit.
class SqliteCheckpointer
{
public:
    // SQLite's automatic checkpoint size, in log pages.
    static const int checkpointPages = 1000;

    SqliteCheckpointer(const QString &path, const SqlDatabaseKey *key);
    // Waits for a running checkpoint and closes the connection.
    ~SqliteCheckpointer();
    SqliteCheckpointer(const SqliteCheckpointer &) = delete;
    SqliteCheckpointer &operator=(const SqliteCheckpointer &) = delete;

    // Any thread, without waiting: a checkpoint runs soon after. Requests
    // made before it starts are served by it.
    void request();

private:
    void run();

    const QString m_path;
    std::unique_ptr<SqlDatabaseKey> m_key;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_requested = false;
    bool m_stopping = false;
    std::thread m_thread;
};
