#pragma once

#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>

#include "shared/jobs/Task.h"

class SqliteFullTextIndex;

// Brings the page index in line with the files a library knows: drops the
// files it no longer knows and reports those never indexed or changed since.
class CheckFilesIndexedTask : public QObject, public Task
{
    Q_OBJECT

public:
    CheckFilesIndexedTask(SqliteFullTextIndex *index, const QSet<QString> &knownFiles);

    void run() override;

signals:
    // Also when none is out of date; not after a cancel.
    void filesNeedIndexing(QStringList filePaths);

private:
    SqliteFullTextIndex *m_index;
    const QSet<QString> m_knownFiles;
};
