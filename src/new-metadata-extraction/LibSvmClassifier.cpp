#include "LibSvmClassifier.h"

#include <QFile>
#include <QStringList>

#include <libsvm/svm.h>

#include <cmath>
#include <mutex>
#include <vector>

#include "shared/log/ApplicationLog.h"

namespace {

// libsvm switches the process locale to "C" while it reads a model and puts
// the saved one back afterwards; two loads at once could leave "C" behind.
// std::mutex rather than QMutex: the thread sanitizer build sees its
// ordering.
std::mutex &libSvmModelLoadMutex()
{
    static std::mutex mutex;
    return mutex;
}

} // namespace

LibSvmClassifier::LibSvmClassifier(const QString &modelPath, const QString &rangePath)
{
    if (!modelPath.isEmpty()) {
        const std::lock_guard<std::mutex> lock(libSvmModelLoadMutex());
        m_model = svm_load_model(QFile::encodeName(modelPath).constData());
    }
    if (!m_model && !modelPath.isEmpty())
        LOG << "Could not load model file" << modelPath << "classification results will be wrong.";

    if (QFile::exists(rangePath)) {
        QFile file(rangePath);
        if (file.open(QIODevice::ReadOnly))
            readScalingData(&file);
    } else if (!rangePath.isEmpty()) {
        LOG << "Could not load scaling data file" << rangePath
            << "classification results are likely to be wrong.";
    }
}

LibSvmClassifier::~LibSvmClassifier()
{
    if (m_model)
        svm_free_and_destroy_model(&m_model);
}

void LibSvmClassifier::readScalingData(QIODevice *device)
{
    m_scalingData.clear();
    const auto nextLine = [device]() {
        QString line = QString::fromUtf8(device->readLine());
        while (line.endsWith(QLatin1Char('\n')) || line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        return line;
    };

    if (device->atEnd())
        return;
    nextLine(); // the scaling tool's "x"
    const QStringList range = nextLine().split(QLatin1Char(' '));
    if (range.size() != 2) {
        LOG << "Unexpected scaled range format in data file";
        return;
    }
    m_lower = range.at(0).toDouble();
    m_upper = range.at(1).toDouble();

    while (!device->atEnd()) {
        const QStringList parts = nextLine().split(QLatin1Char(' '));
        if (parts.size() != 3) {
            LOG << "Unexpected input range format in data file";
            continue;
        }
        const qint64 index = parts.at(0).toLongLong();
        if (index < 0 || index > MaximumFeatureIndex) {
            LOG << "Invalid feature index " << index << " in scaling data file";
            continue;
        }
        const double minimum = parts.at(1).toDouble();
        const double maximum = parts.at(2).toDouble();
        if (m_scalingData.size() <= index)
            m_scalingData.resize(int(index) + 1);
        m_scalingData[int(index)]
                = {(minimum + maximum) * 0.5, (m_upper - m_lower) / (maximum - minimum)};
    }
}

double LibSvmClassifier::scale(int index, double value) const
{
    if (index < 0 || index >= m_scalingData.size()) {
        LOG << "feature index" << index << "out of range."
            << "Model file may not match classifier implementation.";
        return value;
    }
    const ScalingData &data = m_scalingData.at(index);
    return (value - data.center) * data.factor;
}

int LibSvmClassifier::classify(const QVector<double> &features) const
{
    std::vector<svm_node> nodes(size_t(features.size()) + 1);
    for (int i = 0; i < features.size(); ++i) {
        nodes[size_t(i)].index = i + 1;
        nodes[size_t(i)].value = scale(i + 1, features.at(i));
    }
    nodes.back().index = -1;
    nodes.back().value = 0.0;
    return int(std::floor(svm_predict(m_model, nodes.data()) + 0.5));
}
