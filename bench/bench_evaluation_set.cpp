// The PDF import over the evaluation set of real layouts that
// tools/extraction-eval/make-evaluation-set.py builds from the publisher
// classes and their shipped samples: per field, the share of papers whose
// imported value is exactly right and nearly right, next to the plain "largest
// type on page 1" title rule, by class group (seen by the classifiers'
// training, unseen, shipped samples); and the import's time against
// pdftotext -l 2 on the same files, in all and per paper (median and 90th
// percentile). Besides, per split (the "tune_" pages the
// rules and models are tuned on, the "held-out_" ones they are checked on)
// and per layout family within a split ("family_<family>_<split>_"), the
// title, surnames, year, journal and DOI. The "classifier_first_" counters score
// the same import with the line classifier's title and authors put before
// every other source wherever it finds them, in all and per split.
//
// CORVANTA_EVALUATION_SET names the set's folder (default: build/extraction-eval).

#include "EvaluationSetFolder.h"
#include "importExport/FirstPageRules.h"
#include "importExport/ImportJob.h"
#include "importExport/MetadataExtractor.h"
#include "importExport/PdfImportPlugin.h"
#include "new-metadata-extraction/SvmMetadataExtractor.h"
#include "shared/settings/ShippedResources.h"
#include "shared/text/NameParser.h"
#include "textExtraction/FormatStream.h"
#include "textExtraction/PdfTextExtractor.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QJsonDocument>
#include <QMap>
#include <QProcess>
#include <QTextStream>
#include <QUrl>

#include <algorithm>
#include <iostream>

#include <benchmark/benchmark.h>

namespace PdfImportBench {
// Declared in its own namespace, outside EvaluationSetBench, so that the call below refers to the
// function defined in PdfImportBench.
void linkExtractionResources();
}

