#pragma once

#include <QString>

// File operations that other accounts and planted links cannot turn against
// the user: moves that never replace a file, and folders of our own.
namespace SafeFileOps {

// Moves the file only when nothing exists under the destination name, in
// one step; fails (errno EEXIST) when the name is taken.
bool renameNoReplace(const QString &source, const QString &destination);

// The folder at path, made when missing, when it is this account's own real
// folder (no link); closed to other accounts (0700). Empty when the name is
// taken by anything else: a folder another account made is never used.
QString ownedPrivateFolder(const QString &path);

// A new folder (0700) from a template ending in "XXXXXX"; empty on failure.
QString newPrivateFolder(const QString &pathTemplate);

} // namespace SafeFileOps
