/*
 * Turns text into tokens, lines and features, and lets one or two SVM passes label each line as
 * title, author or other. The first pass looks at a line alone; the second also sees how the first
 * labelled its neighbours. tokenize() is the common entry for extracting, for training data and
 * for cleaning author lists, so all three work on features computed the same way. Token indexes
 * tie the parts together: lines, token features and tagged ranges refer to the same sequence. The
 * detectors and both classifiers are set up in the constructor, and the const methods only read
 * them.
 */
#include "SvmMetadataExtractor.h"

#include "new-metadata-extraction/AuthorLineParser.h"
#include "new-metadata-extraction/BasicLineFeatureDetector.h"
#include "new-metadata-extraction/CharFeatureDetector.h"
#include "new-metadata-extraction/FeatureEnum.h"
#include "new-metadata-extraction/ListFeatureDetector.h"
#include "new-metadata-extraction/PercentageLineFeatureDetector.h"
#include "new-metadata-extraction/PositionLineFeatureDetector.h"
#include "new-metadata-extraction/Tokenizer.h"
#include "new-metadata-extraction/WordListFeatureDetector.h"
#include "new-metadata-extraction/WordListReader.h"
#include "shared/log/ApplicationLog.h"
#include "shared/settings/ShippedResources.h"

// Both models are loaded in the initialiser list. A failed load is not reported here; extract()
// asks isValid() at each call.
SvmMetadataExtractor::SvmMetadataExtractor(const LibSvmModelInfo &lineModel,
                                           const LibSvmModelInfo &contextModel)
    : m_lineModel(lineModel)
    , m_contextModel(contextModel)
    , m_lineClassifier(lineModel.modelPath, lineModel.rangePath,
                       LineClassifier::IndependentLineModel)
    , m_contextClassifier(contextModel.modelPath, contextModel.rangePath,
                          LineClassifier::ContextLineModel)
{
    setupBasicFeatures();
    setupWordListFeatures();
    setupLineFeatures();
}

SvmMetadataExtractor::~SvmMetadataExtractor()
{
    // The line detectors are held by raw pointer and belong to this object. The header forbids
    // copying, so no second object can delete them again.
    qDeleteAll(m_lineDetectors);
}

void SvmMetadataExtractor::setupBasicFeatures()
{
    m_featureFinder.addDetector(new CharFeatureDetector);
    m_featureFinder.addDetector(new ListFeatureDetector);
}

void SvmMetadataExtractor::setupWordListFeatures()
{
    // A word gets the feature of the first list that holds it, so the order
    // is part of what the models were trained on.
    static const struct
    {
        ShippedResources::Resource list;
        FeatureEnum::Feature feature;
    } lists[] = {
            {ShippedResources::VanNameList, FeatureEnum::WordList_VanName},
            {ShippedResources::FirstNameList, FeatureEnum::WordList_FirstName},
            {ShippedResources::SurnameList, FeatureEnum::WordList_Surname},
            {ShippedResources::ChineseSurnameList, FeatureEnum::WordList_Surname},
            {ShippedResources::CountryNameList, FeatureEnum::WordList_Country},
            {ShippedResources::PersonTitleList, FeatureEnum::WordList_Title},
            {ShippedResources::PersonTitleAfterList, FeatureEnum::WordList_Title_After},
            {ShippedResources::MonthList, FeatureEnum::WordList_Month},
            {ShippedResources::EmailCueList, FeatureEnum::WordList_Cue_Email},
            {ShippedResources::InstitutionCueList, FeatureEnum::WordList_Cue_Insitution},
            {ShippedResources::KeywordsCueList, FeatureEnum::WordList_Cue_Keywords},
            {ShippedResources::PublicationCueList, FeatureEnum::WordList_Cue_Publication},
            {ShippedResources::DictionaryList, FeatureEnum::WordList_Dictionary},
    };
    // Rows are added from top to bottom, so where a new row stands decides which words it can
    // still claim. Both surname lists feed one feature, and the models cannot tell them apart.
    auto *detector = new WordListFeatureDetector;
    for (const auto &list : lists)
        detector->addWordList(WordListReader::read(ShippedResources::find(list.list)),
                              list.feature);
    detector->addWordList({QStringLiteral("a"), QStringLiteral("an"), QStringLiteral("the")},
                          FeatureEnum::WordList_Article);
    m_featureFinder.addDetector(detector);
}

