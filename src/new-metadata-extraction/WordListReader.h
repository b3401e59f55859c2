#pragma once

#include <QSet>
#include <QString>

#include "libCorvanta/CaseInsensitiveString.h"

class QIODevice;

// Reads a word list: one entry a line, taken as it stands; empty lines and
// lines starting with "#" are skipped.
class WordListReader
{
public:
    using WordSet = QSet<Corvanta::CaseInsensitiveString>;

    // Empty (and logged) when the file cannot be read.
    static WordSet read(const QString &path);
    static WordSet read(QIODevice *device);
};
