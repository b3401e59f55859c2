#include "IndexedLine.h"

#include <QStringList>

QString IndexedLine::GetText() const
{
    QStringList texts;
    texts.reserve(words.size());
    for (const IndexedWord &word : words)
        texts.append(word.text);
    return texts.join(QLatin1Char(' ')).simplified();
}
