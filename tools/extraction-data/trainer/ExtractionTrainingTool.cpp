// Writes the line classifiers' training data from typeset first pages, through
// the program's own text extraction and feature code, so the models learn
// exactly the features the import computes.
//
// extraction-training-tool <resources> train <pages.tsv> <output.data>
//                          [<line.model> <line.range>]
// Each line of pages.tsv: PDF path, title, authors separated by ";". With a
// line model the output is the context model's data, its neighbour labels
// predicted by that model.

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>
#include <QTextStream>

#include <cstdio>

#include "new-metadata-extraction/SvmMetadataExtractor.h"
#include "shared/settings/Locations.h"
#include "textExtraction/PdfTextExtractor.h"

static QString trainingNormalised(const QString &text)
{
    QString result;
    for (const QChar c : text.toLower())
        result += c.isLetterOrNumber() ? c : QChar(QLatin1Char(' '));
    return result.simplified();
}

// Title lines are pieces of the title; author lines hold only name words,
// "and" and the small numbers that mark institutions. A copyright line
// ("© 2007 Y. Green.") holds names too but is no author line.
static int trainingLabel(const QString &lineText, const QString &title, const QSet<QString> &names)
{
    const QString line = trainingNormalised(lineText);
    if (line.size() < 3)
        return 0;
    if ((QLatin1Char(' ') + trainingNormalised(title) + QLatin1Char(' '))
                .contains(QLatin1Char(' ') + line + QLatin1Char(' ')))
        return 2;
    if (lineText.contains(QChar(0x00A9)))
        return 0;
    bool hasName = false;
    for (const QString &word : line.split(QLatin1Char(' '))) {
        const int number = word.toInt();
        if (number >= 100)
            return 0;
        if (word == QLatin1String("and") || number > 0)
            continue;
        if (!names.contains(word))
            return 0;
        hasName = hasName || word.size() > 1;
    }
    return hasName ? 1 : 0;
}

// The page's lines with their typography as inline tags, title and author
// lines wrapped in elements.
static QString trainingTaggedText(const QVector<OldClient::Line> &lines, const QString &title,
                                  const QSet<QString> &names)
{
    QString text;
    int size = -1;
    bool bold = false;
    bool italic = false;
    int openLabel = 0;
    const char *const tags[] = {"", "author", "title"};
    for (const OldClient::Line &line : lines) {
        const int label = trainingLabel(line.GetText(), title, names);
        if (label != openLabel && openLabel)
            text += QStringLiteral(" </%1>").arg(QLatin1String(tags[openLabel]));
        if (!text.isEmpty())
            text += QLatin1Char('\n');
        if (label != openLabel && label)
            text += QStringLiteral("<%1> ").arg(QLatin1String(tags[label]));
        openLabel = label;
        for (const OldClient::Word &word : line.words) {
            if (word.style.fontSize != size) {
                size = qMax(0, word.style.fontSize);
                text += QStringLiteral("<size %1>").arg(size);
            }
            if (word.style.bold != bold)
                text += word.style.bold ? QStringLiteral("<b>") : QStringLiteral("</b>");
            if (word.style.italic != italic)
                text += word.style.italic ? QStringLiteral("<i>") : QStringLiteral("</i>");
            bold = word.style.bold;
            italic = word.style.italic;
            // An angle bracket would read as a tag.
            QString wordText = word.text;
            wordText.remove(QLatin1Char('<')).remove(QLatin1Char('>'));
            text += wordText + QLatin1Char(' ');
        }
    }
    if (openLabel)
        text += QStringLiteral(" </%1>").arg(QLatin1String(tags[openLabel]));
    return text;
}

int main(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    const QStringList arguments = application.arguments();
    if (arguments.size() < 5 || arguments.at(2) != QLatin1String("train")) {
        std::fprintf(stderr, "usage: %s <resources> train <pages.tsv> <output.data> "
                             "[<line.model> <line.range>]\n",
                     argv[0]);
        return 2;
    }
    // The extractor finds its word lists among the resource folders.
    const QString wordLists = Locations::documentsLocation() + QLatin1String("/word-lists");
    QFile::remove(wordLists);
    if (!QFile::link(QDir(arguments.at(1)).absoluteFilePath(QStringLiteral("word-lists")),
                     wordLists)) {
        std::fprintf(stderr, "cannot link the word lists\n");
        return 1;
    }
    const LibSvmModelInfo lineModel {arguments.value(5), arguments.value(6)};
    SvmMetadataExtractor extractor(lineModel, LibSvmModelInfo());

    QFile pages(arguments.at(3));
    if (!pages.open(QIODevice::ReadOnly | QIODevice::Text))
        return 1;
    QFile::remove(arguments.at(4));
    int count = 0;
    QTextStream in(&pages);
    in.setCodec("UTF-8");
    while (!in.atEnd()) {
        const QStringList fields = in.readLine().split(QLatin1Char('\t'));
        if (fields.size() < 3)
            continue;
        QSet<QString> names;
        for (const QString &author : fields.at(2).split(QLatin1Char(';'))) {
            for (const QString &word : trainingNormalised(author).split(QLatin1Char(' '))) {
                names.insert(word);
                names.insert(word.left(1));
            }
        }
        QFile pdf(fields.at(0));
        if (!pdf.open(QIODevice::ReadOnly)) {
            std::fprintf(stderr, "cannot open %s\n", qPrintable(fields.at(0)));
            return 1;
        }
        PdfTextExtractor pdfText;
        pdfText.setDevice(&pdf);
        const QVector<OldClient::Line> lines = pdfText.GetLines(1, -1, 0, false);
        extractor.generateTrainingData(trainingTaggedText(lines, fields.at(1), names),
                                       arguments.at(4));
        ++count;
    }
    std::printf("%d pages\n", count);
    return 0;
}
