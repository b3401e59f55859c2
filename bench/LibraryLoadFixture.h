#pragma once

#include <QSharedPointer>
#include <QString>
#include <QTemporaryDir>

#include "data/Document.h"
#include "shared/account/Account.h"
#include "data/Notification.h"

class DataStore;
class DatabaseLoader;
class Folder;
class Group;
class LocalDataStore;

// The generated library of the benchmarks: 100,000 documents (typical
// fields, three authors, two tags, one attached file each) spread over 20
// top-level folders of the personal library, in an encrypted library
// database written once through the store itself. A synced library is
// written through the synced store, every document linked to a server
// uuid, as a signed-in user's library is after a sync.
struct LibraryLoadFixture
{
    enum Kind { Local, Synced };

    static const int documentCount = 100000;
    static const int folderCount = 20;

    explicit LibraryLoadFixture(Kind kind = Local, int documents = documentCount);

    QString name() const { return account.newDatabaseKey(); }
    static QSharedPointer<DatabaseLoader> makeLoader();
    static Document::Pointer libraryLoadDocument(int index);
    // "Topic <i>" top-level folders with "Part <j>" folders under each, in
    // the group; returns every folder, each top one before its parts.
    static QList<Folder *> addTopicFolders(Group *group, DataStore *store, int topics,
                                           int partsEach);
    static double residentMegabytes();
    // The application object and document types the benchmarks need.
    static void ensureApplication();

    // Signs in as the library's account, as the window tests do: the window
    // derives the file's name and key from the e-mail, profile uuid and
    // server of Account::fromSettings(). False when those name another file.
    static bool signInAs(const LibraryLoadFixture &library);
    // Lets the requests a window started (style updates) end against the
    // service, which they must before it goes: a reply delivered during the
    // program's exit would reach objects already destroyed.
    static void releaseWindowStore();

    // The store a user opens on this library: the synced one for a synced
    // library, reporting on the loading notification given. The caller owns
    // it.
    LocalDataStore *openStore(const Notification::Pointer &loading = {}) const;

    // The statements the store's load runs, stepped to the end without
    // reading a value; returns the rows stepped.
    qint64 rawScan() const;
    QStringList loadStatements() const;

    QTemporaryDir dir;
    Account account;
    Kind kind;
};
