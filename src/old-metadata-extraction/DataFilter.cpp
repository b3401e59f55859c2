/*
 * Cuts candidates down first and judges what is left, dropping those that fail without reporting
 * them. Names are tested against a skip expression, given or built from a word list, and then lose
 * their conjunctions. Titles lose clutter at both ends before their numbers, words and length are
 * checked. References are kept or dropped but not altered. What is kept stays in input order.
 */
#include "DataFilter.h"

#include <QStringList>

#include "old-metadata-extraction/TextUtil.h"

QVector<QString> DataFilter::FilterAuthorsNames(const QVector<QString> &names,
                                                const QVector<QString> &skipWords)
{
    // With no words the pattern below would hold an empty group and match at a mere word boundary,
    // dropping any name with a word in it; "^$" matches only an empty name.
    if (skipWords.isEmpty())
        return FilterAuthorsNames(names, QRegExp(QStringLiteral("^$")));
    QStringList escaped;
    for (const QString &word : skipWords)
        escaped.append(QRegExp::escape(word));
    // Words are escaped, so a dot is just a dot, and need a boundary on each side: "Lab" drops
    // "Marine Lab" but not "Labov".
    const QString pattern = QStringLiteral("(\\W|\\b)(") + escaped.join(QLatin1Char('|'))
            + QStringLiteral(")(\\W|\\b)");
    return FilterAuthorsNames(names, QRegExp(pattern, Qt::CaseInsensitive));
}

QVector<QString> DataFilter::FilterAuthorsNames(const QVector<QString> &names, QRegExp skip)
{
    // An expression that does not compile switches the whole step off: the names come back
    // uncleaned.
    if (!skip.isValid())
        return names;
    const QRegExp conjunction(QStringLiteral("(\\b|\\W)(and|in|or|und|et|y)(\\b|\\W)"),
                              Qt::CaseInsensitive);
    QRegExp hasWord(QStringLiteral("(\\b|\\s)[\\w\\-]+(\\b|\\s)"));
    QVector<QString> result;
    for (const QString &name : names) {
        if (skip.indexIn(name) >= 0)
            continue;
        QString cleaned = name;
        cleaned.replace(conjunction, QString());
        cleaned = cleaned.simplified();
        if (hasWord.indexIn(cleaned) >= 0)
            result.append(cleaned);
    }
    return result;
}

QString DataFilter::FilterTitle(const QString &title)
{
    static const QRegExp leadingBracketsRegExp(
            QStringLiteral("^\\s*(\\(?[\\w\\d\\.\\s]+\\)|\\d{4})\\s*"), Qt::CaseInsensitive);
    // "and" and "und" only as whole words: a title such as "Andromeda
    // galaxies" keeps its first letters.
    static const QRegExp forStartRegExp(QStringLiteral("^[^\\w\\d]*(et al.|and\\b|und\\b)?"),
                                        Qt::CaseInsensitive);
    // "Tidal flow?**" ends as "Tidal flow?": the last word character and one stop after it stay,
    // the rest goes.
    static const QRegExp forFinishRegExp(QStringLiteral("(\\w\\s*(\\?|\\!|\\.)?)[\\W]*$"),
                                         Qt::CaseInsensitive);
    static const QRegExp regExpNumber(QStringLiteral("(\\b|\\s)\\d+(\\b|\\s)"),
                                      Qt::CaseInsensitive);
    static const QRegExp regExpWord(QStringLiteral("(\\b|\\s)[A-Za-z][A-Za-z\\-]*(\\b|\\s)"),
                                    Qt::CaseInsensitive);

    // Copies hold their own match state, so callers on several threads do
    // not share it.
    QString text = title;
    QRegExp leading = leadingBracketsRegExp;
    if (leading.indexIn(text) == 0)
        text = text.mid(leading.matchedLength());
    QRegExp start = forStartRegExp;
    if (start.indexIn(text) == 0)
        text = text.mid(start.matchedLength());
    QRegExp finish = forFinishRegExp;
    const int end = finish.indexIn(text);
    if (end >= 0)
        text = text.left(end + finish.cap(1).length());

    // Only numbers standing alone count, so "H2O" adds none, nor does a year already cut from the
    // front.
    if (TextUtil::CountMatches(regExpNumber, text, 5) >= 5)
        return QString();
    // A word here is made of plain Latin letters and hyphens, so "sea-level" is one word.
    if (TextUtil::CountMatches(regExpWord, text, 2) < 2)
        return QString();
    text = text.simplified();
    return text.size() < 5 ? QString() : text;
}

QString DataFilter::FilterTitle(const QString &title, QRegExp junk)
{
    QString text = title;
    // Junk goes first, so punctuation it leaves bare at either end is still cut.
    text.replace(junk, QString());
    return FilterTitle(text);
}

QVector<QString> DataFilter::FilterTitles(const QVector<QString> &titles)
{
    QVector<QString> result;
    for (const QString &title : titles) {
        const QString filtered = FilterTitle(title);
        if (!filtered.isEmpty())
            result.append(filtered);
    }
    return result;
}

QString DataFilter::FilterIssue(const QString &issue, const QString &suffix)
{
    // With the suffix "2014", "12 2014" gives "12"; an issue without the suffix comes back
    // untrimmed.
    if (!issue.endsWith(suffix))
        return issue;
    return issue.left(issue.size() - suffix.size()).trimmed();
}

template<typename Record>
static QVector<Record> dataFilterReferences(const QVector<Record> &references)
{
    QVector<Record> result;
    for (const Record &reference : references) {
        // Five characters is also the shortest title FilterTitle lets through; a year of 0 drops
        // the reference.
        if (reference.GetTitle().size() > 4 && !reference.GetAuthors().isEmpty()
            && reference.GetYear() != 0)
            result.append(reference);
    }
    return result;
}

QVector<Metadata> DataFilter::FilterReferences(const QVector<Metadata> &references)
{
    return dataFilterReferences(references);
}

QVector<JournalArticleMetadata>
DataFilter::FilterReferences(const QVector<JournalArticleMetadata> &references)
{
    return dataFilterReferences(references);
}
