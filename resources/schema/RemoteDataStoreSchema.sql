/* The sync side: sync rows of documents, groups and folders, merge bases, sync tokens, catalogue links.
   Every status column holds the key of the sync status: 0 Unchanged, 1 Created, 2 Modified, 3 Removed. */
CREATE TABLE RemoteDocuments (
    documentId INTEGER,
    remoteId INTEGER,
    /* remoteUuid can be NULL for new documents */
    remoteUuid VARCHAR UNIQUE NULL,
    groupId INTEGER NOT NULL,
    status VARCHAR NOT NULL,
    inTrash BOOLEAN NOT NULL,
    PRIMARY KEY(documentId,remoteUuid)
);

CREATE INDEX RemoteDocuments_DocumentIdIndex ON RemoteDocuments(documentId);

/* groupType: 0 Personal, 1 Shared */
CREATE TABLE Groups (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    remoteId INTEGER,
    remoteUuid VARCHAR UNIQUE NULL,
    name VARCHAR,
    groupType VARCHAR NOT NULL,
    status VARCHAR NOT NULL,
    access VARCHAR NOT NULL,
    syncPolicy VARCHAR NOT NULL,
    downloadFilesPolicy INTEGER NOT NULL,
    uploadFilesPolicy INTEGER NOT NULL,
    publicUrl VARCHAR,
    isOwner BOOL NOT NULL,
    isReadOnly BOOLEAN NOT NULL,
    isPrivate BOOLEAN NOT NULL,
    iconName VARCHAR NULL,
    syncPolicyExtended VARCHAR DEFAULT 'SyncPolicyNotSet'
);

CREATE TABLE RemoteFolders (
    folderId INTEGER PRIMARY KEY,
    remoteUuid VARCHAR UNIQUE NULL,
    remoteId INTEGER,
    parentRemoteId INTEGER,
    groupId INTEGER,
    status VARCHAR NOT NULL,
    version INTEGER NOT NULL
);

CREATE TABLE DocumentDetailsBase (
    documentId INTEGER NOT NULL,
    fieldId INTEGER NOT NULL,
    originalValue VARCHAR,
    conflictValue VARCHAR,
    PRIMARY KEY(documentId,fieldId)
);

CREATE INDEX DocumentDetailsBase_DocumentIdIndex ON DocumentDetailsBase(documentId);

CREATE TABLE DocumentFields (
    fieldId INTEGER PRIMARY KEY AUTOINCREMENT,
    name VARCHAR NOT NULL
);

CREATE TABLE DocumentVersion (
    documentId INTEGER PRIMARY KEY,
    version VARCHAR
);

CREATE TABLE RemoteFileHighlights (
    uuid CHAR[38] PRIMARY KEY,
    status VARCHAR NOT NULL,
    revision INTEGER NOT NULL
);

CREATE TABLE RemoteFileNotes (
    uuid CHAR[38] PRIMARY KEY,
    status VARCHAR NOT NULL,
    revision INTEGER NOT NULL
);

CREATE TABLE RemoteDocumentNotes (
    uuid CHAR[38] PRIMARY KEY,
    status VARCHAR NOT NULL,
    revision INTEGER NOT NULL
);

CREATE TABLE DocumentFoldersBase (
    documentId INTEGER NOT NULL,
    folderId INTEGER NOT NULL,
    PRIMARY KEY (documentId,folderId)
);

CREATE INDEX DocumentFoldersBase_DocumentIdIndex ON DocumentFoldersBase(documentId);

CREATE TABLE Resources (
    id VARCHAR PRIMARY KEY,
    type VARCHAR NOT NULL,
    iconData BLOB
);

CREATE TABLE CanonicalDocuments (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    uuid VARCHAR NOT NULL UNIQUE,
    catalogUrl VARCHAR,
    downloadUrl VARCHAR,
    lastModified INTEGER NOT NULL
);

CREATE TABLE DocumentCanonicalIds (
    documentId INTEGER PRIMARY KEY,
    canonicalId INTEGER NOT NULL,
    timestamp INTEGER NOT NULL
);

CREATE INDEX DocumentCanonicalIds_CanonicalIdIndex ON DocumentCanonicalIds(canonicalId);

CREATE TABLE SyncTokens (
    groupId INTEGER NOT NULL DEFAULT 0,
    type VARCHAR NOT NULL,
    token VARCHAR NOT NULL,
    PRIMARY KEY (groupId, type)
);

CREATE INDEX SyncTokens_GroupIdIndex ON SyncTokens(groupId);

CREATE INDEX SyncTokens_TypeIndex ON SyncTokens(type);
