#pragma once

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QMap>
#include <QPair>
#include <QStringList>
#include <QVariantMap>

#include "remote/WebServiceExchange.h"

// An account's library as the web service keeps it for a sync: features, the
// own profile and other profiles, the user's groups, the documents of the
// library and of each group, the trash, the deletions, the folders and the
// reading positions.
// Listings page with "limit" and "marker" (records in id order, those after
// the marker), filter by "group_id", "modified_since" and "deleted_since",
// and carry "Corvanta-Count" (the records matching before paging); every
// answer carries "Date" (the service's clock). The clock moves one second
// before every change, so a listing's "Date" is a token that names exactly
// the changes made after it.
class WebServiceLibrary
{
public:
    struct StoredDocument
    {
        QVariantMap record; // as listed; "last_modified" kept up to date
        bool trashed = false;
        bool deleted = false;
        QDateTime changed; // last change, trashing or deletion
    };

    struct StoredFolder
    {
        QVariantMap record; // "id", "name", "parent_id", "group_id", "client_data", times
        QStringList documents; // in id order
    };

    static QByteArray documentsPath() { return "/documents/"; }
    static QByteArray trashPath() { return "/trash/"; }
    static QByteArray groupsPath() { return "/groups/v2/"; }
    static QByteArray featuresPath() { return "/application_features/"; }
    static QByteArray selfProfilePath() { return "/profiles/me/"; }
    static QByteArray foldersPath() { return "/folders/"; }
    static QByteArray folderPath(const QString &id) { return "/folders/" + id.toUtf8() + '/'; }
    static QByteArray folderDocumentsPath(const QString &id)
    {
        return folderPath(id) + "documents/";
    }
    static QByteArray recentlyReadPath() { return "/recently_read/"; }

    WebServiceLibrary();
    virtual ~WebServiceLibrary();

    static QVariantMap profileRecord(const QString &id, const QString &name);
    static QVariantMap groupRecord(const QString &id, const QString &name, const QString &owner,
                                   const QString &role = QStringLiteral("owner"));

    // The service's time, and as an HTTP date. It starts on a fixed day,
    // so that tests see the same times every run; following the real clock
    // it is never behind the time of day.
    QDateTime clock() const { return m_clock; }
    void setFollowsRealClock(bool follows);
    static QByteArray httpDate(const QDateTime &time);
    static QString iso(const QDateTime &time);

    // One page of the records (in id order) after the call's "marker", at
    // most "limit" (20 without), with "Corvanta-Count": those matching.
    static WebServiceAnswer page(const WebServiceCall &call, const QList<QVariantMap> &records,
                                 const QByteArray &contentType = "application/json");

    // Whether the path is one of the routes served here.
    static bool servesPath(const QByteArray &path);
    // The answer to a request on one of the routes, dated by the clock.
    WebServiceAnswer answer(const WebServiceCall &call);

    // Adds or replaces a document; the record needs "id" and, in a group,
    // "group_id".
    void putDocument(QVariantMap record, bool trashed = false);
    void changeDocument(const QString &id, const QVariantMap &changes);
    void deleteDocument(const QString &id);
    const QMap<QString, StoredDocument> &documents() const { return m_documents; }
    // The created documents carrying the local uuid in "client_data".
    QStringList idsOfLocalDocument(const QString &localUuid) const;

    // Adds or replaces a folder; the record needs "id" and "name".
    void putFolder(QVariantMap record, const QStringList &documents = {});
    void changeFolder(const QString &id, const QVariantMap &changes);
    void deleteFolder(const QString &id);
    // Links made elsewhere change the folder's time, as the service does.
    void linkDocument(const QString &folderId, const QString &documentId);
    void unlinkDocument(const QString &folderId, const QString &documentId);
    const QMap<QString, StoredFolder> &folders() const { return m_folders; }
    // The folders of that name, in any group.
    QStringList folderIdsNamed(const QString &name) const;

    // Every change goes to the journal from now on; restore() takes back
    // what it was given.
    void setJournal(WebServiceJournal *journal) { m_journal = journal; }
    void restore(const QString &kind, const QString &id, const QVariant &value);

