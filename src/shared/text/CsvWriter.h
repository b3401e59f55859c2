#pragma once

#include <QChar>
#include <QString>
#include <QVariant>
#include <QVariantList>

// Builds a separated text field by field and row by row. Fields that
// CsvReader would not read back as they are get quoted.
class CsvWriter
{
public:
    CsvWriter() = default;

    void setSeparator(QChar separator) { m_separator = separator; }

    void addField(const QString &value);
    void addField(const QVariant &value);
    void addFields(const QVariantList &values);
    // Ends the current row; a row without fields is ignored.
    void addRow();

    // Without a line feed after the last row.
    const QString &output() const { return m_output; }

private:
    QString m_output;
    QChar m_separator = QLatin1Char(',');
    int m_rowCount = 0;
    int m_fieldCount = 0;
};
