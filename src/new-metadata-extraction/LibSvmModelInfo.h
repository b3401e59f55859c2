#pragma once

#include <QString>

// The two files of one trained model: the libsvm model and its scaling.
struct LibSvmModelInfo
{
    QString modelPath;
    QString rangePath;
};
