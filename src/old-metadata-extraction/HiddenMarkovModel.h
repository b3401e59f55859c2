#pragma once

#include "old-metadata-extraction/HmmTypes.h"

#include <QMap>
#include <QString>
#include <QVector>

#include <memory>

// A discrete hidden Markov model read from a ".sch" model file: the states
// are bibliographic fields, the symbols the token classes of
// HmmReferenceParser. It scores a reference's tokens (forward probability)
// and labels them with fields (Viterbi path). Rows are scaled at every step,
// so long references keep a result where plain products would underflow.
class HiddenMarkovModel
{
public:
    HiddenMarkovModel();
    // Throws OldClient::Exception (code 1) when the file cannot be read.
    HiddenMarkovModel(const QString &name, const QString &fileName);
    // A copy has no name; assignment keeps the target's name.
    HiddenMarkovModel(const HiddenMarkovModel &other);
    HiddenMarkovModel &operator=(const HiddenMarkovModel &other);
    ~HiddenMarkovModel();

    bool Read(const QString &fileName);
    void Copy(HiddenMarkovModel *target) const;
    void Init(int n, int m);
    void Free();

    int GetN() const { return m_N; }
    int GetM() const { return m_M; }
    QString GetName() const { return m_name; }

    // Cells at 0..N (and 0..M for symbols); 0.0 or nothing outside.
    double GetA(int i, int j) const;
    double GetB(int i, int k) const;
    double GetPi(int i) const;
    void SetA(int i, int j, double value);
    void SetB(int i, int k, double value);
    void SetPi(int i, double value);

    void SetObject(const QString &name, int number);
    // An empty name, or 0, when no such state is named.
    QString GetObject(int number) const;
    int GetObject(const QString &name) const;
    Hmm::Object *FindObject(int number) const;
    Hmm::Object *FindObject(const QString &name) const;
    int GetObjectsCount() const;

    double GetProbability(const QVector<Hmm::Token> &tokens) const;
    // The natural logarithm of GetProbability(), which stays finite where the
    // probability itself is too small for a double; -infinity for none.
    double GetLogProbability(const QVector<Hmm::Token> &tokens) const;
    // The text of the first run of tokens of each state, keyed by state name.
    QMap<QString, QString> GetDistribution(const QVector<Hmm::Token> &tokens) const;

    // alpha and delta hold each step's values scaled to sum (alpha) or peak
    // (delta) at 1; the results are those of the unscaled algorithms.
    double Forward(const QVector<int> &obs, Hmm::Array2D<double> &alpha,
                   double *logProbability = nullptr) const;
    void Viterbi(const QVector<int> &obs, Hmm::Array2D<double> &delta, Hmm::Array2D<int> &psi,
                 QVector<int> &path, double &prob) const;

private:
    // B(i, k), and 0 for a symbol the model has no column for.
    double emission(int state, int symbol) const;
    static QVector<int> observations(const QVector<Hmm::Token> &tokens);

    int m_N = 0;
    int m_M = 0;
    Hmm::Array2D<double> m_A;
    Hmm::Array2D<double> m_B;
    QVector<double> m_pi;
    std::unique_ptr<Hmm::Object> m_objects;
    QString m_name;
};
