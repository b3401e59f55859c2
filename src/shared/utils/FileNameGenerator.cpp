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

// Keeps the longest start of the text, in whole characters, that fits the bytes.
void chopToBytes(QString &text, int bytes)
{
    int used = 0;
    int i = 0;
    while (i < text.size()) {
        const int width = text.at(i).isHighSurrogate() && i + 1 < text.size() ? 2 : 1;
        used += text.midRef(i, width).toLocal8Bit().size();
        if (used > bytes)
            break;
        i += width;
    }
    text.truncate(i);
}

} // namespace

void FileNameGenerator::sanitizeFileName(QString &fileName)
{
    static const QRegularExpression unwanted(QStringLiteral("[\\n\\r:/\\\\\\[\\]?+<>;*|^\"]"));
    fileName.remove(unwanted);
    // Control characters (a NUL ends the name the system sees) and line
    // separators have no place in a name.
    static const QRegularExpression controls(QStringLiteral("[\\p{Cc}\\x{2028}\\x{2029}]"));
    fileName.remove(controls);
    // Dots and blanks at either end go together: ".. ." must not become
    // ".." once blanks are simplified, and a leading dot would hide the file.
    int start = 0;
    int end = fileName.size();
    const auto edge = [](QChar c) { return c == QLatin1Char('.') || c.isSpace(); };
    while (start < end && edge(fileName.at(start)))
        ++start;
    while (end > start && edge(fileName.at(end - 1)))
        --end;
    fileName = fileName.mid(start, end - start);
}

QString FileNameGenerator::trimFileNameIfNeeded(const QString &fileName, int maxLength)
{
    const int limit = (maxLength >= 1 && maxLength <= fileNameComponentLimit)
            ? maxLength
            : fileNameComponentLimit;
    if (fileName.toLocal8Bit().size() <= limit)
        return fileName;

    // A dot that starts the name makes no extension.
    const int dot = fileName.lastIndexOf(QLatin1Char('.'));
    const QString base = dot <= 0 ? fileName : fileName.left(dot);
    const QString extension = dot <= 0 ? QString() : QLatin1Char('.') + fileName.mid(dot + 1);

    static const QRegularExpression numberSuffix(
            QRegularExpression::anchoredPattern(QStringLiteral("(.*)(\\(\\d+\\))")));
    const QRegularExpressionMatch match = numberSuffix.match(base);
    QString stem = match.hasMatch() ? match.captured(1) : base;
    const QString number = match.hasMatch() ? match.captured(2) : QString();

    // The limit is in bytes, the cut in whole characters.
    const int kept = (number + extension).toLocal8Bit().size();
    chopToBytes(stem, limit - kept);
    stem = stem.trimmed();
    if (!stem.isEmpty())
        return stem + number + extension;

    // A suffix that leaves no room for the base (a server's name with a dot
    // early in it) is no extension to keep: the name is cut at its end, so
    // that it can be created at all and is never empty.
    QString cut = fileName;
    chopToBytes(cut, limit);
    return cut.trimmed();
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
