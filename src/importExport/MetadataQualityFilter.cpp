/*
 * A document passes when at least one author has a name part with two letters in a row and its
 * title, unless empty or a default one, has five.
 */
#include "importExport/MetadataQualityFilter.h"

#include "importExport/MetadataExtractor.h"

bool MetadataQualityFilter::accepts(Document::Pointer document) const
{
    return acceptAuthors(document) && acceptTitle(document);
}

bool MetadataQualityFilter::acceptAuthors(Document::Pointer document) const
{
    const QList<QStringList> authors =
            document->fieldValue<QList<QStringList>>(Document::AuthorsField);
    for (const QStringList &name : authors) {
        if (acceptName(name))
            return true;
    }
    // An empty author list ends here too, so accepts() refuses the document without looking at its
    // title.
    return false;
}

bool MetadataQualityFilter::acceptTitle(Document::Pointer document) const
{
    const QString title = document->fieldValue<QString>(Document::TitleField).simplified();
    // The default title of a new document is no found title, translated or not.
    if (title.isEmpty() || MetadataExtractor::isDefaultTitle(title))
        return false;
    // Spaces end a run, so "On the Use" (longest run 3) is refused, while "Genes" (5) passes.
    return contiguousLetterCount(title) > 4;
}

bool MetadataQualityFilter::acceptName(const QStringList &nameParts) const
{
    int longest = 0;
    for (const QString &part : nameParts)
        longest = qMax(longest, contiguousLetterCount(part));
    // "Li" passes with 2; initials alone, such as "J." with 1, do not.
    return longest > 1;
}

int MetadataQualityFilter::contiguousLetterCount(const QString &text) const
{
    int run = 0;
    int longest = 0;
    for (const QChar c : text) {
        // "ab1cde" counts 1, 2, 0, 1, 2, 3.
        run = c.isLetter() ? run + 1 : 0;
        longest = qMax(longest, run);
    }
    return longest;
}
