/*
 * Collects what is known about the last crash into one zip archive and returns its path.
 * generate() runs the readers in turn; one that finds no minidump, log or account database notes
 * the reason through recordError() and returns nothing, so the other pieces still reach the
 * archive. The collected messages become an entry of their own, added last. settingsData() formats
 * both the global settings and those in the account's database, and masks secrets in either.
 */
#include "crashReports/CrashReportGenerator.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QMetaEnum>
#include <QVariantMap>

#include "crashReports/BreakpadCrashHandler.h"
#include "crashReports/CrashHandler.h"
#include "libCorvanta/FileSystemUtils.h"
#include "libCorvanta/JsonUtils.h"
#include "libCorvanta/QZipWriter.h"
#include "libCorvanta/Uuid.h"
#include "localData/EventUtils.h"
#include "shared/log/ApplicationLog.h"
#include "shared/log/FileDebugLog.h"
#include "shared/settings/Locations.h"
#include "shared/settings/Settings.h"
#include "shared/sqlite/DatabaseSettingStore.h"
#include "shared/sqlite/LocalDatabaseHandler.h"
#include "shared/system/Platform.h"
#include "importExport/watchFolders/MonitoredFolders.h"

// The report carries the end of the log only; older lines rarely matter.
static const qint64 crashReportLogTailBytes = 204800;
static const int crashReportCheckedFolderState = 2;

// The account is read from the settings once, here. The directory and log path are only defaults:
// their setters take effect when called before generate(). The handler is kept as a plain pointer
// and read by reportMetadata(), so it must still exist then.
CrashReportGenerator::CrashReportGenerator(const CrashHandler *crashHandler)
    : m_account(Account::fromSettings())
    , m_crashReportDir(Locations::dataLocation() + QLatin1String("/crash-reports"))
    , m_logFileBasePath(Locations::logFilePath())
    , m_crashHandler(crashHandler)
{ }

// Defaulted here because the header only forward-declares QZipWriter, and unique_ptr needs the
// complete type to delete it.
CrashReportGenerator::~CrashReportGenerator() = default;

// Errors add up over the object's life and are not reset here, so use one generator for each
// report.
QString CrashReportGenerator::generate()
{
    if (!FileSystemUtils::mkpath(m_crashReportDir)) {
        LOG << "Failed to create crash report dir" << m_crashReportDir;
        return QString();
    }
    QString path = QStringLiteral("%1/%2.zip")
                                 .arg(m_crashReportDir,
                                      Corvanta::Uuid::createUuid().toString(
                                              Corvanta::Uuid::WithoutCurlyBrackets));
    LOG << "Generating crash report" << path;

    m_writer.reset(new Corvanta::QZipWriter(path));
    if (!m_writer->isWritable()) {
        LOG << "Failed to open crash report file for writing" << path << "status"
            << int(m_writer->status());
        return QString();
    }

    // A braced list is evaluated from left to right, and completely before the first addFile(), so
    // m_errors already holds every reader's messages when it is tested below.
    const QList<QPair<QString, QByteArray>> entries {
            {QStringLiteral("report-metadata.js"), reportMetadata()},
            {QStringLiteral("settings.ini"), readSettings()},
            {QStringLiteral("crash.dmp"), readMinidump()},
            {QStringLiteral("log.txt"), readLogFileData()}};
    for (const auto &entry : entries) {
        // A piece without data gets no entry: with no log found, the archive has no log.txt and
        // report-errors.txt tells why.
        if (!entry.second.isEmpty())
            m_writer->addFile(entry.first, entry.second);
    }
    if (!m_errors.isEmpty())
        m_writer->addFile(QStringLiteral("report-errors.txt"),
                          m_errors.join(QLatin1Char('\n')).toUtf8());
    // A zip's directory stands at its end, so the archive is readable only once it has been
    // closed.
    m_writer->close();
    return path;
}

QByteArray CrashReportGenerator::reportMetadata() const
{
    QVariantMap metadata;
    metadata.insert(QStringLiteral("account"), m_account.profileUuid());
    metadata.insert(QStringLiteral("platform"), Platform::operatingSystemName());
    metadata.insert(QStringLiteral("arch"), Platform::architectureName());
    metadata.insert(QStringLiteral("crashCount"), m_crashHandler->crashCount());
    metadata.insert(QStringLiteral("runCount"), m_crashHandler->runCount());
    metadata.insert(QStringLiteral("consecutiveCrashCount"),
                    m_crashHandler->consecutiveCrashCount());
    // The version that ran last and the one writing this report differ when the application was
    // updated between the crash and this start.
    metadata.insert(QStringLiteral("lastRunClientVersion"),
                    m_crashHandler->lastRunApplicationVersion());
    metadata.insert(QStringLiteral("clientVersion"), QCoreApplication::applicationVersion());
    metadata.insert(QStringLiteral("clientName"), QCoreApplication::applicationName());
    metadata.insert(QStringLiteral("language"), QLocale::system().name());
    return JsonUtils::formatJson(metadata, true);
}

