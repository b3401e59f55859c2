/*
 * Rewrites extracted fields into one style: surname before initials or given names, lower-case
 * keywords, plain hyphens in page ranges, and no text left wholly in capitals where it is a name,
 * title or issue. The list converters return one entry for each input entry, in the same order.
 * ConvertMetadata relies on this when it passes a single field as a list and takes the first
 * result. Authors' names are not part of that path and have a converter of their own.
 */
#include "FormatConverter.h"

#include <QRegExp>
#include <QStringList>

// ASCII is settled by range alone; other characters go by Unicode category, so "é" counts as lower
// case.
static bool formatConverterIsLowerLetter(QChar c)
{
    if (c.unicode() < 0x80)
        return c >= QLatin1Char('a') && c <= QLatin1Char('z');
    return c.category() == QChar::Letter_Lowercase;
}

// The comma is kept for parting surname from given names, so those already in the name go: "Lee,
// A." must not end up with two.
static QString formatConverterWithoutCommas(QString text)
{
    return text.remove(QLatin1Char(','));
}

QVector<QString> FormatConverter::ConvertAuthorsNamesToRequiredFormat(const QVector<QString> &names)
{
    // Finds initials at the end of the name only: "Lee A.B." splits into "Lee, A.B.", while "A.
    // Lee" has none there and is split at its last space.
    QRegExp initials(QStringLiteral(
            "(\\W|\\b)([A-Z]{1,2}|[A-Z](\\x2013|\\-)?\\s[A-Z]|[A-Z]\\.((\\x2013|\\-)?"
            "\\s?[A-Z]\\.)?)(\\W|\\b)?$"));
    QVector<QString> result;
    result.reserve(names.size());
    for (const QString &original : names) {
        const QString name = original.simplified();
        QString converted = name;
        const int position = initials.indexIn(name);
        if (position >= 0) {
            converted = formatConverterWithoutCommas(name.left(position)) + QStringLiteral(", ")
                    + formatConverterWithoutCommas(name.mid(position));
        } else {
            // The last word is taken as the surname: "John Smith" becomes "Smith, John". A name of
            // one word has no space and stays as it is.
            const int space = name.lastIndexOf(QLatin1Char(' '));
            if (space >= 0)
                converted = formatConverterWithoutCommas(name.mid(space)) + QStringLiteral(", ")
                        + formatConverterWithoutCommas(name.left(space));
        }
        result.append(converted.simplified());
    }
    // Capitals are judged over the whole list: "LEE, A." becomes "Lee, A." only if no name has a
    // lower-case letter. The empty check is needed because an empty list passes the test.
    if (!result.isEmpty() && IsAllCharactersUppercased(result)) {
        for (QString &name : result)
            name = CapitalizeFirstLetterOfAllWords(name.toLower());
    }
    return result;
}

bool FormatConverter::IsAllCharactersUppercased(const QString &text)
{
    // True for any text without a lower-case letter, so digits, punctuation and an empty text pass
    // too.
    return std::none_of(text.begin(), text.end(), formatConverterIsLowerLetter);
}

bool FormatConverter::IsAllCharactersUppercased(const QVector<QString> &texts)
{
    return std::all_of(texts.begin(), texts.end(),
                       [](const QString &text) { return IsAllCharactersUppercased(text); });
}

QString FormatConverter::CapitalizeFirstLetterOfAllWords(const QString &text)
{
    QString result = text;
    for (int i = 0; i < result.size(); ++i) {
        if (!result.at(i).isLetter())
            continue;
        // A letter after a hyphen or digit starts no word, one after a stop or apostrophe does:
        // "smith-jones" gives "Smith-jones", "2nd" stays, "o'neil" gives "O'Neil".
        const bool startsWord = i == 0
                || (!result.at(i - 1).isLetterOrNumber() && result.at(i - 1) != QLatin1Char('-'));
        if (startsWord)
            result[i] = result.at(i).toUpper();
    }
    return result;
}

QString FormatConverter::CapitalizeFirstLetterOfFirstWord(const QString &text)
{
    if (text.isEmpty())
        return text;
    QString result = text;
    // Only the very first character is raised, so a text opening with a bracket or quote stays in
    // lower case.
    result[0] = result.at(0).toUpper();
    return result;
}

