#include "FileNameGenerator.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStringList>

#include "libCorvanta/FileSystemUtils.h"

namespace {

const int fileNameComponentLimit = 140;
const int fileNamePathLimit = 1023;
// Room kept for the file name when a long directory part is cut.
const int fileNameDirectoryLimit = 1003;

bool isUsableFilePath(const QString &path, const QString &sourceFile)
{
    return !QFileInfo::exists(path) || FileSystemUtils::fileContentsEqual(path, sourceFile);
}

QString withDirectorySeparator(QString dir)
{
    if (!dir.endsWith(QLatin1Char('/')))
        dir += QLatin1Char('/');
    return dir;
}

} // namespace

void FileNameGenerator::sanitizeFileName(QString &fileName)
{
    static const QRegularExpression unwanted(QStringLiteral("[\\n\\r:/\\\\\\[\\]?+<>;*|^\"]"));
    fileName.remove(unwanted);
    fileName = fileName.trimmed();
    while (fileName.endsWith(QLatin1Char('.')))
        fileName.chop(1);
}

QString FileNameGenerator::trimFileNameIfNeeded(const QString &fileName, int maxLength)
{
    const int limit = (maxLength >= 1 && maxLength <= fileNameComponentLimit)
            ? maxLength
            : fileNameComponentLimit;
    const int size = fileName.toLocal8Bit().size();
    if (size <= limit)
        return fileName;

    const int dot = fileName.lastIndexOf(QLatin1Char('.'));
    QString base = dot < 0 ? fileName : fileName.left(dot);
    const QString extension = dot < 0 ? QString() : fileName.mid(dot + 1);

    static const QRegularExpression numberSuffix(
            QRegularExpression::anchoredPattern(QStringLiteral(".*(\\(\\d+\\))")));
    const QRegularExpressionMatch match = numberSuffix.match(base);
    const QString number = match.hasMatch() ? match.captured(1) : QString();

    const int excess = size - limit + number.size();
    if (!extension.isEmpty() && excess >= base.size()) {
        // A suffix that leaves no room for the base (a server's name with a
        // dot early in it) is no extension to keep: the name is cut at its
        // end, in whole characters, so that it can be created at all.
        QString cut = fileName;
        while (cut.toLocal8Bit().size() > limit)
            cut.chop(cut.size() >= 2 && cut.at(cut.size() - 1).isLowSurrogate() ? 2 : 1);
        return cut.trimmed();
    }
    base.chop(excess);
    // Never leave half of a surrogate pair at the cut.
    if (!base.isEmpty() && base.at(base.size() - 1).isHighSurrogate())
        base.chop(1);

    QString result = (base + number).trimmed();
    if (!extension.isEmpty())
        result += QLatin1Char('.') + extension;
    return result;
}

QString FileNameGenerator::trimPathIfNeeded(const QString &path)
{
    QString result = path;
    if (path.size() > fileNamePathLimit) {
        const QFileInfo info(path);
        QString dir;
        QString fileName;
        if (info.isDir()) {
            dir = info.absoluteFilePath();
        } else {
            dir = info.absolutePath();
            fileName = info.fileName();
        }
        dir = withDirectorySeparator(dir.left(fileNameDirectoryLimit));
        result = dir + fileName;
        if (result.size() > fileNamePathLimit)
            result = dir + trimFileNameIfNeeded(fileName, fileNamePathLimit - dir.size());
    }

    QStringList parts = result.split(QLatin1Char('/'));
    for (QString &part : parts)
        part = part.simplified();
    return parts.join(QLatin1Char('/'));
}

QString FileNameGenerator::generateUniqueFilePath(const QString &desiredPath,
                                                  const QString &sourceFile)
{
    const QFileInfo desired(desiredPath);
    const QString dir = withDirectorySeparator(desired.absolutePath());
    const QString candidate = trimPathIfNeeded(dir + trimFileNameIfNeeded(desired.fileName(), -1));

    if (isUsableFilePath(candidate, sourceFile)) {
        const QString path = trimPathIfNeeded(QFileInfo(candidate).absoluteFilePath());
        return path.isEmpty() ? QString() : QFileInfo(path).absoluteFilePath();
    }

    static const QRegularExpression numberSuffix(QStringLiteral("\\(\\d+\\)$"));
    const QFileInfo candidateInfo(candidate);
    const QString base = candidateInfo.completeBaseName().remove(numberSuffix);
    const QString extension = candidateInfo.suffix();
    for (int n = 2; n <= 999; ++n) {
        QString name = base + QLatin1Char('(') + QString::number(n) + QLatin1Char(')');
        if (!extension.isEmpty())
            name += QLatin1Char('.') + extension;
        const QString path = trimPathIfNeeded(dir + trimFileNameIfNeeded(name, -1));
        if (path.isEmpty())
            return QString();
        if (isUsableFilePath(path, sourceFile))
            return QFileInfo(path).absoluteFilePath();
    }
    return QString();
}

int FileNameGenerator::pathComponentLengthLimit()
{
    return fileNameComponentLimit;
}

int FileNameGenerator::pathLengthLimit()
{
    return fileNamePathLimit;
}