namespace EvaluationSetBench {

// One row of truth.tsv. readSet fills it by position, so the order of the members must match the
// initialiser list there. An empty year, journal or DOI means that the page prints none, and
// scorePaper then counts a value given all the same.
struct Paper
{
    QString path;
    QString kind;
    QString group;
    QString title;
    QStringList authors;
    QString year;
    QString journal;
    QString doi;
    // The layout (class and author-block style) and the part of the set:
    // "tune" or "held-out". A truth.tsv without these columns is one
    // family per group, all of it tuned on.
    QString family;
    QString split;
};

// Reduces text to lower-case letters, digits and single spaces. The decomposition splits an
// accented letter into its base and a mark, and the mark is dropped: "Müller" becomes "muller".
// Punctuation turns into a space, so "Iron-Rich: A Study." gives "iron rich a study", while other
// symbols vanish without one, so "a+b" gives "ab".
QString evaluationNormalised(const QString &text)
{
    QString result;
    for (const QChar c : text.normalized(QString::NormalizationForm_KD).toLower()) {
        if (c.isLetterOrNumber())
            result += c;
        else if (c.isSpace() || c.isPunct())
            result += QLatin1Char(' ');
    }
    return result.simplified();
}

// One minus the edit distance over the longer length: "abcd" and "abed" differ in one of four
// characters and give 0.75. Two empty strings give 1, and one empty string gives 0, which also
// keeps the division from meeting a zero.
double similarity(const QString &a, const QString &b)
{
    const int n = a.size();
    const int m = b.size();
    if (n == 0 || m == 0)
        return n == m ? 1.0 : 0.0;
    // Two rows of the distance table are enough, as each cell needs only its left, upper and
    // upper-left neighbours.
    QVector<int> previous(m + 1);
    QVector<int> current(m + 1);
    // The row for an empty prefix of a: reaching j characters of b takes j insertions.
    for (int j = 0; j <= m; ++j)
        previous[j] = j;
    for (int i = 1; i <= n; ++i) {
        current[0] = i;
        for (int j = 1; j <= m; ++j)
            current[j] = std::min({previous[j] + 1, current[j - 1] + 1,
                                   previous[j - 1] + (a.at(i - 1) == b.at(j - 1) ? 0 : 1)});
        // The finished row becomes previous for the next turn, which is why the result is read
        // from previous and not from current.
        std::swap(previous, current);
    }
    return 1.0 - double(previous[m]) / std::max(n, m);
}

// An empty truth never matches, so finding nothing where nothing is printed does not count as a
// correct value.
bool exact(const QString &found, const QString &truth)
{
    return !truth.isEmpty() && evaluationNormalised(found) == evaluationNormalised(truth);
}

bool fuzzy(const QString &found, const QString &truth)
{
    const QString a = evaluationNormalised(found);
    const QString b = evaluationNormalised(truth);
    if (a.isEmpty() || b.isEmpty())
        return false;
    // Besides close spelling, one text may contain the other if the found one has at least 70% of
    // the truth's length. With a truth of 100 characters, a part of 70 passes and one of 69 does
    // not. A found text that contains the whole truth passes whatever its length.
    return similarity(a, b) >= 0.85 || (a.size() * 10 >= b.size() * 7 && (a.contains(b) || b.contains(a)));
}

// The surname without a generational suffix: "Hansen" of "William J. Hansen
// Jr.", as the truth writes it.
QString surname(const QString &name)
{
    QStringList words = name.simplified().split(QLatin1Char(' '));
    // A suffix is removed only when at least two words remain, so a two-word name keeps its last
    // word even if that reads as a suffix.
    if (words.size() > 2 && NameParser::isSuffix(words.last()))
        words.removeLast();
    // The last word counts after normalising, so a hyphenated "Smith-Jones" is compared as
    // "jones". Truth and import both go through here and are shortened alike.
    return evaluationNormalised(words.join(QLatin1Char(' '))).section(QLatin1Char(' '), -1);
}

// Returns an empty list when truth.tsv does not open, which the benchmark takes as having no set
// and skips.
QVector<Paper> readSet(const QString &folder)
{
    QVector<Paper> papers;
    QFile file(folder + QLatin1String("/truth.tsv"));
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return papers;
    QTextStream in(&file);
    // Without this the text would be decoded with the system's locale, and accented names could
    // come out wrong.
    in.setCodec("UTF-8");
    while (!in.atEnd()) {
        const QString line = in.readLine();
        const QStringList f = line.split(QLatin1Char('\t'));
        // Columns 0 to 7 are required. Comment rows and shorter ones are passed over without a
        // message.
        if (line.startsWith(QLatin1Char('#')) || f.size() < 8)
            continue;
        // value() gives an empty string for a column that is absent, where at() must not be used.
        // A row of eight columns thus takes its group as the family and "tune" as the split.
        const QString family = f.value(8).isEmpty() ? f.at(2) : f.at(8);
        const QString split = f.value(9).isEmpty() ? QStringLiteral("tune") : f.at(9);
        // The values follow the member order of Paper. Empty author entries are dropped, so
        // "A;;B;" gives two authors.
        papers.append({folder + QLatin1Char('/') + f.at(0), f.at(1), f.at(2), f.at(3),
                       f.at(4).split(QLatin1Char(';'), Qt::SkipEmptyParts), f.at(5), f.at(6),
                       f.at(7), family, split});
    }
    return papers;
}

// Sums over papers, kept as counts so that tallies can be added, and turned into shares only in
// report. They are doubles, so the divisions there need no casts, and the true or false results of
// scorePaper go in as 1 or 0.
struct Tally
{
    double papers = 0;
    double titleExact = 0, titleFuzzy = 0, largestExact = 0, largestFuzzy = 0;
    double firstAuthor = 0;
    // namesFound counts the import's names and names the truth's. Precision is namesRight over
    // namesFound, recall namesRecalled over names.
    double namesFound = 0, namesRight = 0, names = 0, namesRecalled = 0;
    double years = 0, yearRight = 0;
    double journals = 0, journalExact = 0, journalFuzzy = 0;
    double dois = 0, doiRight = 0;
    // Papers whose page prints no year, journal or DOI of their own and
    // which were given one all the same (a cited work's, a conference's).
    double yearUnprinted = 0, journalUnprinted = 0, doiUnprinted = 0;

