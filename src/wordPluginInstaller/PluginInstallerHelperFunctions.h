#pragma once

#include <QMap>
#include <QObject>
#include <QString>
#include <QStringList>

// File-name helpers for plug-in files named with a version, shipped or
// installed.
class PluginInstallerHelperFunctions : public QObject
{
    Q_OBJECT

public:
    // The place of the version in a file-name pattern.
    static const QString versionTag;

    // The folder's entries (hidden ones left out) matching the pattern with
    // the version as "*", case-insensitively: key the name without a
    // trailing ".dotm", then ".dot", value the name; ordered by key.
    static QMap<QString, QString> findTemplates(const QString &folder, const QString &pattern);
    // All folders' maps united, equal keys of several folders all kept.
    static QMap<QString, QString> findTemplates(const QStringList &folders, const QString &pattern);
    // The greatest match in the resource folder of that name, else empty.
    static QString versionReadyForInstall(const QString &resourceFolder, const QString &pattern);
};
