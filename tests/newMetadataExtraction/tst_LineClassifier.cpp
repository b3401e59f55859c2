/*
 * Tests the path from feature vectors to line labels: reading range and model files, scaling,
 * prediction, the layout of the vector and the training data written from it. Most tests write
 * small files into a shared temporary folder and check results together with the captured log,
 * since bad files are reported there and not by exceptions. The shipped models are compared with
 * libsvm's own label, at random points between support vectors and on sample pages. The
 * enumeration test pins the positions that models and training files share.
 */
#include <QDir>
#include <QMetaEnum>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTextStream>
#include <QtTest>

#include "common/LogCapture.h"
#include "common/SourceTree.h"
#include "common/TestRegistry.h"
#include "new-metadata-extraction/LibSvmClassifier.h"
#include "new-metadata-extraction/LibSvmWriter.h"
#include "new-metadata-extraction/LineClassifier.h"
#include "new-metadata-extraction/SvmMetadataExtractor.h"

#include "ClassifierAgreement.h"
#include "MetadataTestSupport.h"
#include "SvmTestModels.h"

class LineClassifierTest : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;

    QString path(const QString &name) const { return m_dir.filePath(name); }

    // An empty path stands for a failed write. The classifier accepts it as having no range file,
    // so the test then fails on its scaling or log checks.
    QString rangeFile(const QString &name, const QByteArray &contents)
    {
        const QString file = path(name);
        return MetadataTestSupport::writeFile(file, contents) ? file : QString();
    }

    // One line per text line, tokens and features as the extractor finds
    // them without word lists.
    struct Lines
    {
        QVector<TokenLine> lines;
        TokenFeatureMap tokenFeatures;
        // lines() leaves this map empty because it runs no line detector, so line features count
        // as 0 in vectors built from it.
        LineFeatureMap lineFeatures;
    };

    // The token indexes in the lines and in the feature map refer to the same token list, so both
    // must come from one tokenizer run.
    static Lines lines(const QString &text)
    {
        Lines l;
        const QVector<Token> tokens = Tokenizer().tokenize(text, nullptr);
        l.lines = Tokenizer::tokenLines(tokens);
        l.tokenFeatures = MetadataTestSupport::findFeatures(tokens, nullptr);
        return l;
    }

    static int count(const QString &haystack, const QString &needle)
    {
        return haystack.count(needle);
    }

