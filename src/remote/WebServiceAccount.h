#pragma once

#include <QString>

#include "remote/WebServiceAnnotations.h"
#include "remote/WebServiceFiles.h"
#include "remote/WebServiceLibrary.h"

// An account as the web service keeps it: its library (WebServiceLibrary),
// annotations and files, and the routes answered beside them (usage events,
// legacy id conversion, service status). Annotations and files need a
// document the account holds, and go when it is deleted.
class WebServiceAccount
{
public:
    // The files' bytes are kept in the content folder.
    explicit WebServiceAccount(const QString &contentFolder);
    virtual ~WebServiceAccount();

    WebServiceAccount(const WebServiceAccount &) = delete;
    WebServiceAccount &operator=(const WebServiceAccount &) = delete;

    WebServiceAnswer answer(const WebServiceCall &call);

    // Every change goes to the journal from now on; restore() takes back
    // what it was given.
    void setJournal(WebServiceJournal *journal);
    void restore(const QString &kind, const QString &id, const QVariant &value);

    WebServiceLibrary library;
    WebServiceAnnotations annotations;
    WebServiceFiles files;

private:
    WebServiceAnswer serveEvents(const WebServiceCall &call);
    WebServiceAnswer serveIdConversion(const WebServiceCall &call);

    qint64 m_eventCount = 0;
    WebServiceJournal *m_journal = nullptr;
};
