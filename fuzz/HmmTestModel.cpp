/*
 * Produces the text of a seven-state, 23-symbol hidden Markov model and places model files in Qt's
 * resource system for as long as an object lives. The text is assembled in a fixed order: sizes,
 * state names, transitions, emissions, start probabilities. HmmModelResource writes its files to a
 * temporary folder, compiles them with rcc and registers the result, keeping the first error
 * instead of throwing. ShippedModelsHidden does the reverse for the built-in set, removing it on
 * construction and restoring it on destruction.
 */
#include "HmmTestModel.h"

#include <QFile>
#include <QProcess>
#include <QResource>
#include <QVector>

namespace {

QByteArray hmmTestRow(const QVector<double> &values, const QByteArray &lineEnd)
{
    QByteArray row;
    for (double value : values)
        row += QByteArray::number(value, 'f', 6) + ' ';
    return row + lineEnd;
}

// One emission row of 23 symbols from (symbol, probability) pairs.
QVector<double> hmmTestEmissions(std::initializer_list<std::pair<int, double>> cells)
{
    // Symbols not listed keep probability 0. Symbols count from 1 and the vector from 0, so {1,
    // 0.016667} fills row[0]; a symbol has to lie in 1 to 23 to stay inside the row.
    QVector<double> row(23, 0.0);
    for (const auto &cell : cells)
        row[cell.first - 1] = cell.second;
    return row;
}

} // namespace

QByteArray hmmJournalArticleModelText(const QByteArray &lineEnd)
{
    QByteArray text = "M= 23" + lineEnd + "N= 7" + lineEnd;
    const char *states[] = {"author", "issue", "journal", "pages", "title", "volume", "year"};
    // The order of these names fixes the state numbers, and the rows and columns of A, the rows of
    // B and the entries of pi all follow it. Moving one name means moving its numbers in all
    // three.
    for (int i = 0; i < 7; ++i)
        text += QByteArray::number(i + 1) + '\t' + states[i] + lineEnd;
    text += "A:" + lineEnd;
    // Row is the state left, column the state entered: the first row keeps author with 0.940452,
    // goes to title with 0.027478 and to year with 0.032070. Each row adds up to 1 within
    // rounding, which an edit has to preserve.
    const QVector<QVector<double>> a {{0.940452, 0, 0, 0, 0.027478, 0, 0.032070},
                                      {0, 0.761469, 0, 0.208421, 0, 0, 0.030110},
                                      {0, 0, 0.802507, 0.004810, 0, 0.145915, 0.046768},
                                      {0, 0, 0, 0.983569, 0, 0, 0.016431},
                                      {0, 0, 0.069283, 0, 0.930717, 0, 0},
                                      {0, 0.232146, 0, 0.148971, 0, 0.582629, 0.036253},
                                      {0, 0, 0, 0.045345, 0.152317, 0.062670, 0.739668}};
    for (const QVector<double> &row : a)
        text += hmmTestRow(row, lineEnd);
    text += "B:" + lineEnd;
    // One row per state, each again adding up to 1 within rounding; for issue, 0.6 + 0.05 + 0.05 +
    // 0.15 + 0.15 = 1.
    const QVector<QVector<double>> b {
            // author
            hmmTestEmissions({{1, 0.016667},
                              {2, 0.071359},
                              {3, 0.169273},
                              {6, 0.264375},
                              {7, 0.026725},
                              {12, 0.238688},
                              {13, 0.196845},
                              {14, 0.011305},
                              {15, 0.004576},
                              {21, 0.000187}}),
            // issue
            hmmTestEmissions({{9, 0.6}, {12, 0.05}, {13, 0.05}, {16, 0.15}, {17, 0.15}}),
            // journal
            hmmTestEmissions({{1, 0.05},
                              {2, 0.1},
                              {3, 0.35},
                              {6, 0.15},
                              {7, 0.05},
                              {12, 0.15},
                              {13, 0.05},
                              {21, 0.1}}),
            // pages
            hmmTestEmissions({{2, 0.192123},
                              {8, 0.003682},
                              {9, 0.338466},
                              {11, 0.163818},
                              {12, 0.178397},
                              {13, 0.013725},
                              {15, 0.109787}}),
            // title
            hmmTestEmissions({{1, 0.03},
                              {2, 0.4},
                              {3, 0.2},
                              {4, 0.05},
                              {6, 0.05},
                              {9, 0.03},
                              {11, 0.05},
                              {12, 0.05},
                              {13, 0.05},
                              {15, 0.05},
                              {21, 0.02},
                              {22, 0.02}}),
            // volume
            hmmTestEmissions({{2, 0.05}, {3, 0.05}, {9, 0.7}, {12, 0.05}, {13, 0.1}, {15, 0.05}}),
            // year
            hmmTestEmissions({{2, 0.276601},
                              {8, 0.276269},
                              {9, 0.000332},
                              {12, 0.148967},
                              {13, 0.063792},
                              {14, 0.021281},
                              {16, 0.106379},
                              {17, 0.106379}})};
    for (const QVector<double> &row : b)
        text += hmmTestRow(row, lineEnd);
    text += "pi:" + lineEnd;
    // All the starting weight is on the first state, so a state path with nonzero probability
    // begins in author.
    text += hmmTestRow({1, 0, 0, 0, 0, 0, 0}, lineEnd);
    return text;
}

