#pragma once

#include <QString>
#include <QVector>

#include <memory>

// The small records the hidden Markov model and the reference recogniser
// pass around. States and symbols are numbered from 1; index 0 of every
// array stays 0.
namespace Hmm {

using TokenCode = int;

// One classified piece of a reference string; the text keeps the white
// space and unclassified characters that followed it.
struct Token
{
    TokenCode code = 0;
    QString text;
};

// A labelled text: a state name and the text the model gave it.
struct Result
{
    QString label;
    QString text;
};

// A rectangular array as a vector of rows.
template<typename T>
class Array2D
{
public:
    // Sets the number of rows first, then every row's length; new cells are
    // 0, cells inside the new bounds keep their values.
    void resize(int rows, int cols)
    {
        m_rows.resize(rows);
        for (QVector<T> &row : m_rows)
            row.resize(cols);
    }
    void clear() { m_rows.clear(); }

    int rows() const { return m_rows.size(); }
    int cols() const { return m_rows.isEmpty() ? 0 : m_rows.first().size(); }

    T &operator()(int row, int col) { return m_rows[row][col]; }
    T operator()(int row, int col) const { return m_rows.at(row).at(col); }

    bool operator==(const Array2D &other) const { return m_rows == other.m_rows; }

private:
    QVector<QVector<T>> m_rows;
};

// One named state in the model's chain of names.
struct Object
{
    QString name;
    int number = 0;
    std::unique_ptr<Object> next;

    bool operator==(int otherNumber) const { return number == otherNumber; }
    bool operator==(const QString &otherName) const { return name == otherName; }
};

} // namespace Hmm
