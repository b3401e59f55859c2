/*
 * Tests HiddenMarkovModel from reading its text file to labelling the tokens of a reference. Model
 * texts are written into a temporary folder and read back, with damaged variants that must be
 * refused. Probabilities are compared with a plain forward calculation kept here as a yardstick,
 * and the labelling is checked on a tiny two-state model, where ties can be worked out by hand,
 * and on the journal article model. States and symbols are numbered from 1 throughout, and a
 * labelling comes back as a map from state name to the joined text of its tokens.
 */
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <cmath>

#include "common/TestRegistry.h"
#include "old-metadata-extraction/Exception.h"
#include "old-metadata-extraction/HiddenMarkovModel.h"
#include "old-metadata-extraction/HmmReferenceParser.h"

#include "HmmTestModel.h"

using HmmTokens = QVector<Hmm::Token>;

class HiddenMarkovModelTest : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;

    // Returns the full path, or an empty string if the file could not be written, which the caller
    // can test for. A second call with the same name replaces the earlier content, so the rows of
    // a table can share one file name.
    QString writeModel(const QString &name, const QByteArray &text)
    {
        const QString path = m_dir.filePath(name);
        QFile file(path);
        // The file is opened without the Text flag, so line ends reach the disk just as the test
        // gives them; the CR LF and LF rows depend on that.
        if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size())
            return QString();
        // The file is closed when the function returns, so its content is on disk before a model
        // opens the path.
        return path;
    }

    static HmmTokens tokensOf(const QVector<int> &codes)
    {
        HmmTokens tokens;
        // The size is read before the token is appended, so the texts count from 1: codes 3, 3, 2
        // give "t1 ", "t2 " and "t3 ". The trailing blank keeps them apart when a field joins
        // several tokens.
        for (int code : codes)
            tokens.append({code, QStringLiteral("t%1 ").arg(tokens.size() + 1)});
        return tokens;
    }

    // Two states "a" and "b"; every transition and start 0.5. Symbol 1 is
    // emitted by both alike, symbol 2 only by b, symbol 3 only by a.
    static void twoStateModel(HiddenMarkovModel &model)
    {
        // Two states and three symbols. B(1, 2) and B(2, 3) are not set below, and the tests need
        // them to be 0, so that symbols 2 and 3 each force one state.
        model.Init(2, 3);
        model.SetObject(QStringLiteral("a"), 1);
        model.SetObject(QStringLiteral("b"), 2);
        for (int i = 1; i <= 2; ++i) {
            model.SetPi(i, 0.5);
            for (int j = 1; j <= 2; ++j)
                model.SetA(i, j, 0.5);
            model.SetB(i, 1, 0.5);
        }
        model.SetB(2, 2, 0.5);
        model.SetB(1, 3, 0.5);
    }

    // The forward probability with plain products, as a yardstick.
    static double plainForward(const HiddenMarkovModel &model, const HmmTokens &tokens)
    {
        const int n = model.GetN();
        // One element more than there are states, because index 0 is unused. The vector starts out
        // as zeros, which the sums below rely on. The token list must not be empty, as its first
        // token starts the calculation.
        QVector<double> alpha(n + 1);
        for (int i = 1; i <= n; ++i)
            alpha[i] = model.GetPi(i) * model.GetB(i, tokens.first().code);
        for (int t = 1; t < tokens.size(); ++t) {
            // A separate vector is needed because each new value sums over all the old ones. With
            // the two-state model and codes 1, 2 the start values are 0.25 and 0.25; then b gets
            // (0.125 + 0.125) * 0.5 = 0.125 and a gets 0, so the result is 0.125.
            QVector<double> next(n + 1);
            for (int j = 1; j <= n; ++j) {
                for (int i = 1; i <= n; ++i)
                    next[j] += alpha[i] * model.GetA(i, j);
                next[j] *= model.GetB(j, tokens.at(t).code);
            }
            alpha = next;
        }
        double sum = 0.0;
        for (int i = 1; i <= n; ++i)
            sum += alpha[i];
        return sum;
    }

