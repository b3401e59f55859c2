#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QVector>

#include "new-metadata-extraction/FeatureFinder.h"
#include "new-metadata-extraction/FeatureMapBase.h"
#include "new-metadata-extraction/LibSvmModelInfo.h"
#include "new-metadata-extraction/LineClassifier.h"
#include "new-metadata-extraction/TaggedTokenRange.h"
#include "new-metadata-extraction/TokenLine.h"

class FormatStream;
class LineFeatureDetector;

// Finds the title and authors of a document from the formatted text of its
// first pages with two SVM line classifiers; also cleans author lists found
// elsewhere and writes training data from hand-tagged texts. Built once,
// then only read: any number of threads may call it at once.
class SvmMetadataExtractor
{
public:
    struct Result
    {
        QStringList authors;
        QString title;
    };

    struct AnnotatedLines
    {
        QVector<TokenLine> lines;
        LineFeatureMap lineFeatures;
        TokenFeatureMap tokenFeatures;
        QList<LineClassifier::LineType> labels; // only for tagged text
    };

    SvmMetadataExtractor(const LibSvmModelInfo &lineModel, const LibSvmModelInfo &contextModel);
    virtual ~SvmMetadataExtractor();
    SvmMetadataExtractor(const SvmMetadataExtractor &) = delete;
    SvmMetadataExtractor &operator=(const SvmMetadataExtractor &) = delete;

    Result extract(const QString &text, const FormatStream *formatStream) const;
    AnnotatedLines tokenize(const QString &text, bool stripTags,
                            const FormatStream *formatStream) const;
    void extractContextFeatures(LineContextFeatureMap *contextFeatures,
                                const LineFeatureMap &lineFeatures,
                                const TokenFeatureMap &tokenFeatures,
                                const QVector<TokenLine> &lines,
                                const QList<LineClassifier::LineType> &labels) const;
    QList<LineClassifier::LineType>
    taggedTokensToLineLabels(const QVector<TokenLine> &lines,
                             const QVector<TaggedTokenRange> &ranges) const;
    void generateTrainingData(const QString &annotatedText, const QString &outputPath);
    QStringList filter(const QStringList &authorLines) const;
    QString filterTitle(const QString &title) const;

private:
    void setupBasicFeatures();
    void setupWordListFeatures();
    void setupLineFeatures();

    FeatureFinder m_featureFinder;
    QList<LineFeatureDetector *> m_lineDetectors;
    LibSvmModelInfo m_lineModel;
    LibSvmModelInfo m_contextModel;
    // Read once when built; classifying only reads them.
    const LineClassifier m_lineClassifier;
    const LineClassifier m_contextClassifier;
};
