/*
 * Checks the data files that metadata extraction depends on: word lists, the journal database,
 * reference models, classifier models and the manifest that records their hashes and origin.
 * extractionDataPath() turns a manifest entry into a resource path or a path below
 * CORVANTA_SOURCE_DIR, which is why initTestCase() registers the resources and demands that
 * variable before the other slots run. The journal and classifier data are loaded through the
 * program's own classes. The reference models go through a separate reader here, so their contents
 * are checked independently of the class that uses them.
 */
#include <QCryptographicHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTextCodec>
#include <QtTest>

#include "common/TestRegistry.h"
#include "new-metadata-extraction/LibSvmClassifier.h"
#include "old-metadata-extraction/JournalKnowledgeBase.h"

// One reference model file as written, read without the model class.
struct ExtractionDataModel
{
    // -1 means the count was not read. The table a has n rows and n columns, b has n rows and m
    // columns, and pi has one value per state. If error is set, the reader stopped there and the
    // fields after that point are not filled.
    int m = -1;
    int n = -1;
    QStringList states;
    QVector<QVector<double>> a;
    QVector<QVector<double>> b;
    QVector<double> pi;
    QString error;
};

// Reads whole lines until at least count numbers are there and moves the caller's line on past
// them. A table row may thus be spread over several lines. The last line can bring more than was
// asked for: with count 7, lines of 5 and 3 numbers give 8. The caller therefore has to compare
// the size exactly.
static QVector<double> extractionDataNumbers(const QStringList &lines, int &line, int count)
{
    QVector<double> numbers;
    while (numbers.size() < count && line < lines.size()) {
        for (const QString &number : lines.at(line++).split(QLatin1Char(' '), Qt::SkipEmptyParts))
            numbers.append(number.toDouble());
    }
    return numbers;
}

// Reads the parts strictly in file order: M, N, the states, then the tables A, B and pi. Failure
// is reported in the error field, so callers check that before using anything else.
static ExtractionDataModel extractionDataReadModel(const QString &path)
{
    ExtractionDataModel model;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        model.error = QStringLiteral("cannot open");
        return model;
    }
    // Latin-1 gives one character per byte and cannot fail. Carriage returns are removed because
    // the exact matches below, on headings and on the ends of lines, would fail with them.
    const QStringList lines = QString::fromLatin1(file.readAll())
                                      .remove(QLatin1Char('\r'))
                                      .split(QLatin1Char('\n'));
    QRegExp count(QStringLiteral("^([MN])= (\\d+)$"));
    // The size is tested first, since at(0) and at(1) need both lines to exist. The comma
    // expression stores the error and returns the model in one statement.
    if (lines.size() < 2 || !count.exactMatch(lines.at(0)) || count.cap(1) != QLatin1String("M"))
        return model.error = QStringLiteral("M line"), model;
    model.m = count.cap(2).toInt();
    if (!count.exactMatch(lines.at(1)) || count.cap(1) != QLatin1String("N"))
        return model.error = QStringLiteral("N line"), model;
    model.n = count.cap(2).toInt();
    QRegExp state(QStringLiteral("^(\\d+)[ \\t]+(.+)$"));
    int line = 2;
    // States must be numbered 1 to n without a gap, so that a state's place in the list is also
    // its row in the tables. value() gives an empty string behind the last line, so a file that is
    // cut short ends in an error here.
    for (int i = 1; i <= model.n; ++i, ++line) {
        if (!state.exactMatch(lines.value(line)) || state.cap(1).toInt() != i)
            return model.error = QStringLiteral("state line %1").arg(i), model;
        model.states.append(state.cap(2));
    }
    // Reads one table: its heading line, then rows * columns numbers. It shares line with the code
    // around it, so each call starts where the one before stopped, and the calls must follow the
    // order of the file.
    const auto table = [&](const QString &heading, int rows, int columns) {
        QVector<QVector<double>> result;
        if (lines.value(line++) != heading) {
            model.error = heading;
            return result;
        }
        const QVector<double> numbers = extractionDataNumbers(lines, line, rows * columns);
        // Too many numbers are as wrong as too few. For 7 states and 23 symbols, table B must have
        // exactly 161.
        if (numbers.size() != rows * columns) {
            model.error = heading + QStringLiteral(" numbers");
            return result;
        }
        // Cuts the flat list into rows. With 7 columns, row 2 is the 7 numbers from index 14 on.
        for (int row = 0; row < rows; ++row)
            result.append(numbers.mid(row * columns, columns));
        return result;
    };
    model.a = table(QStringLiteral("A:"), model.n, model.n);
    // After a failed table, line no longer points at the next heading, so the rest is not tried
    // and the first error is the one reported.
    if (model.error.isEmpty())
        model.b = table(QStringLiteral("B:"), model.n, model.m);
    if (model.error.isEmpty()) {
        // pi is read as a table of a single row. The result is empty on failure, so first() needs
        // the test before it.
        const QVector<QVector<double>> pi = table(QStringLiteral("pi:"), 1, model.n);
        if (!pi.isEmpty())
            model.pi = pi.first();
    }
    return model;
}

