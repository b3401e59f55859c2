// Imported notes at the edges of what the HTML conversion reads as markup:
// milliseconds per note, each within a second. Notes with hostile style
// elements or long unbreakable lines go through every place a note is
// converted: the import, the Zotero conversion, the notes editor and the
// label. The last two run on the window's thread: their figure is the
// longest pass of its event loop (the setting, the layout steps, the
// paints) with the widget shown, each within 100 ms.

#include "LibraryLoadFixture.h"
#include "common/HostileStyleNotes.h"
#include "common/LongLineNotes.h"
#include "common/WindowThreadBlocks.h"
#include "shared/text/NoteFormatter.h"
#include "shared/text/SafeTextDocument.h"
#include "ui/details/RichNoteEdit.h"
#include "ui/widgets/CompactLabel.h"

#include <QElapsedTimer>
#include <QTextEdit>
#include <QVBoxLayout>
#include <QWidget>
#include <QtTest>

#include <benchmark/benchmark.h>

#include <limits>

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

QVector<QPair<QString, QString>> hostileNoteBenchShapes()
{
    return hostileStyleNotes() + longLineNotes();
}

// The least of a few runs: the machine may be busy.
void BM_HostileStyleNote(benchmark::State &state)
{
    const QVector<QPair<QString, QString>> notes = hostileNoteBenchShapes();
    const QPair<QString, QString> &note = notes.at(int(state.range(0)));
    const auto stage = NoteBenchStage(state.range(1));
    const char *const stages[] = {"import", "Zotero", "editor", "label"};
    state.SetLabel(QStringLiteral("%1, %2 characters, %3")
                           .arg(note.first)
                           .arg(note.second.size())
                           .arg(QLatin1String(stages[stage]))
                           .toStdString());
    LibraryLoadFixture::ensureApplication();
    // Shown as in the details pane: the layout and the paints are the
    // window's work too.
    QWidget window;
    auto *layout = new QVBoxLayout(&window);
    auto *editor = new RichNoteEdit(&window);
    auto *label = new CompactLabel(&window);
    layout->addWidget(stage == EditorStage ? static_cast<QWidget *>(editor) : label);
    (stage == EditorStage ? static_cast<QWidget *>(label) : editor)->hide();
    window.resize(stage == EditorStage ? QSize(320, 400) : QSize(400, 200));
    if (stage == EditorStage || stage == LabelStage) {
        window.show();
        if (!QTest::qWaitForWindowExposed(&window)) {
            state.SkipWithError("the window was not shown");
            return;
        }
    }
    const auto *text = editor->findChild<QTextEdit *>(QStringLiteral("textEdit"));
    const int runs = 3;
    for (auto _ : state) {
        qint64 least = std::numeric_limits<qint64>::max();
        for (int run = 0; run < runs; ++run) {
            qint64 taken = 0;
            QElapsedTimer timer;
            timer.start();
            switch (stage) {
            case ImportStage:
                benchmark::DoNotOptimize(NoteFormatter::fromImportedText(note.second));
                taken = timer.nsecsElapsed();
                break;
            case ZoteroStage:
                benchmark::DoNotOptimize(NoteFormatter::format(note.second));
                taken = timer.nsecsElapsed();
                break;
            case EditorStage:
                // Until the note shows: a long note only the parser reads
                // comes back from a worker.
                taken = WindowThreadBlocks::longestNs([&] { editor->setNoteMarkup(note.second); },
                                                      200, 20000, [&] { return !text->isReadOnly(); });
                WindowThreadBlocks::longestNs([&] { editor->setNoteMarkup(QString()); });
                break;
            case LabelStage:
                taken = WindowThreadBlocks::longestNs([&] { label->setText(note.second); });
                WindowThreadBlocks::longestNs([&] { label->setText(QString()); });
                break;
            }
            least = qMin(least, taken);
        }
        state.SetIterationTime(least / 1e9);
    }
}
BENCHMARK(BM_HostileStyleNote)
        ->ArgNames({"shape", "stage"})
        ->ArgsProduct({benchmark::CreateDenseRange(0, hostileNoteBenchShapes().size() - 1, 1),
                       {0, 1, 2, 3}})
        ->Unit(benchmark::kMillisecond)
        ->Iterations(1)
        ->UseManualTime();

} // namespace
