#pragma once

#include <QHash>
#include <QString>
#include <QStringList>

// Grades XMP values against the text of a document's first pages: title and
// authors must be plausible text found in the pages, the description a
// plausible paragraph. Grade 1 before any check, then 0 (failed), 2 (title
// and authors acceptable) or 3 (the description too).
class XmpQuality
{
public:
    struct TextParams
    {
        int minWordLength;
        int minLettersPercent;
        int minWords;
        int minSentences;
    };

    void check(const QHash<QString, QStringList> &values, const QString &headerText);
    int grade() const { return m_grade; }
    bool acceptable() const { return m_grade > 1; }
    bool acceptableWithDescription() const { return m_grade > 2; }

    bool checkTitle(const QString &title, const QString &headerText) const;
    bool checkAuthors(const QStringList &authors, const QString &headerText) const;
    bool checkDescription(const QString &description) const;

    static bool validateWord(const QString &word, const TextParams &params);
    static bool validateSentence(const QString &text, QStringList &words, const TextParams &params);
    static bool validateParagraph(const QString &text, QStringList &sentences,
                                  const TextParams &params);
    // The percentage of the words found in the text as whole words, ignoring case.
    static int matchInHeaderPage(const QStringList &words, const QString &headerText);
    static int alphasPercent(const QString &text);

    static const TextParams TitleParams;
    static const TextParams AuthorParams;
    static const TextParams DescriptionParams;

private:
    int m_grade = 1;
};
