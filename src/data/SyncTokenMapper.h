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
    // The token of a kind that was never synced.
    static const char *const DEFAULT_ISO8601_TIMESTAMP;

    struct SyncToken
    {
        int groupId = 0;
        TokenType type = Unknown;
        QString token;
    };

    static QExplicitlySharedDataPointer<SyncTokenMapper> create(SqliteDatabase::Pointer database,
                                                                SqlErrorHandler *errorHandler);
    SyncTokenMapper(SqliteDatabase::Pointer database, SqlErrorHandler *errorHandler);
    virtual ~SyncTokenMapper();

    // The stored token, else the never-synced default (empty for FilesAdded).
    virtual SyncToken lastSyncToken(int groupId, TokenType type);
    virtual SyncToken lastSyncTokenFromUuid(const QString &groupUuid, TokenType type);
    // Stores the time of an HTTP "date" header value.
    virtual void setSyncTokenFromDateHeader(int groupId, TokenType type, const QString &dateHeader);

    // Stores an ISO-8601 time as the token, normalised to UTC with
    // milliseconds; a text that is no such time is logged and stores nothing.
    virtual void setSyncTokenFromISODate(int groupId, TokenType type, const QString &isoDate);
    virtual void setSyncTokenFromUuid(const QString &groupUuid, TokenType type,
                                      const QString &dateHeader);

    // Forgets the tokens of one kind for all groups; the deleted kinds are
    // rewound instead, keeping their rows.
    virtual void reset(TokenType type);

    // 0 for the personal library (empty uuid), -1 for a group not in the library.
    int localGroupId(const QString &groupUuid);
    // Empty or the never-synced time.
    static bool isDefaultToken(const SyncToken &token);
};
