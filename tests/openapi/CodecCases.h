#pragma once

#include <QByteArray>
#include <QJsonValue>
#include <QString>
#include <QVariant>
#include <QVector>

#include "openapi/OApiCodec.h"

// Table-driven checks of the web API records: each case reads a JSON text as
// the named type, compares the outcome and writes the result back.
struct CodecCase
{
    const char *label;
    const char *type;
    const char *json;
    bool ok;
    // The text a request would report: the type's name and a dot in front of
    // what the reader left; empty on success.
    const char *error;
    // JSON of what the writer makes of the result (writeNulls false for a
    // record); nullptr leaves it unchecked.
    const char *written = nullptr;
    // A record's writer with writeNulls true; nullptr leaves it unchecked.
    const char *writtenWithNulls = nullptr;
};

struct CodecOutcome
{
    bool ok = false;
    QString error;
    QVariant written;
    QVariant writtenWithNulls;
};

namespace CodecCases {

// Reads the value as the named record, list or map type and writes the result.
CodecOutcome run(const QString &type, const QVariant &value);
// The same through the type's reader of parsed JSON.
CodecOutcome runJson(const QString &type, const QJsonValue &value);

// A type's reader for either form of a parsed value.
template<typename T>
T read(const QVariant &value, bool *ok, QString &error)
{
    return T::fromQVariant(value, ok, error);
}
template<typename T>
T read(const QJsonValue &value, bool *ok, QString &error)
{
    return T::fromJson(value, ok, error);
}
// Straight from the JSON text, for the types of large pages.
template<typename T>
T read(const QByteArray &json, bool *ok, QString &error)
{
    bool parsed = false;
    const T value = OApiCodec::fromJsonText<T>(json, &parsed, ok, error);
    if (!parsed)
        qWarning("malformed JSON in a test table: %s", json.constData());
    return value;
}

// The rows of a data function (columns of CodecCase), and the check that the
// test function runs on each row.
void addRows(const QVector<CodecCase> &cases);
void checkRow();

// A JSON text of a test parsed into variants; warns when it is malformed.
QVariant parsed(const char *json);

// Compact JSON of a value, with a JSON text's own numbers normalised, so
// written maps compare as text.
QByteArray normalised(const QByteArray &json);

} // namespace CodecCases
