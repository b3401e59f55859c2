// An automatic backup (the throttled online copy into a slot folder) of the
// generated 100,000-document library, next to a plain copy of the same
// database file: the time of both, their ratio and the library's page size.

#include "data/DatabaseLoaderImpl.h"
#include "services/backup/BackupService.h"
#include "services/backup/Backups.h"
#include "services/database/IDatabaseService.h"
#include "shared/sqlite/LocalDatabaseHandler.h"
#include "shared/sqlite/SqliteUtils.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include "LibraryLoadFixture.h"

namespace {

// Times the backup as the benchmark's own figure and the file copy beside it, as a measure of what
// the disk alone costs.
void BM_AutoBackupAgainstFileCopy(benchmark::State &state)
{
    LibraryLoadFixture::ensureApplication();
    // Static, so the library is written once, outside the timed loop, even when the function is
    // entered again.
    static const LibraryLoadFixture fixture;
    Account::setProfileUuidSession(fixture.account.profileUuid());
    const QString libraryPath = QDir(fixture.dir.path()).filePath(fixture.name() + ".sqlite");
    SqliteDatabase::Pointer library = LocalDatabaseHandler::loadDatabase(
            fixture.dir.path(), fixture.account, fixture.name(), DatabaseLoaderImpl::schemaPaths(),
            nullptr);
    if (!library || !library->isOpen()) {
        state.SkipWithError("the library does not open");
        return;
    }
    library->commitAutoTransaction();
    // The backup call below takes no database, so the library is handed over through the service.
    IDatabaseService::instance()->setDatabase(library);
    const int pageSize
            = SqliteUtils::queryResultOneData(library, QStringLiteral("PRAGMA page_size")).toInt();

    double backupSeconds = 0;
    double copySeconds = 0;
    for (auto _ : state) {
        QTemporaryDir copyDir;
        QElapsedTimer timer;
        timer.start();
        // The copy's time goes into its own counter only; the iteration's time is set from the
        // backup alone.
        if (!QFile::copy(libraryPath, copyDir.filePath(QStringLiteral("copy.sqlite")))) {
            state.SkipWithError("the file copy failed");
            break;
        }
        copySeconds += timer.nsecsElapsed() / 1e9;

        timer.restart();
        if (!BackupService::instance()->createInternalBackupNow(true)) {
            state.SkipWithError("the backup did not start");
            break;
        }
        const double seconds = timer.nsecsElapsed() / 1e9;
        backupSeconds += seconds;
        state.SetIterationTime(seconds);
        // A true result above is taken only as a start; the file in slot 1 shows that a backup was
        // made. The check comes after the time is taken, so it is not counted.
        if (!QFile::exists(
                    QDir(Backups::slotPath(1)).filePath(QStringLiteral("database.sqlite")))) {
            state.SkipWithError("the backup failed");
            break;
        }
    }
    // Reached after a failed iteration too, since failures in the loop break rather than return:
    // the service must not keep the library, nor the slots their backups.
    IDatabaseService::instance()->setDatabase(SqliteDatabase::Pointer());
    for (int slot = 1; slot <= 6; ++slot)
        QDir(Backups::slotPath(slot)).removeRecursively();

    const double iterations = double(state.iterations());
    state.counters["backup_s"] = backupSeconds / iterations;
    state.counters["file_copy_s"] = copySeconds / iterations;
    // A copy of 0.5 s and a backup of 2 s give 4.
    state.counters["backup_to_copy_ratio"] = copySeconds > 0 ? backupSeconds / copySeconds : 0;
    state.counters["page_size"] = pageSize;
    state.counters["library_MB"] = double(QFileInfo(libraryPath).size()) / (1024.0 * 1024.0);
}
// Manual time is what makes SetIterationTime() count; without it the copy would be in the figure.
BENCHMARK(BM_AutoBackupAgainstFileCopy)->Unit(benchmark::kSecond)->Iterations(1)->UseManualTime();

} // namespace
