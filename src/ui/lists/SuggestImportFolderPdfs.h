#pragma once

#include <QFileInfo>
#include <QFutureWatcher>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include "importExport/ScanFolderJob.h"
#include "shared/jobs/WorkerJob.h"
#include "data/Notification.h"

class DataStore;
class EventLog;
class ImportFolderPdfsDialog;
class ImportHistoryManager;

// After a PDF was imported from a folder, offers the folder's other PDFs
// whose content the library does not hold yet, through a notification or
// the folder PDFs dialog; remembers the answers in the import history. Lives
// for one suggestion and deletes itself when it is done.
class SuggestImportFolderPdfs : public QObject
{
    Q_OBJECT

public:
    enum SuggestionType { NotificationSuggestion = 1, DialogSuggestion = 2 };
    Q_ENUM(SuggestionType)

    // The history manager may be null: nothing is remembered then.
    SuggestImportFolderPdfs(const QString &folder, SuggestionType type, DataStore *store,
                            ImportHistoryManager *history, QObject *parent = nullptr);
    ~SuggestImportFolderPdfs() override;

    void start();
    void setImportHistoryManager(ImportHistoryManager *history)
    {
        m_importHistoryManager = history;
    }
    void setEventLog(EventLog *log) { m_eventLog = log; }
    // The content hashes of the files the import that led here brought in:
    // never offered as other files, even while that import is still
    // adding its documents to the library.
    void setImportedHashes(const QStringList &hashes) { m_importedHashes = hashes; }

signals:
    void importFiles(const QList<QFileInfo> &files, const QString &referrer, bool open);
    void suggestImportNotification(const Notification::Pointer &notification);

private slots:
    void scanJobFoundFiles(const ScanFolderJob::FileList &files);
    void promptUserWithDialog();
    void dialogImportResult(const QList<QFileInfo> &selected, bool dontAskAgainChecked);
    void notificationClosedResult();

private:
    Notification::Pointer generateNotification();

    WorkerJob::Pointer m_scanJob;
    QFutureWatcher<void> *m_watcher;
    QString m_folder;
    SuggestionType m_suggestionType;
    DataStore *m_dataStore;
    ImportHistoryManager *m_importHistoryManager;
    EventLog *m_eventLog = nullptr;
    QList<QFileInfo> m_files;
    QStringList m_importedHashes;
    QPointer<ImportFolderPdfsDialog> m_dialog;
};
