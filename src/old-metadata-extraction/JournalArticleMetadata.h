#pragma once

#include "old-metadata-extraction/Metadata.h"

// A journal article's record: its article fields live in the custom fields
// so that any Metadata of the reference recogniser reads the same way.
class JournalArticleMetadata : public Metadata
{
public:
    JournalArticleMetadata();
    JournalArticleMetadata(const Metadata &other);

    void SetPublicationJournal(const QString &value);
    QString GetPublicationJournal() const;
    void SetVolumeNumber(const QString &value);
    QString GetVolumeNumber() const;
    void SetIssueNumber(const QString &value);
    QString GetIssueNumber() const;
    void SetPagesNumbers(const QString &value);
    QString GetPagesNumbers() const;
    void SetElectronicPublicationDate(const QString &value);
    QString GetElectronicPublicationDate() const;
    void SetISSN(const QString &value);
    QString GetISSN() const;
    void SetDOI(const QString &value);
    QString GetDOI() const;
    void SetURL(const QString &value);
    QString GetURL() const;
    void SetOriginalPublication(const QString &value);
    QString GetOriginalPublication() const;
    void SetReprintEdition(const QString &value);
    QString GetReprintEdition() const;
    void SetReviewedItem(const QString &value);
    QString GetReviewItem() const;
    void SetShortTitle(const QString &value);
    QString GetShortTitle() const;
    void SetTypeOfArticle(const QString &value);
    QString GetTypeOfArticle() const;
};
