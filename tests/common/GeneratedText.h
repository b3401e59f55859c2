#pragma once

#include <QLatin1String>
#include <QString>
#include <QStringList>

// Deterministic text for search fixtures: `count` words drawn from
// `vocabulary` by a stream seeded with `seed`, the same on every run.
inline QString generatedText(const char *const *vocabulary, int vocabularySize, int seed, int count)
{
    QStringList text;
    quint32 state = quint32(seed) * 2654435761u + 12345u;
    for (int i = 0; i < count; ++i) {
        state = state * 1103515245u + 12345u;
        text.append(QLatin1String(vocabulary[(state >> 16) % quint32(vocabularySize)]));
    }
    return text.join(QLatin1Char(' '));
}
