/* The local library: documents, files, folders, annotations, Zotero bookkeeping, settings, events, profiles. */
CREATE TABLE Documents (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    uuid VARCHAR NOT NULL UNIQUE
    /* Fields created by LocalDataStore constructor based on Document Qt-properties. */
);

CREATE TABLE DocumentContributors (
    id INTEGER PRIMARY KEY,
    documentId INTEGER NOT NULL,
    contribution VARCHAR NOT NULL,
    firstNames VARCHAR,
    lastName VARCHAR NOT NULL
);

CREATE INDEX IF NOT EXISTS DocumentContributors_DocumentIdIndex ON DocumentContributors (documentId);

CREATE TABLE DocumentFiles (
    documentId INTEGER NOT NULL,
    hash CHAR[40] NOT NULL,
    unlinked BOOLEAN NOT NULL,
    downloadRestricted BOOLEAN NOT NULL DEFAULT 0,
    remoteFileUuid CHAR[38] NOT NULL DEFAULT ''
);

CREATE INDEX DocumentFiles_DocumentIdIndex ON DocumentFiles (documentId);

CREATE INDEX DocumentFiles_HashIndex ON DocumentFiles (hash);

CREATE TABLE Files (
    hash CHAR[40] PRIMARY KEY,
    localUrl VARCHAR NOT NULL
);

CREATE TABLE DocumentFolders (
    documentId INTEGER NOT NULL,
    folderId INTEGER NOT NULL,
    status VARCHAR NOT NULL,
    PRIMARY KEY(documentId, folderId)
);

CREATE TABLE DocumentKeywords (
    documentId INTEGER NOT NULL,
    keyword VARCHAR NOT NULL,
    PRIMARY KEY(documentId, keyword)
);

CREATE TABLE DocumentReferences (
    documentId INTEGER NOT NULL,
    referencedDocumentId INTEGER NOT NULL,
    PRIMARY KEY(documentId, referencedDocumentId)
);

CREATE INDEX DocumentReferences_DocumentIdIndex ON DocumentReferences(documentId);

CREATE INDEX DocumentReferences_ReferencedDocumentIdIndex ON DocumentReferences(referencedDocumentId);

CREATE TABLE DocumentTags (
    documentId INTEGER NOT NULL,
    tag VARCHAR NOT NULL,
    PRIMARY KEY(documentId, tag)
);

CREATE TABLE DocumentUrls (
    documentId INTEGER NOT NULL,
    position INTEGER NOT NULL,
    url VARCHAR NOT NULL,
    PRIMARY KEY(documentId, position)
);

CREATE TABLE Folders (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    uuid VARCHAR UNIQUE NULL,
    name VARCHAR NOT NULL,
    parentId INTEGER NULL,
    access VARCHAR NOT NULL,
    syncPolicy VARCHAR NOT NULL,
    downloadFilesPolicy INTEGER NOT NULL,
    uploadFilesPolicy INTEGER NOT NULL,
    publicUrl VARCHAR,
    description VARCHAR,
    creatorName VARCHAR,
    creatorProfileUrl VARCHAR,
    syncPolicyExtended VARCHAR DEFAULT 'SyncPolicyNotSet'
);

CREATE TABLE FileHighlights (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    author VARCHAR,
    uuid CHAR[38] NOT NULL UNIQUE,
    documentId INTEGER NOT NULL,
    fileHash CHAR[40] NOT NULL,
    createdTime VARCHAR NOT NULL,
    unlinked BOOLEAN NOT NULL,
    color VARCHAR DEFAULT NULL,
    profileUuid VARCHAR DEFAULT NULL,
    FOREIGN KEY (documentId) REFERENCES Documents(id)
);

CREATE INDEX FileHighlights_DocumentIdIndex ON FileHighlights(documentId);

CREATE INDEX FileHighlights_FileHashIndex ON FileHighlights(fileHash);

CREATE TABLE FileHighlightRects (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    highlightId INTEGER NOT NULL,
    page INTEGER NOT NULL,
    x1 FLOAT NOT NULL,
    y1 FLOAT NOT NULL,
    x2 FLOAT NOT NULL,
    y2 FLOAT NOT NULL,
    FOREIGN KEY (highlightId) REFERENCES FileHighlights(id)
);

CREATE INDEX FileHighlightRects_highlightId ON FileHighlightRects(highlightId);

CREATE TABLE FileNotes (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    author VARCHAR,
    uuid CHAR[38] NOT NULL UNIQUE,
    documentId INTEGER NOT NULL,
    fileHash CHAR[40] NOT NULL,
    page INTEGER NOT NULL,
    x FLOAT NOT NULL,
    y FLOAT NOT NULL,
    note VARCHAR NOT NULL,
    modifiedTime VARCHAR NOT NULL,
    createdTime VARCHAR NOT NULL,
    unlinked BOOLEAN NOT NULL,
    baseNote VARCHAR,
    color VARCHAR DEFAULT NULL,
    profileUuid VARCHAR DEFAULT NULL,
    FOREIGN KEY (documentId) REFERENCES Documents(id)
);

CREATE VIEW FileReferenceCountsView AS SELECT hash, COUNT(hash) AS referenceCount FROM DocumentFiles GROUP BY hash;

