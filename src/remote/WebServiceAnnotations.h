#pragma once

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>

#include <functional>

#include "remote/FakeOpenApiAnnotations.h"
#include "remote/WebServiceExchange.h"

// The web service's annotation routes, their state kept in a
// FakeOpenApiAnnotations: listings of what changed or was removed since a
// token (paged by marker, each dated by a "Date" header), creation under a
// server uuid, changes and removals. `documentGroups` names the group of each
// server document (the personal library when absent); a group in
// `failingGroups` has its listings refused with 400. When `documentHeld` is
// set, a creation on a document it denies is refused with 404, as the
// service refuses one on a document it does not have (any more).
class WebServiceAnnotations
{
public:
    static QByteArray annotationsPath() { return "/annotations/"; }

    WebServiceAnnotations();
    ~WebServiceAnnotations();

    // An annotation the server holds under the given uuid (made by this or
    // another client), with a fresh revision; the record as stored.
    RemoteAnnotation putOnServer(const QString &documentId, const Annotation::Pointer &annotation);
    void removeOnServer(const QString &uuid);
    // Another client's edit of a stored note.
    void changeNoteOnServer(const QString &uuid, const QString &text);

    WebServiceAnswer answer(const WebServiceCall &call);

    // Every change goes to the journal from now on; restore() takes back
    // what it was given.
    void setJournal(WebServiceJournal *journal) { m_journal = journal; }
    void restore(const QString &kind, const QString &id, const QVariant &value);

    FakeOpenApiAnnotations annotations;
    QHash<QString, QString> documentGroups;
    QSet<QString> failingGroups;
    std::function<bool(const QString &documentId)> documentHeld;

private:
    struct Removal
    {
        QString uuid;
        QString groupUuid;
        quint64 at;
    };

    static QVariantMap toJson(const RemoteAnnotation &record);
    static WebServiceAnswer status(int code);

    WebServiceAnswer list(const WebServiceCall &call);
    WebServiceAnswer create(const WebServiceCall &call);
    WebServiceAnswer update(const QString &id, const WebServiceCall &call);
    void noteAnnotation(const QString &uuid);

    QList<Removal> m_removals;
    WebServiceJournal *m_journal = nullptr;
};
