#pragma once

#include <QString>

// Writes that fail on purpose, for tests: a file system under SQLite's own
// that passes everything through, except that the transactions written to the
// write-ahead log of one database fail as a full disk or a failing device
// would, from a chosen one on. Off until a test arms it; the program never
// does.
namespace SqliteWriteFaults {

enum class Error { DiskFull, IoError };

// Makes the failing file system SQLite's default, so that connections opened
// from now on go through it; false when SQLite refused it.
bool install();

// The nth transaction written to the log of the database at path from now on
// (1 for the next) fails at its write, and when persistent so does every one
// after it, as a disk that stays full. 0 fails none and only counts.
void failTransaction(const QString &path, int nth, Error error, bool persistent);
// Every write goes through again; the count starts afresh.
void clear();
// Transactions whose writes reached the log since the last arming, failed
// ones included.
int transactionsWritten();
int transactionsFailed();

} // namespace SqliteWriteFaults
