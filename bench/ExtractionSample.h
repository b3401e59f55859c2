/*
 * Measures an extractor's answers against the sample's table of true titles and authors. The pages
 * come from samplePages(); a caller passes each with what was found on it to score(), which adds
 * to one running Counts, and report() turns the sums into benchmark counters. Ratios are formed
 * only from the sums, so a page with ten authors weighs more in the author figures than a page
 * with one.
 */
#pragma once

// The held-out first pages of bench/extraction-sample (typeset from
// synthetic records by `make extraction-data`) with their true titles and
// authors, and the precision and recall of what an extractor found on them.

#include <QFile>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QTextStream>
#include <QVector>

#include <algorithm>

#include <benchmark/benchmark.h>

namespace ExtractionSample {

struct Page
{
    QString path;
    bool unseenLayout = false;
    QString title;
    QStringList authors;
};

// Makes texts comparable across case, punctuation and spacing: "Deep-Learning: A Survey" becomes
// "deep learning a survey". Accents are kept, so "Müller" and "Muller" stay different.
inline QString normalised(const QString &text)
{
    QString result;
    for (const QChar c : text.toLower())
        result += c.isLetterOrNumber() ? c : QChar(QLatin1Char(' '));
    return result.simplified();
}

inline QVector<Page> samplePages(const QString &folder)
{
    QVector<Page> pages;
    QFile truth(folder + QLatin1String("/truth.tsv"));
    // A table that does not open gives an empty list, the same as a table without rows.
    if (!truth.open(QIODevice::ReadOnly | QIODevice::Text))
        return pages;
    QTextStream in(&truth);
    in.setCodec("UTF-8");
    while (!in.atEnd()) {
        const QString line = in.readLine();
        const QStringList fields = line.split(QLatin1Char('\t'));
        // A row needs four tab-separated fields: the file relative to the folder, the layout, the
        // title, and the authors parted by semicolons.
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
inline void score(const Page &page, const QString &title, const QStringList &authors,
                  Counts *counts)
{
    counts->titles += 1;
    // An empty title lowers recall alone, since titlesFound, the divisor of precision, does not
    // grow.
    if (!title.isEmpty()) {
        counts->titlesFound += 1;
        if (normalised(title) == normalised(page.title))
            counts->titlesRight += 1;
    }
    QVector<QSet<QString>> found;
    for (const QString &name : authors) {
        const QStringList words = normalised(name).split(QLatin1Char(' '));
        found.append(QSet<QString>(words.cbegin(), words.cend()));
    }
    QSet<QString> surnames;
    // The last word stands for the surname: "Maria Garcia-Lopez" gives "lopez".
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

inline void report(benchmark::State &state, const QString &prefix, const Counts &counts)
{
    // Nothing found gives a precision of 0 rather than a division by zero.
    const auto ratio = [](double a, double b) { return b > 0 ? a / b : 0.0; };
    const std::string name = prefix.toStdString();
    state.counters[name + "pages"] = counts.titles;
    state.counters[name + "title_precision"] = ratio(counts.titlesRight, counts.titlesFound);
    state.counters[name + "title_recall"] = ratio(counts.titlesRight, counts.titles);
    state.counters[name + "author_precision"] = ratio(counts.namesRight, counts.namesFound);
    // Recall has its own numerator: "Ann Lee" and "Lee" found for one author Ann Lee are two right
    // names but one recalled.
    state.counters[name + "author_recall"] = ratio(counts.namesRecalled, counts.names);
}

} // namespace ExtractionSample