    // Whether the lists of calls below (group changes, removals and
    // invitations, document and folder changes, folder listings, reading
    // positions sent) keep what each call sent, for tests to look at. A
    // service that runs for long turns this off: every body a client sent
    // would stay in its memory.
    bool keepsCalls = true;

    QStringList features;
    QVariantMap selfProfile;
    QHash<QString, QVariantMap> profiles;
    QList<QVariantMap> groups;
    // Renames and other group changes the program sent, by group id.
    QList<QPair<QString, QVariantMap>> groupChanges;
    // Group removals the program sent: deleting (DELETE "/groups/v2/<id>/"),
    // unfollowing (".../followers") or leaving (".../members/<profile id>");
    // each takes the group out of the user's groups, unknown groups get 404.
    QStringList groupRemovals;
    // Member lists by group id (GET "/groups/v2/<id>/members"; empty when
    // not set).
    QHash<QString, QVariantList> groupMembers;
    // Groups the program creates (POST "/groups/v2/") join the user's groups
    // with the id "created-group-<n>".
    // Invitations by group id (POST "/groups/v2/<id>/invitations"), the
    // request bodies as sent; every address is answered as sent but those
    // in refusedInvitations, answered as failed.
    QList<QPair<QString, QVariant>> groupInvitations;
    QStringList refusedInvitations;

    // Document changes: creation (POST "/documents/"), change (PATCH
    // "/documents/<id>/", refused with 412 when the document changed after
    // "if-unmodified-since", compared at second precision as HTTP dates
    // allow), removal (DELETE "/documents/<id>/" for a document outside
    // the trash, "/trash/<id>/" for one inside), trashing (POST
    // "/documents/<id>/trash/") and restoring (POST "/trash/<id>/restore/").
    // An unknown or unsuitable document answers 404. New ids count up
    // ("new-0001") so that tests can tell the creations apart.
    // The bodies of the changes received, by document id, in order.
    QList<QPair<QString, QVariantMap>> documentChanges;

    // Folders page in id order by "group_id" (empty for the personal
    // library). A name taken by a sibling (same group and parent, ignoring
    // case) answers 409; an unknown folder 404. Deleting a folder deletes
    // its sub-folders too. Putting a document into a folder that holds it
    // answers 409.
    // Every create, change and removal of a folder as it arrived: "POST
    // <body>", "PATCH <id> <body>", "DELETE <id>".
    QStringList folderCalls;
    // The marker of every listing of folders ("<none>" without one), and the
    // listings of each folder's documents.
    QStringList folderListingMarkers;
    QHash<QString, int> folderDocumentListings;

    // Reading positions: one entry per file ("file_id"); a position sent
    // replaces the file's earlier one and gets an id ("rr-0001") when it
    // came without. A DELETE takes the positions of the "file_id" given, or
    // all of them.
    // The entries held, by file id.
    QMap<QString, QVariantMap> recentlyRead;
    // Every position sent, in order.
    QList<QVariantMap> recentlyReadPosts;

private:
    WebServiceAnswer serve(const WebServiceCall &call, const QByteArray &path);
    WebServiceAnswer serveDocumentChange(const WebServiceCall &call, const QByteArray &path);
    WebServiceAnswer serveFolders(const WebServiceCall &call, const QByteArray &path);
    WebServiceAnswer serveRecentlyRead(const WebServiceCall &call);
    // False when the call is none of the group changes served here.
    bool serveGroupChange(const WebServiceCall &call, const QByteArray &path,
                          WebServiceAnswer *answer);

    void tick();
    void catchUpWithRealClock();
    QList<QVariantMap> selectDocuments(const WebServiceCall &call, bool trash) const;

    static QString parentOf(const QVariantMap &record);
    QStringList childFolderIds(const QString &id) const;
    bool nameTaken(const QVariantMap &record, const QString &exceptId) const;

    void note(const QString &kind, const QString &id, const QVariant &value);
    void noteDocument(const QString &id);
    void noteFolder(const QString &id);
    void noteCounters();

    QDateTime m_clock;
    bool m_followsRealClock = false;
    QMap<QString, StoredDocument> m_documents;
    QMap<QString, StoredFolder> m_folders;
    int m_createdCount = 0;
    int m_createdFolders = 0;
    int m_createdGroups = 0;
    int m_recentlyReadIds = 0;
    WebServiceJournal *m_journal = nullptr;
};
