#pragma once

#include <QString>

// The shortened source paths of the log's code locations.

// What follows the last "src/" of the path, or the path as it is.
QString extractRelativeSourcePath(const QString &path);
// What follows the last backslash of the path, or the path as it is.
QString extractFileName(const QString &path);
