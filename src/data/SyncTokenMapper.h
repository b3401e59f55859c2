#pragma once

#include <QExplicitlySharedDataPointer>
#include <QObject>

#include "localData/MapperBase.h"

// The last sync token per group and kind of change, in "SyncTokens".
class SyncTokenMapper : public MapperBase
{
    Q_GADGET

public:
    enum TokenType {
        Unknown = 0,
        FilesAdded = 1,
        FilesDeleted = 2,
        DocumentsModified = 3,
        DocumentsDeleted = 4,
        DocumentsTrashed = 5,
        AnnotationsModified = 6,
        AnnotationsDeleted = 7
    };
    Q_ENUM(TokenType)

    static const char *const DELETED_RESET_TIMESTAMP;
    static const char *const DEFAULT_ISO8601_TIMESTAMP;

    using Pointer = QExplicitlySharedDataPointer<SyncTokenMapper>;

    // The "since" token of one group and kind of change.
    struct SyncToken
    {
        int groupId = 0;
        TokenType type = Unknown;
        QString token; // ISO 8601, or empty
    };

    static QExplicitlySharedDataPointer<SyncTokenMapper> create(SqliteDatabase::Pointer database,
                                                                SqlErrorHandler *errorHandler);
    SyncTokenMapper(SqliteDatabase::Pointer database, SqlErrorHandler *errorHandler);
    virtual ~SyncTokenMapper();

    // With none stored: empty for FilesAdded, DEFAULT_ISO8601_TIMESTAMP else.
    virtual SyncToken lastSyncToken(int groupId, TokenType type);
    virtual SyncToken lastSyncTokenFromUuid(const QString &groupUuid, TokenType type);
    // Stores the time of an HTTP "date" header.
    virtual void setSyncTokenFromDateHeader(int groupId, TokenType type, const QString &dateHeader);

    // Stores an ISO-8601 time as the token, normalised to UTC with
    // milliseconds; a text that is no such time is logged and stores nothing.
    virtual void setSyncTokenFromISODate(int groupId, TokenType type, const QString &isoDate);
    virtual void setSyncTokenFromUuid(const QString &groupUuid, TokenType type,
                                      const QString &dateHeader);

    // Forgets the tokens of one kind for all groups; the deleted kinds are
    // rewound instead, keeping their rows.
    virtual void reset(TokenType type);
    // reset() for every kind but Unknown.
    void resetAll();

    // 0 for the empty uuid (the personal library), -1 for an unknown one.
    int localGroupId(const QString &groupUuid);
    static bool isDefaultToken(const SyncToken &token);

};
