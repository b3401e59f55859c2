/*
 * Derives features from the characters and the format of each token, independently of its
 * neighbours, and stores them under the token's index. The static character tests answer ASCII by
 * range and leave other characters to Qt's Unicode data. The features are not exclusive: "J" is
 * first-upper, all-upper, all-letters and a single initial at once.
 */
#include "CharFeatureDetector.h"

#include <algorithm>

#include "new-metadata-extraction/FeatureEnum.h"

bool CharFeatureDetector::isUpperLetter(QChar c)
{
    const ushort u = c.unicode();
    if (u < 128)
        return u >= 'A' && u <= 'Z';
    return c.category() == QChar::Letter_Uppercase;
}

bool CharFeatureDetector::isLetter(QChar c)
{
    const ushort u = c.unicode();
    if (u < 128)
        return (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z');
    return c.isLetter();
}

// Wider than isDecimalDigit(): beyond ASCII it also takes fractions, superscripts and Roman
// numeral characters.
bool CharFeatureDetector::isNumber(QChar c)
{
    const ushort u = c.unicode();
    if (u < 128)
        return u >= '0' && u <= '9';
    return c.isNumber();
}

bool CharFeatureDetector::isDecimalDigit(QChar c)
{
    const ushort u = c.unicode();
    if (u < 128)
        return u >= '0' && u <= '9';
    return c.category() == QChar::Number_DecimalDigit;
}

void CharFeatureDetector::detect(const QVector<Token> &tokens, TokenFeatureMap *features) const
{
    for (int i = 0; i < tokens.count(); ++i) {
        const Token &token = tokens.at(i);
        const QString &text = token.text;
        // An empty text has no first character to read, and all_of() would be true for it in every
        // test.
        if (text.isEmpty())
            continue;
        const int length = text.length();

        if (isUpperLetter(text.at(0)))
            features->addFeature(i, FeatureEnum::Char_FirstUpper);
        const bool allUpper = std::all_of(text.cbegin(), text.cend(), isUpperLetter);
        if (allUpper)
            features->addFeature(i, FeatureEnum::Char_AllUpper);
        if (std::all_of(text.cbegin(), text.cend(), isLetter))
            features->addFeature(i, FeatureEnum::Char_AllLetters);
        if (std::all_of(text.cbegin(), text.cend(), isNumber)) {
            features->addFeature(i, FeatureEnum::Char_AllDigits);
            // Added on top of Char_AllDigits, so "2019" carries both.
            if (length == 4)
                features->addFeature(i, FeatureEnum::Char_4Digits);
            if (length == 2)
                features->addFeature(i, FeatureEnum::Char_2Digits);
        }
        if (allUpper && length == 1)
            features->addFeature(i, FeatureEnum::Char_SingleInitial);

        int letters = 0;
        while (letters < length && isLetter(text.at(letters)))
            ++letters;
        int digits = letters;
        while (digits < length && isDecimalDigit(text.at(digits)))
            ++digits;
        // The two scans must meet the end of the text: "Smith12" gives letters 5 and digits 7, its
        // full length. "Smith1a" stops at 6 of 7, and "2019" has no letters. A superscript after a
        // name does not count, as it is no decimal digit.
        if (letters > 0 && digits > letters && digits == length)
            features->addFeature(i, FeatureEnum::Char_LettersThenDigits);

        if (text == QLatin1String("?"))
            features->addFeature(i, FeatureEnum::Char_QuestionMark);
        else if (text == QLatin1String(":"))
            features->addFeature(i, FeatureEnum::Char_Colon);
        else if (text == QLatin1String("."))
            features->addFeature(i, FeatureEnum::Char_Period);

        if (text.contains(QLatin1Char('@')) && text.contains(QLatin1Char('.')) && length >= 7)
            features->addFeature(i, FeatureEnum::Char_Email);
        // The "http" prefix covers "https" as well; the comparison is case-sensitive.
        if (text.startsWith(QLatin1String("www.")) || text.startsWith(QLatin1String("http")))
            features->addFeature(i, FeatureEnum::Char_Url);

        // The format is a set of bits, so a token can be both bold and italic.
        if (token.format & Token::Bold)
            features->addFeature(i, FeatureEnum::Word_Bold);
        if (token.format & Token::Italic)
            features->addFeature(i, FeatureEnum::Word_Italic);
    }
}
