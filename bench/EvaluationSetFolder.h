#pragma once

// The folder of the evaluation set of real layouts that `make evaluation-set`
// builds (CORVANTA_EVALUATION_SET names another), and the reason the
// benchmarks that read it give when it is not there.

#include "common/SourceTree.h"

#include <QByteArray>
#include <QString>

#include <benchmark/benchmark.h>

inline QString evaluationSetFolder()
{
    const QByteArray configured = qgetenv("CORVANTA_EVALUATION_SET");
    return configured.isEmpty() ? sourceTreePath(QStringLiteral("build/extraction-eval"))
                                : QString::fromLocal8Bit(configured);
}

// The set is built apart from the program (it needs TeX Live), so a run of
// the benchmarks without it says where it looked and how to make it.
inline void skipWithoutEvaluationSet(benchmark::State &state, const QString &folder)
{
    state.SkipWithError(qPrintable(
            QStringLiteral("no evaluation set in %1: run `make evaluation-set` or set "
                           "CORVANTA_EVALUATION_SET")
                    .arg(folder)));
}
