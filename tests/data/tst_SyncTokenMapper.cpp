/*
 * Checks how per-group, per-type sync tokens are stored, normalised, defaulted and reset, using a
 * real SyncTokens table in a test database. Each case builds its own Fixture, so no rows carry
 * over from one case to another. Tokens go in through the three setters (HTTP date header, ISO
 * date, remote group id) and are read back through the mapper, while row counts come straight from
 * SQL. Group 0 is what a null remote id maps to, 7 is the group the fixture inserts, and -1 stands
 * for an unknown remote id.
 */
#include "common/LogCapture.h"
#include "common/TestRegistry.h"
#include "data/LibraryTestDatabase.h"

#include "data/SyncTokenMapper.h"

#include <QtTest>

// QTest::addColumn and QFETCH pass values through QVariant, which needs the enum known to the
// meta-type system. It has to stand at global scope, before the first use as a column type.
Q_DECLARE_METATYPE(SyncTokenMapper::TokenType)

class SyncTokenMapperTest : public QObject
{
    Q_OBJECT

private:
    struct Fixture
    {
        // The initialiser reads library.db, so library must be constructed first. That order comes
        // from the member declarations below, not from this list.
        Fixture()
            : tokens(SyncTokenMapper::create(library.db, nullptr))
        {
            // Links local id 7 to remote id g7, the pair that the lookups by remote id rely on.
            // Group 0 gets no row here, and its tokens can still be stored and read.
            library.exec(QStringLiteral(
                    "INSERT INTO Groups (id, remoteUuid, name, groupType, status, access, "
                    "syncPolicy, downloadFilesPolicy, uploadFilesPolicy, isOwner, isReadOnly, "
                    "isPrivate) VALUES (7, 'g7', 'G', 'SharedGroupType', 'ObjectUnchanged', "
                    "'PrivateAccess', 'SyncAllFiles', 0, 0, 1, 0, 1)"));
        }
        QString token(int group, SyncTokenMapper::TokenType type) const
        {
            return tokens->lastSyncToken(group, type).token;
        }
        // Counts the rows of one type across all groups. The type is stored as text, so callers
        // pass the enumerator's name, such as DocumentsModified.
        int rows(const QString &type) const
        {
            return library
                    .one(QStringLiteral("SELECT COUNT(*) FROM SyncTokens WHERE type = '%1'")
                                 .arg(type))
                    .toInt();
        }

        // Declared before tokens on purpose: members are built in this order and destroyed in
        // reverse, so the database outlives the mapper that works on it.
        LibraryTestDatabase library;
        SyncTokenMapper::Pointer tokens;
    };

private slots:
    void neverStoredTokens_data()
    {
        QTest::addColumn<SyncTokenMapper::TokenType>("type");
        QTest::addColumn<QString>("expected");
        // The default depends on the type: FilesAdded starts with no token at all, while the other
        // two start at the epoch. Default tokens have no milliseconds, unlike stored ones.
        QTest::newRow("files added") << SyncTokenMapper::FilesAdded << QString();
        QTest::newRow("documents modified")
                << SyncTokenMapper::DocumentsModified << QStringLiteral("1970-01-01T00:00:00Z");
        QTest::newRow("annotations deleted")
                << SyncTokenMapper::AnnotationsDeleted << QStringLiteral("1970-01-01T00:00:00Z");
    }

    void neverStoredTokens()
    {
        QFETCH(SyncTokenMapper::TokenType, type);
        QFETCH(QString, expected);
        Fixture f;
        const SyncTokenMapper::SyncToken token = f.tokens->lastSyncToken(7, type);
        QCOMPARE(token.token, expected);
        // Even without a row, the returned token carries the group and type that were asked for,
        // so a caller can use it like a stored one.
        QCOMPARE(token.groupId, 7);
        QCOMPARE(token.type, type);
        QVERIFY(SyncTokenMapper::isDefaultToken(token));
    }

