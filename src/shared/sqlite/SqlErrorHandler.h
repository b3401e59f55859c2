#pragma once

class SqlQuery;

// Implemented by owners of statements (the library store among them): told
// after one of their statements failed.
class SqlErrorHandler
{
public:
    virtual ~SqlErrorHandler() = default;
    virtual void handleError(const SqlQuery &query) = 0;
};
