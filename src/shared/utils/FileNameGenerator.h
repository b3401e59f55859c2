#pragma once

#include <QString>

// Keeps file and folder names made from document data usable on disk: strips
// characters that do not belong in a name, shortens over-long names and
// paths, and finds a free numbered name next to existing files.
class FileNameGenerator
{
public:
    // Removes separators and other troublesome characters, surrounding white
    // space and trailing dots, so the name is never "." or "..".
    static void sanitizeFileName(QString &fileName);

    // At most maxLength bytes (1 to 140, else 140) in the local 8-bit
    // encoding, keeping the extension and a trailing "(n)".
    static QString trimFileNameIfNeeded(const QString &fileName, int maxLength);

    // White space normalised in every component; shortened when longer than
    // pathLengthLimit characters.
    static QString trimPathIfNeeded(const QString &path);

    // An absolute path with desiredPath's name (numbered "name(2).ext" and on
    // when taken) at which sourceFile can be stored without overwriting a
    // different file; an existing file with the same contents counts as free.
    // Empty when no such path is found.
    static QString generateUniqueFilePath(const QString &desiredPath, const QString &sourceFile);

    static int pathComponentLengthLimit();
    static int pathLengthLimit();
};