    void storingTokens()
    {
        Fixture f;
        // A header date is rewritten as ISO 8601 in UTC with milliseconds: Tue, 15 Nov 1994
        // 08:12:31 GMT becomes 1994-11-15T08:12:31.000Z.
        f.tokens->setSyncTokenFromDateHeader(0, SyncTokenMapper::DocumentsModified,
                                             QStringLiteral("Tue, 15 Nov 1994 08:12:31 GMT"));
        QCOMPARE(f.token(0, SyncTokenMapper::DocumentsModified),
                 QStringLiteral("1994-11-15T08:12:31.000Z"));
        QVERIFY(!SyncTokenMapper::isDefaultToken(
                f.tokens->lastSyncToken(0, SyncTokenMapper::DocumentsModified)));
        // Stored with milliseconds; the later token replaces the row.
        f.tokens->setSyncTokenFromISODate(0, SyncTokenMapper::DocumentsModified,
                                          QStringLiteral("2020-05-06T07:10:11Z"));
        QCOMPARE(f.token(0, SyncTokenMapper::DocumentsModified),
                 QStringLiteral("2020-05-06T07:10:11.000Z"));
        // Two stores for the same group and type leave one row. This count covers all groups, so
        // it works only because no other group has stored this type yet.
        QCOMPARE(f.rows(QStringLiteral("DocumentsModified")), 1);

        // The remote id is resolved to local id 7 first, so the token can be read back by either
        // id.
        f.tokens->setSyncTokenFromUuid(QStringLiteral("g7"), SyncTokenMapper::FilesAdded,
                                       QStringLiteral("Wed, 01 Jan 2020 00:00:00 GMT"));
        QCOMPARE(f.token(7, SyncTokenMapper::FilesAdded),
                 QStringLiteral("2020-01-01T00:00:00.000Z"));
        QCOMPARE(f.tokens->lastSyncTokenFromUuid(QStringLiteral("g7"), SyncTokenMapper::FilesAdded)
                         .token,
                 QStringLiteral("2020-01-01T00:00:00.000Z"));
        // Tokens are kept apart by group: storing FilesAdded for group 7 leaves group 0 at its
        // default.
        QCOMPARE(f.token(0, SyncTokenMapper::FilesAdded), QString());
    }

