/*
 * Drives SvmMetadataExtractor from tagged or plain text to titles, authors, labels and training
 * rows, with small libsvm models written into a temporary directory. initTestCase puts the word
 * lists in place before an extractor is built, since name recognition and features depend on them.
 * Most tests use a model whose answer is known in advance, so that a result shows what the
 * extractor did with a label and not how well a model was trained. The labels are 2 for a title
 * line, 1 for an author line and -1 for any other. One test trains a real model from the
 * extractor's own training output, and the last one runs a single extractor from two threads.
 */
#include <QDir>
#include <QTemporaryDir>
#include <QtTest>

#include <libsvm/svm.h>

#include <memory>
#include <thread>
#include <vector>

#include "common/LogCapture.h"
#include "common/TestRegistry.h"
#include "new-metadata-extraction/SvmMetadataExtractor.h"
#include "textExtraction/FormatStream.h"

#include "MetadataTestSupport.h"
#include "SvmTestModels.h"

// QList of a declared type is a metatype without further help, so this declaration is what lets
// Labels be a column of test data.
Q_DECLARE_METATYPE(LineClassifier::LineType)

using Labels = QList<LineClassifier::LineType>;
using ContextValues = QVector<double>;

class SvmMetadataExtractorTest : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;

    QString path(const QString &name) const { return m_dir.filePath(name); }

    // The prediction is part of the file name, so models with different answers can exist side by
    // side in one test. The file is written anew at every call, so a test may delete or change it
    // without harm to later ones. A failed write gives an empty path, which is also how the tests
    // say that there is no model.
    QString constantModel(double prediction)
    {
        const QString file = path(QStringLiteral("constant-%1.model").arg(prediction));
        return SvmTestModels::writeConstantModel(file, prediction) ? file : QString();
    }

    // A file that cannot be opened reads as empty text. Splitting that gives a single empty
    // string, so the callers' checks on the number of rows fail instead of passing on nothing.
    static QString readAll(const QString &file)
    {
        QFile f(file);
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }

    // The text as the PDF text extractor writes it, each line in one size;
    // bold where asked.
    static FormatStream formatLines(const QStringList &lines, const QList<int> &sizes, int boldLine,
                                    QString *text)
    {
        FormatStream stream;
        text->clear();
        for (int i = 0; i < lines.size(); ++i) {
            FormatStream::Format format;
            format.fontSize = sizes.at(i);
            format.flags = i == boldLine ? FormatStream::Bold : 0;
            // The start is taken before the line is appended, and the extra 1 covers the line
            // feed, so the ranges join without gaps. A first line of 23 characters takes 0 to 23
            // and the next one starts at 24.
            stream.addFormat(text->size(), lines.at(i).size() + 1, format);
            *text += lines.at(i) + QLatin1Char('\n');
        }
        return stream;
    }

    // An empty path means that no model of that kind is set. That differs from a path that cannot
    // be loaded, which is logged when the model is needed.
    static std::unique_ptr<SvmMetadataExtractor> extractor(const QString &lineModel,
                                                           const QString &contextModel = QString())
    {
        return std::make_unique<SvmMetadataExtractor>(LibSvmModelInfo {lineModel, QString()},
                                                      LibSvmModelInfo {contextModel, QString()});
    }