void SvmMetadataExtractor::setupLineFeatures()
{
    // tokenize() runs these in list order, and all of them write into the same line feature map.
    m_lineDetectors << new PercentageLineFeatureDetector << new PositionLineFeatureDetector
                    << new BasicLineFeatureDetector;
}

SvmMetadataExtractor::AnnotatedLines
SvmMetadataExtractor::tokenize(const QString &text, bool stripTags,
                               const FormatStream *formatStream) const
{
    AnnotatedLines annotated;
    QVector<Token> tokens = Tokenizer().tokenize(text, formatStream);
    QVector<TaggedTokenRange> ranges;
    // Tags must go before lines and features are built. Removing them shifts the token indexes,
    // and the ranges returned here already count in the shortened sequence.
    if (stripTags)
        ranges = Tokenizer::stripTagTokens(&tokens);
    annotated.lines = Tokenizer::tokenLines(tokens);
    if (stripTags)
        annotated.labels = taggedTokensToLineLabels(annotated.lines, ranges);
    // Token features come before the line detectors, which take them as input.
    annotated.tokenFeatures = m_featureFinder.findFeatures(tokens);
    for (const LineFeatureDetector *detector : m_lineDetectors)
        detector->detect(annotated.lines, annotated.tokenFeatures, &annotated.lineFeatures);
    return annotated;
}

SvmMetadataExtractor::Result SvmMetadataExtractor::extract(const QString &text,
                                                           const FormatStream *formatStream) const
{
    // Stays empty when the first model is not usable, so a caller sees no title and no authors
    // instead of an error.
    Result result;
    const AnnotatedLines annotated = tokenize(text, false, formatStream);

    // The models were read when the extractor was built: reading them at
    // every call cost each import more than its own work. They are only
    // read here, so threads need no lock.
    if (!m_lineClassifier.isValid()) {
        LOG << "Could not load independent line model file" << m_lineModel.modelPath;
        return result;
    }
    // The context model is optional. An empty path means one pass and no message; a path that
    // fails to load is logged, and the labels of the first pass are used.
    if (!m_contextModel.modelPath.isEmpty() && !m_contextClassifier.isValid())
        LOG << "Could not load context line model file" << m_contextModel.modelPath;

    QList<LineClassifier::LineType> labels = m_lineClassifier.classify(
            annotated.lines, annotated.lineFeatures, annotated.tokenFeatures, nullptr);
    if (m_contextClassifier.isValid()) {
        // The context is built from the first pass's labels before they are overwritten. The
        // second pass labels every line anew, so it can also take back a title or author label.
        LineContextFeatureMap context;
        extractContextFeatures(&context, annotated.lineFeatures, annotated.tokenFeatures,
                               annotated.lines, labels);
        labels = m_contextClassifier.classify(annotated.lines, annotated.lineFeatures,
                                              annotated.tokenFeatures, &context);
    }

    const AuthorLineParser parser;
    // Bounded by both counts, so a label list shorter than the lines leaves the remaining lines
    // unused.
    for (int i = 0; i < annotated.lines.count() && i < labels.count(); ++i) {
        if (labels.at(i) == LineClassifier::TitleLine) {
            // Title lines need not be adjacent: each one found is appended in text order.
            if (!result.title.isEmpty())
                result.title += QLatin1Char('\n');
            result.title += tokenLineToString(annotated.lines.at(i));
        } else if (labels.at(i) == LineClassifier::AuthorLine) {
            // A name read again (a byline and a corresponding author's
            // line) is one person.
            for (const QString &name : parser.parse(annotated.lines.at(i), annotated.tokenFeatures)) {
                // Whole names are compared and the first spelling stays: after "Ann Lee", "ANN
                // LEE" is dropped, but "A. Lee" is added as another author.
                if (!result.authors.contains(name, Qt::CaseInsensitive))
                    result.authors += name;
            }
        }
    }
    // Also turns the line feeds put between title lines into spaces, so the title comes back as
    // one line.
    result.title = filterTitle(result.title);
    return result;
}

