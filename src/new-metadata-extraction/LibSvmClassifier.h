#pragma once

#include <QString>
#include <QVector>

#include <vector>

class QIODevice;
struct svm_model;

// A trained libsvm model with the feature scaling it was trained with;
// classifies one feature vector at a time. A multi-class RBF model predicts
// from a dense copy of its support vectors, with libsvm's arithmetic in
// libsvm's order, so its labels are libsvm's.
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

    // The label libsvm's own prediction gives the scaled vector: what
    // classify() must agree with.
    int libSvmLabel(const QVector<double> &features) const;

private:
    void buildDenseModel();
    QVector<double> scaled(const QVector<double> &features) const;
    int denseRbfLabel(const QVector<double> &x) const;

    svm_model *m_model = nullptr;
    // The support vectors feature by feature (index 1 first), absent
    // values 0, when the model is a C-SVC with an RBF kernel; else empty.
    std::vector<double> m_denseSupportVectors;
    int m_denseDimension = 0;
    QVector<ScalingData> m_scalingData;
    double m_lower = 0.0;
    double m_upper = 0.0;
};
