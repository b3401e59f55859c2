/*
 * Compares two attachment lists by the hashes of their files, collected in a set, so that the
 * order of the files plays no part.
 */
#include "DocumentFileUtils.h"

#include <QSet>

namespace DocumentFileUtils {

bool compareDocumentFileListsByHash(const QList<DocumentFile> &lhs, const QList<DocumentFile> &rhs)
{
    if (lhs.size() != rhs.size())
        return false;
    QSet<QString> lhsHashes;
    lhsHashes.reserve(lhs.size());
    for (const DocumentFile &file : lhs)
        lhsHashes.insert(file.hash());
    for (const DocumentFile &file : rhs) {
        if (!lhsHashes.contains(file.hash()))
            return false;
    }
    return true;
}

} // namespace DocumentFileUtils
