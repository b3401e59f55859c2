#pragma once

#include "old-metadata-extraction/JournalArticleMetadata.h"

#include <QString>
#include <QVector>

// Brings extracted values into the form the library stores: names as
// "surname, given names", capitals in sentence or title case, lower-case
// keywords, page ranges with a plain hyphen.
class FormatConverter
{
public:
    static QVector<QString> ConvertAuthorsNamesToRequiredFormat(const QVector<QString> &names);
    // True when no lower-case letter occurs.
    static bool IsAllCharactersUppercased(const QString &text);
    static bool IsAllCharactersUppercased(const QVector<QString> &texts);
    // Upper-cases every letter that starts a word; a hyphen joins words.
    static QString CapitalizeFirstLetterOfAllWords(const QString &text);
    static QString CapitalizeFirstLetterOfFirstWord(const QString &text);
    static QVector<QString> ConvertTitlesToRequiredFormat(const QVector<QString> &titles);
    static QVector<QString> ConvertKeywordsToRequiredFormat(const QVector<QString> &keywords);
    static QVector<QString>
    ConvertPublicationJournalsToRequiredFormat(const QVector<QString> &journals);
    static QVector<QString> ConvertIssueNumbersToRequiredFormat(const QVector<QString> &issues);
    static QVector<QString> ConvertPageNumbersToRequiredFormat(const QVector<QString> &pages);
    static QVector<JournalArticleMetadata>
    ConvertReferencesToRequiredFormat(const QVector<JournalArticleMetadata> &references);
    static Metadata ConvertMetadataToRequiredFormat(const Metadata &metadata);
};

// Converts the keywords, journal, title, issue and pages of the record in place.
void ConvertMetadata(JournalArticleMetadata &metadata);
