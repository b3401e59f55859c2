#pragma once

#include <QList>

#include "data/DocumentFile.h"

namespace DocumentFileUtils {

// True when both lists have the same length and every hash of rhs occurs
// in lhs.
bool compareDocumentFileListsByHash(const QList<DocumentFile> &lhs, const QList<DocumentFile> &rhs);

} // namespace DocumentFileUtils
