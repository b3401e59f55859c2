#include "JournalArticleMetadata.h"

JournalArticleMetadata::JournalArticleMetadata()
{
    InitDocumentType(1);
}

JournalArticleMetadata::JournalArticleMetadata(const Metadata &other)
    : Metadata(other)
{
    InitDocumentType(1);
}

void JournalArticleMetadata::SetPublicationJournal(const QString &value)
{
    SetCustom(QStringLiteral("journal"), QVariant(value));
}

QString JournalArticleMetadata::GetPublicationJournal() const
{
    return GetCustom(QStringLiteral("journal")).toString();
}

void JournalArticleMetadata::SetVolumeNumber(const QString &value)
{
    SetCustom(QStringLiteral("volume"), QVariant(value));
}

QString JournalArticleMetadata::GetVolumeNumber() const
{
    return GetCustom(QStringLiteral("volume")).toString();
}

void JournalArticleMetadata::SetIssueNumber(const QString &value)
{
    SetCustom(QStringLiteral("issue"), QVariant(value));
}

QString JournalArticleMetadata::GetIssueNumber() const
{
    return GetCustom(QStringLiteral("issue")).toString();
}

void JournalArticleMetadata::SetPagesNumbers(const QString &value)
{
    SetCustom(QStringLiteral("pages"), QVariant(value));
}

QString JournalArticleMetadata::GetPagesNumbers() const
{
    return GetCustom(QStringLiteral("pages")).toString();
}

void JournalArticleMetadata::SetElectronicPublicationDate(const QString &value)
{
    SetCustom(QStringLiteral("electronicPublicationDate"), QVariant(value));
}

QString JournalArticleMetadata::GetElectronicPublicationDate() const
{
    return GetCustom(QStringLiteral("electronicPublicationDate")).toString();
}

void JournalArticleMetadata::SetISSN(const QString &value)
{
    SetCustom(QStringLiteral("ISSN"), QVariant(value));
}

QString JournalArticleMetadata::GetISSN() const
{
    return GetCustom(QStringLiteral("ISSN")).toString();
}

void JournalArticleMetadata::SetDOI(const QString &value)
{
    SetCustom(QStringLiteral("DOI"), QVariant(value));
}

QString JournalArticleMetadata::GetDOI() const
{
    return GetCustom(QStringLiteral("DOI")).toString();
}

void JournalArticleMetadata::SetURL(const QString &value)
{
    SetCustom(QStringLiteral("URL"), QVariant(value));
}

QString JournalArticleMetadata::GetURL() const
{
    return GetCustom(QStringLiteral("URL")).toString();
}

void JournalArticleMetadata::SetOriginalPublication(const QString &value)
{
    SetCustom(QStringLiteral("originalPublication"), QVariant(value));
}

QString JournalArticleMetadata::GetOriginalPublication() const
{
    return GetCustom(QStringLiteral("originalPublication")).toString();
}

void JournalArticleMetadata::SetReprintEdition(const QString &value)
{
    SetCustom(QStringLiteral("reprintEdition"), QVariant(value));
}

QString JournalArticleMetadata::GetReprintEdition() const
{
    return GetCustom(QStringLiteral("reprintEdition")).toString();
}

void JournalArticleMetadata::SetReviewedItem(const QString &value)
{
    SetCustom(QStringLiteral("reviewedItem"), QVariant(value));
}

QString JournalArticleMetadata::GetReviewItem() const
{
    return GetCustom(QStringLiteral("reviewedItem")).toString();
}

void JournalArticleMetadata::SetShortTitle(const QString &value)
{
    SetCustom(QStringLiteral("shortTitle"), QVariant(value));
}

QString JournalArticleMetadata::GetShortTitle() const
{
    return GetCustom(QStringLiteral("shortTitle")).toString();
}

void JournalArticleMetadata::SetTypeOfArticle(const QString &value)
{
    SetCustom(QStringLiteral("typeOfArticle"), QVariant(value));
}

QString JournalArticleMetadata::GetTypeOfArticle() const
{
    return GetCustom(QStringLiteral("typeOfArticle")).toString();
}
