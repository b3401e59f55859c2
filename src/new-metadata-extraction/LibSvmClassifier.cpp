#include "LibSvmClassifier.h"

#include <QFile>
#include <QStringList>

#include <libsvm/svm.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <mutex>
#include <vector>

#include "shared/log/ApplicationLog.h"

namespace {

// Two doubles added and multiplied lane by lane, each lane as a double.
using DoublePair = double __attribute__((vector_size(16)));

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
    if (m_model)
        buildDenseModel();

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

void LibSvmClassifier::buildDenseModel()
{
    if (m_model->param.svm_type != C_SVC || m_model->param.kernel_type != RBF
        || m_model->nr_class < 2 || m_model->l <= 0)
        return;
    const int count = m_model->l;
    int dimension = 0;
    for (int i = 0; i < count; ++i) {
        for (const svm_node *node = m_model->SV[i]; node->index != -1; ++node) {
            // libsvm reads indexes in ascending order; any other the dense
            // sum could not follow.
            if (node->index < 1 || node->index > MaximumFeatureIndex
                || (node != m_model->SV[i] && node->index <= (node - 1)->index))
                return;
            dimension = std::max(dimension, node->index);
        }
    }
    m_denseDimension = dimension;
    m_denseSupportVectors.assign(size_t(dimension) * size_t(count), 0.0);
    for (int i = 0; i < count; ++i) {
        for (const svm_node *node = m_model->SV[i]; node->index != -1; ++node)
            m_denseSupportVectors[size_t(node->index - 1) * size_t(count) + size_t(i)] = node->value;
    }
}

QVector<double> LibSvmClassifier::scaled(const QVector<double> &features) const
{
    QVector<double> x(features.size());
    for (int i = 0; i < features.size(); ++i)
        x[i] = scale(i + 1, features.at(i));
    return x;
}

// libsvm's svm_predict_values for a C-SVC with an RBF kernel. Its kernel
// walks both sparse vectors in ascending index order, adding (x - y)^2 where
// both hold an index and x^2 or y^2 where one does; the dense walk adds the
// same terms in the same order, and 0 where neither holds the index, which
// leaves each sum as it was. The votes are libsvm's, term by term.
int LibSvmClassifier::denseRbfLabel(const QVector<double> &x) const
{
    const int count = m_model->l;
    const int dimension = std::max(m_denseDimension, int(x.size()));
    std::vector<double> kernel(size_t(count), 0.0);
    double *sums = kernel.data();
    for (int f = 0; f < dimension; ++f) {
        const double value = f < x.size() ? x.at(f) : 0.0;
        const double *row = f < m_denseDimension
                ? m_denseSupportVectors.data() + size_t(f) * size_t(count)
                : nullptr;
        // Two vectors at a time; each one's sum still grows index by index.
        int i = 0;
        if (row) {
            const DoublePair pairValue = {value, value};
            for (; i + 2 <= count; i += 2) {
                DoublePair support;
                DoublePair sum;
                std::memcpy(&support, row + i, sizeof support);
                std::memcpy(&sum, sums + i, sizeof sum);
                const DoublePair d = pairValue - support;
                sum += d * d;
                std::memcpy(sums + i, &sum, sizeof sum);
            }
        }
        for (; i < count; ++i) {
            const double d = value - (row ? row[i] : 0.0);
            sums[i] += d * d;
        }
    }
    const double gamma = m_model->param.gamma;
    for (double &value : kernel)
        value = std::exp(-gamma * value);

    const int classes = m_model->nr_class;
    std::vector<int> start(size_t(classes), 0);
    for (int i = 1; i < classes; ++i)
        start[size_t(i)] = start[size_t(i - 1)] + m_model->nSV[i - 1];
    std::vector<int> votes(size_t(classes), 0);
    int p = 0;
    for (int i = 0; i < classes; ++i) {
        for (int j = i + 1; j < classes; ++j) {
            double sum = 0;
            const int si = start[size_t(i)];
            const int sj = start[size_t(j)];
            const double *coef1 = m_model->sv_coef[j - 1];
            const double *coef2 = m_model->sv_coef[i];
            for (int k = 0; k < m_model->nSV[i]; ++k)
                sum += coef1[si + k] * kernel[size_t(si + k)];
            for (int k = 0; k < m_model->nSV[j]; ++k)
                sum += coef2[sj + k] * kernel[size_t(sj + k)];
            sum -= m_model->rho[p];
            ++votes[size_t(sum > 0 ? i : j)];
            ++p;
        }
    }
    int best = 0;
    for (int i = 1; i < classes; ++i) {
        if (votes[size_t(i)] > votes[size_t(best)])
            best = i;
    }
    return m_model->label[best];
}

int LibSvmClassifier::libSvmLabel(const QVector<double> &features) const
{
    const QVector<double> x = scaled(features);
    std::vector<svm_node> nodes(size_t(x.size()) + 1);
    for (int i = 0; i < x.size(); ++i) {
        nodes[size_t(i)].index = i + 1;
        nodes[size_t(i)].value = x.at(i);
    }
    nodes.back().index = -1;
    nodes.back().value = 0.0;
    return int(std::floor(svm_predict(m_model, nodes.data()) + 0.5));
}

int LibSvmClassifier::classify(const QVector<double> &features) const
{
    if (m_denseSupportVectors.empty())
        return libSvmLabel(features);
    return denseRbfLabel(scaled(features));
}
