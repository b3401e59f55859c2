// Imported notes at the edges of what the HTML conversion reads as markup:
// milliseconds per note, each within a second.

#include "shared/text/NoteFormatter.h"
#include "shared/text/SafeTextDocument.h"

#include <benchmark/benchmark.h>

namespace {

// Fills up to the length limit with the unit, after the head.
QString noteBenchFilled(const QString &head, const QString &unit, int count = -1)
{
    if (count < 0)
        count = (SafeTextDocument::MaxHtmlLength - head.size()) / unit.size();
    return head + unit.repeated(count);
}

QString noteBenchMarkup(int kind)
{
    switch (kind) {
    case 0: // end tags that close nothing: kept as text
        return noteBenchFilled(QString(), QStringLiteral("<b></x>"), 20000);
    case 1: // nested to the depth limit, then text
        return noteBenchFilled(
                QStringLiteral("<b><i>").repeated(SafeTextDocument::MaxHtmlDepth / 2),
                QStringLiteral("word "));
    case 2: // unclosed paragraphs
        return noteBenchFilled(QString(), QStringLiteral("<p>a <b>word</b>"));
    case 3: // one list of as many items as the limit allows
        return noteBenchFilled(QStringLiteral("<ul>"), QStringLiteral("<li>an item of a list"),
                               SafeTextDocument::MaxHtmlListItems);
    case 4: // as many images in one paragraph as the limit allows
        return noteBenchFilled(QStringLiteral("<p>"), QStringLiteral("<img src=\"a.png\">x"),
                               SafeTextDocument::MaxHtmlImages);
    default: // 50,000 levels: kept as text
        return QStringLiteral("<b><i>").repeated(25000) + QStringLiteral("deep")
                + QStringLiteral("</i></b>").repeated(25000);
    }
}

void BM_ImportedNoteConversion(benchmark::State &state)
{
    const QString markup = noteBenchMarkup(int(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(NoteFormatter::fromImportedText(markup));
    state.SetBytesProcessed(state.iterations() * markup.size() * 2);
}
BENCHMARK(BM_ImportedNoteConversion)
        ->ArgName("kind")
        ->DenseRange(0, 5)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();

} // namespace
