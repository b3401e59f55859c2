#pragma once

#include <QString>

// Links and file paths read from other programs' reference files, made into
// well-formed URL text.
namespace UrlUtils {

// One well-formed URL for a URL, Windows drive path, UNC path or odd file
// URL; anything that looks like a local or network path becomes a "file:"
// URL. Sets *invalid (when given) for texts that give no usable URL, which
// are returned as they came.
QString sanitize(const QString &url, bool *invalid = nullptr);

} // namespace UrlUtils