HmmModelResource::HmmModelResource(const QByteArray &modelText)
    : HmmModelResource(
            QMap<QString, QByteArray> {{QStringLiteral("JournalArticle.sch"), modelText}})
{ }

HmmModelResource::HmmModelResource(const QMap<QString, QByteArray> &files)
{
    QByteArray list = "<RCC><qresource prefix=\"/schemas\">";
    for (auto it = files.cbegin(); it != files.cend(); ++it) {
        // The file object goes out of scope at the end of each pass, which closes it and puts its
        // bytes on disk before rcc reads them. The name is relative to the folder that also holds
        // model.qrc, which is where rcc looks it up.
        QFile file(m_dir.filePath(it.key()));
        if (!file.open(QIODevice::WriteOnly) || file.write(it.value()) != it.value().size()) {
            m_error = QStringLiteral("cannot write ") + file.fileName();
            return;
        }
        list += "<file>" + it.key().toUtf8() + "</file>";
    }
    QFile collection(m_dir.filePath(QStringLiteral("model.qrc")));
    if (!collection.open(QIODevice::WriteOnly)
        || collection.write(list + "</qresource></RCC>\n") < 0) {
        m_error = QStringLiteral("cannot write the resource list");
        return;
    }
    // This object stays in scope while rcc runs, so it has to be closed by hand for the list to be
    // complete on disk.
    collection.close();

    m_rccPath = m_dir.filePath(QStringLiteral("model.rcc"));
    QProcess rcc;
    // Merging the channels lets readAll() below put rcc's error output into the message.
    rcc.setProcessChannelMode(QProcess::MergedChannels);
    rcc.start(QStringLiteral(CORVANTA_RCC_EXECUTABLE),
              {QStringLiteral("-binary"), collection.fileName(), QStringLiteral("-o"), m_rccPath});
    // A false return covers both a program that could not start and one still running after 60
    // seconds; the other two tests catch a crash and a nonzero exit code.
    if (!rcc.waitForFinished(60000) || rcc.exitStatus() != QProcess::NormalExit
        || rcc.exitCode() != 0) {
        m_error = QStringLiteral("rcc failed: ") + QString::fromLocal8Bit(rcc.readAll());
        return;
    }
    m_registered = QResource::registerResource(m_rccPath);
    if (!m_registered)
        m_error = QStringLiteral("cannot register ") + m_rccPath;
}

HmmModelResource::~HmmModelResource()
{
    // Unregisters only what the constructor managed to register. This body runs before m_dir is
    // destroyed, so model.rcc is still there at this point.
    if (m_registered)
        QResource::unregisterResource(m_rccPath);
}

ShippedModelsHidden::ShippedModelsHidden()
{
    // The macro declares a global function, so it has to be used from code outside any namespace.
    Q_CLEANUP_RESOURCE(OldMetadataExtraction);
}

ShippedModelsHidden::~ShippedModelsHidden()
{
    Q_INIT_RESOURCE(OldMetadataExtraction);
}
