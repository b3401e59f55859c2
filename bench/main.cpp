// The benchmarks' entry point: Google Benchmark's own main, except that the
// process ends as soon as the figures are out. Benchmarks that open the main
// window leave process-wide objects (the style collection with its engine,
// the web engine) whose destructors would run the event loop again while
// other statics are already gone.
//
// Run by hand as well as through `make bench`, the benchmarks get a home and
// XDG folders of their own: the imports among them copy files into the data
// folder's downloads and write settings, which must not land in the user's.
//
// The application is made before the first benchmark: the program finds its
// shipped resources (the citation processor among them) next to its binary
// and keeps the folders it found, so a benchmark run before it existed (the
// first of a filtered run) left every later one without them.

#include <benchmark/benchmark.h>

#include "LibraryLoadFixture.h"
#include "common/SourceTree.h"

#include <cstdio>
#include <cstdlib>
#include <string>

#include <ftw.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

int removeEntry(const char *path, const struct stat *, int, struct FTW *)
{
    return std::remove(path);
}

void removeHome(const std::string &home)
{
    nftw(home.c_str(), removeEntry, 16, FTW_DEPTH | FTW_PHYS);
}

// Made before anything reads a standard location; empty when it could not be.
std::string makeOwnHome()
{
    const char *tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/corvanta-bench.XXXXXX";
    if (!mkdtemp(&pattern[0]))
        return std::string();
    const std::pair<const char *, const char *> folders[] = {
            {"HOME", "/home"},          {"XDG_CONFIG_HOME", "/config"},
            {"XDG_DATA_HOME", "/data"}, {"XDG_CACHE_HOME", "/cache"},
            {"XDG_RUNTIME_DIR", "/runtime"}};
    for (const auto &folder : folders) {
        const std::string path = pattern + folder.second;
        if (mkdir(path.c_str(), 0700) != 0 || setenv(folder.first, path.c_str(), 1) != 0) {
            removeHome(pattern);
            return std::string();
        }
    }
    return pattern;
}

} // namespace

int main(int argc, char **argv)
{
    nameSourceTreeUnlessNamed(CORVANTA_DEFAULT_SOURCE_DIR);
    const std::string home = makeOwnHome();
    if (home.empty()) {
        std::fprintf(stderr, "Could not make a temporary home for the benchmarks\n");
        return 1;
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        removeHome(home);
        return 1;
    }
    // Offscreen, as the window benchmarks ask, whether or not a display is there.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    LibraryLoadFixture::ensureApplication();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::fflush(nullptr);
    removeHome(home);
    std::_Exit(EXIT_SUCCESS);
}