    // A token written later than the instant it was given skips the changes
    // in between at the next fetch.
    void isoTokensKeepTheirInstant_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("stored");
        QTest::newRow("UTC") << "2020-05-06T07:10:11.250Z"
                             << "2020-05-06T07:10:11.250Z";
        // 09:10:11 at two hours ahead of UTC is 07:10:11Z. Dropping the offset would store a token
        // two hours too late.
        QTest::newRow("offset ahead") << "2020-05-06T09:10:11+02:00"
                                      << "2020-05-06T07:10:11.000Z";
        // 22:10:11.500 plus five hours passes midnight, so the date moves on to 7 May as well. The
        // half second must survive the conversion.
        QTest::newRow("offset behind, day after in UTC") << "2020-05-06T22:10:11.500-05:00"
                                                         << "2020-05-07T03:10:11.500Z";
    }

    void isoTokensKeepTheirInstant()
    {
        QFETCH(QString, text);
        QFETCH(QString, stored);
        Fixture f;
        f.tokens->setSyncTokenFromISODate(7, SyncTokenMapper::AnnotationsModified, text);
        QCOMPARE(f.token(7, SyncTokenMapper::AnnotationsModified), stored);
    }

    void unreadableDatesKeepTheToken_data()
    {
        QTest::addColumn<bool>("header");
        QTest::addColumn<QString>("text");
        QTest::newRow("date header") << true << QStringLiteral("yesterday-ish");
        QTest::newRow("empty header") << true << QString();
        // Has the shape of an ISO date, but month 13, day 45 and hour 99 are out of range, so
        // checking the layout alone would not reject it.
        QTest::newRow("iso date") << false << QStringLiteral("2020-13-45T99:00:00Z");
    }

    void unreadableDatesKeepTheToken()
    {
        QFETCH(bool, header);
        QFETCH(QString, text);
        Fixture f;
        // A known token has to be in place first. Without it, the last check could not tell a kept
        // token from a default one.
        f.tokens->setSyncTokenFromISODate(0, SyncTokenMapper::DocumentsTrashed,
                                          QStringLiteral("2021-01-01T00:00:00Z"));
        LogCapture log;
        if (header)
            f.tokens->setSyncTokenFromDateHeader(0, SyncTokenMapper::DocumentsTrashed, text);
        else
            f.tokens->setSyncTokenFromISODate(0, SyncTokenMapper::DocumentsTrashed, text);
        // Both setters report the same message, so header input that cannot be read is also
        // described as an invalid iso8601 date.
        QVERIFY(log.text().contains(QStringLiteral("is not a valid iso8601 date")));
        QCOMPARE(f.token(0, SyncTokenMapper::DocumentsTrashed),
                 QStringLiteral("2021-01-01T00:00:00.000Z"));
    }

    void groupIds()
    {
        Fixture f;
        QCOMPARE(f.tokens->localGroupId(QString()), 0);
        QCOMPARE(f.tokens->localGroupId(QStringLiteral("g7")), 7);
        QCOMPARE(f.tokens->localGroupId(QStringLiteral("unknown")), -1);
        // An unknown group's token goes to the external library group's id.
        f.tokens->setSyncTokenFromUuid(QStringLiteral("unknown"), SyncTokenMapper::FilesDeleted,
                                       QStringLiteral("Wed, 01 Jan 2020 00:00:00 GMT"));
        QCOMPARE(f.token(-1, SyncTokenMapper::FilesDeleted),
                 QStringLiteral("2020-01-01T00:00:00.000Z"));
    }

    void resets()
    {
        Fixture f;
        const QString time = QStringLiteral("2022-02-02T02:02:02Z");
        // Fills two groups with four types each, eight rows in all. The counts further down are
        // worked out from this number.
        for (int group : {0, 7}) {
            for (auto type :
                 {SyncTokenMapper::FilesAdded, SyncTokenMapper::DocumentsModified,
                  SyncTokenMapper::DocumentsDeleted, SyncTokenMapper::AnnotationsDeleted})
                f.tokens->setSyncTokenFromISODate(group, type, time);
        }
        // Resetting a Deleted type rewrites its token to a fixed 2013 date in every group instead
        // of removing the rows. Other types, even AnnotationsDeleted, stay as they were.
        f.tokens->reset(SyncTokenMapper::DocumentsDeleted);
        QCOMPARE(f.token(7, SyncTokenMapper::DocumentsDeleted),
                 QStringLiteral("2013-01-01T00:00:00Z"));
        QCOMPARE(f.token(0, SyncTokenMapper::DocumentsDeleted),
                 QStringLiteral("2013-01-01T00:00:00Z"));
        QCOMPARE(f.token(0, SyncTokenMapper::AnnotationsDeleted),
                 QStringLiteral("2022-02-02T02:02:02.000Z"));
        // A type that is not a Deleted one loses its rows instead, so the next read gives the
        // default token. Six of the eight rows are left.
        f.tokens->reset(SyncTokenMapper::DocumentsModified);
        QCOMPARE(f.rows(QStringLiteral("DocumentsModified")), 0);
        QCOMPARE(f.rows(QStringLiteral("FilesAdded")), 2);

        // Removes the two FilesAdded rows and sets the AnnotationsDeleted ones to the 2013 date,
        // which leaves two DocumentsDeleted and two AnnotationsDeleted rows.
        f.tokens->resetAll();
        QCOMPARE(f.library
                         .one(QStringLiteral("SELECT COUNT(*) FROM SyncTokens WHERE type NOT "
                                             "LIKE '%Deleted'"))
                         .toInt(),
                 0);
        QCOMPARE(f.library
                         .one(QStringLiteral("SELECT COUNT(*) FROM SyncTokens WHERE token != "
                                             "'2013-01-01T00:00:00Z'"))
                         .toInt(),
                 0);
        // Deleted kinds keep their rows; none is created.
        QCOMPARE(f.library.count(QStringLiteral("SyncTokens")), 4);
        // FilesDeleted was never stored, so it still reads as the epoch default and not as the
        // 2013 reset value.
        QCOMPARE(f.token(0, SyncTokenMapper::FilesDeleted), QStringLiteral("1970-01-01T00:00:00Z"));
    }
};

CORVANTA_TEST_CLASS(SyncTokenMapperTest)
#include "tst_SyncTokenMapper.moc"
