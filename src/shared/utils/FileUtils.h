#pragma once

#include <QString>

namespace FileUtils {

// The whole file as UTF-8 text; empty when it cannot be read. Used for the
// scripts in the program's resource folders.
QString readFile(const QString &path);

} // namespace FileUtils
