/*
 * Checks the import history, which keeps an import count and an ignore flag for each path. Asking
 * about an unknown path gives 0 or false and stores nothing, while a write creates the row if
 * needed. Folder and file calls meet in the same row, since the path alone identifies it.
 */
#include "common/TestRegistry.h"
#include "data/LibraryTestDatabase.h"

#include "data/ImportHistoryMapper.h"

#include <QtTest>

class ImportHistoryMapperTest : public QObject
{
    Q_OBJECT

private slots:
    void readsCreateNoRow()
    {
        LibraryTestDatabase library;
        ImportHistoryMapper mapper(library.db, nullptr);
        QCOMPARE(mapper.importsFromFolder(QStringLiteral("/never")), 0);
        QVERIFY(!mapper.isFolderIgnored(QStringLiteral("/never")));
        QVERIFY(!mapper.isFileIgnored(QStringLiteral("/never/a.pdf")));
        QCOMPARE(library.count(QStringLiteral("ImportHistory")), 0);
    }

    void foldersAndFilesShareOneRowPerPath()
    {
        LibraryTestDatabase library;
        ImportHistoryMapper mapper(library.db, nullptr);
        ImportHistoryManager &manager = mapper;
        manager.incrementImportsFromFolder(QStringLiteral("/papers"));
        // The first increment creates the row with both values set. A NULL in either column would
        // make the whole joined text NULL instead of "1/0".
        QCOMPARE(library.one(QStringLiteral("SELECT importCount || '/' || ignore FROM "
                                            "ImportHistory WHERE path = '/papers'"))
                         .toString(),
                 QStringLiteral("1/0"));
        manager.setImportsFromFolder(QStringLiteral("/papers"), 3);
        // Set as a file, read back as a folder: the flag is shared, and the count of 3 stays
        // untouched.
        manager.setIgnoreFile(QStringLiteral("/papers"), true);
        QCOMPARE(manager.importsFromFolder(QStringLiteral("/papers")), 3);
        QVERIFY(manager.isFolderIgnored(QStringLiteral("/papers")));
        QCOMPARE(library.count(QStringLiteral("ImportHistory")), 1);

        manager.setIgnoreFolder(QStringLiteral("/papers"), false);
        QVERIFY(!manager.isFileIgnored(QStringLiteral("/papers")));

        manager.clearHistory();
        QCOMPARE(library.count(QStringLiteral("ImportHistory")), 0);
        QCOMPARE(manager.importsFromFolder(QStringLiteral("/papers")), 0);
    }
};

CORVANTA_TEST_CLASS(ImportHistoryMapperTest)
#include "tst_ImportHistoryMapper.moc"
