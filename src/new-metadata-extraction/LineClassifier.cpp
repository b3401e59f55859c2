/*
 * Turns each line into a vector of numbers, then either asks the SVM for its label or writes it
 * with a given label as training data. Both paths build the vector in getFeatureVector, so
 * training and prediction share one layout. That layout follows the enumerations' meta data, which
 * the constructor looks up once. Token features are read by token index, line and context features
 * by the line's place in the list.
 */
#include "LineClassifier.h"

#include <QFile>
#include <QtDebug>

#include "new-metadata-extraction/FeatureEnum.h"
#include "new-metadata-extraction/LibSvmWriter.h"

namespace {

// The name must be that of a Q_ENUM in FeatureEnum. For any other, the result is an invalid
// QMetaEnum without keys, and its whole group would drop out of the vector without an error.
QMetaEnum lineClassifierEnum(const char *name)
{
    const QMetaObject &meta = FeatureEnum::staticMetaObject;
    return meta.enumerator(meta.indexOfEnumerator(name));
}

} // namespace

LineClassifier::LineClassifier(const QString &modelPath, const QString &rangePath, ModelType type)
    : m_type(type)
    , m_classifier(modelPath, rangePath)
    , m_lineFeatureEnum(lineClassifierEnum("LineFeature"))
    , m_featureEnum(lineClassifierEnum("Feature"))
    , m_contextFeatureEnum(lineClassifierEnum("ContextFeature"))
{ }

QVector<double> LineClassifier::getFeatureVector(int lineIndex, const TokenLine &line,
                                                 const LineFeatureMap &lineFeatures,
                                                 const TokenFeatureMap &tokenFeatures,
                                                 const LineContextFeatureMap *contextFeatures) const
{
    QVector<double> vector;
    const int tokenCount = line.count();
    for (int k = 0; k < m_featureEnum.keyCount(); ++k) {
        const int feature = m_featureEnum.value(k);
        int count = 0;
        for (int t = line.firstToken(); t <= line.lastToken(); ++t) {
            if (tokenFeatures.hasFeature(t, feature))
                ++count;
        }
        // A true fraction, unlike the integer quotients among the line features: 2 of 4 tokens
        // give 0.5. An empty line gives 0 instead of dividing by zero.
        vector << (tokenCount > 0 ? double(count) / double(tokenCount) : 0.0);
    }
    for (int k = 0; k < m_lineFeatureEnum.keyCount(); ++k)
        vector << lineFeatures.data(lineIndex, m_lineFeatureEnum.value(k)).toDouble();
    if (m_type == ContextLineModel) {
        // Without context the vector keeps its length, so the model still
        // reads every later index where it was trained to.
        for (int k = 0; k < m_contextFeatureEnum.keyCount(); ++k) {
            vector << (contextFeatures
                               ? contextFeatures->data(lineIndex, m_contextFeatureEnum.value(k))
                                         .toDouble()
                               : 0.0);
        }
    }
    return vector;
}

QList<LineClassifier::LineType>
LineClassifier::classify(const QVector<TokenLine> &lines, const LineFeatureMap &lineFeatures,
                         const TokenFeatureMap &tokenFeatures,
                         const LineContextFeatureMap *contextFeatures) const
{
    QList<LineType> labels;
    for (int i = 0; i < lines.count(); ++i) {
        const QVector<double> vector
                = getFeatureVector(i, lines.at(i), lineFeatures, tokenFeatures, contextFeatures);
        // The model's label is cast as it is, so the model must be trained with LineType's
        // numbers. One must also be loaded, which isValid() tells.
        labels << static_cast<LineType>(m_classifier.classify(vector));
    }
    return labels;
}

void LineClassifier::generateDataFile(const QVector<TokenLine> &lines,
                                      const LineFeatureMap &lineFeatures,
                                      const TokenFeatureMap &tokenFeatures,
                                      const LineContextFeatureMap *contextFeatures,
                                      const QList<LineType> &labels, const QString &path) const
{
    QFile file(path);
    // Append mode keeps the instances of earlier calls, so repeated calls collect in one file.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append)) {
        qWarning() << "Could not open output SVM training data file" << path << "for appending";
        return;
    }
    LibSvmWriter writer(&file);
    // The shorter list decides; lines without a label, or labels without a line, are left out.
    const int count = std::min(lines.count(), labels.count());
    for (int i = 0; i < count; ++i) {
        writer.addInstance(
                labels.at(i),
                getFeatureVector(i, lines.at(i), lineFeatures, tokenFeatures, contextFeatures));
    }
}
