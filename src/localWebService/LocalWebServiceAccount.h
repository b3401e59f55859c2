#pragma once

#include <QString>

#include "remote/WebServiceAnnotations.h"
#include "remote/WebServiceFiles.h"
#include "remote/WebServiceLibrary.h"
#include "shared/sqlite/SqliteDatabase.h"

// One account of the local web service: its library and annotations, whose
// every change is written to the account's rows of the service's database
// (within the transaction of the request that made it).
class LocalWebServiceAccount : public WebServiceJournal
{
public:
    // The files' bytes are kept in the content folder.
    LocalWebServiceAccount(const QString &id, const QString &email,
                           SqliteDatabase::Pointer database, const QString &contentFolder);

    // Reads the account's rows back; false when they cannot be read.
    bool load();
    void write(const QString &kind, const QString &id, const QVariant &value) override;
    // Whether a write failed since the last call.
    bool takeWriteFailure();

    WebServiceAnswer answer(const WebServiceCall &call);

    QString id() const { return m_id; }
    QString email() const { return m_email; }
    WebServiceLibrary library;
    WebServiceAnnotations annotations;
    WebServiceFiles files;

private:
    WebServiceAnswer serveEvents(const WebServiceCall &call);
    WebServiceAnswer serveIdConversion(const WebServiceCall &call);

    QString m_id;
    QString m_email;
    SqliteDatabase::Pointer m_database;
    bool m_writeFailed = false;
    qint64 m_eventCount = 0;
};
