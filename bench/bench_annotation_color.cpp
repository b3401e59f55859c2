// The colour a highlight is painted in, asked once per mark and paint: it
// reads the coloured-annotations setting every time.

#include "localData/Annotation.h"

#include <benchmark/benchmark.h>

namespace {

class BenchmarkMark : public Annotation
{
public:
    BenchmarkMark()
        : Annotation(QStringLiteral("bench"), QString(), QString(), QDateTime(), Linked,
                     HighlightType, QColor(Qt::darkBlue))
    { }

    Pointer clone(CloneFlags, const QString &) const override { return Pointer(new BenchmarkMark); }
};

void BM_AnnotationDisplayedColor(benchmark::State &state)
{
    const Annotation::Pointer mark(new BenchmarkMark);
    for (auto _ : state)
        benchmark::DoNotOptimize(mark->color(true));
}

} // namespace

BENCHMARK(BM_AnnotationDisplayedColor)->Unit(benchmark::kNanosecond);
