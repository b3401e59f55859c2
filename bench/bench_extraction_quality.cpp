// Precision and recall of the title and author classifiers on the held-out
// first pages of bench/extraction-sample (typeset from synthetic records by
// `make extraction-data`), read as the PDF import reads them: the text and
// format stream of the first two pages. Pages of the layout family never seen
// in training are counted apart.

#include "new-metadata-extraction/SvmMetadataExtractor.h"
#include "shared/settings/Locations.h"
#include "textExtraction/FormatStream.h"
#include "textExtraction/PdfTextExtractor.h"

#include <QDir>
#include <QFile>
#include <QSet>
#include <QTextStream>

#include <benchmark/benchmark.h>

namespace ExtractionQualityBench {

struct Page
{
    QString path;
    bool unseenLayout = false;
    QString title;
    QStringList authors;
};

QString normalised(const QString &text)
{
    QString result;
    for (const QChar c : text.toLower())
        result += c.isLetterOrNumber() ? c : QChar(QLatin1Char(' '));
    return result.simplified();
}

QVector<Page> samplePages(const QString &folder)
{
    QVector<Page> pages;
    QFile truth(folder + QLatin1String("/truth.tsv"));
    if (!truth.open(QIODevice::ReadOnly | QIODevice::Text))
        return pages;
    QTextStream in(&truth);
    in.setCodec("UTF-8");
    while (!in.atEnd()) {
        const QString line = in.readLine();
        const QStringList fields = line.split(QLatin1Char('\t'));
        if (line.startsWith(QLatin1Char('#')) || fields.size() < 4)
            continue;
        pages.append(Page {folder + QLatin1Char('/') + fields.at(0),
                           fields.at(1) == QLatin1String("unseen"), fields.at(2),
                           fields.at(3).split(QLatin1Char(';'))});
    }
    return pages;
}

struct Counts
{
    double titlesFound = 0;
    double titlesRight = 0;
    double titles = 0;
    double namesFound = 0;
    double namesRight = 0;
    double names = 0;
    double namesRecalled = 0;
};

// A name found counts when it holds a true author's surname; a true author
// is recalled when some name found holds it.
void score(const Page &page, const SvmMetadataExtractor::Result &result, Counts *counts)
{
    counts->titles += 1;
    if (!result.title.isEmpty()) {
        counts->titlesFound += 1;
        if (normalised(result.title) == normalised(page.title))
            counts->titlesRight += 1;
    }
    QVector<QSet<QString>> found;
    for (const QString &name : result.authors) {
        const QStringList words = normalised(name).split(QLatin1Char(' '));
        found.append(QSet<QString>(words.cbegin(), words.cend()));
    }
    QSet<QString> surnames;
    for (const QString &author : page.authors)
        surnames.insert(normalised(author).section(QLatin1Char(' '), -1));
    counts->names += page.authors.size();
    counts->namesFound += found.size();
    for (const QSet<QString> &name : qAsConst(found)) {
        if (name.intersects(surnames))
            counts->namesRight += 1;
    }
    for (const QString &surname : qAsConst(surnames)) {
        if (std::any_of(found.cbegin(), found.cend(),
                        [&](const QSet<QString> &name) { return name.contains(surname); }))
            counts->namesRecalled += 1;
    }
}

void report(benchmark::State &state, const QString &prefix, const Counts &counts)
{
    const auto ratio = [](double a, double b) { return b > 0 ? a / b : 0.0; };
    const std::string name = prefix.toStdString();
    state.counters[name + "pages"] = counts.titles;
    state.counters[name + "title_precision"] = ratio(counts.titlesRight, counts.titlesFound);
    state.counters[name + "title_recall"] = ratio(counts.titlesRight, counts.titles);
    state.counters[name + "author_precision"] = ratio(counts.namesRight, counts.namesFound);
    state.counters[name + "author_recall"] = ratio(counts.namesRecalled, counts.names);
}

void BM_TitleAndAuthorQuality(benchmark::State &state)
{
    const QString root = QStringLiteral(CORVANTA_BENCH_SOURCE_DIR);
    const QString resources = root + QLatin1String("/../resources");
    const QVector<Page> pages = samplePages(root + QLatin1String("/extraction-sample"));
    if (pages.isEmpty()) {
        state.SkipWithError("no extraction sample");
        return;
    }
    // The extractor reads its word lists from the resource folders.
    const QString wordLists = Locations::documentsLocation() + QLatin1String("/word-lists");
    QFile::remove(wordLists);
    QFile::link(QDir(resources).absoluteFilePath(QStringLiteral("word-lists")), wordLists);
    const QString models = resources + QLatin1String("/generated-svm-models/");
    const SvmMetadataExtractor extractor({models + QLatin1String("line-classifier.model"),
                                          models + QLatin1String("line-classifier.range")},
                                         {models + QLatin1String("context-classifier.model"),
                                          models + QLatin1String("context-classifier.range")});

    Counts seen;
    Counts unseen;
    for (auto _ : state) {
        seen = Counts();
        unseen = Counts();
        for (const Page &page : pages) {
            QFile pdf(page.path);
            if (!pdf.open(QIODevice::ReadOnly))
                continue;
            PdfTextExtractor pdfText;
            pdfText.setDevice(&pdf);
            QString text;
            QTextStream out(&text);
            FormatStream formats;
            pdfText.extractText(&out, 0, 2, {}, &formats);
            out.flush();
            score(page, extractor.extract(text, &formats), page.unseenLayout ? &unseen : &seen);
        }
    }
    report(state, QStringLiteral("seen_"), seen);
    report(state, QStringLiteral("unseen_"), unseen);
}
BENCHMARK(BM_TitleAndAuthorQuality)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace ExtractionQualityBench
