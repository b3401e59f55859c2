#pragma once

#include <QStringList>

// Turns the library database file of an account into a ready connection.
class DatabaseLoaderImpl
{
public:
    // The embedded schema files of a new library database, in the order they run.
    static QStringList schemaPaths();
};
