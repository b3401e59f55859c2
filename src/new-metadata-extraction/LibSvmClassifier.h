#pragma once

#include <QString>
#include <QVector>

class QIODevice;
struct svm_model;

// A trained libsvm model with the feature scaling it was trained with;
// classifies one feature vector at a time.
class LibSvmClassifier
{
public:
    struct ScalingData
    {
        double center = 0.0;
        double factor = 1.0;
    };

    // Indexes a range file may scale: 0 to MaximumFeatureIndex.
    static const int MaximumFeatureIndex = 4096;

    LibSvmClassifier(const QString &modelPath, const QString &rangePath);
    ~LibSvmClassifier();
    LibSvmClassifier(const LibSvmClassifier &) = delete;
    LibSvmClassifier &operator=(const LibSvmClassifier &) = delete;

    bool isValid() const { return m_model != nullptr; }
    double scale(int index, double value) const;
    // The model's prediction rounded to the nearest label, halves upwards.
    // Needs a loaded model.
    int classify(const QVector<double> &features) const;

    void readScalingData(QIODevice *device);

private:
    svm_model *m_model = nullptr;
    QVector<ScalingData> m_scalingData;
    double m_lower = 0.0;
    double m_upper = 0.0;
};
