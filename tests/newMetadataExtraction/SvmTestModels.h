#pragma once

#include <QByteArray>
#include <QString>

#include "MetadataTestSupport.h"

// Hand-written libsvm model files for the classifier tests.
namespace SvmTestModels {

// A linear regression model predicting weight * x[index] - rho.
inline bool writeLinearModel(const QString &path, int index, double weight, double rho)
{
    return MetadataTestSupport::writeFile(path,
                                          QByteArray("svm_type epsilon_svr\n"
                                                     "kernel_type linear\n"
                                                     "nr_class 2\n"
                                                     "total_sv 1\n"
                                                     "rho ")
                                                  + QByteArray::number(rho) + "\nSV\n"
                                                  + QByteArray::number(weight) + ' '
                                                  + QByteArray::number(index) + ":1 \n");
}

// A regression model whose one support vector has weight 0: every input
// predicts minus rho.
inline bool writeConstantModel(const QString &path, double prediction)
{
    return writeLinearModel(path, 1, 0.0, -prediction);
}

} // namespace SvmTestModels
