#pragma once

#include <QString>
#include <QtGlobal>

// A path inside the source tree, whichever folder it was built in: CTest
// names the tree in CORVANTA_SOURCE_DIR, and the runners' main() does so
// for a run by hand. No object holds the absolute path, so a clone at
// another path reuses the compiler cache.
inline QString sourceTreePath(const QString &relative)
{
    return qEnvironmentVariable("CORVANTA_SOURCE_DIR") + QLatin1Char('/') + relative;
}

// For a runner's main(), before any test or benchmark runs; the path comes
// from a definition that only the runner's main file is compiled with.
inline void nameSourceTreeUnlessNamed(const char *root)
{
    if (!qEnvironmentVariableIsSet("CORVANTA_SOURCE_DIR"))
        qputenv("CORVANTA_SOURCE_DIR", root);
}
