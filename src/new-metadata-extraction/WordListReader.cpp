#include "WordListReader.h"

#include <QFile>
#include <QStringList>

#include "libCorvanta/FileSystemUtils.h"
#include "shared/log/ApplicationLog.h"

WordListReader::WordSet WordListReader::read(const QString &path)
{
    QFile file(path);
    if (path.isEmpty() || !file.open(QIODevice::ReadOnly)) {
        LOG << "Could not read word list" << path;
        return WordSet();
    }
    return read(&file);
}

WordListReader::WordSet WordListReader::read(QIODevice *device)
{
    WordSet words;
    const QStringList lines = FileSystemUtils::fastReadUtf8Text(device).split(QLatin1Char('\n'));
    for (const QString &line : lines) {
        // No trimming: entries are matched against whole tokens, and the
        // lists are written without stray spaces or carriage returns.
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        words.insert(Corvanta::CaseInsensitiveString(line));
    }
    return words;
}
