/*
 * Holds the contents of one update script in memory, filled either from ready-made lists or by
 * parsing a file during construction. Check isValid before relying on the lists, since a failed
 * parse is reported only there and in the log. The list getters return copies, while findUpdate
 * points into the object's own list.
 */
#pragma once

#include <QFileDevice>
#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>

class DebugLog;
class QDomElement;

// The update's file list ("file_list.xml"): the files to install with their
// digests and sources, the files to remove and the files the updater needs.
class UpdateScript
{
public:
    // An entry comes in two shapes, one per constructor: a file with permissions, size and hash,
    // or a name with a target. Fields of the other shape keep their defaults, such as size 0 and
    // an empty hash.
    class FileInfo
    {
    public:
        FileInfo(QString name, QFlags<QFileDevice::Permission> permissions, int size, QString hash);
        FileInfo(const QString &name, const QString &target);

        QString name() const { return m_name; }
        QFlags<QFileDevice::Permission> permissions() const { return m_permissions; }
        int size() const { return m_size; }
        QString hash() const { return m_hash; }
        QString target() const { return m_target; }
        QUrl source() const { return m_source; }
        void setSource(const QUrl &source) { m_source = source; }

    private:
        QString m_name;
        QFlags<QFileDevice::Permission> m_permissions;
        int m_size = 0;
        QString m_hash;
        QString m_target;
        QUrl m_source;
    };

    UpdateScript(const QList<FileInfo> &install, const QStringList &uninstall,
                 const QStringList &dependencies, DebugLog *log);
    UpdateScript(QString path, bool preferNewFormat, DebugLog *log);

    bool isValid() const { return m_valid; }
    QList<FileInfo> filesToInstall() const { return m_filesToInstall; }
    QStringList filesToUninstall() const { return m_filesToUninstall; }
    QStringList dependencies() const { return m_dependencies; }
    // Answers from a flag worked out once while a script file is loaded; it is not recomputed on
    // each call.
    bool hasDependenciesNeedingUpdate() const { return m_dependenciesNeedingUpdate; }
    // The first install entry of exactly this name, or null.
    const FileInfo *findUpdate(const QString &name) const;

    QString targetVersion() const { return m_targetVersion; }
    void setTargetVersion(const QString &version) { m_targetVersion = version; }
    QString platform() const { return m_platform; }
    void setPlatform(const QString &platform) { m_platform = platform; }

private:
    bool parse(const QString &path);
    void parseDependencies(const QDomElement &root);
    void parseFilesToInstall(const QDomElement &root);
    void parseFilesToUninstall(const QDomElement &root);
    void parseTarget(const QDomElement &root);
    void checkDependenciesNeedingUpdate();

    QList<FileInfo> m_filesToInstall;
    QStringList m_filesToUninstall;
    QStringList m_dependencies;
    QString m_targetVersion;
    QString m_platform;
    bool m_dependenciesNeedingUpdate = false;
    // May be null, which turns logging off; the object does not delete it.
    DebugLog *m_log = nullptr;
    bool m_valid = false;
};
