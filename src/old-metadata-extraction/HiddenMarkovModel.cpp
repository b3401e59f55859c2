#include "HiddenMarkovModel.h"

#include <QFile>
#include <QRegExp>
#include <QStringList>
#include <QTextStream>

#include <cmath>
#include <limits>

#include "old-metadata-extraction/Exception.h"

namespace {

// Larger counts would only come from a damaged file; they would ask for
// arrays far beyond any model and are refused before anything is sized.
const int HmmMaxDimension = 65535;

// Reads count numbers separated by any white space, from the next line on;
// the rest of the line holding the last one is skipped.
bool readHmmNumbers(const QStringList &lines, int &next, qint64 count, QVector<double> &numbers)
{
    static const QRegExp whiteSpace(QStringLiteral("\\s+"));
    numbers.clear();
    while (numbers.size() < count) {
        if (next >= lines.size())
            return false;
        const QStringList parts = lines.at(next++).split(whiteSpace, Qt::SkipEmptyParts);
        for (const QString &part : parts) {
            if (numbers.size() == count)
                break;
            numbers.append(part.toDouble());
        }
    }
    return true;
}

// The number of the "^X= (\d+)$" line, or -1 when the line is not one.
int readHmmCountLine(const QString &line, const QString &letter)
{
    QRegExp pattern(QStringLiteral("^%1= (\\d+)$").arg(letter));
    if (!pattern.exactMatch(line))
        return -1;
    bool ok = false;
    const int value = pattern.cap(1).toInt(&ok);
    return ok && value <= HmmMaxDimension ? value : -1;
}

} // namespace

HiddenMarkovModel::HiddenMarkovModel() = default;

HiddenMarkovModel::HiddenMarkovModel(const QString &name, const QString &fileName)
    : m_name(name)
{
    if (!Read(fileName))
        throw OldClient::Exception(1, QStringLiteral("Invalid HMM input file: '%1'").arg(fileName));
}

HiddenMarkovModel::HiddenMarkovModel(const HiddenMarkovModel &other)
{
    other.Copy(this);
}

HiddenMarkovModel &HiddenMarkovModel::operator=(const HiddenMarkovModel &other)
{
    if (this != &other)
        other.Copy(this);
    return *this;
}

HiddenMarkovModel::~HiddenMarkovModel()
{
    Free();
}

bool HiddenMarkovModel::Read(const QString &fileName)
{
    Free();
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return false;
    QStringList lines;
    QTextStream stream(&file);
    while (!stream.atEnd()) {
        QString line = stream.readLine();
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        lines.append(line);
    }

    int next = 0;
    if (lines.size() < 2)
        return false;
    const int m = readHmmCountLine(lines.at(next++), QStringLiteral("M"));
    const int n = readHmmCountLine(lines.at(next++), QStringLiteral("N"));
    if (m < 0 || n < 0)
        return false;

    QRegExp stateLine(QStringLiteral("^(\\d+)[ \\t]+(.+)$"));
    for (int i = 0; i < n && next < lines.size(); ++i) {
        // A line that is no state line ends the list and is used up.
        const QString &line = lines.at(next++);
        if (!stateLine.exactMatch(line))
            break;
        SetObject(stateLine.cap(2), stateLine.cap(1).toInt());
    }

    QVector<double> a;
    QVector<double> b;
    QVector<double> pi;
    const bool ok = next < lines.size() && lines.at(next++) == QLatin1String("A:")
            && readHmmNumbers(lines, next, qint64(n) * n, a) && next < lines.size()
            && lines.at(next++) == QLatin1String("B:")
            && readHmmNumbers(lines, next, qint64(n) * m, b) && next < lines.size()
            && lines.at(next++) == QLatin1String("pi:") && readHmmNumbers(lines, next, n, pi);
    if (!ok) {
        Free();
        return false;
    }

    Init(n, m);
    for (int i = 1; i <= n; ++i) {
        for (int j = 1; j <= n; ++j)
            m_A(i, j) = a.at((i - 1) * n + (j - 1));
        for (int k = 1; k <= m; ++k)
            m_B(i, k) = b.at((i - 1) * m + (k - 1));
        m_pi[i] = pi.at(i - 1);
    }
    return true;
}

