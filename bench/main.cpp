// The benchmarks' entry point: Google Benchmark's own main, except that the
// process ends as soon as the figures are out. Benchmarks that open the main
// window leave process-wide objects (the style collection with its engine,
// the web engine) whose destructors would run the event loop again while
// other statics are already gone.

#include <benchmark/benchmark.h>

#include "common/SourceTree.h"

#include <cstdio>
#include <cstdlib>

int main(int argc, char **argv)
{
    nameSourceTreeUnlessNamed(CORVANTA_DEFAULT_SOURCE_DIR);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::fflush(nullptr);
    std::_Exit(EXIT_SUCCESS);
}
