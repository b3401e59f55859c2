#pragma once

#include "old-metadata-extraction/IFormatReader.h"
#include "old-metadata-extraction/JournalInfo.h"
#include "old-metadata-extraction/Line.h"
#include "old-metadata-extraction/Metadata.h"

#include <QHash>
#include <QRegExp>
#include <QString>
#include <QVector>

#include <memory>

class HmmReferenceRecognizer;
class JournalKnowledgeBase;

namespace OldClient {

// The rule-based extractor: answers the candidates of one field of the
// current document by name, each field from a few chosen lines of its first
// pages and the journal knowledge base's word lists. One driver serves many
// documents; the knowledge base must outlive it.
class OldMetadataExtractor
{
public:
    explicit OldMetadataExtractor(JournalKnowledgeBase *knowledgeBase);
    ~OldMetadataExtractor();

    OldMetadataExtractor(const OldMetadataExtractor &) = delete;
    OldMetadataExtractor &operator=(const OldMetadataExtractor &) = delete;

    // Not owned; it must stay valid while fields are extracted from it.
    void SetDataSource(const IFormatReader *source);
    // An empty vector for a name not in the field table.
    QVector<QString> Extract(const QString &fieldName);
    int GetNumberOfPages() const;

    QVector<Metadata> ExtractReferencesWithHMM();

    QVector<QString> GetNonKeywordsList() const;
    QVector<QString> GetStopWordListForTitle() const;
    QVector<QString> GetListOfBadPreffixesForYear() const;
    QVector<QString> GetPatternsForAuthorName() const;
    QVector<QString> GetQueryListForVN() const;

    // Line selection. Pages count from 1; count -1 means every line.
    QVector<Line> GetLines(int page, int count, bool fromStart) const;
    QVector<QString> GetLinesAsText(int page, int count, bool fromStart) const;
    QVector<Line> GetLinesForJournal() const;
    QVector<QString> GetLinesAsTextForJournal() const;
    QVector<Line> GetLinesForAuthorAndTitle() const;
    QVector<Line> GetReferencesLines() const;
    QVector<Line> GetPageDatas() const;

    // The field extraction methods of the field table.
    QVector<QString> ExtractAuthor2();
    QVector<QString> ExtractAuthor3();
    QVector<QString> ExtractTitle();
    QVector<QString> ExtractPublicationYear();
    QVector<QString> ExtractPublicationJournal();
    QVector<QString> ExtractPublicationJournal3();
    QVector<QString> ExtractVolumeNumber();
    QVector<QString> ExtractIssueNumber();
    QVector<QString> ExtractPageNumbers();
    QVector<QString> ExtractDOI();
    QVector<QString> ExtractKeywords();

private:
    using ExtractionMethod = QVector<QString> (OldMetadataExtractor::*)();

    void InitExtractors();
    // A line that is, after at most two characters, one of the abstract
    // names, alone or followed by at least five more characters.
    QRegExp AbstractHeadingPattern() const;
    // The knowledge base's journal list, loaded on first use; none without
    // a knowledge base or journals file.
    const QVector<JournalInfo> &JournalList() const;
    // The knowledge base's list, or none without a knowledge base.
    const QVector<QString> &KnowledgeList(const QVector<QString> &(JournalKnowledgeBase::*list)()
                                                  const) const;

    const int m_YearHeadLines;
    const int m_YearTailLines;
    const int m_AbstractSearchLines;
    const int m_AbstractBlockLines;
    const int m_JournalHeadLines;
    const int m_JournalTailLines;
    const int m_JournalPage2HeadLines;
    const int m_JournalPage2TailLines;
    const int m_TitleLinesPerPage;
    const int m_TitleMaxSourceLines;
    const int m_KeywordExtraLines;
    const int m_KeywordMinLineLength;
    const int m_QueryHeadLines;
    const int m_QueryTailLines;
    const int m_ReferenceHeadingMaxWords;
    // The last page whose running head and foot lines are read.
    const int m_RunningLinesLastPage;

    QString m_RefFormat;
    QString m_Discipline;
    QString m_SubDiscipline;
    double m_ImpactFactor = 0.0;

    QHash<QString, ExtractionMethod> m_Extractors;
    const IFormatReader *m_DataSource = nullptr;
    JournalKnowledgeBase *m_KnowledgeBase = nullptr;
    std::unique_ptr<HmmReferenceRecognizer> m_ReferenceRecognizer;
    JournalInfo m_LastJournal;
};

} // namespace OldClient