QByteArray CrashReportGenerator::readSettings()
{
    QByteArray data("; Global app settings\n");
    data += settingsData(Settings::global(), GlobalSettings).toUtf8();
    data += "; User settings\n";
    data += readUserSettingsData(m_account).toUtf8();
    return data;
}

QByteArray CrashReportGenerator::readMinidump()
{
    const QString directory = BreakpadCrashHandler::defaultMiniDumpLocation();
    const QString path = BreakpadCrashHandler::mostRecentMiniDump(directory);
    QFile file(path);
    // An empty path short-circuits the test, so open() is not tried on it. Both cases record the
    // directory that was searched.
    if (path.isEmpty() || !file.open(QIODevice::ReadOnly)) {
        recordError(QStringLiteral("Unable to read minidump '%1' from '%2'").arg(path, directory));
        return QByteArray();
    }
    return file.readAll();
}

QByteArray CrashReportGenerator::readLogFileData()
{
    const QString path = FileDebugLog::mostRecentLogPath(m_logFileBasePath);
    if (path.isEmpty()) {
        recordError(QStringLiteral("No log files found in %1").arg(m_logFileBasePath));
        return QByteArray();
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        recordError(QStringLiteral("Unable to read log file from %1").arg(path));
        return QByteArray();
    }
    // With a log of 300000 bytes, reading starts at 300000 - 204800 = 95200, so the first line in
    // the report may be cut in the middle.
    if (file.size() > crashReportLogTailBytes)
        file.seek(file.size() - crashReportLogTailBytes);
    return file.readAll();
}

// Walks Settings::Key through its meta-enum, so a new key enters the report without a change here.
// Masking rests on EventUtils::isSecretSetting() alone: a new secret key has to be known there
// first.
QString CrashReportGenerator::settingsData(Settings *settings, SettingSet set)
{
    const QMetaEnum keys = QMetaEnum::fromType<Settings::Key>();
    QString data;
    for (int index = 0; index < keys.keyCount(); ++index) {
        const auto key = Settings::Key(keys.value(index));
        if (key < 0)
            continue;
        // A global secret is not even fetched. User values come straight from the store with an
        // invalid QVariant as fallback, so a null value means that nothing is stored and the key
        // is left out.
        QVariant value;
        if (set == GlobalSettings)
            value = EventUtils::isSecretSetting(key) ? QVariant() : settings->value(key);
        else
            value = settings->store()->value(Settings::keyName(key), QVariant());
        // The report leaves the machine: a secret is named, never written.
        if (set == GlobalSettings || !value.isNull()) {
            const QString text = EventUtils::isSecretSetting(key)
                    ? QString::fromLatin1(EventUtils::SecretSettingValue)
                    : value.toString();
            data += QStringLiteral("%1: %2\n").arg(QLatin1String(keys.key(index)), text);
        }
        // Stands outside the test above, so the count is written even when the key itself was left
        // out.
        if (key == Settings::FolderMonitoring_Enabled)
            data += QStringLiteral("Number of Checked Folders: %1\n").arg(checkedFolderCount());
    }
    return data;
}

QString CrashReportGenerator::readUserSettingsData(const Account &account)
{
    const QString dataLocation = Locations::dataLocation();
    const QString databaseKey = account.databaseKey();
    if (!QFileInfo::exists(Locations::localDatabaseFilePath(dataLocation, databaseKey))) {
        recordError(QStringLiteral("No database found for account %1").arg(databaseKey));
        return QString();
    }
    LocalDatabaseHandler::OpenError openError = LocalDatabaseHandler::NoError;
    SqliteDatabase::Pointer database = LocalDatabaseHandler::loadDatabase(
            dataLocation, account, databaseKey, QStringList(), &openError);
    // The text outlives the inner block, while the store and settings that use the database are
    // destroyed at its end, before the database is unloaded.
    QString data;
    {
        DatabaseSettingStore store(database, LocalDatabaseHandler::settingsTableName(), nullptr);
        Settings settings(&store);
        data = settingsData(&settings, UserSettings);
    }
    if (database)
        LocalDatabaseHandler::unloadDatabase(database);
    return data;
}

// The monitor database is named after the profile, as in "<profileUuid>-Monitor". Without that
// file the count is 0 and no MonitoredFolders object is created.
int CrashReportGenerator::checkedFolderCount() const
{
    const QString name = m_account.profileUuid() + QLatin1String("-Monitor");
    if (!QFileInfo::exists(MonitoredFolders::monitorDatabasePath(name)))
        return 0;
    const MonitoredFolders folders(Locations::dataLocation(), m_account, name);
    const QMap<QString, QVariant> statuses = folders.folderStatusList();
    int count = 0;
    for (const QVariant &state : statuses) {
        if (state.toInt() == crashReportCheckedFolderState)
            ++count;
    }
    return count;
}

void CrashReportGenerator::recordError(const QString &message)
{
    LOG << message;
    m_errors.append(message);
}

// generate() does not call this; cleaning up is a separate step for the caller.
void CrashReportGenerator::removeCrashFiles()
{
    BreakpadCrashHandler::removeOldMiniDumps(BreakpadCrashHandler::defaultMiniDumpLocation());
}