// A file that cannot be read gives an empty array, which equals no SHA-256 value, so a missing
// file shows up as a mismatch. toHex() writes lower-case digits, and the manifest has to do the
// same.
static QByteArray extractionDataSha256(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    return QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256).toHex();
}

// The committed file of a manifest entry: the models as the program's
// resources, the benchmark's sample in its folder, the rest from the source
// tree's resource folder.
static QString extractionDataPath(const QString &entry)
{
    if (entry.startsWith(QLatin1String("schemas/")))
        return QLatin1String(":/") + entry;
    // For example, "bench/reference-sample.tsv" is looked up directly below the root, and
    // "journals.csv" below its "resources" folder.
    const QString root = qEnvironmentVariable("CORVANTA_SOURCE_DIR");
    if (entry.startsWith(QLatin1String("bench/")))
        return root + QLatin1Char('/') + entry;
    return root + QLatin1String("/resources/") + entry;
}

static QJsonObject extractionDataManifest()
{
    const QString database = extractionDataPath(QStringLiteral("journals.sqlite"));
    // The manifest lies beside the real database file. canonicalFilePath() resolves symbolic
    // links, so if the database in the source tree is a link, the manifest is looked for in the
    // folder the link leads to.
    QFile file(QFileInfo(QFileInfo(database).canonicalFilePath())
                       .dir()
                       .filePath(QStringLiteral("extraction-data-manifest.json")));
    if (!file.open(QIODevice::ReadOnly))
        return QJsonObject();
    return QJsonDocument::fromJson(file.readAll()).object();
}

