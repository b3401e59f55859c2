#include "shared/log/SourcePaths.h"

QString extractRelativeSourcePath(const QString &path)
{
    const QLatin1String sourceRoot("src/");
    const int root = path.lastIndexOf(sourceRoot);
    return root >= 0 ? path.mid(root + sourceRoot.size()) : path;
}

QString extractFileName(const QString &path)
{
    const int slash = path.lastIndexOf(QLatin1Char('\\'));
    return slash >= 0 ? path.mid(slash + 1) : path;
}