private slots:
    void initTestCase()
    {
        // Qt Test runs this function before the tests, and a failure here skips them all, so none
        // runs with half of the word lists.
        QVERIFY(m_dir.isValid());
        // The extractor reads its word lists once, from the resource folders.
        using MetadataTestSupport::resourceWordListPath;
        using MetadataTestSupport::writeWordList;
        QVERIFY(writeWordList(resourceWordListPath("first-names.txt"),
                              {"John", "Mary", "Anna", "Peter", "Li"}));
        QVERIFY(writeWordList(resourceWordListPath("surnames.txt"),
                              {"Smith", "Jones", "Brown", "Schmidt"}));
        QVERIFY(writeWordList(resourceWordListPath("van-names.txt"), {"van"}));
        QVERIFY(writeWordList(resourceWordListPath("person-titles.txt"), {"Prof"}));
        QVERIFY(writeWordList(resourceWordListPath("hint-institution.txt"), {"University"}));
        QVERIFY(writeWordList(resourceWordListPath("country-names.txt"), {"Germany"}));
        QVERIFY(writeWordList(
                resourceWordListPath("british-english.txt"),
                {"we", "study", "the", "problem", "of", "learning", "deep", "results"}));
        // The other lists cannot be read (folders of their names stand
        // before the program's own), so the tests' features are these alone.
        for (const char *name : {"chinese-surnames.txt", "person-titles-after.txt", "months.txt",
                                 "hint-email.txt", "hint-keywords.txt", "hint-publication.txt"})
            QVERIFY(QDir().mkpath(resourceWordListPath(QLatin1String(name))));
    }

    void unreadableWordListsAreLogged()
    {
        // The capture has to start before the extractor is built, because the messages come from
        // its constructor. The other tests start theirs afterwards and so see only what the calls
        // log.
        LogCapture log;
        const auto e = extractor(QString());
        const QString text = log.text();
        // Six is the number of list names that initTestCase turned into folders. A list added
        // there or in the extractor changes this count.
        QCOMPARE(text.count("Could not read word list"), 6);
        QVERIFY(text.contains("Could not read word list "
                              + MetadataTestSupport::resourceWordListPath("months.txt")));
        // The lists that were found still work.
        QCOMPARE(e->filter({"John Smith"}), QStringList {"John Smith"});
    }

    void missingLineModel()
    {
        // The context model would call every line a title. The empty result shows that it does not
        // stand in for a line model that failed to load.
        const auto e = extractor(path("missing.model"), constantModel(2));
        LogCapture log;
        const SvmMetadataExtractor::Result result
                = e->extract(QStringLiteral("Deep Nets\nJohn Smith"), nullptr);
        QVERIFY(result.title.isEmpty());
        QVERIFY(result.authors.isEmpty());
        QVERIFY(log.text().contains("Could not load independent line model file "
                                    + path("missing.model")));
    }

    // Every line an author line: a person on two lines (the byline and a
    // corresponding author's line) is one author.
    void repeatedNameIsOneAuthor_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("authors");
        QTest::newRow("same name twice") << "John Smith\nJohn Smith" << QStringList {"John Smith"};
        // Names are matched without regard to case, and the spelling met first is the one
        // returned.
        QTest::newRow("capitals the second time")
                << "Mary Jones\nMARY JONES" << QStringList {"Mary Jones"};
        QTest::newRow("two people") << "John Smith\nMary Jones"
                                    << QStringList {"John Smith", "Mary Jones"};
    }

    void repeatedNameIsOneAuthor()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, authors);
        // A constant 1 sends every line to the author filter, so the rows test only how names are
        // gathered across lines.
        const auto e = extractor(constantModel(1));
        QCOMPARE(e->extract(text, nullptr).authors, authors);
    }

    // The models are read when the extractor is built, not at every call:
    // files gone or changed afterwards change nothing.
    void modelsReadOnce()
    {
        const QString lineModel = constantModel(2);
        const QString contextModel = path(QStringLiteral("context.model"));
        QVERIFY(SvmTestModels::writeConstantModel(contextModel, 2));
        const auto e = extractor(lineModel, contextModel);
        QVERIFY(QFile::remove(lineModel));
        // Reading this changed file would turn every line into an ordinary one and leave the title
        // empty, so the title below can only come from the model loaded earlier.
        QVERIFY(SvmTestModels::writeConstantModel(contextModel, -1));
        LogCapture log;
        const SvmMetadataExtractor::Result result
                = e->extract(QStringLiteral("Deep Learning:\nA  Survey\n"), nullptr);
        // Both lines are titles and are joined into one. The colon is a token of its own and
        // tokens are joined by single spaces, which puts a space before the colon and reduces the
        // two spaces after "A" to one.
        QCOMPARE(result.title, QStringLiteral("Deep Learning : A Survey"));
        QVERIFY2(!log.text().contains("Could not load"), qPrintable(log.text()));
    }

    void contextModel_data()
    {
        QTest::addColumn<QString>("contextPath");
        QTest::addColumn<bool>("logged");
        QTest::addColumn<QString>("title");
        QTest::newRow("no context model") << QString() << false << "Deep Learning : A Survey";
        QTest::newRow("context model not loaded")
                << "missing-context.model" << true << "Deep Learning : A Survey";
        // "other" is a marker and not a file name: the test replaces it with a model that predicts
        // -1 for every line. The second pass then takes back the title labels of the first, and
        // nothing is left to return.
        QTest::newRow("context model overrides") << "other" << false << "";
    }

    void contextModel()
    {
        QFETCH(QString, contextPath);
        QFETCH(bool, logged);
        QFETCH(QString, title);
        const QString context = contextPath == "other" ? constantModel(-1)
                : contextPath.isEmpty()                ? QString()
                                                       : path(contextPath);
        const auto e = extractor(constantModel(2), context);
        LogCapture log;
        const SvmMetadataExtractor::Result result
                = e->extract(QStringLiteral("Deep Learning:\nA  Survey\n"), nullptr);
        QCOMPARE(result.title, title);
        QVERIFY(result.authors.isEmpty());
        // The first check ties the message to the right path. The second leaves the path out, so
        // that the rows expecting silence also fail on a message about some other context file.
        QCOMPARE(log.text().contains("Could not load context line model file " + context), logged);
        QCOMPARE(log.text().contains("Could not load context line model file"), logged);
    }

    void rejectedAuthorLineKeepsTitle()
    {
        // weight -1 on Line_RelativePosition (index 30), rho -2: the first
        // line predicts 2 (title), the last 1 (author).
        const QString model = path("position.model");
        // A linear model gives weight times feature minus rho. Position 0 gives 0 + 2 = 2 and
        // position 1 gives -1 + 2 = 1. The texts have just two lines because a line between them
        // would get a value between the two labels.
        QVERIFY(SvmTestModels::writeLinearModel(model, 30, -1.0, -2.0));
        const auto e = extractor(model);
        LogCapture log;
        // Two surnames without a first name are not accepted as people, so the line yields no
        // author although the model labelled it as one. The title must not suffer from that.
        const SvmMetadataExtractor::Result rejected
                = e->extract(QStringLiteral("Deep Nets\nSmith, Jones"), nullptr);
        QCOMPARE(rejected.title, QStringLiteral("Deep Nets"));
        QVERIFY(rejected.authors.isEmpty());
        // The digit stuck to the last name, as a footnote mark would be, is dropped from the
        // result.
        const SvmMetadataExtractor::Result accepted
                = e->extract(QStringLiteral("Deep Nets\nJohn Smith, Mary Jones2"), nullptr);
        QCOMPARE(accepted.title, QStringLiteral("Deep Nets"));
        QCOMPARE(accepted.authors, (QStringList {"John Smith", "Mary Jones"}));
    }

    void emptyText()
    {
        // With this model any line at all would become a title, so an empty title proves that no
        // line was made.
        const auto e = extractor(constantModel(2));
        LogCapture log;
        const SvmMetadataExtractor::Result result = e->extract(QString(), nullptr);
        QVERIFY(result.title.isEmpty());
        QVERIFY(result.authors.isEmpty());
        // White space gives no tokens, and a line without tokens is not kept, so the line feed
        // does not produce empty lines.
        QVERIFY(e->tokenize(QStringLiteral(" \n "), true, nullptr).lines.isEmpty());
    }

    void contextFeatures_data()
    {
        QTest::addColumn<Labels>("labels");
        QTest::addColumn<int>("line");
        QTest::addColumn<ContextValues>("expected"); // in declaration order
        // Font sizes of the three lines: 1.0, 0.5, and 0.0, which is not
        // stored and reads as 0.
        const Labels labels {LineClassifier::TitleLine, LineClassifier::AuthorLine,
                             LineClassifier::OtherLine};
        // The first four values say whether the previous line is an author or a title, then the
        // same for the next line. The two after them are this line's font size minus the
        // neighbour's: here 1.0 - 0.5 = 0.5 towards the next line, and 0 towards the previous one,
        // which does not exist.
        QTest::newRow("first line") << labels << 0 << ContextValues {0, 0, 1, 0, 0.0, 0.5, 0, 1};
        // The size is 0.5 - 1.0 = -0.5 against the line above and 0.5 - 0.0 = 0.5 against the line
        // below. The line below is neither title nor author, so both flags for it stay 0.
        QTest::newRow("middle line") << labels << 1 << ContextValues {0, 1, 0, 0, -0.5, 0.5, 1, 0};
        QTest::newRow("last line") << labels << 2 << ContextValues {1, 0, 0, 0, -0.5, 0.0, 0, 0};
        const Labels reversed {LineClassifier::AuthorLine, LineClassifier::TitleLine,
                               LineClassifier::AuthorLine};
        // Only the labels differ from the middle line above, so only the four label flags may
        // change: both neighbours are now authors.
        QTest::newRow("reversed middle")
                << reversed << 1 << ContextValues {1, 0, 1, 0, -0.5, 0.5, 1, 0};
    }

    void contextFeatures()
    {
        QFETCH(Labels, labels);
        QFETCH(int, line);
        QFETCH(ContextValues, expected);
        // No model is needed, since the labels are handed in by the test. The sizes 20, 14 and 8
        // are placed between the smallest and the largest: (14 - 8) / (20 - 8) = 0.5 for the
        // middle line, 1.0 and 0.0 for the others.
        const auto e = extractor(QString());
        // Line 0 ends in an all-capitals word, line 2 starts with a
        // lower-case one, line 1 starts with an all-capitals word.
        const SvmMetadataExtractor::AnnotatedLines annotated = e->tokenize(
                QStringLiteral("<size 20>Deep NETS\n<size 14>IEEE Nets x\n<size 8>deep Nets"),
                false, nullptr);
        QCOMPARE(annotated.lines.size(), 3);
        LineContextFeatureMap context;
        e->extractContextFeatures(&context, annotated.lineFeatures, annotated.tokenFeatures,
                                  annotated.lines, labels);
        ContextValues actual;
        // The loop relies on the context features having consecutive numbers in the enum, and the
        // expected values follow that order.
        for (int feature = FeatureEnum::Context_PreviousIsAuthor;
             feature <= FeatureEnum::Context_NextLineStartsWithLowerCaseWord; ++feature)
            actual << context.data(line, feature).toDouble();
        QCOMPARE(actual, expected);
        // A value that was never stored would also read as 0 in the comparison above. These two
        // checks make sure that the edge lines, which lack a neighbour, still get a stored 0.
        QVERIFY(context.data(0, FeatureEnum::Context_FontSizeRelativeToPreviousLine).isValid());
        QVERIFY(context.data(2, FeatureEnum::Context_FontSizeRelativeToNextLine).isValid());
    }

    void labelsFromTags_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<Labels>("expected");
        const auto O = LineClassifier::OtherLine;
        const auto A = LineClassifier::AuthorLine;
        const auto T = LineClassifier::TitleLine;
        QTest::newRow("title and author")
                << "<title>Deep Nets</title>\n<author>A. Smith</author>\nAbstract"
                << Labels {T, A, O};
        QTest::newRow("title over two lines")
                << "x\n<title>Deep\nNets</title>\ny" << Labels {O, T, T, O};
        // The closing tag stands behind the last token of the text, and the range still has to
        // reach the last line.
        QTest::newRow("author closing at the end")
                << "Deep Nets\nx\n<author>John Smith\nMary Jones</author>" << Labels {O, O, A, A};
        // Labels belong to whole lines. Both ranges fall on the first line, and the one that comes
        // later in the text decides, so the line is an author line.
        QTest::newRow("later range overwrites")
                << "<title>Deep</title> <author>Nets</author>\ny" << Labels {A, O};
        QTest::newRow("other tags ignored") << "<abstract>Deep</abstract>\ny" << Labels {O, O};
        // The empty author range starts where no token follows, so there is no line for it to
        // label. The list must stay at two entries.
        QTest::newRow("range behind the last token ignored")
                << "<title>Deep Nets</title>\nJohn Smith\n<author></author>" << Labels {T, O};
        QTest::newRow("no lines") << "<title></title>" << Labels {};
    }

    void labelsFromTags()
    {
        QFETCH(QString, text);
        QFETCH(Labels, expected);
        const auto e = extractor(QString());
        QCOMPARE(e->tokenize(text, true, nullptr).labels, expected);
    }

    void boldTagInsideTitle()
    {
        // The bold tags inside the title must neither end its range nor count as tokens, and they
        // affect only the words they enclose: token 0 is plain and token 1 is bold.
        const auto e = extractor(QString());
        const SvmMetadataExtractor::AnnotatedLines annotated = e->tokenize(
                QStringLiteral("<title>Deep <b>Nets</b></title>\nJohn"), true, nullptr);
        QCOMPARE(annotated.labels, (Labels {LineClassifier::TitleLine, LineClassifier::OtherLine}));
        QCOMPARE(annotated.lines.at(0).count(), 2);
        QVERIFY(!annotated.tokenFeatures.hasFeature(0, FeatureEnum::Word_Bold));
        QVERIFY(annotated.tokenFeatures.hasFeature(1, FeatureEnum::Word_Bold));
        QCOMPARE(tokenLineToString(annotated.lines.at(0)), QStringLiteral("Deep Nets"));
    }

    void trainingDataForTheLineModel()
    {
        // The braces matter: with round brackets around two empty LibSvmModelInfo() arguments, C++
        // would read this line as the declaration of a function.
        SvmMetadataExtractor e {LibSvmModelInfo(), LibSvmModelInfo()};
        const QString file = path("line-training.txt");
        e.generateTrainingData(
                QStringLiteral("<title>Deep Nets</title>\n<author>John Smith</author>\nx"), file);
        // A second call adds to the file and does not replace it. The three rows of the first text
        // and the one from this text make four, and the line feed after the last row adds an empty
        // fifth entry to the split.
        e.generateTrainingData(QStringLiteral("<author>Anna Schmidt</author>"), file);
        const QStringList lines = readAll(file).split('\n');
        QCOMPARE(lines.size(), 5);
        QVERIFY(lines.at(0).startsWith("2 1:1 "));
        QVERIFY(lines.at(1).startsWith("1 1:1 "));
        QVERIFY(lines.at(2).startsWith("-1 1:0 "));
        QVERIFY(lines.at(3).startsWith("1 "));
        for (int i = 0; i < 4; ++i) {
            // Each feature is written as index:value, so colons count features. Without a line
            // model there are no predicted labels to build context from, and a row holds the 40
            // line features only.
            QCOMPARE(lines.at(i).count(':'), 40);
            QVERIFY(lines.at(i).endsWith(QLatin1Char(' ')));
        }
    }

    void trainingDataForTheContextModel()
    {
        // The first pass calls every line a title; the true labels lead.
        SvmMetadataExtractor e(LibSvmModelInfo {constantModel(2), QString()}, LibSvmModelInfo());
        const QString file = path("context-training.txt");
        LogCapture log;
        e.generateTrainingData(
                QStringLiteral("<title>Deep Nets</title>\n<author>John Smith</author>\nx"), file);
        // Three rows, and the empty string behind the last line feed.
        const QStringList lines = readAll(file).split('\n');
        QCOMPARE(lines.size(), 4);
        QVERIFY(lines.at(0).startsWith("2 "));
        QVERIFY(lines.at(1).startsWith("1 "));
        QVERIFY(lines.at(2).startsWith("-1 "));
        for (int i = 0; i < 3; ++i)
            QCOMPARE(lines.at(i).count(':'), 48);
        // Context of the middle line: previous and next are titles.
        QVERIFY2(lines.at(1).contains(" 41:0 42:1 43:0 44:1 "), qPrintable(lines.at(1)));
        // The next line is tagged as an author, yet 43 is 0 and 44 is 1: context is taken from the
        // labels the line model predicts, as it will be at extraction time, and not from the tags.
        // Values 41 and 42 are both 0 because nothing comes before the first line.
        QVERIFY2(lines.at(0).contains(" 41:0 42:0 43:0 44:1 "), qPrintable(lines.at(0)));
    }

    void trainingDataWithBrokenLineModel()
    {
        SvmMetadataExtractor e(LibSvmModelInfo {path("missing.model"), QString()},
                               LibSvmModelInfo());
        const QString file = path("broken-training.txt");
        LogCapture log;
        e.generateTrainingData(QStringLiteral("<title>Deep Nets</title>"), file);
        // An empty model path yields rows without context, but a path that fails to load yields no
        // file at all, so rows of the wrong kind are not mixed into the training data.
        QVERIFY(!QFile::exists(file));
        QVERIFY(log.text().contains("Could not load independent line model file "
                                    + path("missing.model")));
    }

    void filterAuthorLines()
    {
        const auto e = extractor(QString());
        // The entries cover a comma and "and" as separators, surnames alone, a title in front of a
        // name and an institution behind it. "Li Wei" is accepted although only "Li" is in a list,
        // so one known first name can carry an unknown second word.
        QCOMPARE(e->filter({"John Smith, Mary Jones", "Smith, Jones",
                            "Prof. Anna Schmidt, University of Oxford", "Li Wei and Peter Brown"}),
                 (QStringList {"John Smith", "Mary Jones", "Anna Schmidt", "Li Wei",
                               "Peter Brown"}));
        // Joined by line feeds: the lines never run into each other.
        QCOMPARE(e->filter({"John", "Smith"}), QStringList {});
        // White space at both ends goes, and the run of line feed and tab in the middle becomes
        // one space.
        QCOMPARE(e->filterTitle(QStringLiteral("  Deep\n\tNets ")), QStringLiteral("Deep Nets"));
    }

    // A model trained here on a dozen lines of tagged text tells a large
    // bold first line and a line of names from running text.
    void trainedModel()
    {
        // This extractor has no models and only writes the training rows, so those rows hold line
        // features without context, to match the single model used below.
        SvmMetadataExtractor writer {LibSvmModelInfo(), LibSvmModelInfo()};
        const QString training = path("trained.txt");
        const QStringList texts {
                "<size 20><b><title>Deep Nets for Graphs</title></b></size>\n<size 10><author>John "
                "Smith, Mary "
                "Jones</author>\nwe study the problem of learning\nthe results of deep learning",
                "<size 18><b><title>Learning the Problem</title></b></size>\n<size 10><author>Anna "
                "Schmidt and "
                "Peter Brown</author>\nwe study deep results\nthe problem of the results",
                "<size 24><b><title>Results of Deep Graphs</title></b></size>\n<size "
                "11><author>Mary Smith, "
                "John Brown</author>\nthe study of learning\nwe study the problem",
        };
        for (const QString &text : texts)
            writer.generateTrainingData(text, training);

        // Turns the text rows back into libsvm's form: the first field is the label, and each
        // later one is split at its colon into index and value.
        std::vector<std::vector<svm_node>> nodes;
        std::vector<double> labels;
        for (const QString &line : readAll(training).split('\n', Qt::SkipEmptyParts)) {
            const QStringList parts = line.split(' ', Qt::SkipEmptyParts);
            labels.push_back(parts.at(0).toDouble());
            std::vector<svm_node> row;
            for (int i = 1; i < parts.size(); ++i)
                row.push_back({parts.at(i).section(':', 0, 0).toInt(),
                               parts.at(i).section(':', 1).toDouble()});
            // libsvm finds the end of a row by the index -1. Without this entry it would read past
            // the row.
            row.push_back({-1, 0.0});
            nodes.push_back(row);
        }
        // Three texts of four lines each.
        QCOMPARE(labels.size(), size_t(12));
        std::vector<svm_node *> rows;
        for (auto &row : nodes)
            rows.push_back(row.data());
        // The problem only points into labels, rows and nodes, and the model that svm_train
        // returns keeps pointers to the rows as well. All of them must stay alive and unchanged
        // until the model has been saved and freed.
        svm_problem problem {int(labels.size()), labels.data(), rows.data()};
        // The empty braces set every other field to zero, so there are no class weights and no
        // probability estimates.
        svm_parameter parameter {};
        parameter.svm_type = C_SVC;
        parameter.kernel_type = LINEAR;
        parameter.C = 10;
        parameter.eps = 0.001;
        parameter.cache_size = 10;
        // A null pointer means that the parameters are usable; otherwise the function returns the
        // text of the error.
        QVERIFY(svm_check_parameter(&problem, &parameter) == nullptr);
        // Keeps the progress output of the training out of the test log.
        svm_set_print_string_function([](const char *) {});
        svm_model *model = svm_train(&problem, &parameter);
        const QString modelPath = path("trained.model");
        QCOMPARE(svm_save_model(QFile::encodeName(modelPath).constData(), model), 0);
        svm_free_and_destroy_model(&model);

        const auto e = extractor(modelPath);
        QString text;
        // Size and boldness come from the format stream this time and not from tags, which is how
        // real text arrives. The names and word order differ from the training texts, so the model
        // has to go by features and not by known lines.
        const FormatStream stream
                = formatLines({"Graphs of Deep Problems", "Peter Jones, Anna Brown",
                               "we study the results", "of learning the problem"},
                              {22, 10, 10, 10}, 0, &text);
        LogCapture log;
        const SvmMetadataExtractor::Result result = e->extract(text, &stream);
        QCOMPARE(result.title, QStringLiteral("Graphs of Deep Problems"));
        QCOMPARE(result.authors, (QStringList {"Peter Jones", "Anna Brown"}));
    }

    void twoThreadsShareOneExtractor()
    {
        const QString model = path("threads.model");
        QVERIFY(SvmTestModels::writeLinearModel(model, 30, -1.0, -2.0));
        // Both passes run: the context model reads the same position.
        const auto e = extractor(model, model);
        const QString text = QStringLiteral("Deep Nets\nJohn Smith, Mary Jones");
        LogCapture log;
        // The result of a single call is the reference, and it is checked first so that the
        // threads are not compared with a wrong answer.
        const SvmMetadataExtractor::Result alone = e->extract(text, nullptr);
        QCOMPARE(alone.title, QStringLiteral("Deep Nets"));
        QCOMPARE(alone.authors, (QStringList {"John Smith", "Mary Jones"}));
        QList<SvmMetadataExtractor::Result> results[2];
        // Joined threads, not QThread: its wait orders the results before the
        // reads below through Qt's own locks, which the thread sanitizer
        // cannot see.
        std::thread threads[2];
        for (int t = 0; t < 2; ++t) {
            // The index is captured by value, since the loop goes on changing it while the thread
            // runs. Each thread appends only to its own list, which leaves the extractor as the
            // object under test that both of them use.
            threads[t] = std::thread([&, t] {
                for (int i = 0; i < 20; ++i)
                    results[t] << e->extract(text, nullptr);
            });
        }
        // Both threads are joined before the first check. A failing QCOMPARE returns from the
        // function at once, and destroying a thread that was not joined would end the whole
        // program.
        for (auto &thread : threads)
            thread.join();
        for (const auto &list : results) {
            // Makes sure that the loop below compares something: an empty list would pass it
            // without a single check.
            QCOMPARE(list.size(), 20);
            for (const SvmMetadataExtractor::Result &result : list) {
                QCOMPARE(result.title, alone.title);
                QCOMPARE(result.authors, alone.authors);
            }
        }
    }
};

CORVANTA_TEST_CLASS(SvmMetadataExtractorTest)

#include "tst_SvmMetadataExtractor.moc"