void SvmMetadataExtractor::extractContextFeatures(
        LineContextFeatureMap *context, const LineFeatureMap &lineFeatures,
        const TokenFeatureMap &tokenFeatures, const QVector<TokenLine> &lines,
        const QList<LineClassifier::LineType> &labels) const
{
    // Lines without a label are left out, and the last labelled line counts as having no next
    // line.
    const int n = std::min(lines.count(), labels.count());
    const auto fontSize = [&](int k) {
        return lineFeatures.data(k, FeatureEnum::Line_RelativeFontSize).toDouble();
    };
    // All capitals and letters only, whatever the feature names say: the
    // trained context model was built on this test.
    const auto allCapitals = [&](int token) {
        return tokenFeatures.hasFeature(token, FeatureEnum::Char_AllUpper)
                && tokenFeatures.hasFeature(token, FeatureEnum::Char_AllLetters);
    };
    for (int i = 0; i < n; ++i) {
        const bool hasPrevious = i > 0;
        const bool hasNext = i < n - 1;
        // The yes/no features are added only when they hold; a missing entry stands for no.
        if (hasPrevious && labels.at(i - 1) == LineClassifier::AuthorLine)
            context->addFeature(i, FeatureEnum::Context_PreviousIsAuthor, true);
        if (hasPrevious && labels.at(i - 1) == LineClassifier::TitleLine)
            context->addFeature(i, FeatureEnum::Context_PreviousIsTitle, true);
        if (hasNext && labels.at(i + 1) == LineClassifier::AuthorLine)
            context->addFeature(i, FeatureEnum::Context_NextIsAuthor, true);
        if (hasNext && labels.at(i + 1) == LineClassifier::TitleLine)
            context->addFeature(i, FeatureEnum::Context_NextIsTitle, true);
        // Both differences are this line minus its neighbour. For sizes 0.5, 1.0 and 0.5 the
        // middle line gets 0.5 twice, and the first gets 0.0 and -0.5. A missing neighbour gives
        // 0.0, the same as one of equal size.
        context->addFeature(i, FeatureEnum::Context_FontSizeRelativeToPreviousLine,
                            hasPrevious ? fontSize(i) - fontSize(i - 1) : 0.0);
        context->addFeature(i, FeatureEnum::Context_FontSizeRelativeToNextLine,
                            hasNext ? fontSize(i) - fontSize(i + 1) : 0.0);
        if (hasPrevious && lines.at(i - 1).count() > 0 && allCapitals(lines.at(i - 1).lastToken()))
            context->addFeature(i, FeatureEnum::Context_PreviousLineEndedWithLowerCaseWord, true);
        if (hasNext && lines.at(i + 1).count() > 0 && allCapitals(lines.at(i + 1).firstToken()))
            context->addFeature(i, FeatureEnum::Context_NextLineStartsWithLowerCaseWord, true);
    }
}