QVector<QString> FormatConverter::ConvertTitlesToRequiredFormat(const QVector<QString> &titles)
{
    QVector<QString> result;
    result.reserve(titles.size());
    // Each title is judged by itself, unlike the names: "TIDES OF THE NORTH SEA" becomes "Tides of
    // the north sea" whatever the others look like. A title with one lower-case letter is left
    // alone.
    for (const QString &title : titles)
        result.append(IsAllCharactersUppercased(title)
                              ? CapitalizeFirstLetterOfFirstWord(title.toLower())
                              : title);
    return result;
}

QVector<QString> FormatConverter::ConvertKeywordsToRequiredFormat(const QVector<QString> &keywords)
{
    QVector<QString> result;
    result.reserve(keywords.size());
    for (const QString &keyword : keywords)
        result.append(keyword.toLower());
    return result;
}

QVector<QString>
FormatConverter::ConvertPublicationJournalsToRequiredFormat(const QVector<QString> &journals)
{
    // Journal names pass unchanged, but a change here must still return an entry for each one
    // given.
    return journals;
}

QVector<QString>
FormatConverter::ConvertIssueNumbersToRequiredFormat(const QVector<QString> &issues)
{
    // One issue with a lower-case letter leaves the whole list as it is; otherwise "SUPPL. 2"
    // becomes "Suppl. 2", and a bare "12" comes out the same.
    if (!IsAllCharactersUppercased(issues))
        return issues;
    QVector<QString> result;
    result.reserve(issues.size());
    for (const QString &issue : issues)
        result.append(CapitalizeFirstLetterOfAllWords(issue.toLower()));
    return result;
}

QVector<QString> FormatConverter::ConvertPageNumbersToRequiredFormat(const QVector<QString> &pages)
{
    const QRegExp dash(QStringLiteral("(\\x2013|\\-)"));
    QVector<QString> result;
    result.reserve(pages.size());
    for (QString range : pages)
        result.append(range.replace(dash, QStringLiteral("-")));
    return result;
}

QVector<JournalArticleMetadata> FormatConverter::ConvertReferencesToRequiredFormat(
        const QVector<JournalArticleMetadata> &references)
{
    QVector<JournalArticleMetadata> result;
    result.reserve(references.size());
    // Taken by value, since ConvertMetadata changes the record it is given.
    for (JournalArticleMetadata reference : references) {
        ConvertMetadata(reference);
        result.append(reference);
    }
    return result;
}

Metadata FormatConverter::ConvertMetadataToRequiredFormat(const Metadata &metadata)
{
    JournalArticleMetadata article(metadata);
    ConvertMetadata(article);
    // Only the Metadata part of the article is carried over into the result.
    Metadata result = article;
    // The article view fixed the type to 1; the record keeps its own.
    result.InitDocumentType(metadata.GetDocumentType());
    return result;
}

void ConvertMetadata(JournalArticleMetadata &metadata)
{
    // Empty fields are skipped here and below, so their setters are not called. The lists passed
    // on hold one entry, so an issue or title is judged for capitals by itself.
    const QStringList keywords = metadata.GetKeywords();
    if (!keywords.isEmpty()) {
        const QVector<QString> converted
                = FormatConverter::ConvertKeywordsToRequiredFormat(keywords.toVector());
        const QStringList convertedList = converted.toList();
        if (convertedList != keywords) {
            // Replaced as a whole: the keywords' bit marks the change.
            metadata.SetKeywords(convertedList);
        }
    }
    if (!metadata.GetPublicationJournal().isEmpty())
        metadata.SetPublicationJournal(FormatConverter::ConvertPublicationJournalsToRequiredFormat(
                                               {metadata.GetPublicationJournal()})
                                               .first());
    if (!metadata.GetTitle().isEmpty())
        metadata.SetTitle(
                FormatConverter::ConvertTitlesToRequiredFormat({metadata.GetTitle()}).first());
    if (!metadata.GetIssueNumber().isEmpty())
        metadata.SetIssueNumber(
                FormatConverter::ConvertIssueNumbersToRequiredFormat({metadata.GetIssueNumber()})
                        .first());
    if (!metadata.GetPagesNumbers().isEmpty())
        metadata.SetPagesNumbers(
                FormatConverter::ConvertPageNumbersToRequiredFormat({metadata.GetPagesNumbers()})
                        .first());
}
