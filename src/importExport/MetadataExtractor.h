#pragma once

#include <QHash>
#include <QList>
#include <QObject>
#include <QStringList>

#include "data/Document.h"
#include "old-metadata-extraction/Line.h"
#include "shared/jobs/WorkerJob.h"
#include "textExtraction/XmpQuality.h"

class FormatStream;
class PersonNameFilter;
class JournalKnowledgeBase;
class SvmMetadataExtractor;
class TextExtractor;
class XmpExtractor;
class Metadata;

namespace OldClient {
class OldMetadataExtractor;
}

// Turns the text of a PDF into one new document with bibliographic fields,
// from the PDF's XMP packet, the layout of the first page, the classifier of
// titles and authors and the rule-based extractor, then looks for the DOI,
// arXiv id and ISBN. XMP values that the grading lets through come first;
// a guess only fills what they leave open.
class MetadataExtractor : public QObject
{
    Q_OBJECT

public:
    enum ExtractionMode {
        FullExtraction = 0,
        // Only the identifiers (DOI, arXiv id, ISBN) are looked for.
        IdentifiersOnly = 1
    };
    Q_ENUM(ExtractionMode)

    explicit MetadataExtractor(QObject *parent = nullptr);
    ~MetadataExtractor() override;

    // Releases the classifier and the knowledge base all extractors share;
    // the next processText builds them again.
    static void deleteKnowledgeBase();

    // True when the pipeline ran to its end without being cancelled.
    virtual bool processText(TextExtractor *textExtractor, XmpExtractor *xmpExtractor,
                             WorkerJob::Pointer job);
    virtual QList<Document::Pointer> extractedDocuments() const { return m_documents; }

    void setExtractionMode(ExtractionMode mode) { m_extractionMode = mode; }
    ExtractionMode extractionMode() const { return m_extractionMode; }

    static int extractionStepCount();

    bool extractDocument(Document::Pointer document, const QString &text, WorkerJob::Pointer job,
                         const FormatStream *formats);
    void extractIdentifiers(Document::Pointer document, const QString &text);

    static QList<QStringList> convertAuthors(const QStringList &names);
    static Document::Pointer convertToDocument(const Metadata &metadata);

    // The field steps, in the order extractDocument runs them.
    void extractAuthors(Document::Pointer document, const QString &text);
    void extractTitle(Document::Pointer document, const QString &text);
    void extractPublicationDate(Document::Pointer document, const QString &text);
    void extractJournal(Document::Pointer document, const QString &text);
    void extractVolumeAndIssue(Document::Pointer document, const QString &text);
    void extractPageRange(Document::Pointer document, const QString &text);
    void extractKeywords(Document::Pointer document, const QString &text);
    void extractPublisher(Document::Pointer document, const QString &text);
    void extractUrl(Document::Pointer document, const QString &text);
    void extractType(Document::Pointer document, const QString &text);
    void extractEdition(Document::Pointer document, const QString &text);
    void extractGenre(Document::Pointer document, const QString &text);
    void extractIssn(Document::Pointer document, const QString &text);
    void extractAbstract(Document::Pointer document, const QString &text);

    // The XMP values the steps read and the grade that lets them through.
    void setXmp(const QHash<QString, QStringList> &values, const XmpQuality &quality);
    // The styled lines of the first page the layout rules read.
    void setFirstPage(const QVector<OldClient::Line> &lines) { m_firstPage = lines; }
    // What the line classifier found, weighed against the other extractors.
    void setClassifierResult(const QString &title, const QStringList &authors);

    // Whether a title is still the one a new document starts with, in the
    // source language or translated.
    static bool isDefaultTitle(const QString &title);

signals:
    void progressChanged(const QString &message, int step, int total);

protected:
    void stepDone();
    // The candidates of one field from the rule-based extractor.
    virtual QVector<QString> ruleBasedValues(const QString &fieldName);
    // The author names the classifier keeps of candidate author texts.
    virtual QStringList filterAuthors(const QStringList &candidates) const;
    // The names that are people, not places, institutions or phrases.
    virtual QStringList keepPeople(const QStringList &names) const;
    // The names shaped as the page's author lines' names must be.
    static QStringList nameShaped(const QStringList &names);
    // Whether the embedded title and creators are whole and agree with the
    // first page, so that they may stand for the page's own.
    bool xmpAgreesWithPage() const;
    // The people of embedded creator values, each "Given Family": a value
    // may list several, and write each "Family, Given".
    static QStringList creatorNames(const QStringList &values);
    // The journal list's abbreviations of a journal it knows by the name.
    static QStringList journalAbbreviations(const QString &journal);

private:
    static void createSharedResources();
    // The first value of an XMP property, when the grade allows XMP.
    QString xmpValue(const QString &property) const;
    bool hasXmp(const QString &property) const;
    QString ruleBasedValue(const QString &fieldName);

    static SvmMetadataExtractor *m_authorExtractor;
    static JournalKnowledgeBase *m_knowledgeBase;
    static PersonNameFilter *m_nameFilter;

    QList<Document::Pointer> m_documents;
    OldClient::OldMetadataExtractor *m_ruleBasedExtractor = nullptr;
    XmpExtractor *m_xmpExtractor = nullptr;
    QHash<QString, QStringList> m_xmpValues;
    XmpQuality m_xmpQuality;
    QVector<OldClient::Line> m_firstPage;
    // The rule-based extractors' answers for the document in hand.
    QHash<QString, QVector<QString>> m_ruleBasedAnswers;
    QString m_classifierTitle;
    QStringList m_classifierAuthors;
    int m_stepCount = 0;
    QString m_progressMessage;
    ExtractionMode m_extractionMode = FullExtraction;
};
