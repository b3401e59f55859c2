#pragma once

#include <QString>
#include <QStringList>

class QTextCodec;

// The files through which the Word plug-in and the bridge exchange a
// command's arguments and answers: UTF-16LE without byte-order mark, fields
// separated by U+0001. Every function sets its flag true only on success.

// Separates the fields of a list.
extern const QChar argsFileSeparator;

// The "UTF-16LE" codec, looked up on each use; none (and a warning) when
// Qt lacks it.
QTextCodec *argsFileCodec();

// Whether the exchange folder is this account's own real folder that no
// other account can write into (no links or files planted by others).
bool isPrivateExchangeFolder(const QString &folder);

// The file's fields, empty ones kept; an empty list when it cannot be read,
// is a link, or is not this account's file closed to others' writes.
QStringList readArgsFile(const QString &path, bool *ok);

// Writes the text to a new private temporary file beside the path and
// renames it over the path, so the path always holds a whole file. Returns the bytes written, or
// -1 when the file was not replaced.
int writeFile(const QString &path, const QString &text, bool *ok);

// The list joined with the separator, written by writeFile.
int writeArgsFile(const QString &path, const QStringList &texts, bool *ok);
