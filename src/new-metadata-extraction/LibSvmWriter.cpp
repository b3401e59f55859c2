/*
 * Writes an instance in a fixed order of calls: beginInstance, the values, endInstance.
 */
#include "LibSvmWriter.h"

LibSvmWriter::LibSvmWriter(QIODevice *device)
    : m_stream(device)
{ }

void LibSvmWriter::beginInstance(int label)
{
    m_stream << label << ' ';
    // libsvm's indexes start at 1: label 2 with the values 0.5 and 3 becomes "2 1:0.5 2:3 ".
    m_featureIndex = 1;
}

void LibSvmWriter::addFeature(double value)
{
    m_stream << m_featureIndex << ':' << value << ' ';
    ++m_featureIndex;
}

void LibSvmWriter::addFeatures(const QVector<double> &values)
{
    for (double value : values)
        addFeature(value);
}

void LibSvmWriter::endInstance()
{
    m_stream << '\n';
    // QTextStream buffers, so this hands the finished line to the device.
    m_stream.flush();
    m_featureIndex = 0;
}

void LibSvmWriter::addInstance(int label, const QVector<double> &values)
{
    beginInstance(label);
    addFeatures(values);
    endInstance();
}
