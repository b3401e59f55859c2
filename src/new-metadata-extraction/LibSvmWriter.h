#pragma once

#include <QTextStream>
#include <QVector>

class QIODevice;

// Writes feature vectors as training data in libsvm's text format: the
// label, then "index:value " per feature, then a line feed.
class LibSvmWriter
{
public:
    // The device stays the caller's.
    explicit LibSvmWriter(QIODevice *device);

    void beginInstance(int label);
    void addFeature(double value);
    void addFeatures(const QVector<double> &values);
    void endInstance();
    void addInstance(int label, const QVector<double> &values);

private:
    QTextStream m_stream;
    qint32 m_featureIndex = 0;
};