void HiddenMarkovModel::Copy(HiddenMarkovModel *target) const
{
    if (!target || target == this)
        return;
    target->m_N = m_N;
    target->m_M = m_M;
    target->m_A = m_A;
    target->m_B = m_B;
    target->m_pi = m_pi;
    target->m_objects.reset();
    for (const Hmm::Object *object = m_objects.get(); object; object = object->next.get())
        target->SetObject(object->name, object->number);
}

void HiddenMarkovModel::Init(int n, int m)
{
    m_N = n;
    m_M = m;
    m_A.resize(n + 1, n + 1);
    m_B.resize(n + 1, m + 1);
    m_pi.resize(n + 1);
}

void HiddenMarkovModel::Free()
{
    m_A.clear();
    m_B.clear();
    m_pi.clear();
    m_N = 0;
    m_M = 0;
    // Unlinked one by one so a long chain cannot exhaust the stack.
    while (m_objects)
        m_objects = std::move(m_objects->next);
}

double HiddenMarkovModel::GetA(int i, int j) const
{
    return i >= 0 && i < m_A.rows() && j >= 0 && j < m_A.cols() ? m_A(i, j) : 0.0;
}

double HiddenMarkovModel::GetB(int i, int k) const
{
    return i >= 0 && i < m_B.rows() && k >= 0 && k < m_B.cols() ? m_B(i, k) : 0.0;
}

double HiddenMarkovModel::GetPi(int i) const
{
    return i >= 0 && i < m_pi.size() ? m_pi.at(i) : 0.0;
}

void HiddenMarkovModel::SetA(int i, int j, double value)
{
    if (i >= 0 && i < m_A.rows() && j >= 0 && j < m_A.cols())
        m_A(i, j) = value;
}

void HiddenMarkovModel::SetB(int i, int k, double value)
{
    if (i >= 0 && i < m_B.rows() && k >= 0 && k < m_B.cols())
        m_B(i, k) = value;
}

void HiddenMarkovModel::SetPi(int i, double value)
{
    if (i >= 0 && i < m_pi.size())
        m_pi[i] = value;
}

void HiddenMarkovModel::SetObject(const QString &name, int number)
{
    if (Hmm::Object *existing = FindObject(number)) {
        existing->name = name;
        return;
    }
    std::unique_ptr<Hmm::Object> *slot = &m_objects;
    while (*slot)
        slot = &(*slot)->next;
    slot->reset(new Hmm::Object);
    (*slot)->name = name;
    (*slot)->number = number;
}

QString HiddenMarkovModel::GetObject(int number) const
{
    const Hmm::Object *object = FindObject(number);
    return object ? object->name : QString();
}

int HiddenMarkovModel::GetObject(const QString &name) const
{
    const Hmm::Object *object = FindObject(name);
    return object ? object->number : 0;
}

Hmm::Object *HiddenMarkovModel::FindObject(int number) const
{
    for (Hmm::Object *object = m_objects.get(); object; object = object->next.get()) {
        if (*object == number)
            return object;
    }
    return nullptr;
}

Hmm::Object *HiddenMarkovModel::FindObject(const QString &name) const
{
    for (Hmm::Object *object = m_objects.get(); object; object = object->next.get()) {
        if (*object == name)
            return object;
    }
    return nullptr;
}

int HiddenMarkovModel::GetObjectsCount() const
{
    int count = 0;
    for (const Hmm::Object *object = m_objects.get(); object; object = object->next.get())
        ++count;
    return count;
}

double HiddenMarkovModel::emission(int state, int symbol) const
{
    return symbol >= 1 && symbol <= m_M ? m_B(state, symbol) : 0.0;
}

QVector<int> HiddenMarkovModel::observations(const QVector<Hmm::Token> &tokens)
{
    QVector<int> obs(tokens.size() + 1, 0);
    for (int t = 0; t < tokens.size(); ++t)
        obs[t + 1] = tokens.at(t).code;
    return obs;
}

double HiddenMarkovModel::GetProbability(const QVector<Hmm::Token> &tokens) const
{
    if (tokens.isEmpty() || m_N == 0)
        return 0.0;
    Hmm::Array2D<double> alpha;
    alpha.resize(tokens.size() + 1, m_N + 1);
    return Forward(observations(tokens), alpha);
}

