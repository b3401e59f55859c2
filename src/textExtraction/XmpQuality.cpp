/*
 * Grades metadata by whether it reads like real text and occurs in the document's own pages.
 * check() takes the first title, all authors and the first description. Texts are cut into words
 * or sentences, pieces below the limits of the given TextParams are dropped, and the number left
 * decides; title and author words must then also be found in the header text.
 */
#include "textExtraction/XmpQuality.h"

#include <QRegExp>

#include <algorithm>

// The values are minimum word length, letter percentage, words and sentences. The last is read
// only by validateParagraph(), so it is 0 for titles and authors.
const XmpQuality::TextParams XmpQuality::TitleParams {4, 75, 2, 0};
const XmpQuality::TextParams XmpQuality::AuthorParams {3, 75, 1, 0};
const XmpQuality::TextParams XmpQuality::DescriptionParams {4, 75, 4, 4};

// The whole must not be zero; both callers return early for empty input. 2 of 3 gives 66.67, hence
// 67.
static int xmpQualityPercent(int part, int whole)
{
    // Single precision, halves rounded up, as the grades were tuned.
    return qRound(float(part) / float(whole) * 100.0f);
}

void XmpQuality::check(const QHash<QString, QStringList> &values, const QString &headerText)
{
    // Set first, so that each early return below leaves the failed grade.
    m_grade = 0;
    const QStringList titles = values.value(QStringLiteral("dc:title"));
    const QStringList authors = values.value(QStringLiteral("dc:creator"));
    if (titles.isEmpty() || authors.isEmpty())
        return;
    if (!checkTitle(titles.first(), headerText) || !checkAuthors(authors, headerText))
        return;
    // Must come before the description check, which refuses to run below grade 2.
    m_grade = 2;
    const QStringList descriptions = values.value(QStringLiteral("dc:description"));
    if (!descriptions.isEmpty() && checkDescription(descriptions.first()))
        m_grade = 3;
}

bool XmpQuality::checkTitle(const QString &title, const QString &headerText) const
{
    QStringList words;
    // Strictly more than 80: with 4 of 5 words found (80) the title fails, with 5 of 6 (83) it
    // passes.
    return validateSentence(title, words, TitleParams) && matchInHeaderPage(words, headerText) > 80;
}

bool XmpQuality::checkAuthors(const QStringList &authors, const QString &headerText) const
{
    for (const QString &author : authors) {
        QStringList words;
        // One failing author rejects them all. Of "J. Smith" only "Smith" is long enough to count,
        // so it alone must be in the pages.
        if (!validateSentence(author, words, AuthorParams)
            || matchInHeaderPage(words, headerText) != 100)
            return false;
    }
    return true;
}

bool XmpQuality::checkDescription(const QString &description) const
{
    if (m_grade < 2)
        return false;
    QStringList sentences;
    return validateParagraph(description, sentences, DescriptionParams);
}

int XmpQuality::alphasPercent(const QString &text)
{
    if (text.isEmpty())
        return 0;
    int letters = 0;
    for (const QChar c : text) {
        const ushort u = c.unicode();
        // ASCII is tested by range, other characters by their Unicode class. "abc1" has 3 letters
        // of 4, so 75, which just meets the limit used above.
        if ((u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || (u > 0x7f && c.isLetter()))
            ++letters;
    }
    return xmpQualityPercent(letters, text.size());
}

bool XmpQuality::validateWord(const QString &word, const TextParams &params)
{
    return word.size() >= params.minWordLength && alphasPercent(word) >= params.minLettersPercent;
}

bool XmpQuality::validateSentence(const QString &text, QStringList &words, const TextParams &params)
{
    // Splitting at word boundaries also returns the spaces and punctuation between words;
    // validateWord() removes them for having no letters.
    words = text.split(QRegExp(QStringLiteral("\\b")), Qt::SkipEmptyParts);
    words.erase(
            std::remove_if(words.begin(), words.end(),
                           [&params](const QString &word) { return !validateWord(word, params); }),
            words.end());
    return words.size() >= params.minWords;
}

bool XmpQuality::validateParagraph(const QString &text, QStringList &sentences,
                                   const TextParams &params)
{
    // Every period splits, also one in an abbreviation or a number; fragments with too few valid
    // words are then dropped and do not count.
    sentences = text.split(QRegExp(QStringLiteral("\\.")), Qt::SkipEmptyParts);
    sentences.erase(std::remove_if(sentences.begin(), sentences.end(),
                                   [&params](const QString &sentence) {
                                       QStringList words;
                                       return !validateSentence(sentence, words, params);
                                   }),
                    sentences.end());
    return sentences.size() >= params.minSentences;
}

int XmpQuality::matchInHeaderPage(const QStringList &words, const QString &headerText)
{
    if (words.isEmpty())
        return 0;
    int found = 0;
    for (const QString &word : words) {
        // Escaped so that the word is searched literally, not as a pattern.
        const QRegExp pattern(QStringLiteral("\\b%1\\b").arg(QRegExp::escape(word)),
                              Qt::CaseInsensitive);
        if (pattern.indexIn(headerText) != -1)
            ++found;
    }
    return xmpQualityPercent(found, words.size());
}
