/*
 * Sets database files aside within their own folder and puts settings back; nothing here returns a
 * failure, so file errors reach only the log.
 */
#include "DataRescue.h"

#include <QFile>
#include <QFileInfo>

#include "shared/log/ApplicationLog.h"
#include "shared/settings/Settings.h"

DataRescue::DataRescue(const QString &directory)
    : m_directory(directory)
{ }

QString DataRescue::backupPath(const QString &filePath)
{
    // With "a.sqlite.backup" already there, the loop starts at 2 and returns "a.sqlite.2.backup"
    // if that name is free.
    QString target = filePath + QStringLiteral(".backup");
    for (int number = 2; QFileInfo::exists(target); ++number)
        target = QStringLiteral("%1.%2.backup").arg(filePath).arg(number);
    return target;
}

void DataRescue::backup(bool rename, const QString &nameFilter)
{
    // The list is complete before the first file is touched, so backups made in the loop are not
    // picked up by it, even when the filter matches their names.
    const QStringList names
            = m_directory.entryList(QStringList {nameFilter}, QDir::Files, QDir::Unsorted);
    for (const QString &name : names) {
        const QString source = m_directory.absoluteFilePath(name);
        const QString target = backupPath(source);
        // Neither call overwrites an existing target; each returns false instead.
        const bool ok = rename ? QFile::rename(source, target) : QFile::copy(source, target);
        LOG << (rename ? "Renamed" : "Copied") << "from" << source << "to" << target
            << (ok ? "OK" : "failed!");
    }
}

void DataRescue::reset(const QString &directory)
{
    DataRescue(directory).backup(true, QStringLiteral("*.sqlite"));
    Settings::global()->clear();
}

void DataRescue::resetFolderMonitoring(bool removeDatabase)
{
    if (removeDatabase) {
        const QString path = m_directory.path() + QStringLiteral("/monitor.sqlite");
        // A file that does not exist also counts as a failed removal; monitoring is switched off
        // either way.
        if (!QFile::remove(path))
            LOG << "Failed to remove watched folders settings in" << path;
    }
    Settings::global()->setValue(Settings::FolderMonitoring_Enabled, false);
}

void DataRescue::resetZoteroImport()
{
    Settings *settings = Settings::global();
    settings->setValue(Settings::Zotero_SqliteFilePath, QString());
    settings->setValue(Settings::Zotero_SyncEnabled, false);
}
