#pragma once

#include "shared/eventloop/UpdateTimer.h"

class SqliteDatabase;

// Gathers single writes into one transaction: BEGIN before the first write of
// a burst, COMMIT after 100 ms without a further write, at the latest 2000 ms
// after the first.
class SqliteAutoCommitTimer : public UpdateTimer
{
    Q_OBJECT

public:
    explicit SqliteAutoCommitTimer(SqliteDatabase *database);

private slots:
    void beginAutoCommit();
    void autocommit();

private:
    SqliteDatabase *m_database;
};