double HiddenMarkovModel::GetLogProbability(const QVector<Hmm::Token> &tokens) const
{
    double logProbability = -std::numeric_limits<double>::infinity();
    if (tokens.isEmpty() || m_N == 0)
        return logProbability;
    Hmm::Array2D<double> alpha;
    alpha.resize(tokens.size() + 1, m_N + 1);
    Forward(observations(tokens), alpha, &logProbability);
    return logProbability;
}

double HiddenMarkovModel::Forward(const QVector<int> &obs, Hmm::Array2D<double> &alpha,
                                  double *logProbability) const
{
    const double none = -std::numeric_limits<double>::infinity();
    if (logProbability)
        *logProbability = none;
    const int T = obs.size() - 1;
    if (T < 1 || m_N == 0)
        return 0.0;

    // Each step's row is divided by its sum; the logarithms of the sums add
    // up to the logarithm of the plain forward probability.
    double logSum = 0.0;
    for (int t = 1; t <= T; ++t) {
        double sum = 0.0;
        for (int j = 1; j <= m_N; ++j) {
            double value;
            if (t == 1) {
                value = m_pi.at(j);
            } else {
                value = 0.0;
                for (int i = 1; i <= m_N; ++i)
                    value += alpha(t - 1, i) * m_A(i, j);
            }
            value *= emission(j, obs.at(t));
            alpha(t, j) = value;
            sum += value;
        }
        if (!(sum > 0.0))
            return 0.0;
        for (int j = 1; j <= m_N; ++j)
            alpha(t, j) /= sum;
        logSum += std::log(sum);
    }
    if (logProbability)
        *logProbability = logSum;
    return std::exp(logSum);
}

void HiddenMarkovModel::Viterbi(const QVector<int> &obs, Hmm::Array2D<double> &delta,
                                Hmm::Array2D<int> &psi, QVector<int> &path, double &prob) const
{
    prob = 0.0;
    const int T = obs.size() - 1;
    if (T < 1 || m_N == 0)
        return;

    // Each step's row is divided by its largest value, which keeps the
    // order of the scores and so the path; logScale keeps what was divided.
    double logScale = 0.0;
    for (int t = 1; t <= T; ++t) {
        double peak = 0.0;
        for (int j = 1; j <= m_N; ++j) {
            double best;
            int predecessor = 1;
            if (t == 1) {
                best = m_pi.at(j);
                predecessor = 0;
            } else {
                best = 0.0;
                for (int k = 1; k <= m_N; ++k) {
                    const double candidate = delta(t - 1, k) * m_A(k, j);
                    if (candidate > best) {
                        best = candidate;
                        predecessor = k;
                    }
                }
            }
            delta(t, j) = best * emission(j, obs.at(t));
            psi(t, j) = predecessor;
            peak = qMax(peak, delta(t, j));
        }
        if (peak > 0.0) {
            for (int j = 1; j <= m_N; ++j)
                delta(t, j) /= peak;
            logScale += std::log(peak);
        }
    }

    path[T] = 1;
    double last = 0.0;
    for (int j = 1; j <= m_N; ++j) {
        if (delta(T, j) > last) {
            last = delta(T, j);
            path[T] = j;
        }
    }
    prob = last > 0.0 ? std::exp(logScale) * last : 0.0;
    for (int t = T; t >= 2; --t)
        path[t - 1] = psi(t, path.at(t));
}

QMap<QString, QString> HiddenMarkovModel::GetDistribution(const QVector<Hmm::Token> &tokens) const
{
    QMap<QString, QString> fields;
    if (tokens.isEmpty() || m_N == 0)
        return fields;
    const int T = tokens.size();
    Hmm::Array2D<double> delta;
    delta.resize(T + 1, m_N + 1);
    Hmm::Array2D<int> psi;
    psi.resize(T + 1, m_N + 1);
    QVector<int> path(T + 1, 0);
    double prob = 0.0;
    Viterbi(observations(tokens), delta, psi, path, prob);

    // Each field keeps the text of its first run of tokens.
    QString currentName;
    QString currentText;
    int previous = -1;
    auto store = [&]() {
        if (!currentName.isEmpty() && !fields.contains(currentName))
            fields.insert(currentName, currentText);
    };
    for (int t = 1; t <= T; ++t) {
        const int state = path.at(t);
        if (state != previous) {
            store();
            currentName = GetObject(state);
            currentText.clear();
        }
        currentText += tokens.at(t - 1).text;
        previous = state;
    }
    store();
    return fields;
}
