#include "CsvReader.h"

#include <QVector>

CsvReader::CsvReader(const QString &text)
    : m_text(text)
{ }

QChar CsvReader::nextChar() const
{
    const int next = m_position + 1;
    return next < m_text.size() ? m_text.at(next) : QChar(0);
}

bool CsvReader::atEnd() const
{
    return m_position + 1 >= m_text.size();
}

void CsvReader::endField(QString &buffer)
{
    if (m_fieldCount < m_fields.size())
        m_fields[m_fieldCount] = buffer;
    else
        m_fields.append(buffer);
    ++m_fieldCount;
    buffer.clear();
}

bool CsvReader::readLine()
{
    m_skippedLines.clear();
    const QChar hash = QLatin1Char('#');
    const QChar lineFeed = QLatin1Char('\n');
    const QChar quote = QLatin1Char('"');

    while (nextChar() == hash) {
        QChar c;
        bool end = false;
        do {
            end = atEnd();
            c = nextChar();
            ++m_position;
            m_skippedLines += c;
        } while (c != lineFeed && !end);
        ++m_lineNumber;
    }

    if (atEnd())
        return false;

    ++m_lineNumber;
    m_fieldCount = 0;
    QString buffer;
    buffer.reserve(256);
    bool inQuotes = false;
    while (true) {
        // A U+0000 inside the text is a character like any other: only the
        // position tells the end.
        if (atEnd()) {
            endField(buffer);
            break;
        }
        const QChar c = nextChar();
        ++m_position;
        if (c == quote) {
            if (!inQuotes) {
                if (buffer.isEmpty())
                    inQuotes = true;
                else
                    buffer += c;
            } else if (nextChar() == quote) {
                buffer += c;
                ++m_position;
            } else {
                inQuotes = false;
            }
        } else if (!inQuotes && c == lineFeed) {
            endField(buffer);
            break;
        } else if (!inQuotes && c == m_separator) {
            endField(buffer);
        } else {
            buffer += c;
        }
    }
    return true;
}

QList<QStringList> CsvReader::parse(const QString &text)
{
    QList<QStringList> result;
    CsvReader reader(text);
    while (reader.readLine())
        result.append(reader.m_fields.mid(0, reader.m_fieldCount));
    return result;
}

QString CsvReader::textTable(const QList<QStringList> &rows)
{
    QVector<int> widths;
    for (const QStringList &row : rows) {
        for (int i = 0; i < row.size(); ++i) {
            if (i >= widths.size())
                widths.append(0);
            widths[i] = qMax(widths.at(i), row.at(i).size());
        }
    }

    QStringList lines;
    for (const QStringList &row : rows) {
        QString line;
        for (int i = 0; i < row.size(); ++i) {
            const int padding = i == row.size() - 1 ? 0 : 2;
            line += row.at(i).leftJustified(widths.at(i) + padding, QLatin1Char(' '));
        }
        lines.append(line);
    }
    return lines.join(QLatin1Char('\n'));
}
