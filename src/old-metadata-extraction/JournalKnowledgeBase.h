#pragma once

#include "old-metadata-extraction/IKnowledgeBase.h"
#include "old-metadata-extraction/JournalInfo.h"

#include <QHash>
#include <QScopedPointer>
#include <QString>
#include <QVector>

// The read-only knowledge of the rule-based extractor: word lists from the
// journals database, the journal list from the journals file, and field
// queries on the database's journal, author and city tables.
class JournalKnowledgeBase : public OldClient::IKnowledgeBase
{
public:
    static const QString AbstractNamesQuery;
    static const QString AuthorSkipWordsQuery;
    static const QString CountriesQuery;
    static const QString InstituteNamesQuery;
    static const QString IssueNamesQuery;
    static const QString KeywordNamesQuery;
    static const QString PageNamesQuery;
    static const QString ReferencesNamesQuery;
    static const QString VolumeNamesQuery;
    static const QString JournalDatabaseName;
    static const QString AuthorNameDatabaseName;
    static const QString CityDatabaseName;
    static const QString ConnectionName;
    static const QString AuthorNameConnectionName;

    JournalKnowledgeBase();
    ~JournalKnowledgeBase() override;

    JournalKnowledgeBase(const JournalKnowledgeBase &) = delete;
    JournalKnowledgeBase &operator=(const JournalKnowledgeBase &) = delete;

    // Opens the database and loads the word lists; the journals file is
    // only remembered here and read by LoadJournalsInfo().
    bool init(const QString &databasePath, const QString &journalsFilePath);

    bool LoadAbstractNames();
    bool LoadAuthorSkipWords();
    bool LoadCountriesNames();
    bool LoadInstitutesNames();
    bool LoadIssueNames();
    bool LoadKeywordNames();
    bool LoadPageNames();
    bool LoadReferencesNames();
    bool LoadVolumeNames();
    // Appends the column of every row of the statement to list.
    bool LoadFlatTable(QString statement, QString column, QVector<QString> &list);

    // Builds the journal list afresh from the journals file.
    bool LoadJournalsInfo();
    // Null until LoadJournalsInfo() ran.
    const QVector<JournalInfo> *GetJournalsInfo() const { return m_journalsInfo.data(); }
    // The abbreviations of the journals of the list by their name in lower
    // case, in the list's order; none before LoadJournalsInfo() ran.
    QVector<QString> GetAbbreviationsOf(const QString &loweredName) const
    {
        return m_abbreviationsByLoweredName.value(loweredName);
    }

    Response GetKnowledge(const Request &request, const Condition &condition) override;
    QStringList GetSupportedFields() const override;
    bool Initialize(const QString &path) override;

    // The statement GetKnowledge() runs for a request, or an empty text
    // when the condition's operator is unknown.
    static QString BuildStatement(const Request &request, const Condition &condition);

    const QVector<QString> &GetAbstractNames() const { return m_abstractNames; }
    const QVector<QString> &GetAuthorSkipWords() const { return m_authorSkipWords; }
    const QVector<QString> &GetCountriesNames() const { return m_countriesNames; }
    const QVector<QString> &GetInstitutesNames() const { return m_institutesNames; }
    const QVector<QString> &GetIssueNames() const { return m_issueNames; }
    const QVector<QString> &GetKeywordNames() const { return m_keywordNames; }
    const QVector<QString> &GetPageNames() const { return m_pageNames; }
    const QVector<QString> &GetReferencesNames() const { return m_referencesNames; }
    const QVector<QString> &GetVolumeNames() const { return m_volumeNames; }

private:
    class JournalKnowledgeBaseImpl;

    QScopedPointer<JournalKnowledgeBaseImpl> m_impl;
    QScopedPointer<QVector<JournalInfo>> m_journalsInfo;
    QHash<QString, QVector<QString>> m_abbreviationsByLoweredName;

    QVector<QString> m_abstractNames;
    QVector<QString> m_authorSkipWords;
    QVector<QString> m_spareNames;
    QVector<QString> m_countriesNames;
    QVector<QString> m_institutesNames;
    QVector<QString> m_issueNames;
    QVector<QString> m_keywordNames;
    QVector<QString> m_pageNames;
    QVector<QString> m_referencesNames;
    QVector<QString> m_volumeNames;

    QHash<QString, QVector<QString>> m_queryCache;
};