// The slots fall into groups: word lists, journal data, reference models, classifiers, and last
// the manifest that ties the files together.
class ExtractionDataTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // Resources in a static library are not registered by themselves, because the linker may
        // leave their initialiser out. Without this call the ":/schemas/" paths might not open. If
        // initTestCase() fails, QtTest skips the other test slots.
        Q_INIT_RESOURCE(OldMetadataExtraction);
        QVERIFY2(qEnvironmentVariableIsSet("CORVANTA_SOURCE_DIR"),
                 "run through CTest, which names the source tree");
    }

    void wordLists_data()
    {
        QTest::addColumn<QString>("name");
        // One row per file, so that a failure names the list concerned and the other lists are
        // still checked.
        for (const char *name :
             {"van-names.txt", "first-names.txt", "surnames.txt", "chinese-surnames.txt",
              "country-names.txt", "person-titles.txt", "person-titles-after.txt", "months.txt",
              "hint-email.txt", "hint-institution.txt", "hint-keywords.txt", "hint-publication.txt",
              "british-english.txt"})
            QTest::newRow(name) << QString::fromLatin1(name);
    }

    // The classifier matches each entry against one token's text: an entry
    // with a carriage return or a blank would never match.
    void wordLists()
    {
        QFETCH(QString, name);
        QFile file(extractionDataPath(QLatin1String("word-lists/") + name));
        QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(name));
        const QByteArray bytes = file.readAll();
        // The state counts invalid bytes. Without it the codec would silently put replacement
        // characters in their place.
        QTextCodec::ConverterState state;
        const QString text = QTextCodec::codecForName("UTF-8")->toUnicode(bytes.constData(),
                                                                          bytes.size(), &state);
        QCOMPARE(state.invalidChars, 0);
        QVERIFY(!bytes.contains('\r'));
        QVERIFY(text.endsWith(QLatin1Char('\n')));
        // The last line feed is cut before splitting: "a\nb\n" gives two entries and no empty
        // third. Any empty entry found below is then a blank line inside the file.
        const QStringList entries = text.left(text.size() - 1).split(QLatin1Char('\n'));
        QVERIFY(!entries.isEmpty());
        for (const QString &entry : entries) {
            QVERIFY2(!entry.isEmpty(), qPrintable(name));
            // The lists may hold no comment lines: every line counts as an entry.
            QVERIFY2(!entry.startsWith(QLatin1Char('#')), qPrintable(entry));
            QVERIFY2(!entry.contains(QRegExp(QStringLiteral("\\s"))), qPrintable(entry));
        }
    }

    void journalsDatabase()
    {
        JournalKnowledgeBase knowledgeBase;
        QVERIFY(knowledgeBase.init(extractionDataPath(QStringLiteral("journals.sqlite")),
                                   extractionDataPath(QStringLiteral("journals.csv"))));
        // The getters return references, so the loop can walk over their addresses and copy none
        // of the lists.
        for (const QVector<QString> *list :
             {&knowledgeBase.GetAbstractNames(), &knowledgeBase.GetAuthorSkipWords(),
              &knowledgeBase.GetCountriesNames(), &knowledgeBase.GetInstitutesNames(),
              &knowledgeBase.GetIssueNames(), &knowledgeBase.GetKeywordNames(),
              &knowledgeBase.GetPageNames(), &knowledgeBase.GetReferencesNames(),
              &knowledgeBase.GetVolumeNames()})
            QVERIFY(!list->isEmpty());
        QVERIFY(knowledgeBase.GetVolumeNames().contains(QStringLiteral("Vol")));

        // The journal, author and city tables answer field queries.
        for (const char *field :
             {"JournalName", "Discipline", "Subdiscipline", "ImpactFactor", "author", "City"}) {
            OldClient::IKnowledgeBase::Request request {QString::fromLatin1(field)};
            OldClient::IKnowledgeBase::Condition condition;
            // With a limit of 5, exactly five results show both that the field has at least that
            // many values and that the limit is kept.
            condition.m_limit = 5;
            const auto response = knowledgeBase.GetKnowledge(request, condition);
            QCOMPARE(response.m_status, int(OldClient::IKnowledgeBase::Response::Success));
            QCOMPARE(response.m_results.size(), 5);
        }

        // The journals are loaded by a separate call after init(), and the pointer from
        // GetJournalsInfo() is used only after that has succeeded.
        QVERIFY(knowledgeBase.LoadJournalsInfo());
        const QVector<JournalInfo> &journals = *knowledgeBase.GetJournalsInfo();
        QVERIFY(journals.size() > 1000);
        // Finds the first journal that has both an abbreviation and a discipline. Which discipline
        // it is does not matter, whatever the variable's name suggests; cend() would mean that no
        // record has both filled in.
        const auto biology
                = std::find_if(journals.cbegin(), journals.cend(), [](const JournalInfo &journal) {
                      return !journal.GetAbbreviations().isEmpty()
                              && !journal.GetDiscipline().isEmpty();
                  });
        QVERIFY(biology != journals.cend());
    }

    // Journals real papers print that no citation style names.
    void journalsNoStyleNames_data()
    {
        QTest::addColumn<QString>("journal");

        QTest::newRow("a statistics journal") << "Journal of Statistical Software";
        QTest::newRow("a mathematics journal") << "Annals of Mathematics";
    }

    void journalsNoStyleNames()
    {
        QFETCH(QString, journal);
        JournalKnowledgeBase knowledgeBase;
        QVERIFY(knowledgeBase.init(extractionDataPath(QStringLiteral("journals.sqlite")),
                                   extractionDataPath(QStringLiteral("journals.csv"))));
        QVERIFY(knowledgeBase.LoadJournalsInfo());
        const QVector<JournalInfo> &journals = *knowledgeBase.GetJournalsInfo();
        // The name must be equal in full, including its letter case; an abbreviation or a part of
        // the name does not count.
        QVERIFY(std::any_of(journals.cbegin(), journals.cend(),
                            [&](const JournalInfo &info) { return info.GetName() == journal; }));
    }

    void referenceModels_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("m");
        QTest::addColumn<QStringList>("states");

        // The column m is the number of symbols: 23 for this model and 22 for the ones below. The
        // states are listed in the order of their numbers in the file, from 7 here to 15 for
        // conference proceedings.
        QTest::newRow("JournalArticle")
                << "JournalArticle" << 23
                << QStringList {"author", "issue", "journal", "pages", "title", "volume", "year"};
        QTest::newRow("Book") << "Book" << 22
                              << QStringList {"address", "author", "date",  "editor",
                                              "month",   "note",   "pages", "publisher",
                                              "title",   "volume", "year"};
        QTest::newRow("BookSection")
                << "BookSection" << 22
                << QStringList {"address",     "author", "booktitle", "date",  "editor",
                                "institution", "month",  "note",      "pages", "publisher",
                                "title",       "volume", "year"};
        QTest::newRow("ConferenceProceeding")
                << "ConferenceProceeding" << 22
                << QStringList {"address",     "author", "booktitle", "date",   "editor",
                                "institution", "month",  "note",      "pages",  "publisher",
                                "tech",        "title",  "type",      "volume", "year"};
        QTest::newRow("WorkingPaper")
                << "WorkingPaper" << 22
                << QStringList {"address", "author", "booktitle", "date",   "institution", "month",
                                "note",    "pages",  "title",     "volume", "year"};
        QTest::newRow("Tech") << "Tech" << 22
                              << QStringList {"address",   "author",      "booktitle", "date",
                                              "editor",    "institution", "month",     "note",
                                              "publisher", "tech",        "title",     "type",
                                              "year"};
        QTest::newRow("Other") << "Other" << 22
                               << QStringList {"address", "author", "booktitle", "date",
                                               "editor",  "note",   "pages",     "publisher",
                                               "title",   "volume", "year"};
    }

    void referenceModels()
    {
        QFETCH(QString, name);
        QFETCH(int, m);
        QFETCH(QStringList, states);

        const QString path = QStringLiteral(":/schemas/%1.sch").arg(name);
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        // This looks at the raw bytes, because extractionDataReadModel() removes carriage returns
        // and would accept the file without them.
        QVERIFY(file.readAll().contains("\r\n"));
        const ExtractionDataModel model = extractionDataReadModel(path);
        QVERIFY2(model.error.isEmpty(), qPrintable(model.error));
        QCOMPARE(model.m, m);
        QCOMPARE(model.n, states.size());
        QCOMPARE(model.states, states);
        // The values of pi are probabilities, one for each state the model may start in.
        for (const double value : model.pi)
            QVERIFY(value >= 0.0 && value <= 1.0);
    }

    void journalArticleModelKeepsThePublishedRows()
    {
        const ExtractionDataModel model
                = extractionDataReadModel(QStringLiteral(":/schemas/JournalArticle.sch"));
        QVERIFY2(model.error.isEmpty(), qPrintable(model.error));
        // All the weight lies on state 0, so a reference starts with its author.
        QCOMPARE(model.pi, (QVector<double> {1, 0, 0, 0, 0, 0, 0}));
        // Row and column follow the order of the states. In the first row, author stays author
        // with 0.940452, goes on to title (column 4) with 0.027478 and to year (column 6) with
        // 0.032070, which adds up to 1. The comparison is exact, which works because the file's
        // decimals and these literals convert to the same doubles.
        const QVector<QVector<double>> a {{0.940452, 0, 0, 0, 0.027478, 0, 0.032070},
                                          {0, 0.761469, 0, 0.208421, 0, 0, 0.030110},
                                          {0, 0, 0.802507, 0.004810, 0, 0.145915, 0.046768},
                                          {0, 0, 0, 0.983569, 0, 0, 0.016431},
                                          {0, 0, 0.069283, 0, 0.930717, 0, 0},
                                          {0, 0.232146, 0, 0.148971, 0, 0.582629, 0.036253},
                                          {0, 0, 0, 0.045345, 0.152317, 0.062670, 0.739668}};
        QCOMPARE(model.a, a);

        // Rows by state (author 0, pages 3, year 6), symbols from 1.
        const QVector<QPair<int, QMap<int, double>>> rows {{0,
                                                            {{1, 0.016667},
                                                             {2, 0.071359},
                                                             {3, 0.169273},
                                                             {6, 0.264375},
                                                             {7, 0.026725},
                                                             {12, 0.238688},
                                                             {13, 0.196845},
                                                             {14, 0.011305},
                                                             {15, 0.004576},
                                                             {21, 0.000187}}},
                                                           {3,
                                                            {{2, 0.192123},
                                                             {8, 0.003682},
                                                             {9, 0.338466},
                                                             {11, 0.163818},
                                                             {12, 0.178397},
                                                             {13, 0.013725},
                                                             {15, 0.109787}}},
                                                           {6,
                                                            {{2, 0.276601},
                                                             {8, 0.276269},
                                                             {9, 0.000332},
                                                             {12, 0.148967},
                                                             {13, 0.063792},
                                                             {14, 0.021281},
                                                             {16, 0.106379},
                                                             {17, 0.106379}}}};
        // The maps hold only the symbols that are not zero, and value() supplies 0.0 for the rest,
        // so a surplus number in the file fails as well. Symbols count from 1 and columns from 0:
        // symbol 9 of the pages row is column 8, with 0.338466. QCOMPARE is relative for doubles,
        // so against 0.0 only zero itself passes.
        for (const auto &row : rows) {
            for (int symbol = 1; symbol <= 23; ++symbol)
                QCOMPARE(model.b.at(row.first).at(symbol - 1), row.second.value(symbol, 0.0));
        }
        // The rows above cover three of the seven states. This loop checks all seven, for the
        // symbols that no state produces and for the one that a single state does.
        for (int state = 0; state < 7; ++state) {
            for (const int symbol : {5, 10, 18, 19, 20, 23})
                QCOMPARE(model.b.at(state).at(symbol - 1), 0.0);
            // Symbol 22 only from the title.
            QCOMPARE(model.b.at(state).at(21) > 0.0, state == 4);
        }
    }

    void classifierModels_data()
    {
        // The number of features is the length of the vector a model takes, and so also the
        // highest index its scaling file may name.
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("features");
        QTest::newRow("independent lines") << "line-classifier" << 40;
        QTest::newRow("with context") << "context-classifier" << 48;
    }

    void classifierModels()
    {
        QFETCH(QString, name);
        QFETCH(int, features);

        const QString base = extractionDataPath(QLatin1String("generated-svm-models/") + name);
        const LibSvmClassifier classifier(base + QLatin1String(".model"),
                                          base + QLatin1String(".range"));
        QVERIFY(classifier.isValid());
        // The vector holds only zeros. The call shows that the model works with a vector of this
        // length and answers with a known label; which label it is stays open.
        QVERIFY(QVector<int>({-1, 1, 2}).contains(classifier.classify(QVector<double>(features))));

        // The scaling names only features of the model's vector.
        QFile range(base + QLatin1String(".range"));
        QVERIFY(range.open(QIODevice::ReadOnly | QIODevice::Text));
        const QStringList lines
                = QString::fromLatin1(range.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        QCOMPARE(lines.value(0), QStringLiteral("x"));
        // In the LIBSVM range format "x" is followed by a line with the target bounds and then by
        // one line per feature, starting with its index. More than two lines means at least one
        // feature is scaled.
        QVERIFY(lines.size() > 2);
        for (const QString &line : lines.mid(2)) {
            // Feature indices count from 1. toInt() gives 0 for text that is no number, so the
            // lower bound catches a malformed line too.
            const int index = line.section(QLatin1Char(' '), 0, 0).toInt();
            QVERIFY2(index >= 1 && index <= features, qPrintable(line));
        }

        QFile model(base + QLatin1String(".model"));
        QVERIFY(model.open(QIODevice::ReadOnly | QIODevice::Text));
        QStringList labels;
        // The labels are in the header of the model file, so reading stops there and skips the
        // support vectors. For "label 1 2 -1", mid(6) leaves "1 2 -1".
        while (!model.atEnd()) {
            const QString line = QString::fromLatin1(model.readLine()).trimmed();
            if (line.startsWith(QLatin1String("label "))) {
                labels = line.mid(6).split(QLatin1Char(' '));
                break;
            }
        }
        // The order of the labels in the file does not matter here. As strings they sort with "-1"
        // first, since "-" comes before the digits.
        labels.sort();
        QCOMPARE(labels, (QStringList {"-1", "1", "2"}));
    }

    void manifestMatchesTheCommittedFiles()
    {
        const QJsonObject manifest = extractionDataManifest();
        QVERIFY(!manifest.isEmpty());
        const QJsonObject hashes = manifest.value(QStringLiteral("sha256")).toObject();
        // Two journal files, thirteen word lists, seven reference models, the
        // two classifiers' model and range files, and the benchmark's samples
        // of pages and of references.
        const QDir sample(extractionDataPath(QStringLiteral("bench/extraction-sample")));
        // Only plain files directly in the folder count. The number is taken from the disk, so a
        // page sample added without a manifest entry makes the size check below fail.
        const int sampleFiles = sample.entryList(QDir::Files).size();
        QVERIFY(sampleFiles > 1);
        // 2 journal files, 13 word lists, 7 reference models and 4 classifier files make 26; the
        // page samples and the one file of references come on top.
        QCOMPARE(hashes.size(), 26 + sampleFiles + 1);
        QVERIFY(hashes.contains(QStringLiteral("bench/reference-sample.tsv")));
        // Goes by the manifest's entries, so each file it lists must exist and have the recorded
        // hash. Changing a data file means updating its entry as well.
        for (auto it = hashes.begin(); it != hashes.end(); ++it) {
            QCOMPARE(extractionDataSha256(extractionDataPath(it.key())),
                     it.value().toString().toLatin1());
        }
        QVERIFY(!manifest.value(QStringLiteral("packages")).toObject().isEmpty());
        QVERIFY(!manifest.value(QStringLiteral("seeds")).toObject().isEmpty());
    }

    // The classifiers learn from pages of real papers: the manifest must say
    // which packages gave them, at which version and under which licence.
    void manifestNamesTheTrainingPagesPackages()
    {
        const QJsonObject manifest = extractionDataManifest();
        const QJsonObject sets = manifest.value(QStringLiteral("trainingPages")).toObject();
        const QJsonObject licences = manifest.value(QStringLiteral("licences")).toObject();
        QVERIFY(!sets.isEmpty());
        int pages = 0;
        for (auto set = sets.begin(); set != sets.end(); ++set) {
            // A missing key reads as 0 pages or as an empty list, and the checks below reject
            // both.
            const int setPages = set.value().toObject().value(QStringLiteral("pages")).toInt();
            const QJsonArray packages
                    = set.value().toObject().value(QStringLiteral("packages")).toArray();
            QVERIFY2(setPages > 0, qPrintable(set.key()));
            QVERIFY2(!packages.isEmpty(), qPrintable(set.key()));
            pages += setPages;
            for (const QJsonValue &value : packages) {
                const QJsonObject package = value.toObject();
                const QString name = package.value(QStringLiteral("package")).toString();
                const QString where = set.key() + QLatin1Char(' ') + name;
                QVERIFY2(!name.isEmpty(), qPrintable(where));
                QVERIFY2(!package.value(QStringLiteral("version")).toString().isEmpty(),
                         qPrintable(where));
                const QString licence = package.value(QStringLiteral("licence")).toString();
                QVERIFY2(!licence.isEmpty(), qPrintable(where));
                const int packagePages = package.value(QStringLiteral("pages")).toInt();
                // A package cannot give more pages than its whole set. Only this bound is checked,
                // not whether the packages add up to the set's total.
                QVERIFY2(packagePages > 0 && packagePages <= setPages, qPrintable(where));
                const QString licenceKey
                        = QStringLiteral("generated-svm-models (training pages from %1)").arg(name);
                // The licence is recorded twice, here and in the general list under a key built
                // from the package name, and both must agree. A missing key reads as an empty
                // string, so without the check for an empty licence above, two missing entries
                // would count as equal.
                QCOMPARE(licences.value(licenceKey).toString(), licence);
            }
        }
        // Every real-layout page the classifiers took belongs to a set listed.
        const QJsonObject counts = manifest.value(QStringLiteral("counts")).toObject();
        // The sets' own totals must add up to the number of pages recorded for training, so a set
        // left out of the list shows up as a difference.
        QCOMPARE(pages, counts.value(QStringLiteral("classifiers/real-layout-pages")).toInt());
    }
};

// The class is declared in a .cpp file, so its moc output has to be included below; without it the
// code that Q_OBJECT declares would have no definition.
CORVANTA_TEST_CLASS(ExtractionDataTest)

#include "tst_ExtractionData.moc"
