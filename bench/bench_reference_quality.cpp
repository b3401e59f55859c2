// Precision and recall, per field, of the reference models on the held-out
// references of bench/reference-sample.tsv (records `make extraction-data`
// kept out of training, formatted by citeproc-js in the Debian CSL styles).
// Each reference is read alone, as the recogniser reads a bibliography's
// entries, and its fields are compared with the record it was formatted from.

#include "ExtractionSample.h"
#include "common/SourceTree.h"
#include "old-metadata-extraction/HmmReferenceRecognizer.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>
#include <QRegularExpression>
#include <QSet>
#include <QTextStream>

#include <benchmark/benchmark.h>

namespace ReferenceQualityBench {

// Reads tab-separated references, each with the JSON record it was made from, runs the recogniser
// on them one at a time and tallies how its fields agree with the records. Most fields go through
// one counting function that compares a found value with the accepted true ones. Authors are
// tallied apart, name by name against a set of surnames. After the pass the tallies become a
// precision and a recall per field.
struct SampleReference
{
    QString model;
    QString text;
    QJsonObject truth;
};

// A file that cannot be opened gives an empty list, which the benchmark reports as a skipped run.
QVector<SampleReference> sampleReferences(const QString &path)
{
    QVector<SampleReference> references;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return references;
    QTextStream in(&file);
    // Without this the text would be decoded in the codec of the locale, and accented names and
    // dashes could differ from the record.
    in.setCodec("UTF-8");
    while (!in.atEnd()) {
        const QString line = in.readLine();
        if (line.startsWith(QLatin1Char('#')) || line.trimmed().isEmpty())
            continue;
        // Empty columns are kept by the split, so the positions hold: the text is at index 2 and
        // the record at index 3.
        const QStringList columns = line.split(QLatin1Char('\t'));
        if (columns.size() < 4)
            continue;
        // JSON that does not parse gives an empty object, so such a reference stays in the sample
        // with an empty record.
        references.append({columns.at(0), columns.at(2),
                           QJsonDocument::fromJson(columns.at(3).toUtf8()).object()});
    }
    return references;
}

// Precision is right / found and recall is right / known. The counts are doubles so that these
// divisions keep their fractions.
struct FieldCounts
{
    double found = 0; // the recogniser gave a value
    double right = 0; // ... and it is the record's
    double known = 0; // the record has a value
};

using ExtractionSample::normalised;

// Digits and letters only: "459–474" and "459-474" are the same pages.
bool sameText(const QString &found, const QString &truth)
{
    // Nothing found is never right, even when the true text is empty as well.
    return !found.isEmpty() && normalised(found) == normalised(truth);
}

// Adds at most one to each count per call. Finding "12" where the truth is "12" raises all three,
// finding "13" raises found and known, and finding nothing raises known alone.
void count(FieldCounts *counts, const QString &found, const QStringList &truths)
{
    const bool known = !truths.isEmpty();
    counts->known += known ? 1 : 0;
    if (found.isEmpty())
        return;
    counts->found += 1;
    for (const QString &truth : truths) {
        if (sameText(found, truth)) {
            counts->right += 1;
            // One match is enough. Going on could count the same value twice when two accepted
            // spellings normalise to the same text.
            return;
        }
    }
}

// A record may hold a volume as the number 12 or as the string "12"; both come out as "12". A key
// that is not there gives an empty string.
QString truthText(const QJsonObject &truth, const QString &key)
{
    const QJsonValue value = truth.value(key);
    return value.isDouble() ? QString::number(value.toInt()) : value.toString();
}

void BM_ReferenceModelQuality(benchmark::State &state)
{
    const QVector<SampleReference> references = sampleReferences(
            sourceTreePath(QStringLiteral("bench/reference-sample.tsv")));
    if (references.isEmpty()) {
        state.SkipWithError("no reference sample");
        return;
    }
    // Built once before the loop, so setting up the recogniser is not timed.
    const HmmReferenceRecognizer recognizer;
    if (recognizer.GetModels().isEmpty()) {
        state.SkipWithError("no reference models");
        return;
    }

    // Run 1 takes the numbering ("(1) ", "21. ", "[41] ") off each reference
    // first, to show how much of the loss is the numbering alone.
    const bool withoutLabels = state.range(0) == 1;
    // Turns "21. Smith" into "Smith". A bare number needs its full stop to count as a label, so
    // "21 Smith" is left as it is.
    static const QRegularExpression label(QStringLiteral("^\\s*(\\(\\d+\\)|\\[\\d+\\]|\\d+\\.)\\s*"));
    QMap<QString, FieldCounts> fields;
    // Authors are counted per name: a name found is right when it holds a
    // true surname; a true surname is recalled when some name found holds it.
    FieldCounts names;
    for (auto _ : state) {
        // Cleared per iteration, so the figures describe one pass over the sample however many are
        // run.
        fields.clear();
        names = FieldCounts();
        for (const SampleReference &reference : references) {
            QString text = reference.text;
            if (withoutLabels)
                text.remove(label);
            // The recogniser takes a list of texts; it gets just this one, and only the first
            // record is used. No record at all is treated as an empty one.
            const QVector<Metadata> records = recognizer.ExtractMetadatas({text});
            const Metadata record = records.isEmpty() ? Metadata() : records.first();
            const QJsonObject &truth = reference.truth;

            count(&fields[QStringLiteral("title")], record.GetTitle(),
                  {truthText(truth, QStringLiteral("title"))});
            const QJsonArray dateParts = truth.value(QStringLiteral("issued"))
                                                 .toObject()
                                                 .value(QStringLiteral("date-parts"))
                                                 .toArray();
            // The dates are nested arrays: [[2010, 5]] gives 2010.
            const int year = dateParts.first().toArray().first().toInt();
            // A year of zero or less stands for none, on both sides, and is passed on as an empty
            // value.
            count(&fields[QStringLiteral("year")],
                  record.GetYear() > 0 ? QString::number(record.GetYear()) : QString(),
                  year > 0 ? QStringList {QString::number(year)} : QStringList());
            QStringList journals;
            // The full and the short journal title are both accepted, since a citation style may
            // print either.
            for (const QString &key : {QStringLiteral("container-title"),
                                       QStringLiteral("container-title-short")})
                if (!truthText(truth, key).isEmpty())
                    journals.append(truthText(truth, key));
            count(&fields[QStringLiteral("journal")],
                  record.GetCustom(QStringLiteral("journal")).toString(), journals);
            for (const QString &key : {QStringLiteral("volume"), QStringLiteral("issue")}) {
                const QString known = truthText(truth, key);
                count(&fields[key], record.GetCustom(key).toString(),
                      known.isEmpty() ? QStringList() : QStringList {known});
            }
            const QString pages = truthText(truth, QStringLiteral("page"));
            count(&fields[QStringLiteral("pages")],
                  record.GetCustom(QStringLiteral("pages")).toString(),
                  pages.isEmpty() ? QStringList() : QStringList {pages});

            // Being a set, it holds a surname shared by two authors of the same reference once, so
            // it also counts once as known.
            QSet<QString> surnames;
            for (const QJsonValue &author : truth.value(QStringLiteral("author")).toArray()) {
                const QString family = normalised(
                        author.toObject().value(QStringLiteral("family")).toString());
                if (!family.isEmpty())
                    surnames.insert(family);
            }
            names.known += surnames.size();
            // Also a set, so a surname found in two names is recalled once and recall cannot
            // exceed 1.
            QSet<QString> recalled;
            for (const QString &name : record.GetAuthors()) {
                names.found += 1;
                // The spaces at both ends make the search match whole words, even at the start or
                // end of the name: "Li" is not found in "Lin".
                const QString words = QLatin1Char(' ') + normalised(name) + QLatin1Char(' ');
                bool right = false;
                // Goes through all surnames without stopping at a match. A found name that runs
                // two authors together is one right name but recalls both surnames.
                for (const QString &surname : qAsConst(surnames)) {
                    if (words.contains(QLatin1Char(' ') + surname + QLatin1Char(' '))) {
                        right = true;
                        recalled.insert(surname);
                    }
                }
                names.right += right ? 1 : 0;
            }
            // Recall of names counts surnames, not names found.
            fields[QStringLiteral("authors_recalled")].right += recalled.size();
        }
    }
    // A field with nothing found or nothing known gives 0 instead of a division by zero.
    const auto ratio = [](double part, double whole) { return whole > 0 ? part / whole : 0.0; };
    for (auto it = fields.cbegin(); it != fields.cend(); ++it) {
        // This entry only carries the number of recalled surnames. Its other counts stay zero, so
        // it is reported below against the known surnames.
        if (it.key() == QLatin1String("authors_recalled"))
            continue;
        const std::string name = it.key().toStdString();
        state.counters[name + "_P"] = ratio(it->right, it->found);
        state.counters[name + "_R"] = ratio(it->right, it->known);
    }
    state.counters["authors_P"] = ratio(names.right, names.found);
    state.counters["authors_R"]
            = ratio(fields.value(QStringLiteral("authors_recalled")).right, names.known);
    state.counters["references"] = references.size();
}
// The argument selects the run: 0 reads the references as they are, 1 without their numbering.
BENCHMARK(BM_ReferenceModelQuality)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace ReferenceQualityBench