private slots:
    void readsModelFiles_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<bool>("valid");

        const QByteArray crlf = hmmJournalArticleModelText("\r\n");
        const QByteArray lf = hmmJournalArticleModelText("\n");
        QTest::newRow("CR LF") << crlf << true;
        QTest::newRow("LF") << lf << true;
        // The replacement edits a byte array in place, so it works on a copy and lf stays intact
        // for the rows that follow. The blank after the equals sign is part of the format.
        QTest::newRow("no blank after the equals sign")
                << QByteArray(lf).replace("M= 23", "M=23") << false;
        QTest::newRow("blank before the letter")
                << QByteArray(lf).replace("M= 23", " M= 23") << false;
        QTest::newRow("N line without blank") << QByteArray(lf).replace("N= 7", "N=7") << false;

        // Every A number on a line of its own, then all on one line.
        const int a = lf.indexOf("A:\n") + 3;
        // The A numbers are the bytes from a, just behind the "A:" line, up to b, where the "B:"
        // line begins.
        const int b = lf.indexOf("B:\n");
        QByteArray numbers = lf.mid(a, b - a);
        QByteArray spread = lf;
        // simplified() turns each run of white space into one blank and drops it at both ends. The
        // line end is added again, or "B:" would no longer begin a line.
        spread.replace(a, b - a, numbers.simplified().replace(' ', '\n') + '\n');
        QTest::newRow("A numbers one per line") << spread << true;
        QByteArray oneLine = lf;
        oneLine.replace(a, b - a, numbers.simplified() + '\n');
        QTest::newRow("A numbers on one line") << oneLine << true;
        // Line breaks between the A numbers do not matter, but the "B:" line must follow directly
        // after them.
        QTest::newRow("empty line before B")
                << QByteArray(lf).replace("\nB:\n", "\n\nB:\n") << false;
        QTest::newRow("six state lines for seven states")
                << QByteArray(lf).replace("7\tyear\n", "") << false;
        QTest::newRow("missing pi line") << QByteArray(lf).replace("pi:", "p:") << false;
        // Everything before the last "pi:" is kept and three numbers follow where seven states
        // need seven.
        QTest::newRow("too few pi numbers") << lf.left(lf.lastIndexOf("pi:")) + "pi:\n1 0 0\n"
                                            << false;
        QTest::newRow("empty file") << QByteArray() << false;
    }

    void readsModelFiles()
    {
        QFETCH(QByteArray, text);
        QFETCH(bool, valid);
        const QString path = writeModel(QStringLiteral("model.sch"), text);
        QVERIFY(!path.isEmpty());

        HiddenMarkovModel model;
        QCOMPARE(model.Read(path), valid);
        // A refused file must leave a model with no states, not one filled up to the faulty place.
        if (!valid) {
            QCOMPARE(model.GetN(), 0);
            return;
        }
        QCOMPARE(model.GetM(), 23);
        QCOMPARE(model.GetN(), 7);
        QCOMPARE(model.GetObjectsCount(), 7);
        QCOMPARE(model.GetObject(1), QStringLiteral("author"));
        QCOMPARE(model.GetObject(QStringLiteral("year")), 7);
        // The first and last elements of A show that the matrix is read in full and by the right
        // rows; A(3, 6) would differ if rows and columns were swapped.
        QCOMPARE(model.GetA(1, 1), 0.940452);
        QCOMPARE(model.GetA(7, 7), 0.739668);
        QCOMPARE(model.GetA(3, 6), 0.145915);
        QCOMPARE(model.GetB(4, 9), 0.338466);
        QCOMPARE(model.GetB(7, 17), 0.106379);
        QCOMPARE(model.GetPi(1), 1.0);
        QCOMPARE(model.GetPi(2), 0.0);
    }

    void failingFileThrowsAndCopiesKeepNames()
    {
        const QString missing = m_dir.filePath(QStringLiteral("missing.sch"));
        // Reading in the constructor reports failure by an exception, while Read() above returns
        // false. QFAIL returns from the test, so it does not end up in the catch block.
        try {
            HiddenMarkovModel model(QStringLiteral("JournalArticle"), missing);
            QFAIL("no exception for a missing file");
        } catch (const OldClient::Exception &exception) {
            QCOMPARE(exception.GetCode(), 1);
            QCOMPARE(exception.GetText(),
                     QStringLiteral("Invalid HMM input file: '%1'").arg(missing));
        }

        const QString path
                = writeModel(QStringLiteral("JournalArticle.sch"), hmmJournalArticleModelText());
        const HiddenMarkovModel original(QStringLiteral("JournalArticle"), path);
        QCOMPARE(original.GetName(), QStringLiteral("JournalArticle"));
        // Indexes outside 1 to N give 0.0 instead of failing: 0 is below the first state, 8 is
        // above the seventh, and a model without states has no valid index at all.
        QCOMPARE(original.GetA(0, 0), 0.0);
        QCOMPARE(HiddenMarkovModel().GetA(0, 0), 0.0);
        QCOMPARE(original.GetA(8, 1), 0.0);

        // The name belongs to the object and is not copied, but the numbers and the state names
        // are.
        const HiddenMarkovModel copy(original);
        QVERIFY(copy.GetName().isEmpty());
        QCOMPARE(copy.GetN(), 7);
        QCOMPARE(copy.GetObject(5), QStringLiteral("title"));
        QCOMPARE(copy.GetB(1, 6), 0.264375);

        // The target starts with another size and a state name at number 9, to show that
        // assignment drops the old content instead of merging it.
        HiddenMarkovModel target;
        target.Init(2, 2);
        target.SetObject(QStringLiteral("other"), 9);
        target = original;
        QVERIFY(target.GetName().isEmpty());
        QVERIFY(!target.FindObject(9));
        QCOMPARE(target.GetObjectsCount(), 7);
        QCOMPARE(target.GetA(5, 3), 0.069283);

        try {
            HiddenMarkovModel named(QStringLiteral("Book"), path);
            // Assignment leaves the target's own name alone: it stays "Book" here and stayed empty
            // above.
            named = original;
            QCOMPARE(named.GetName(), QStringLiteral("Book"));
        } catch (const OldClient::Exception &) {
            QFAIL("the model file did not read");
        }
    }

    void impossibleSymbolsHaveProbabilityZero_data()
    {
        QTest::addColumn<QVector<int>>("codes");
        QTest::addColumn<bool>("possible");
        // The codes are those of the reference tokenizer: 3, 13, 6, 12, 2, 2, 8 is what a text
        // like "Smith, J. abc abc 1999" consists of.
        QTest::newRow("author title year") << QVector<int> {3, 13, 6, 12, 2, 2, 8} << true;
        QTest::newRow("apostrophe and backquote") << QVector<int> {3, 13, 5, 2} << false;
        QTest::newRow("slash and backslash") << QVector<int> {3, 6, 19} << false;
        // An address in first place meets the start probabilities, one further on meets the
        // transitions, so the last two rows take both ways to zero.
        QTest::newRow("e-mail address first") << QVector<int> {20, 3, 6} << false;
        QTest::newRow("e-mail address later") << QVector<int> {3, 6, 12, 2, 2, 20, 9} << false;
    }

    void impossibleSymbolsHaveProbabilityZero()
    {
        QFETCH(QVector<int>, codes);
        QFETCH(bool, possible);
        const QString path
                = writeModel(QStringLiteral("JournalArticle.sch"), hmmJournalArticleModelText());
        const HiddenMarkovModel model(QStringLiteral("JournalArticle"), path);
        const HmmTokens tokens = tokensOf(codes);
        const double probability = model.GetProbability(tokens);
        QCOMPARE(probability > 0.0, possible);
        // The logarithm of probability 0 is not finite, so both functions must agree on what is
        // possible.
        QCOMPARE(std::isfinite(model.GetLogProbability(tokens)), possible);
        // qFuzzyCompare allows a relative difference, which suits products this small. In the
        // other branch that same rule lets QCOMPARE accept nothing but an exact 0.0.
        if (possible)
            QVERIFY(qFuzzyCompare(probability, plainForward(model, tokens)));
        else
            QCOMPARE(probability, 0.0);
    }

    void tiesGoToTheLowerState_data()
    {
        // An empty text for b means that b must not occur in the result at all. In the last row
        // the codes 3, 3, 2, 3 allow just the path a, a, b, a, so t4 is a second run of a and is
        // dropped.
        QTest::addColumn<QVector<int>>("codes");
        QTest::addColumn<QString>("a");
        QTest::addColumn<QString>("b");
        // One token emitted alike by both: the final tie goes to a.
        QTest::newRow("final state") << QVector<int> {1} << QStringLiteral("t1 ") << QString();
        // b's predecessor ties between a and b and is a.
        QTest::newRow("predecessor")
                << QVector<int> {1, 2} << QStringLiteral("t1 ") << QStringLiteral("t2 ");
        // The path a, b, a keeps a's first run only.
        QTest::newRow("first run only")
                << QVector<int> {3, 3, 2, 3} << QStringLiteral("t1 t2 ") << QStringLiteral("t3 ");
    }

    void tiesGoToTheLowerState()
    {
        QFETCH(QVector<int>, codes);
        QFETCH(QString, a);
        QFETCH(QString, b);
        HiddenMarkovModel model;
        twoStateModel(model);
        const QMap<QString, QString> fields = model.GetDistribution(tokensOf(codes));
        QCOMPARE(fields.value(QStringLiteral("a")), a);
        // value() gives an empty text for a missing key too, so the presence of b is checked
        // separately; a state that labels no token has no entry.
        QCOMPARE(fields.contains(QStringLiteral("b")), !b.isEmpty());
        QCOMPARE(fields.value(QStringLiteral("b")), b);
        QCOMPARE(fields.size(), b.isEmpty() ? 1 : 2);
    }

    void authorTitleAuthorKeepsTheFirstAuthorRun()
    {
        const QString path
                = writeModel(QStringLiteral("JournalArticle.sch"), hmmJournalArticleModelText());
        const HiddenMarkovModel model(QStringLiteral("JournalArticle"), path);
        // Symbol 22 only comes from title; a title here goes on to an author
        // rather than to a journal.
        HiddenMarkovModel looping;
        model.Copy(&looping);
        // Row 5 still adds up to 1 after the change: 0.930717 to author, 0 to journal and 0.069283
        // for staying in title.
        looping.SetA(5, 1, 0.930717);
        looping.SetA(5, 3, 0.0);
        looping.SetA(5, 5, 0.069283);
        const HmmTokens tokens {{3, QStringLiteral("Smith ")},
                                {6, QStringLiteral("J ")},
                                {22, QStringLiteral("Title ")},
                                {6, QStringLiteral("K")}};
        // K is labelled author again after the title. That second run is neither added to "Smith J
        // " nor put into the title, which is why two fields remain.
        const QMap<QString, QString> fields = looping.GetDistribution(tokens);
        QCOMPARE(fields.value(QStringLiteral("author")), QStringLiteral("Smith J "));
        QCOMPARE(fields.value(QStringLiteral("title")), QStringLiteral("Title "));
        QCOMPARE(fields.size(), 2);
    }

    // Several hundred tokens take the plain product below the smallest
    // double; the labelling still follows the model.
    void longReferencesKeepTheirPath()
    {
        const QString path
                = writeModel(QStringLiteral("JournalArticle.sch"), hmmJournalArticleModelText());
        const HiddenMarkovModel model(QStringLiteral("JournalArticle"), path);
        QString reference;
        // "Smith J, " gives three tokens, the surname, the initial and the comma, so 200
        // repetitions make 600 and the tail takes the count above that.
        for (int i = 0; i < 200; ++i)
            reference += QStringLiteral("Smith J, ");
        reference += QStringLiteral("(2001) a study of things. Nature 12: 34-56.");
        const HmmTokens tokens = HmmReferenceParser::GetTokens(reference);
        QVERIFY(tokens.size() > 600);

        // This confirms that the plain product really has become 0 for this text; otherwise the
        // checks below would not show that the model copes with it.
        QVERIFY(plainForward(model, tokens) == 0.0);
        const double logProbability = model.GetLogProbability(tokens);
        QVERIFY(std::isfinite(logProbability));
        QVERIFY(logProbability < -745.0); // below what a double can hold

        const QMap<QString, QString> fields = model.GetDistribution(tokens);
        QVERIFY(fields.value(QStringLiteral("author"))
                        .startsWith(QStringLiteral("Smith J, Smith J")));
        // Tokens keep the blanks that follow them, so the field is trimmed before comparing. The
        // brackets are labelled together with the year.
        QCOMPARE(fields.value(QStringLiteral("year")).trimmed(), QStringLiteral("(2001)"));
    }
};

CORVANTA_TEST_CLASS(HiddenMarkovModelTest)

#include "tst_HiddenMarkovModel.moc"