CREATE INDEX FileNotes_DocumentIdIndex ON FileNotes(documentId);

CREATE INDEX FileNotes_FileHashIndex ON FileNotes(fileHash);

CREATE TABLE DocumentNotes (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    uuid CHAR[38] NOT NULL UNIQUE,
    text VARCHAR NOT NULL,
    documentId INTEGER NOT NULL UNIQUE,
    unlinked BOOLEAN NOT NULL,
    baseNote VARCHAR,
    FOREIGN KEY (documentId) REFERENCES Documents(id)
);

CREATE INDEX DocumentNotes_DocumentIdIndex ON DocumentNotes(documentId);

CREATE TABLE ZoteroLastSync (
    time INTEGER NOT NULL
);

CREATE TABLE ZoteroInformationApi (
    key VARCHAR NOT NULL PRIMARY KEY,
    value VARCHAR NULL
);

CREATE TABLE DocumentZotero (
    documentId INTEGER PRIMARY KEY,
    zoteroID INTEGER NOT NULL,
    lastSyncTime INTEGER NOT NULL
);

CREATE TABLE ZoteroDocumentsApi (
    documentId INTEGER NOT NULL UNIQUE,
    zoteroKey VARCHAR NOT NULL UNIQUE,
    zoteroVersion INTEGER NOT NULL,
    FOREIGN KEY (documentId) REFERENCES Documents(id),
    PRIMARY KEY (documentId, zoteroKey)
);

CREATE TABLE ZoteroFoldersApi (
    folderId INTEGER NOT NULL UNIQUE,
    zoteroKey VARCHAR NOT NULL UNIQUE,
    zoteroVersion INTEGER NOT NULL,
    FOREIGN KEY (folderId) REFERENCES Folders(id),
    PRIMARY KEY (folderId, zoteroKey)
);

CREATE TABLE ZoteroNotesApi (
    documentId INTEGER NOT NULL UNIQUE,
    zoteroKey VARCHAR NOT NULL UNIQUE,
    zoteroVersion INTEGER NOT NULL,
    FOREIGN KEY (documentId) REFERENCES Documents(id),
    PRIMARY KEY (documentId, zoteroKey)
);

CREATE TABLE ZoteroFilesApi (
    documentId INTEGER NOT NULL,
    zoteroKey VARCHAR NOT NULL UNIQUE,
    zoteroVersion INTEGER NOT NULL,
    FOREIGN KEY (documentId) REFERENCES Documents(id),
    PRIMARY KEY (zoteroKey)
);

CREATE TABLE Stats (
    Action CHAR(50) NOT NULL PRIMARY KEY,
    Counter INTEGER NOT NULL
);

CREATE TABLE Settings (
    key VARCHAR NOT NULL PRIMARY KEY,
    value NULL
);

CREATE TABLE EventLog (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    type VARCHAR NOT NULL,
    timestamp INTEGER NOT NULL,
    sent BOOLEAN NOT NULL
);

CREATE TABLE EventAttributes (
    eventId INTEGER,
    attribute VARCHAR NOT NULL,
    value VARCHAR NOT NULL,
    PRIMARY KEY (eventId, attribute),
    FOREIGN KEY (eventId) REFERENCES EventLog(id)
);

CREATE TABLE FileViewStates (
    hash CHAR[40] PRIMARY KEY UNIQUE,
    positionx FLOAT NOT NULL,
    positiony FLOAT NOT NULL,
    pagenumber INTEGER NOT NULL,
    zoommode INTEGER NOT NULL,
    zoomfactor FLOAT NOT NULL,
    rotation FLOAT NOT NULL
);

CREATE TABLE NotDuplicates (
    uuid1 CHAR[64] NOT NULL,
    uuid2 CHAR[64] NOT NULL,
    PRIMARY KEY (uuid1, uuid2)
);

CREATE TABLE HtmlLocalStorage (
    origin VARCHAR NOT NULL,
    key VARCHAR NOT NULL,
    value VARCHAR NULL,
    PRIMARY KEY (origin, key)
);

CREATE TABLE ImportHistory (
    path VARCHAR NOT NULL PRIMARY KEY,
    importCount INTEGER NOT NULL,
    ignore BOOLEAN NOT NULL
);

CREATE TABLE LastReadStates (
    documentId INTEGER NOT NULL,
    hash VARCHAR NOT NULL,
    page INTEGER NOT NULL,
    horizontalPosition FLOAT,
    verticalPosition FLOAT NOT NULL,
    zoomMode INTEGER,
    zoomFactor FLOAT,
    rotation INTEGER,
    status VARCHAR,
    timestamp VARCHAR,
    PRIMARY KEY (documentId, hash),
    FOREIGN KEY (documentId) REFERENCES Documents(id)
);

CREATE TABLE Profiles (
    uuid VARCHAR NOT NULL UNIQUE,
    firstName VARCHAR,
    lastName VARCHAR,
    displayName VARCHAR,
    link VARCHAR,
    clientData TEXT,
    photo BLOB,
    lastsync TEXT,
    isSelf INTEGER NOT NULL,
    PRIMARY KEY(uuid)
);
