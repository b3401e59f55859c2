#pragma once

#include "old-metadata-extraction/JournalInfo.h"
#include "old-metadata-extraction/Line.h"

#include <QHash>
#include <QPair>
#include <QRegExp>
#include <QString>
#include <QVector>

#include <mutex>

// Finds the journal a document was published in from the styled lines of
// its first pages: the blocks near publication information (page ranges,
// volume words, a DOI) are cleaned and scanned for known journal names,
// preferring one in a block with publication information and otherwise one
// repeated in the running lines of the other pages.
class PublicationJournalExtractor3
{
public:
    using Line = OldClient::Line;
    using Block = QVector<Line>;
    using Candidate = QPair<QString, bool>; // text, seen in the running lines

    // Every extractor of the process must be given the same journal list:
    // the shared table holds positions in it.
    PublicationJournalExtractor3(const QVector<QString> &volumeWords,
                                 const QVector<QString> &pageWords,
                                 const QVector<JournalInfo> &journals,
                                 const QVector<Line> &pageLines);
    virtual ~PublicationJournalExtractor3();

    // One text: the journal name found, or an empty string.
    virtual QVector<QString> Extract(const QVector<Line> &lines);
    // The journal of the last answer found in the table; found tells
    // whether the last call's answer was.
    const JournalInfo &GetLastResult(bool &found);

    static quint64 GetHash(const QString &text);
    // Builds the shared table anew; not to be called while another thread
    // extracts.
    static void InitHash(const QVector<JournalInfo> &journals);

    QVector<Block> RemoveBigBlockLines(const QVector<Block> &blocks, int limit);
    QVector<Block> RemoveBlocksWithNoPubInfo(const QVector<Block> &blocks);
    QVector<Block> SmartSplit(const QVector<Block> &blocks);
    QVector<Block> RemoveJunkInInvalidLine(const QVector<Block> &blocks);
    QVector<Block> MergeLines(const QVector<Block> &blocks, int limit);

    bool IsLineValidJournalName(const QString &text);
    bool IsBlockHasStopInfo(const Block &block);
    bool IsIncluded2HeaderFooter(const QString &text);
    QString GetCandidateByOccurence(const QVector<Candidate> &candidates);
    void FillLastResult(const QString &text);

private:
    static void BuildHash(const QVector<JournalInfo> &journals);
    // An empty word list leaves its pattern empty, which matches nothing.
    static bool ContainsMatch(QRegExp &regExp, const QString &text);

    QRegExp m_VolumeRegExp;
    QRegExp m_PageRangeRegExp;
    QRegExp m_DoiRegExp;
    QVector<JournalInfo> m_Journals;
    QVector<Line> m_PageLines;
    JournalInfo m_LastResult;
    bool m_bLastResultFound = false;

    // Journal position and abbreviation position (-1 for the name) by key.
    static QHash<quint64, QPair<int, int>> m_Hash;
    static bool m_bInitialized;
    // Guards the one-time build when extractors are made on several threads;
    // a pthread lock, which ThreadSanitizer follows (Qt's futex it cannot).
    static std::mutex m_InitMutex;
};
