#pragma once

#include <QChar>
#include <QList>
#include <QString>
#include <QStringList>

// Reads separated records from a text in memory, one record per readLine().
// Fields may be quoted; lines starting with "#" are comments.
class CsvReader
{
public:
    explicit CsvReader(const QString &text);

    void setFieldSeparator(QChar separator) { m_separator = separator; }

    // False at the end of the text; the current record is then unchanged.
    bool readLine();

    // Only the first fieldCount() entries belong to the current record.
    int fieldCount() const { return m_fieldCount; }
    const QString &fieldAt(int index) const { return m_fields.at(index); }

    // Records and comment lines read so far.
    int lineNumber() const { return m_lineNumber; }
    // The comment lines passed over by the last readLine(), each with its
    // "#" and the character that ended it.
    const QString &skippedLines() const { return m_skippedLines; }

    static QList<QStringList> parse(const QString &text);
    // The rows as a plain-text table, each column as wide as its longest cell.
    static QString textTable(const QList<QStringList> &rows);

private:
    // The next character, or U+0000 at the end of the text.
    QChar nextChar() const;
    bool atEnd() const;
    void endField(QString &buffer);

    QString m_text;
    int m_position = -1;
    int m_lineNumber = 0;
    QStringList m_fields;
    int m_fieldCount = 0;
    QChar m_separator = QLatin1Char(',');
    QString m_skippedLines;
};
