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

    static QExplicitlySharedDataPointer<SyncTokenMapper> create(SqliteDatabase::Pointer database,
                                                                SqlErrorHandler *errorHandler);
    SyncTokenMapper(SqliteDatabase::Pointer database, SqlErrorHandler *errorHandler);
    virtual ~SyncTokenMapper();

    // Stores an ISO-8601 time as the token, normalised to UTC with
    // milliseconds; a text that is no such time is logged and stores nothing.
    virtual void setSyncTokenFromISODate(int groupId, TokenType type, const QString &isoDate);

    // Forgets the tokens of one kind for all groups; the deleted kinds are
    // rewound instead, keeping their rows.
    virtual void reset(TokenType type);
};