private slots:
    void scalingFromRangeFile()
    {
        LogCapture log;
        // After the "x" line comes the target range, then one line per feature with index, minimum
        // and maximum. Feature 1 is mapped from 0..10 to -1..1, so 5 becomes -1 + 2 * 5 / 10 = 0.
        LibSvmClassifier classifier(QString(), rangeFile("scale.range", "x\n-1 1\n1 0 10\n"));
        // Validity depends on the model alone; scaling works without one, as the next checks show.
        QVERIFY(!classifier.isValid());
        QCOMPARE(classifier.scale(1, 10), 1.0);
        QCOMPARE(classifier.scale(1, 0), -1.0);
        QCOMPARE(classifier.scale(1, 5), 0.0);
        // Checked before index 2 is used, because that call logs the very message whose absence is
        // tested here.
        QVERIFY(!log.text().contains("feature index"));
        QCOMPARE(classifier.scale(0, 3.5), 3.5); // not listed: unscaled
        QCOMPARE(classifier.scale(2, 7.25), 7.25);
        QCOMPARE(count(log.text(), "feature index 2 out of range. Model file may not match"), 1);
        // Nothing is logged for the empty model path.
        QVERIFY(!log.text().contains("Could not load"));
    }

    void malformedRangeFileLeavesNoScaling()
    {
        const QString model = path("constant.model");
        QVERIFY(SvmTestModels::writeConstantModel(model, 2));
        LogCapture log;
        // The target range has three numbers instead of two. That discards the whole file,
        // including the well-formed line for feature 1.
        const LineClassifier classifier(model, rangeFile("three.range", "x\n-1 1 3\n1 0 10\n"),
                                        LineClassifier::IndependentLineModel);
        // A broken range file does not make the classifier invalid. It goes on with unscaled
        // values.
        QVERIFY(classifier.isValid());
        QCOMPARE(count(log.text(), "Unexpected scaled range format in data file"), 1);

        const Lines l = lines(QStringLiteral("Deep Nets"));
        // The model predicts 2 whatever the input, and 2 is the label of TitleLine, so the result
        // does not depend on the missing scaling.
        QCOMPARE(classifier.classify(l.lines, l.lineFeatures, l.tokenFeatures, nullptr),
                 QList<LineClassifier::LineType> {LineClassifier::TitleLine});
        const QString text = log.text();
        // One line is classified and each of its 40 features is reported once.
        QCOMPARE(count(text, "feature index"), 40);
        // The words after the number are part of the search, so that index 1 is not found inside
        // the message for index 10.
        for (int index = 1; index <= 40; ++index)
            QVERIFY2(text.contains(QStringLiteral("feature index %1 out of range.").arg(index)),
                     qPrintable(text));
    }

    void badRangeLinesAreSkipped()
    {
        LogCapture log;
        LibSvmClassifier classifier(
                QString(),
                rangeFile("bad.range", "x\n-1 1\n4097 0 10\n1 0 10\n2 0\n-3 0 1\n3 0 2\n"));
        const QString text = log.text();
        // The doubled spaces belong to the logged message and have to be matched as they are.
        QCOMPARE(count(text, "Invalid feature index  4097  in scaling data file"), 1);
        QCOMPARE(count(text, "Invalid feature index  -3  in scaling data file"), 1);
        QCOMPARE(count(text, "Unexpected input range format in data file"), 1);
        QCOMPARE(classifier.scale(1, 10), 1.0);
        // Maximum of the range 0..2, mapped to 1. This shows that reading went on to the last
        // line.
        QCOMPARE(classifier.scale(3, 2), 1.0);
        QCOMPARE(classifier.scale(2, 6), 6.0); // the short line is skipped
        QCOMPARE(classifier.scale(4097, 6), 6.0);
    }

    void missingFilesAreLogged()
    {
        LogCapture log;
        LibSvmClassifier missing(path("missing.model"), path("missing.range"));
        QVERIFY(!missing.isValid());
        // Braces are needed: with parentheses this line would declare a function taking two
        // function parameters, not an object.
        LibSvmClassifier empty {QString(), QString()};
        QVERIFY(!empty.isValid());
        const QString text = log.text();
        QCOMPARE(count(text,
                       "Could not load model file " + path("missing.model")
                               + " classification results will be wrong."),
                 1);
        QCOMPARE(count(text, "Could not load scaling data file " + path("missing.range")), 1);
        // Both messages come from the missing files. Empty paths mean that no file was given and
        // log nothing.
        QCOMPARE(count(text, "Could not load"), 2);
    }

    void predictionIsRounded_data()
    {
        QTest::addColumn<double>("prediction");
        QTest::addColumn<int>("label");
        // Halves go up, towards the larger number: 1.5 gives 2, but -1.5 gives -1, where
        // std::round would give -2. Adding 0.5 and taking the floor reproduces the rows: -1.6 +
        // 0.5 = -1.1, which becomes -2.
        QTest::newRow("1.5") << 1.5 << 2;
        QTest::newRow("1.4") << 1.4 << 1;
        QTest::newRow("-1.5") << -1.5 << -1;
        QTest::newRow("-1.6") << -1.6 << -2;
        QTest::newRow("0.49") << 0.49 << 0;
    }

    void predictionIsRounded()
    {
        QFETCH(double, prediction);
        QFETCH(int, label);
        const QString model = path(QStringLiteral("rounding-%1.model").arg(prediction));
        QVERIFY(SvmTestModels::writeConstantModel(model, prediction));
        LogCapture log;
        LibSvmClassifier classifier(model, QString());
        QVERIFY(classifier.isValid());
        // The features do not matter, because the only support vector has weight 0. They just have
        // to be there.
        QCOMPARE(classifier.classify({0.25, 1.0}), label);
    }

    // A three-class RBF model whose support vectors leave out indexes (2 in
    // one, 3 and 4 in another), as the scaling tool writes zeros.
    bool writeGappedRbfModel(const QString &file)
    {
        // Each vector line starts with two coefficients, one fewer than there are classes,
        // followed by index:value pairs. The vectors are grouped by class in the order of the
        // label line, 2, 2 and 1 of them. The three rho values belong to the three pairs of
        // classes.
        return MetadataTestSupport::writeFile(file,
                                              "svm_type c_svc\nkernel_type rbf\ngamma 0.7\n"
                                              "nr_class 3\ntotal_sv 5\n"
                                              "rho 0.1 -0.2 0.05\nlabel 2 1 -1\nnr_sv 2 2 1\nSV\n"
                                              "1 0.5 1:0.5 3:-1 4:0.25 \n"
                                              "0.7 0 2:1 \n"
                                              "-1 1 1:-0.5 2:0.5 \n"
                                              "-0.3 0.8 1:1 2:-1 3:1 4:-1 \n"
                                              "-0.4 -1.3 4:0.75 \n");
    }

    void gappedModelPredictsAsLibSvm_data()
    {
        QTest::addColumn<QVector<double>>("features");
        QTest::newRow("zeros") << QVector<double> {0, 0, 0, 0};
        // Equal to the first support vector, with 0 at index 2, which that vector leaves out.
        QTest::newRow("on a support vector") << QVector<double> {0.5, 0, -1, 0.25};
        // The midpoint of the first and the fourth support vector, for example (0.5 + 1) / 2 =
        // 0.75 at index 1.
        QTest::newRow("between two") << QVector<double> {0.75, -0.5, 0, -0.375};
        QTest::newRow("shorter than the vectors") << QVector<double> {0.2, 0.9};
        // Indexes 5 and 6 occur in no support vector, but they still add to the squared distance,
        // so they must not be cut off.
        QTest::newRow("longer than the vectors") << QVector<double> {-0.5, 0.5, 0, 0, 3, -2};
        // The kernel values underflow to 0, which leaves minus rho: -0.1, 0.2 and -0.05. Each
        // class then gets one vote, and libsvm settles the tie for the first class in the file,
        // label 2.
        QTest::newRow("far away") << QVector<double> {40, -40, 40, -40};
    }

    void gappedModelPredictsAsLibSvm()
    {
        QFETCH(QVector<double>, features);
        const QString model = path(QStringLiteral("gapped.model"));
        QVERIFY(writeGappedRbfModel(model));
        LibSvmClassifier classifier(model, QString());
        QVERIFY(classifier.isValid());
        // No fixed label is expected; what counts is that both ways of predicting agree on the
        // same model.
        QCOMPARE(classifier.classify(features), classifier.libSvmLabel(features));
    }

    // The support vectors of a model file, dense, index 1 first.
    static QVector<QVector<double>> supportVectors(const QString &model, int features)
    {
        QVector<QVector<double>> vectors;
        QFile file(model);
        // An unreadable file gives no vectors, which the caller catches with its minimum size.
        if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
            return vectors;
        bool inVectors = false;
        while (!file.atEnd()) {
            const QList<QByteArray> fields = file.readLine().simplified().split(' ');
            // Header lines are passed over up to and including "SV"; the vectors start on the line
            // after it.
            if (!inVectors) {
                inVectors = fields.value(0) == "SV";
                continue;
            }
            // The vector starts out as zeros, so indexes left out in the file read as 0. With four
            // features "0.7 0 2:1" becomes {0, 1, 0, 0}.
            QVector<double> v(features);
            for (const QByteArray &field : fields) {
                const int colon = field.indexOf(':');
                // The leading coefficients have no colon. They get index 0, which the range check
                // below drops.
                const int index = colon > 0 ? field.left(colon).toInt() : 0;
                if (index >= 1 && index <= features)
                    v[index - 1] = field.mid(colon + 1).toDouble();
            }
            vectors << v;
        }
        return vectors;
    }

    // Points on the segments between the shipped models' support vectors
    // cross their decision boundaries, where a sum taken in another order
    // would tip a label. Scaling is the identity, so the points are the
    // model's own space.
    void shippedModelsPredictAsLibSvmNearBoundaries_data()
    {
        QTest::addColumn<QString>("model");
        QTest::addColumn<int>("features");
        // The counts are the vector lengths of the two models: 29 token and 11 line features make
        // 40, and 8 context features more make 48.
        QTest::newRow("line model") << QStringLiteral("line-classifier") << 40;
        QTest::newRow("context model") << QStringLiteral("context-classifier") << 48;
    }

    void shippedModelsPredictAsLibSvmNearBoundaries()
    {
        QFETCH(QString, model);
        QFETCH(int, features);
        const QString file = sourceTreePath(QStringLiteral("resources/generated-svm-models/%1.model")
                                                    .arg(model));
        // Target range and feature ranges are both -1..1, so a value v is mapped to -1 + 2 * (v +
        // 1) / 2 = v.
        QByteArray identity = "x\n-1 1\n";
        for (int i = 1; i <= features; ++i)
            identity += QByteArray::number(i) + " -1 1\n";
        LibSvmClassifier classifier(file, rangeFile(QStringLiteral("identity.range"), identity));
        QVERIFY(classifier.isValid());
        const QVector<QVector<double>> vectors = supportVectors(file, features);
        // Guards against a file that was not read or not understood. The random choice below also
        // needs a vector to choose from.
        QVERIFY(vectors.size() > 100);

        // Each model row draws a new seed, so runs cover different points. The logged number, put
        // into the environment variable, brings a failing run back.
        const quint32 seed = QRandomGenerator::global()->generate();
        qInfo("seed %u (replay: CORVANTA_CLASSIFIER_TEST_SEED)", seed);
        const QByteArray replay = qgetenv("CORVANTA_CLASSIFIER_TEST_SEED");
        QRandomGenerator random(replay.isEmpty() ? seed : replay.toUInt());
        // QMap returns its keys sorted, which the comparison with -1, 1, 2 at the end relies on.
        QMap<int, int> labels;
        for (int n = 0; n < 5000; ++n) {
            const QVector<double> &a = vectors.at(random.bounded(vectors.size()));
            const QVector<double> &b = vectors.at(random.bounded(vectors.size()));
            // t lies in 0 up to but not including 1, so each point lies between a and b. If both
            // draws hit the same vector, the point is that vector itself.
            const double t = random.generateDouble();
            QVector<double> x(features);
            for (int i = 0; i < features; ++i)
                x[i] = a.at(i) + t * (b.at(i) - a.at(i));
            const int label = classifier.libSvmLabel(x);
            QCOMPARE(classifier.classify(x), label);
            ++labels[label];
        }
        // Every label was reached, so each pairwise vote went both ways.
        QCOMPARE(labels.keys(), QList<int>({-1, 1, 2}));
    }

    // Every line of the benchmark's sample pages, through both shipped
    // models as the import runs them.
    void shippedModelsPredictAsLibSvmOnPages_data()
    {
        QTest::addColumn<QString>("page");
        const QDir sample(sourceTreePath(QStringLiteral("bench/extraction-sample")));
        // One row per page file, sorted by name, so that a failure names the file and the order is
        // the same on each run.
        for (const QString &name : sample.entryList({QStringLiteral("*.pdf")}, QDir::Files, QDir::Name))
            QTest::newRow(qPrintable(name)) << sample.absoluteFilePath(name);
    }

    void shippedModelsPredictAsLibSvmOnPages()
    {
        QFETCH(QString, page);
        const QString folder = sourceTreePath(QStringLiteral("resources/generated-svm-models/"));
        const LibSvmModelInfo line {folder + QLatin1String("line-classifier.model"),
                                    folder + QLatin1String("line-classifier.range")};
        const LibSvmModelInfo context {folder + QLatin1String("context-classifier.model"),
                                       folder + QLatin1String("context-classifier.range")};
        LogCapture log; // the tests' word lists are not all there
        const SvmMetadataExtractor extractor(line, context);
        FormatStream formats;
        const QString text = ClassifierAgreement::pagesText(page, &formats);
        // pagesText returns an empty string when the file cannot be opened. Without lines nothing
        // could differ, and the comparison below would pass without having tested anything.
        QVERIFY(text.count(QLatin1Char('\n')) > 10);
        // Comparing with 0 also fails when a model cannot be read, as the result is then -1.
        QCOMPARE(ClassifierAgreement::linesUnlikeLibSvm(extractor, line, context, text, formats), 0);
    }

    void featureEnumerationsInDeclarationOrder()
    {
        // The trained models read the vector by these positions.
        const QStringList features {"Char_FirstUpper",
                                    "Char_AllUpper",
                                    "Char_AllLetters",
                                    "Char_AllDigits",
                                    "Char_4Digits",
                                    "Char_2Digits",
                                    "Char_SingleInitial",
                                    "Char_LettersThenDigits",
                                    "Char_QuestionMark",
                                    "Char_Colon",
                                    "Char_Period",
                                    "Char_Email",
                                    "Char_Url",
                                    "List_Separator",
                                    "WordList_FirstName",
                                    "WordList_Surname",
                                    "WordList_VanName",
                                    "WordList_Country",
                                    "WordList_Title",
                                    "WordList_Title_After",
                                    "WordList_Month",
                                    "WordList_Dictionary",
                                    "WordList_Article",
                                    "WordList_Cue_Email",
                                    "WordList_Cue_Insitution",
                                    "WordList_Cue_Keywords",
                                    "WordList_Cue_Publication",
                                    "Word_Bold",
                                    "Word_Italic"};
        const QStringList lineFeatures {
                "Line_RelativePosition",   "Line_RelativeTokenCount",  "Percentage_FirstUpper",
                "Percentage_Initials",     "Percentage_FirstNames",    "Percentage_LastNames",
                "Percentage_Titles",       "Percentage_ListSeparator", "Percentage_Cue_Institution",
                "Percentage_Non_WordList", "Line_RelativeFontSize"};
        const QStringList contextFeatures {"Context_PreviousIsAuthor",
                                           "Context_PreviousIsTitle",
                                           "Context_NextIsAuthor",
                                           "Context_NextIsTitle",
                                           "Context_FontSizeRelativeToPreviousLine",
                                           "Context_FontSizeRelativeToNextLine",
                                           "Context_PreviousLineEndedWithLowerCaseWord",
                                           "Context_NextLineStartsWithLowerCaseWord"};
        const QMetaObject &meta = FeatureEnum::staticMetaObject;
        const QMetaEnum featureEnum = meta.enumerator(meta.indexOfEnumerator("Feature"));
        const QMetaEnum lineEnum = meta.enumerator(meta.indexOfEnumerator("LineFeature"));
        const QMetaEnum contextEnum = meta.enumerator(meta.indexOfEnumerator("ContextFeature"));
        const QList<QPair<QMetaEnum, QStringList>> enums {
                {featureEnum, features}, {lineEnum, lineFeatures}, {contextEnum, contextFeatures}};
        for (const auto &e : enums) {
            QCOMPARE(e.first.keyCount(), e.second.size());
            for (int k = 0; k < e.first.keyCount(); ++k) {
                QCOMPARE(QString::fromLatin1(e.first.key(k)), e.second.at(k));
                // The value must equal the position too, so an explicit value or a gap in an
                // enumeration is caught here.
                QCOMPARE(e.first.value(k), k);
            }
        }

        // Each feature lands at its key's position: token features 1 to 29,
        // line features 30 to 40, context features 41 to 48.
        const Lines l = lines(QStringLiteral("x"));
        // Building a vector needs no model, so empty paths are enough.
        const LineClassifier independent(QString(), QString(),
                                         LineClassifier::IndependentLineModel);
        const LineClassifier context(QString(), QString(), LineClassifier::ContextLineModel);
        for (int k = 0; k < featureEnum.keyCount(); ++k) {
            TokenFeatureMap tokenFeatures;
            // The line has one token, so a feature set on it has the share 1 / 1 = 1.0. The other
            // 39 entries must be 0, which shows that nothing leaks into a second position.
            tokenFeatures.addFeature(0, featureEnum.value(k));
            const QVector<double> vector = independent.getFeatureVector(
                    0, l.lines.at(0), LineFeatureMap(), tokenFeatures, nullptr);
            QCOMPARE(vector.size(), 40);
            QCOMPARE(vector.indexOf(1.0), k);
            QCOMPARE(vector.count(0.0), 39);
        }
        // Each line feature gets a value of its own, from 100 up, and each context feature one
        // from 200 up. Two swapped positions would therefore show.
        LineFeatureMap lineValues;
        for (int k = 0; k < lineEnum.keyCount(); ++k)
            lineValues.addFeature(0, lineEnum.value(k), 100.0 + k);
        LineContextFeatureMap contextValues;
        for (int k = 0; k < contextEnum.keyCount(); ++k)
            contextValues.addFeature(0, contextEnum.value(k), 200.0 + k);
        const QVector<double> vector = context.getFeatureVector(0, l.lines.at(0), lineValues,
                                                                TokenFeatureMap(), &contextValues);
        QCOMPARE(vector.size(), 48);
        // The vector counts from 0 and the files count from 1: entry 29 is feature 30, the first
        // line feature, and entry 40 is feature 41, the first context feature.
        for (int k = 0; k < 11; ++k)
            QCOMPARE(vector.at(29 + k), 100.0 + k);
        for (int k = 0; k < 8; ++k)
            QCOMPARE(vector.at(40 + k), 200.0 + k);
    }

    void trainingDataFile()
    {
        const Lines l = lines(QStringLiteral("Deep Nets ,"));
        const LineClassifier classifier(QString(), QString(), LineClassifier::IndependentLineModel);
        const QVector<double> vector = classifier.getFeatureVector(0, l.lines.at(0), l.lineFeatures,
                                                                   l.tokenFeatures, nullptr);
        // Char_FirstUpper is the share of tokens in the line that have it: Deep and Nets, but not
        // the comma.
        QCOMPARE(vector.at(0), 2.0 / 3.0);

        const QString file = path("training.txt");
        // The file already holds a line, to show that generateDataFile appends and does not
        // overwrite.
        QVERIFY(MetadataTestSupport::writeFile(file, "1 1:1 \n"));
        classifier.generateDataFile(l.lines, l.lineFeatures, l.tokenFeatures, nullptr,
                                    {LineClassifier::TitleLine}, file);
        QFile read(file);
        QVERIFY(read.open(QIODevice::ReadOnly));
        const QList<QByteArray> written = read.readAll().split('\n');
        QCOMPARE(written.size(), 3); // two lines and the empty rest behind the last line feed
        QCOMPARE(written.at(0), QByteArray("1 1:1 "));
        // The leading 2 is the label of TitleLine. Zeros are written out as well, and numbers have
        // six significant digits.
        QVERIFY2(written.at(1).startsWith("2 1:0.666667 2:0 3:0.666667 "),
                 written.at(1).constData());
        QVERIFY(written.at(1).endsWith(" 40:0 "));
        // One colon per feature, so the line holds all 40.
        QCOMPARE(written.at(1).count(':'), 40);
        QVERIFY(written.at(2).isEmpty());
    }

    void writerLines()
    {
        QBuffer buffer;
        QVERIFY(buffer.open(QIODevice::WriteOnly));
        LibSvmWriter writer(&buffer);
        // The short form for a whole instance. The calls below build one step by step: the index
        // goes on from addFeature to addFeatures and starts again at 1 with the next instance.
        writer.addInstance(-1, {0.5, 1e-7, 123456789.0});
        writer.beginInstance(2);
        writer.addFeature(1.0);
        writer.addFeatures({0.25});
        writer.endInstance();
        // Large and small numbers switch to exponents, and 123456789 is shortened to 1.23457e+08.
        // The space before the line feed belongs to the format.
        QCOMPARE(buffer.data(), QByteArray("-1 1:0.5 2:1e-07 3:1.23457e+08 \n2 1:1 2:0.25 \n"));
    }

    void unwritableTrainingFile()
    {
        const Lines l = lines(QStringLiteral("Deep Nets"));
        const QString file = path("no-such-folder/training.txt");
        // The expected message has to be announced before the call. If it does not appear, Qt Test
        // fails the test.
        QTest::ignoreMessage(QtWarningMsg,
                             QRegularExpression("^Could not open output SVM training data file .*"
                                                "no-such-folder/training.txt\" for appending$"));
        LineClassifier(QString(), QString(), LineClassifier::IndependentLineModel)
                .generateDataFile(l.lines, l.lineFeatures, l.tokenFeatures, nullptr,
                                  {LineClassifier::TitleLine}, file);
        // The missing folder is not created either; the failed open ends in a warning and leaves
        // nothing on disk.
        QVERIFY(!QFile::exists(file));
    }
};

CORVANTA_TEST_CLASS(LineClassifierTest)

#include "tst_LineClassifier.moc"