// Gives one label per line, in line order. A line touched by a tagged element takes that element's
// label as a whole, even if the element covers only part of it.
QList<LineClassifier::LineType>
SvmMetadataExtractor::taggedTokensToLineLabels(const QVector<TokenLine> &lines,
                                               const QVector<TaggedTokenRange> &ranges) const
{
    QList<LineClassifier::LineType> labels;
    for (int i = 0; i < lines.count(); ++i)
        labels << LineClassifier::OtherLine;
    // lines.last() below needs at least one line.
    if (lines.isEmpty())
        return labels;

    const int last = lines.count() - 1;
    const int tokenCount = lines.last().lastToken() + 1;
    // Shared by all ranges and only moved forward, so ranges have to arrive in text order.
    int cursor = 0;
    for (const TaggedTokenRange &range : ranges) {
        LineClassifier::LineType label;
        if (range.tag == QLatin1String("author"))
            label = LineClassifier::AuthorLine;
        else if (range.tag == QLatin1String("title"))
            label = LineClassifier::TitleLine;
        else
            continue;
        // An element behind the last token belongs to no line.
        if (range.first >= tokenCount)
            continue;
        // Skips lines that end before the element starts.
        while (cursor < last && lines.at(cursor).lastToken() < range.first)
            ++cursor;
        // Set before the loop because an element without tokens (first equal to end) never enters
        // it.
        labels[cursor] = label;
        // With lines over tokens 0-4, 5-9 and 10-12, a range from 3 to 10 labels the first two
        // lines and stops at the third, as 10 is not below its end.
        while (lines.at(cursor).firstToken() < range.end) {
            labels[cursor] = label;
            // The cursor stays on a line that reaches the element's end, since the next element
            // may start there; its label then replaces this one.
            if (lines.at(cursor).lastToken() >= range.end || cursor == last)
                break;
            ++cursor;
        }
    }
    return labels;
}

// The line model's path picks the kind of data: without one, data for the independent model is
// written, otherwise data for the context model. So the independent model has to be trained first.
void SvmMetadataExtractor::generateTrainingData(const QString &annotatedText,
                                                const QString &outputPath)
{
    const AnnotatedLines annotated = tokenize(annotatedText, true, nullptr);
    if (!m_lineModel.modelPath.isEmpty()) {
        // Context model data: the neighbours' labels are the ones the first
        // pass predicts, as they will be when extracting.
        const LineClassifier lineClassifier(m_lineModel.modelPath, m_lineModel.rangePath,
                                            LineClassifier::IndependentLineModel);
        // Returns before anything is written to outputPath.
        if (!lineClassifier.isValid()) {
            LOG << "Could not load independent line model file" << m_lineModel.modelPath;
            return;
        }
        const QList<LineClassifier::LineType> predicted = lineClassifier.classify(
                annotated.lines, annotated.lineFeatures, annotated.tokenFeatures, nullptr);
        LineContextFeatureMap context;
        extractContextFeatures(&context, annotated.lineFeatures, annotated.tokenFeatures,
                               annotated.lines, predicted);
        // The hand-tagged labels are the targets to learn; the predicted ones enter only through
        // the context.
        LineClassifier(QString(), QString(), LineClassifier::ContextLineModel)
                .generateDataFile(annotated.lines, annotated.lineFeatures, annotated.tokenFeatures,
                                  &context, annotated.labels, outputPath);
    } else {
        LineClassifier(QString(), QString(), LineClassifier::IndependentLineModel)
                .generateDataFile(annotated.lines, annotated.lineFeatures, annotated.tokenFeatures,
                                  nullptr, annotated.labels, outputPath);
    }
}

// Uses no classifier, so it works without models. Every line is taken as an author line, and
// repeated names are kept, unlike in extract().
QStringList SvmMetadataExtractor::filter(const QStringList &authorLines) const
{
    // The line feed makes each entry start a line of its own. An empty entry yields no line, so
    // lines and entries need not match in number.
    const AnnotatedLines annotated = tokenize(authorLines.join(QLatin1Char('\n')), false, nullptr);
    const AuthorLineParser parser;
    QStringList names;
    for (const TokenLine &line : annotated.lines)
        names += parser.parse(line, annotated.tokenFeatures);
    return names;
}

QString SvmMetadataExtractor::filterTitle(const QString &title) const
{
    // Trims both ends and reduces each run of white space inside to one space.
    return title.simplified();
}
