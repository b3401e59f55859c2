#pragma once

#include <QString>

class QUrl;

// File and window helpers of the desktop.
namespace MacWindowUtils {

// The prefix of a file-reference URL's local form.
QString fileReferencePrefix();
// The file path, as text, that a URL names. A file-reference URL's Linux
// form carries the file's absolute path after the prefix
// ("file:///.file/id=/home/me/a.pdf"); any other URL gives its local path.
QString getLocalFilePathFromUrl(const QUrl &url);

} // namespace MacWindowUtils
