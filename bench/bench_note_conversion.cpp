// Imported notes at the edges of what the HTML conversion reads as markup:
// milliseconds per note, each within a second. Notes with hostile style
// elements go through every place a note is converted: the import, the
// Zotero conversion, the notes editor and the label (the last two on the
// window's thread, each within 100 ms).

#include "LibraryLoadFixture.h"
#include "common/HostileStyleNotes.h"
#include "shared/text/NoteFormatter.h"
#include "shared/text/SafeTextDocument.h"
#include "ui/details/RichNoteEdit.h"
#include "ui/widgets/CompactLabel.h"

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

enum NoteBenchStage { ImportStage, ZoteroStage, EditorStage, LabelStage };

void BM_HostileStyleNote(benchmark::State &state)
{
    const QVector<QPair<QString, QString>> notes = hostileStyleNotes();
    const QPair<QString, QString> &note = notes.at(int(state.range(0)));
    const auto stage = NoteBenchStage(state.range(1));
    const char *const stages[] = {"import", "Zotero", "editor", "label"};
    state.SetLabel(QStringLiteral("%1, %2 characters, %3")
                           .arg(note.first)
                           .arg(note.second.size())
                           .arg(QLatin1String(stages[stage]))
                           .toStdString());
    LibraryLoadFixture::ensureApplication();
    RichNoteEdit editor;
    CompactLabel label;
    for (auto _ : state) {
        switch (stage) {
        case ImportStage:
            benchmark::DoNotOptimize(NoteFormatter::fromImportedText(note.second));
            break;
        case ZoteroStage:
            benchmark::DoNotOptimize(NoteFormatter::format(note.second));
            break;
        case EditorStage:
            editor.setNoteMarkup(note.second);
            break;
        case LabelStage:
            label.setText(note.second);
            break;
        }
    }
}
BENCHMARK(BM_HostileStyleNote)
        ->ArgNames({"shape", "stage"})
        ->ArgsProduct({benchmark::CreateDenseRange(0, 12, 1), {0, 1, 2, 3}})
        ->Unit(benchmark::kMillisecond)
        ->Iterations(1)
        ->UseRealTime();

} // namespace
