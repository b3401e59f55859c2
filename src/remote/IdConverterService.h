#pragma once

#include <QObject>

#include "remote/ApiError.h"

class IdConverterMapper;

// Migrates a library database from the numeric server ids of documents and
// groups to server uuids in one run, and reports how far it got.
class IdConverterService : public QObject
{
    Q_OBJECT

public:
    explicit IdConverterService(QObject *parent = nullptr);
    ~IdConverterService() override;

    virtual void migrateIds() = 0;
    virtual IdConverterMapper *mapper() const = 0;

signals:
    void migrationCompleted();
    void migrationFailed(ApiError apiError);
    void migrationProgress(int done, int total);
};
