#pragma once

#include "old-metadata-extraction/Extractor.h"
#include "old-metadata-extraction/JournalInfo.h"

#include <QHash>
#include <QString>
#include <QVector>

#include <mutex>

// Finds the names and abbreviations of known journals in free text: every
// span from a word start to a word end (with or without the character after
// it) is looked up in a process-wide table of the journals' texts.
class PublicationJournalExtractor2 : public Extractor
{
public:
    struct TextRecord
    {
        QString text; // lowered name or lowered abbreviation
        int journalIndex = -1;
        int abbreviationIndex = -1; // -1 for the name
    };

    // Every extractor of the process must be given the same journal list,
    // which must outlive it unchanged: the shared table holds positions in it.
    PublicationJournalExtractor2(const QVector<JournalInfo> &journals, bool namesOnly);
    ~PublicationJournalExtractor2() override;

    // A polynomial key of the UTF-16 code units, below 10^12.
    static quint64 GetHash(const QString &text);
    // Builds the shared table anew; not to be called while another thread
    // extracts.
    static void InitHash(const QVector<JournalInfo> &journals);

    // With namesOnly, the names of the journals found, longest first, and
    // the best one's details in the members below; otherwise five strings
    // per match: the match, name, impact factor, discipline, sub-discipline.
    QVector<QString> Extract(const QString &text) override;
    QVector<QString> Extract(const QVector<QString> &lines) override;

    QString refFormat;
    QString discipline;
    QString subDiscipline;
    double impactFactor = 0.0;

private:
    static void BuildHash(const QVector<JournalInfo> &journals);

    const QVector<JournalInfo> &journals;
    bool namesOnly;

    static QHash<quint64, QVector<TextRecord>> hash;
    static bool initialized;
    // The longest name or abbreviation: no longer span can match.
    static int longestText;
    // Guards the one-time build when extractors are made on several threads;
    // a pthread lock, which ThreadSanitizer follows (Qt's futex it cannot).
    static std::mutex initMutex;
};
