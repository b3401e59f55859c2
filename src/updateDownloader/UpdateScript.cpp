/*
 * Reads an XML update script into lists of files to install, files to remove and updater
 * dependencies, or takes those lists ready-made from a caller. When a path is given, the
 * constructor picks the file, parse fills the lists section by section, and
 * checkDependenciesNeedingUpdate compares the dependencies with the install list. That comparison
 * comes last because it reads both lists. A file that can't be opened or parsed leaves the lists
 * empty and the object invalid.
 */
#include "updateDownloader/UpdateScript.h"

#include <QDomDocument>
#include <QDomElement>
#include <QDomNodeList>
#include <QFile>

#include "shared/log/DebugLog.h"

UpdateScript::FileInfo::FileInfo(QString name, QFlags<QFileDevice::Permission> permissions,
                                 int size, QString hash)
    : m_name(std::move(name)), m_permissions(permissions), m_size(size), m_hash(std::move(hash))
{
}

UpdateScript::FileInfo::FileInfo(const QString &name, const QString &target)
    : m_name(name), m_target(target)
{
}

UpdateScript::UpdateScript(const QList<FileInfo> &install, const QStringList &uninstall,
                           const QStringList &dependencies, DebugLog *log)
    : m_filesToInstall(install),
      m_filesToUninstall(uninstall),
      m_dependencies(dependencies),
      m_log(log),
      m_valid(true)
{
}

UpdateScript::UpdateScript(QString path, bool preferNewFormat, DebugLog *log) : m_log(log)
{
    if (preferNewFormat) {
        // The suffix goes after the whole file name: for "list.xml" the candidate is
        // "list.xml.up". When it is absent, path keeps its value and the given file is parsed.
        const QString candidate = path + QLatin1String(".up");
        if (QFile::exists(candidate)) {
            path = candidate;
            if (m_log)
                m_log->log(DebugLog::Verbose) << "Found new format script file" << candidate;
        } else if (m_log) {
            m_log->log(DebugLog::Verbose) << "Could not find new format script file" << candidate;
        }
    }
    m_valid = parse(path);
    checkDependenciesNeedingUpdate();
}

// The pointer leads into m_filesToInstall, so it holds only while this object lives and that list
// is unchanged; callers must not delete it.
const UpdateScript::FileInfo *UpdateScript::findUpdate(const QString &name) const
{
    for (const FileInfo &info : m_filesToInstall) {
        if (info.name() == name)
            return &info;
    }
    return nullptr;
}

bool UpdateScript::parse(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        if (m_log)
            m_log->log(DebugLog::Standard) << "Failed to open script file" << path;
        return false;
    }
    QDomDocument document;
    QString error;
    int line = 0;
    int column = 0;
    if (!document.setContent(file.readAll(), false, &error, &line, &column)) {
        if (m_log)
            m_log->log(DebugLog::Standard) << "Failed to parse script file" << path << "\nError:"
                                           << error << "at" << line << ":" << column;
        return false;
    }
    // The root's own name is not checked and missing sections are no error: a well-formed document
    // without them gives empty lists and still returns true.
    const QDomElement root = document.documentElement();
    parseDependencies(root);
    parseFilesToInstall(root);
    parseFilesToUninstall(root);
    parseTarget(root);
    return true;
}

void UpdateScript::parseDependencies(const QDomElement &root)
{
    // A missing section gives a null element, and searching that yields an empty list, so the loop
    // simply does not run. The search covers nested descendants too, not just direct children.
    const QDomNodeList files = root.firstChildElement(QStringLiteral("dependencies"))
                                       .elementsByTagName(QStringLiteral("file"));
    for (int i = 0; i < files.count(); ++i)
        m_dependencies.append(files.at(i).toElement().text());
    if (m_log)
        m_log->log(DebugLog::Verbose) << "Updater dependencies:"
                                      << m_dependencies.join(QLatin1Char('\n'));
}

void UpdateScript::parseFilesToInstall(const QDomElement &root)
{
    const QDomNodeList files = root.firstChildElement(QStringLiteral("install"))
                                       .elementsByTagName(QStringLiteral("file"));
    for (int i = 0; i < files.count(); ++i) {
        const QDomElement file = files.at(i).toElement();
        const QString name = file.firstChildElement(QStringLiteral("name")).text();
        const QDomElement target = file.firstChildElement(QStringLiteral("target"));
        // The element's presence decides, even when it is empty: such an entry keeps just name and
        // target, and its size, permissions, hash and source are not read.
        if (!target.isNull()) {
            m_filesToInstall.append(FileInfo(name, target.text()));
            continue;
        }
        // Non-numeric texts read as 0, as toInt reports them.
        const int size = file.firstChildElement(QStringLiteral("size")).text().toInt();
        // Decimal text holding Qt's permission bits, not an octal mode: "30549" is 0x7755, which
        // is read, write and execute for owner and user, read and execute for group and others.
        const int permissions = file.firstChildElement(QStringLiteral("permissions")).text().toInt();
        FileInfo info(name, QFlags<QFileDevice::Permission>(permissions), size,
                      file.firstChildElement(QStringLiteral("hash")).text());
        const QString source = file.firstChildElement(QStringLiteral("source")).text();
        if (!source.isEmpty())
            info.setSource(QUrl(source, QUrl::TolerantMode));
        m_filesToInstall.append(info);
    }
}

void UpdateScript::parseFilesToUninstall(const QDomElement &root)
{
    const QDomNodeList files = root.firstChildElement(QStringLiteral("uninstall"))
                                       .elementsByTagName(QStringLiteral("file"));
    for (int i = 0; i < files.count(); ++i)
        m_filesToUninstall.append(files.at(i).toElement().text());
}

void UpdateScript::parseTarget(const QDomElement &root)
{
    const QDomElement version = root.firstChildElement(QStringLiteral("targetVersion"));
    if (!version.isNull())
        m_targetVersion = version.text();
    const QDomElement platform = root.firstChildElement(QStringLiteral("platform"));
    if (!platform.isNull())
        m_platform = platform.text();
}

void UpdateScript::checkDependenciesNeedingUpdate()
{
    m_dependenciesNeedingUpdate = false;
    for (const QString &name : qAsConst(m_dependencies)) {
        // One match settles the answer: with dependencies A, B and C and an install list holding
        // only B, A is logged as not found, B sets the flag and C is not looked at.
        if (findUpdate(name)) {
            if (m_log)
                m_log->log(DebugLog::Verbose) << "Updater dependency found in updated files" << name;
            m_dependenciesNeedingUpdate = true;
            return;
        }
        if (m_log)
            m_log->log(DebugLog::Verbose)
                    << "Updater dependency not found in updated files, will look in existing "
                       "installed files"
                    << name;
    }
}
