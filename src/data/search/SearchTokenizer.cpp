/*
 * Cuts text into words in one pass, by turns skipping separators and collecting word characters;
 * the list version copies out what the reference version finds.
 */
#include "data/search/SearchTokenizer.h"

bool SearchTokenizer::isWordCharacter(QChar c)
{
    const ushort u = c.unicode();
    if (u < 0x80)
        return (u >= '0' && u <= '9') || (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z');
    // Judges single UTF-16 units, so a character stored as a surrogate pair separates words.
    return c.isLetterOrNumber();
}

void SearchTokenizer::tokenize(const QString &text, QVector<QStringRef> *tokens)
{
    tokens->resize(0);
    const int size = text.size();
    int i = 0;
    while (i < size) {
        while (i < size && !isWordCharacter(text.at(i)))
            ++i;
        const int start = i;
        while (i < size && isWordCharacter(text.at(i)))
            ++i;
        // Separators at the end of the text leave an empty run, which is dropped.
        if (i > start)
            tokens->append(text.midRef(start, i - start));
    }
}

QStringList SearchTokenizer::tokenize(const QString &text)
{
    QVector<QStringRef> tokens;
    tokenize(text, &tokens);
    QStringList words;
    words.reserve(tokens.size());
    for (const QStringRef &token : qAsConst(tokens))
        words.append(token.toString());
    return words;
}