    // A new member has to be added here too, or it stays zero in every group, split and family.
    void add(const Tally &o)
    {
        papers += o.papers;
        titleExact += o.titleExact;
        titleFuzzy += o.titleFuzzy;
        largestExact += o.largestExact;
        largestFuzzy += o.largestFuzzy;
        firstAuthor += o.firstAuthor;
        namesFound += o.namesFound;
        namesRight += o.namesRight;
        names += o.names;
        namesRecalled += o.namesRecalled;
        years += o.years;
        yearRight += o.yearRight;
        journals += o.journals;
        journalExact += o.journalExact;
        journalFuzzy += o.journalFuzzy;
        dois += o.dois;
        doiRight += o.doiRight;
        yearUnprinted += o.yearUnprinted;
        journalUnprinted += o.journalUnprinted;
        doiUnprinted += o.doiUnprinted;
    }
};

// Scores one paper. A null document counts as a paper with nothing found, so a failed import
// lowers the shares and does not drop out of them.
Tally scorePaper(const Paper &paper, const Document::Pointer &document, const QString &largest)
{
    Tally t;
    t.papers = 1;
    QString title;
    QStringList authors;
    if (document) {
        title = document->fieldValue<QString>(Document::TitleField);
        // A default title says nothing about the paper, so it is scored as no title.
        if (MetadataExtractor::isDefaultTitle(title))
            title.clear();
        for (const QStringList &name : document->fieldValue<QList<QStringList>>(Document::AuthorsField))
            authors.append(name.join(QLatin1Char(' ')));
    }
    t.titleExact = exact(title, paper.title);
    t.titleFuzzy = fuzzy(title, paper.title);
    t.largestExact = exact(largest, paper.title);
    t.largestFuzzy = fuzzy(largest, paper.title);

    QStringList trueSurnames;
    for (const QString &name : paper.authors)
        trueSurnames.append(surname(name));
    QStringList foundSurnames;
    for (const QString &name : authors)
        foundSurnames.append(surname(name));
    // Both lists must have a first entry. Two papers without authors would otherwise call first()
    // on empty lists.
    t.firstAuthor = !foundSurnames.isEmpty() && !trueSurnames.isEmpty()
            && foundSurnames.first() == trueSurnames.first();
    t.names = trueSurnames.size();
    t.namesFound = foundSurnames.size();
    // The names are checked in both directions, without regard to order. With the truth lee,
    // muller, diaz and the import lee, smith, one of two found names is right and one of three
    // true names is recalled.
    for (const QString &s : qAsConst(foundSurnames))
        t.namesRight += trueSurnames.contains(s) ? 1 : 0;
    for (const QString &s : qAsConst(trueSurnames))
        t.namesRecalled += foundSurnames.contains(s) ? 1 : 0;

    // A missing document gives year 0, which equals no printed year and is not counted as a given
    // one either.
    const int year = document ? document->fieldValue<int>(Document::YearField) : 0;
    const QString journal = document ? document->fieldValue<QString>(Document::PublicationField) : QString();
    const QString doi = document ? document->fieldValue<QString>(Document::DoiField) : QString();
    // Each of the three fields goes one of two ways: with a printed value the paper enters the
    // denominator and is scored, without one it can only add to the count of values given
    // unprinted.
    if (!paper.year.isEmpty()) {
        t.years = 1;
        t.yearRight = QString::number(year) == paper.year;
    } else {
        t.yearUnprinted = year > 0;
    }
    if (!paper.journal.isEmpty()) {
        t.journals = 1;
        t.journalExact = exact(journal, paper.journal);
        t.journalFuzzy = fuzzy(journal, paper.journal);
    } else {
        t.journalUnprinted = !journal.trimmed().isEmpty();
    }
    if (!paper.doi.isEmpty()) {
        t.dois = 1;
        // DOIs do not depend on case, so "10.1000/ABC" equals "10.1000/abc". Nothing else is
        // normalised, and an added full stop makes the DOI wrong.
        t.doiRight = doi.compare(paper.doi, Qt::CaseInsensitive) == 0;
    } else {
        t.doiUnprinted = !doi.trimmed().isEmpty();
    }
    return t;
}

// The import's document with the classifier's title and authors in place of
// its own where the classifier finds them; the other fields as imported.
Document::Pointer classifierFirst(const SvmMetadataExtractor &classifier, QIODevice *file,
                                  const Document::Pointer &imported)
{
    PdfTextExtractor extractor;
    extractor.setDevice(file);
    FormatStream formats;
    QString text;
    QTextStream stream(&text);
    extractor.extractText(&stream, 0, 2, TextExtractor::IncludeRotatedText, &formats);
    stream.flush();
    // The text and its formats come from the same extraction pass and are handed to the classifier
    // together.
    const SvmMetadataExtractor::Result found = classifier.extract(text, &formats);

    // The changes go to a copy because the caller still prints the fields of the imported document
    // afterwards.
    const Document::Pointer document = imported->detachedCopy();
    // Title and authors are replaced independently: if the classifier finds a title but no
    // authors, the imported authors stay.
    if (!found.title.isEmpty())
        document->setFieldValue(Document::TitleField, found.title);
    if (!found.authors.isEmpty())
        document->setFieldValue(Document::AuthorsField,
                                MetadataExtractor::convertAuthors(found.authors));
    return document;
}

void report(benchmark::State &state, const std::string &prefix, const Tally &t)
{
    // A zero denominator gives 0, so a share of 0 can mean that nothing was right or that there
    // was nothing to score. The "_printed" counters tell the two apart for year, journal and DOI.
    const auto ratio = [](double a, double b) { return b > 0 ? a / b : 0.0; };
    state.counters[prefix + "papers"] = t.papers;
    state.counters[prefix + "title_exact"] = ratio(t.titleExact, t.papers);
    state.counters[prefix + "title_fuzzy"] = ratio(t.titleFuzzy, t.papers);
    state.counters[prefix + "largest_font_title_exact"] = ratio(t.largestExact, t.papers);
    state.counters[prefix + "largest_font_title_fuzzy"] = ratio(t.largestFuzzy, t.papers);
    state.counters[prefix + "first_surname"] = ratio(t.firstAuthor, t.papers);
    state.counters[prefix + "surname_precision"] = ratio(t.namesRight, t.namesFound);
    state.counters[prefix + "surname_recall"] = ratio(t.namesRecalled, t.names);
    state.counters[prefix + "year"] = ratio(t.yearRight, t.years);
    state.counters[prefix + "years_printed"] = t.years;
    state.counters[prefix + "journal_exact"] = ratio(t.journalExact, t.journals);
    state.counters[prefix + "journal_fuzzy"] = ratio(t.journalFuzzy, t.journals);
    state.counters[prefix + "journals_printed"] = t.journals;
    state.counters[prefix + "doi"] = ratio(t.doiRight, t.dois);
    state.counters[prefix + "dois_printed"] = t.dois;
    // These three are plain numbers of papers, not shares.
    state.counters[prefix + "year_given_none_printed"] = t.yearUnprinted;
    state.counters[prefix + "journal_given_none_printed"] = t.journalUnprinted;
    state.counters[prefix + "doi_given_none_printed"] = t.doiUnprinted;
}

void BM_PdfImportEvaluationSet(benchmark::State &state)
{
    const QString folder = evaluationSetFolder();
    const QVector<Paper> papers = readSet(folder);
    if (papers.isEmpty()) {
        skipWithoutEvaluationSet(state, folder);
        return;
    }
    // All the set-up from here to the loop runs once and is not timed.
    Document::initClass();
    PdfImportBench::linkExtractionResources();
    MetadataExtractor::deleteKnowledgeBase();
    PdfImportPlugin plugin;
    // It is enough that the variable is set; its value does not matter.
    const bool verbose = qEnvironmentVariableIsSet("CORVANTA_EVALUATION_VERBOSE");
    const SvmMetadataExtractor classifier(
            {ShippedResources::find(ShippedResources::LineClassifierModel),
             ShippedResources::find(ShippedResources::LineClassifierRange)},
            {ShippedResources::find(ShippedResources::ContextClassifierModel),
             ShippedResources::find(ShippedResources::ContextClassifierRange)});

    // QMap keeps its keys sorted, so the counters are added in the same order in every run.
    // Indexing a new key starts it with an empty Tally.
    QMap<QString, Tally> groups;
    QMap<QString, Tally> splits;
    QMap<QString, Tally> families;
    Tally classifierFirstTally;
    QMap<QString, Tally> classifierFirstSplits;
    double importSeconds = 0;
    QHash<QString, double> paperImportSeconds;
    for (auto _ : state) {
        // Emptied in every iteration, as a second pass would otherwise count each paper twice. The
        // times per paper need no clearing, since each pass overwrites them by path.
        groups.clear();
        splits.clear();
        families.clear();
        classifierFirstTally = Tally();
        classifierFirstSplits.clear();
        importSeconds = 0;
        for (const Paper &paper : papers) {
            QFile file(paper.path);
            // A paper whose file does not open is in none of the tallies, and it has no import
            // time for a ratio later.
            if (!file.open(QIODevice::ReadOnly))
                continue;
            ImportJob::Pointer job(new ImportJob);
            job->setUrl(QUrl::fromLocalFile(paper.path));
            // This timer covers the import alone. The benchmark's own time also takes in the title
            // rule, the classifier and the scoring, so the ratios to pdftotext are built from
            // these seconds.
            QElapsedTimer timer;
            timer.start();
            const QList<Document::Pointer> documents = plugin.importDocuments(job, &file);
            importSeconds += timer.nsecsElapsed() / 1e9;
            paperImportSeconds[paper.path] = timer.nsecsElapsed() / 1e9;

            // The import has moved the read position, so the file is rewound for the next reader,
            // and again before the classifier.
            file.seek(0);
            PdfTextExtractor extractor;
            extractor.setDevice(&file);
            const QString largest =
                    FirstPageRules(extractor.GetLines(1, -1, 0, false)).largestFontTitle().text;
            // value(0) gives a null pointer when the import returns no document, and scorePaper
            // accepts that.
            const Document::Pointer document = documents.value(0);
            const Tally t = scorePaper(paper, document, largest);
            // Each paper enters all three maps once, so the sum over any one of them covers the
            // whole set.
            groups[paper.group].add(t);
            splits[paper.split].add(t);
            families[QStringLiteral("family_%1_%2").arg(paper.family, paper.split)].add(t);
            // Only papers with an imported document are scored here, so the "papers" counter of
            // this tally can be lower than that of "all_".
            if (document) {
                file.seek(0);
                const Tally first =
                        scorePaper(paper, classifierFirst(classifier, &file, document), largest);
                classifierFirstTally.add(first);
                classifierFirstSplits[paper.split].add(first);
            }
            if (verbose && document) {
                QStringList authors;
                for (const QStringList &name : document->fieldValue<QList<QStringList>>(Document::AuthorsField))
                    authors.append(name.join(QLatin1Char(' ')));
                // One tab-separated line per paper, with each field as score|value. The authors
                // score 1 only when every true surname was recalled and every found one is right.
                std::cerr << qPrintable(QStringLiteral("%1\t%2|%3\t%4|%5\t%6|%7\t%8|%9\t%10|%11\t%12\n")
                                                .arg(QFileInfo(paper.path).fileName())
                                                .arg(t.titleExact)
                                                .arg(document->fieldValue<QString>(Document::TitleField))
                                                .arg(t.namesRecalled == t.names && t.namesRight == t.namesFound)
                                                .arg(authors.join(QLatin1Char(';')))
                                                .arg(t.yearRight)
                                                .arg(document->fieldValue<int>(Document::YearField))
                                                .arg(t.journalFuzzy)
                                                .arg(document->fieldValue<QString>(Document::PublicationField))
                                                .arg(t.doiRight)
                                                .arg(document->fieldValue<QString>(Document::DoiField))
                                                .arg(paper.family + QLatin1Char('/') + paper.split));
                // Every field the import set, in field order, so that two
                // builds' imports compare whole.
                const QHash<Document::Field, QVariant> fields = document->fields();
                // A QHash has no fixed order, so the keys are sorted before they are printed.
                QList<Document::Field> keys = fields.keys();
                std::sort(keys.begin(), keys.end());
                QStringList values;
                for (const Document::Field field : qAsConst(keys)) {
                    const QVariant value = fields.value(field);
                    // Values that convert to a string are written as they are, others as compact
                    // JSON, which keeps them on one line.
                    values.append(QString::number(int(field)) + QLatin1Char('=')
                                  + (value.canConvert<QString>()
                                             ? value.toString()
                                             : QString::fromUtf8(QJsonDocument::fromVariant(value).toJson(
                                                       QJsonDocument::Compact))));
                }
                std::cerr << qPrintable(QFileInfo(paper.path).fileName() + QLatin1String("\tfields\t")
                                        + values.join(QLatin1Char('\t')))
                          << '\n';
            }
        }
    }
    // Deleted after the run as well as before it, so that no knowledge base carries over between
    // this benchmark and others in the process.
    MetadataExtractor::deleteKnowledgeBase();

    // pdftotext on the same files and the two pages the import reads; per
    // paper too, as a slow paper hides in the sums.
    QElapsedTimer timer;
    timer.start();
    QVector<double> paperRatios;
    for (const Paper &paper : papers) {
        QElapsedTimer paperTimer;
        paperTimer.start();
        QProcess process;
        process.start(QStringLiteral("pdftotext"),
                      {QStringLiteral("-l"), QStringLiteral("2"), paper.path, QStringLiteral("-")});
        // Waits without a time limit. The output is read and thrown away; the time includes
        // starting the process and passing its text through the pipe.
        process.waitForFinished(-1);
        process.readAllStandardOutput();
        const double seconds = paperTimer.nsecsElapsed() / 1e9;
        // Papers without an import time are left out, and the check on seconds keeps the division
        // from meeting a zero.
        if (seconds > 0 && paperImportSeconds.contains(paper.path)) {
            // Above 1 means that the import is slower: 120 ms against 40 ms gives 3.
            paperRatios.append(paperImportSeconds.value(paper.path) / seconds);
            // Which papers are slow, and against how long pdftotext takes.
            if (verbose)
                std::cerr << qPrintable(
                        QStringLiteral("%1\ttime\t%2\t%3\t%4")
                                .arg(QFileInfo(paper.path).fileName())
                                .arg(paperImportSeconds.value(paper.path) * 1000, 0, 'f', 1)
                                .arg(seconds * 1000, 0, 'f', 1)
                                .arg(paperRatios.constLast(), 0, 'f', 2))
                          << '\n';
        }
    }
    const double pdftotextSeconds = timer.nsecsElapsed() / 1e9;
    // Sorted only now, because quantile needs the order while the verbose line above relies on the
    // newest ratio being last.
    std::sort(paperRatios.begin(), paperRatios.end());
    // Takes an existing value without interpolating, with the index cut down to a whole number.
    // For 11 papers the median is index 5 and the 90th percentile index 9; for 4 papers the median
    // is index 1, the lower of the middle two.
    const auto quantile = [&paperRatios](double q) {
        return paperRatios.isEmpty() ? 0.0 : paperRatios.at(int(q * (paperRatios.size() - 1)));
    };
    state.counters["paper_ratio_to_pdftotext_median"] = quantile(0.5);
    state.counters["paper_ratio_to_pdftotext_p90"] = quantile(0.9);

    Tally all;
    // The total is built from the groups alone; adding the splits or families too would count
    // papers again.
    for (auto it = groups.cbegin(); it != groups.cend(); ++it) {
        report(state, it.key().toStdString() + "_", it.value());
        all.add(it.value());
    }
    report(state, "all_", all);
    // Groups and splits both use the bare name as prefix, so a group named like a split, or "all",
    // would have its counters overwritten.
    for (auto it = splits.cbegin(); it != splits.cend(); ++it)
        report(state, it.key().toStdString() + "_", it.value());
    for (auto it = families.cbegin(); it != families.cend(); ++it)
        report(state, it.key().toStdString() + "_", it.value());
    report(state, "classifier_first_", classifierFirstTally);
    for (auto it = classifierFirstSplits.cbegin(); it != classifierFirstSplits.cend(); ++it)
        report(state, "classifier_first_" + it.key().toStdString() + "_", it.value());
    // The ratio of the sums, in which long papers weigh more, unlike in the median of the ratios
    // per paper.
    state.counters["ratio_to_pdftotext"] = pdftotextSeconds > 0 ? importSeconds / pdftotextSeconds : 0;
}
// One iteration already goes through the whole set, and the tallies do not gain from repeating it.
BENCHMARK(BM_PdfImportEvaluationSet)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace EvaluationSetBench
