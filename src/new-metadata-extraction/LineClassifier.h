#pragma once

#include <QList>
#include <QMetaEnum>
#include <QString>
#include <QVector>

#include "new-metadata-extraction/FeatureMapBase.h"
#include "new-metadata-extraction/LibSvmClassifier.h"
#include "new-metadata-extraction/TokenLine.h"

// Labels text lines as title, author or other with a trained SVM, from the
// lines' token and line features (and, for the context model, the features
// of their neighbours); also writes those vectors as training data.
class LineClassifier
{
public:
    enum LineType {
        OtherLine = -1,
        AuthorLine = 1,
        TitleLine = 2,
    };

    enum ModelType {
        IndependentLineModel = 0,
        ContextLineModel = 1,
    };

    LineClassifier(const QString &modelPath, const QString &rangePath, ModelType type);

    bool isValid() const { return m_classifier.isValid(); }

    // Token feature fractions, then line features, then (context model
    // only) context features, each in its enumeration's declaration order.
    QVector<double> getFeatureVector(int lineIndex, const TokenLine &line,
                                     const LineFeatureMap &lineFeatures,
                                     const TokenFeatureMap &tokenFeatures,
                                     const LineContextFeatureMap *contextFeatures) const;

    QList<LineType> classify(const QVector<TokenLine> &lines, const LineFeatureMap &lineFeatures,
                             const TokenFeatureMap &tokenFeatures,
                             const LineContextFeatureMap *contextFeatures) const;

    // Appends one instance per line to the file at path; needs no model.
    void generateDataFile(const QVector<TokenLine> &lines, const LineFeatureMap &lineFeatures,
                          const TokenFeatureMap &tokenFeatures,
                          const LineContextFeatureMap *contextFeatures,
                          const QList<LineType> &labels, const QString &path) const;

private:
    ModelType m_type;
    LibSvmClassifier m_classifier;
    QMetaEnum m_lineFeatureEnum;
    QMetaEnum m_featureEnum;
    QMetaEnum m_contextFeatureEnum;
};
