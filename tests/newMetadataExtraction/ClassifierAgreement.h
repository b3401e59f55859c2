#pragma once

#include <QFile>
#include <QString>
#include <QTextStream>

#include "new-metadata-extraction/LibSvmClassifier.h"
#include "new-metadata-extraction/LineClassifier.h"
#include "new-metadata-extraction/SvmMetadataExtractor.h"
#include "textExtraction/FormatStream.h"
#include "textExtraction/PdfTextExtractor.h"

// Checks the classifiers' own prediction against libsvm's on real pages,
// for the tests and the classifier benchmark.
namespace ClassifierAgreement {

// The first two pages' text and format runs, as the import reads them.
inline QString pagesText(const QString &path, FormatStream *formats)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    PdfTextExtractor pdf;
    pdf.setDevice(&file);
    QString text;
    QTextStream stream(&text);
    pdf.extractText(&stream, 0, 2, TextExtractor::IncludeRotatedText, formats);
    stream.flush();
    return text;
}

// The lines of the text whose label differs from libsvm's, for the line
// model and for the context model fed with the first pass, as the
// extractor runs them; -1 when a model cannot be read.
inline int linesUnlikeLibSvm(const SvmMetadataExtractor &extractor, const LibSvmModelInfo &line,
                             const LibSvmModelInfo &context, const QString &text,
                             const FormatStream &formats)
{
    const LineClassifier lineModel(line.modelPath, line.rangePath,
                                   LineClassifier::IndependentLineModel);
    const LineClassifier contextModel(context.modelPath, context.rangePath,
                                      LineClassifier::ContextLineModel);
    const LibSvmClassifier lineSvm(line.modelPath, line.rangePath);
    const LibSvmClassifier contextSvm(context.modelPath, context.rangePath);
    if (!lineSvm.isValid() || !contextSvm.isValid())
        return -1;
    const SvmMetadataExtractor::AnnotatedLines a = extractor.tokenize(text, false, &formats);
    int differing = 0;
    QList<LineClassifier::LineType> labels;
    for (int i = 0; i < a.lines.size(); ++i) {
        const QVector<double> v = lineModel.getFeatureVector(i, a.lines.at(i), a.lineFeatures,
                                                             a.tokenFeatures, nullptr);
        const int label = lineSvm.libSvmLabel(v);
        differing += lineSvm.classify(v) != label;
        labels << LineClassifier::LineType(label);
    }
    // The extractor's own pass gives the same labels.
    differing += lineModel.classify(a.lines, a.lineFeatures, a.tokenFeatures, nullptr) != labels;
    LineContextFeatureMap contextFeatures;
    extractor.extractContextFeatures(&contextFeatures, a.lineFeatures, a.tokenFeatures, a.lines,
                                     labels);
    for (int i = 0; i < a.lines.size(); ++i) {
        const QVector<double> v = contextModel.getFeatureVector(i, a.lines.at(i), a.lineFeatures,
                                                                a.tokenFeatures, &contextFeatures);
        differing += contextSvm.classify(v) != contextSvm.libSvmLabel(v);
    }
    return differing;
}

} // namespace ClassifierAgreement
