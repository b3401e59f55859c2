#pragma once

#include <QByteArray>
#include <QJsonValue>
#include <QString>

// JSON text read in one pass, value by value, with no document built. It
// takes only forms QJsonDocument reads, and reads them to the values
// QJsonDocument holds; at anything else it stops (failed()), so that its
// caller can read the text the usual way and take that way's verdict.
class JsonStreamReader
{
public:
    enum Token { Invalid, String, Number, True, False, Null, Object, Array };

    // Keeps a (shared, not copied) hold on the text, so a temporary may be
    // handed in.
    explicit JsonStreamReader(const QByteArray &json);

    // The kind of the next value, whitespace passed over; nothing is taken.
    Token peek();

    // An object: enterObject takes its '{'; each nextKey reads the next key
    // and its colon, and is false at the closing '}' (taken) or on failure.
    bool enterObject();
    bool nextKey();
    // The key nextKey read, as it stands between its quotes; plain when it
    // holds no escape.
    const char *keyData() const { return m_keyBegin; }
    int keySize() const { return int(m_keyEnd - m_keyBegin); }
    bool keyIsPlain() const { return !m_keyEscaped; }
    QString keyText() const;

    // An array, likewise.
    bool enterArray();
    bool nextElement();

    // A string value, decoded.
    bool readString(QString *text);
    // A string, number, true, false or null, as QJsonDocument holds it.
    bool readScalar(QJsonValue *value);
    // Any value, checked as it is passed over.
    bool skipValue();
    // True when only whitespace is left.
    bool atEnd();

    bool failed() const { return m_failed; }
    // Stops the reader; always false, for the caller's return.
    bool fail();

private:
    bool skipSpace();
    bool enter(char bracket);
    bool next(char closing);
    // From the opening quote to past the closing one.
    bool scanString(const char **begin, const char **end, bool *escaped, bool *ascii);
    bool scanNumber(QJsonValue *value);
    bool scanLiteral(const char *literal, int size);

    const QByteArray m_json;
    const char *m_pos;
    const char *m_end;
    const char *m_keyBegin = nullptr;
    const char *m_keyEnd = nullptr;
    bool m_keyEscaped = false;
    // Set by enter: the next next() sees the container's first entry or its end.
    bool m_opened = false;
    bool m_failed = false;
    int m_depth = 0;
};
