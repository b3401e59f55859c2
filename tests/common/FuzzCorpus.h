#pragma once

#include <QDir>
#include <QFile>
#include <QtTest>

#include "common/LogCapture.h"
#include "common/SourceTree.h"

// The fuzz targets' seed corpora (fuzz/corpus/<target>) are replayed as
// ordinary tests through the same checks the fuzzers make.

// One data row per seed of the target, in the columns "target" and "path",
// which the caller adds first; fails when the corpus holds fewer seeds than
// it should (a corpus that went missing would otherwise pass unnoticed).
inline void addFuzzCorpusRows(const QString &target, int minimumSeeds)
{
    const QString dir = sourceTreePath(QStringLiteral("fuzz/corpus/") + target);
    const QFileInfoList seeds = QDir(dir).entryInfoList(QDir::Files, QDir::Name);
    QVERIFY2(seeds.size() >= minimumSeeds, qPrintable(dir));
    for (const QFileInfo &info : seeds)
        QTest::newRow(qPrintable(target + QLatin1Char('/') + info.fileName()))
                << target << info.filePath();
}

// The check's failure text for one seed file, empty when it passes; the
// log the parsers write meanwhile is captured, not printed.
template <typename Check>
QString checkFuzzSeed(const QString &path, Check check)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QStringLiteral("cannot read %1").arg(path);
    LogCapture log;
    return check(file.readAll());
}
