#include "MacWindowUtils.h"

#include <QDir>
#include <QUrl>

namespace MacWindowUtils {

QString fileReferencePrefix()
{
    return QStringLiteral("/.file/id=");
}

QString getLocalFilePathFromUrl(const QUrl &url)
{
    const QString local = url.toLocalFile();
    if (!local.startsWith(fileReferencePrefix()))
        return local;
    const QString path = local.mid(fileReferencePrefix().size());
    // Only an absolute path names a file; anything else resolves to nothing
    // rather than to a place relative to the working directory.
    if (!QDir::isAbsolutePath(path))
        return QString();
    return QDir::cleanPath(path);
}

} // namespace MacWindowUtils
