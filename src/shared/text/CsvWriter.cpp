#include "CsvWriter.h"

void CsvWriter::addField(const QString &value)
{
    if (m_fieldCount == 0 && m_rowCount > 0)
        m_output += QLatin1Char('\n');
    if (m_fieldCount > 0)
        m_output += m_separator;

    const QChar quote = QLatin1Char('"');
    // Line feeds and a leading "#" are quoted too, or a reader would split
    // the row there or skip it as a comment.
    if (value.contains(quote) || value.contains(m_separator) || value.contains(QLatin1Char('\n'))
        || value.startsWith(QLatin1Char('#'))) {
        QString quoted = value;
        quoted.replace(quote, QLatin1String("\"\""));
        m_output += quote + quoted + quote;
    } else {
        m_output += value;
    }
    ++m_fieldCount;
}

void CsvWriter::addField(const QVariant &value)
{
    addField(value.toString());
}

void CsvWriter::addFields(const QVariantList &values)
{
    for (const QVariant &value : values)
        addField(value);
}

void CsvWriter::addRow()
{
    if (m_fieldCount == 0)
        return;
    // A row of one empty field would be an empty line, which a reader drops
    // at the end of the text: quote it.
    if (m_fieldCount == 1 && (m_output.isEmpty() || m_output.endsWith(QLatin1Char('\n'))))
        m_output += QLatin1String("\"\"");
    ++m_rowCount;
    m_fieldCount = 0;
}
