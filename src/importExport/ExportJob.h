#pragma once

#include <QExplicitlySharedDataPointer>
#include <QHash>
#include <QList>
#include <QString>
#include <QUrl>

#include "data/Document.h"
#include "shared/jobs/WorkerJob.h"

class ExportPlugin;
class QIODevice;

// Writes documents to one target through one export plug-in on the import
// thread; the target is complete and closed when finished() comes.
class ExportJob : public WorkerJob
{
    Q_OBJECT

public:
    using Pointer = QExplicitlySharedDataPointer<ExportJob>;

    ~ExportJob() override;

    // Takes the device, open for writing; options map publication names to
    // their abbreviations.
    static Pointer create(ExportPlugin *plugin, QIODevice *device,
                          QList<Document::Pointer> documents, QHash<QString, QString> options);

    QUrl url() const { return m_url; }
    void setUrl(const QUrl &url) { m_url = url; }
    // The documents are dropped before the device when the job goes.
    void setAutoDeleteDocuments(bool autoDelete) { m_autoDeleteDocuments = autoDelete; }
    ExportPlugin *plugin() const { return m_plugin; }
    QList<Document::Pointer> documents() const { return m_documents; }

public slots:
    void run() override;

private:
    ExportJob(ExportPlugin *plugin, QIODevice *device, QList<Document::Pointer> documents,
              QHash<QString, QString> options);

    ExportPlugin *m_plugin;
    QIODevice *m_device;
    QList<Document::Pointer> m_documents;
    QHash<QString, QString> m_options;
    QUrl m_url;
    bool m_autoDeleteDocuments = false;
};

Q_DECLARE_METATYPE(ExportJob::Pointer)
