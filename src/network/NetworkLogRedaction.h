#pragma once

#include <QByteArray>
#include <QString>

class QUrl;

// Keeps credentials out of network logs: values of secret headers, and of
// secret members or parameters in bodies and URLs, are replaced by a mark
// while the rest of the text stays readable.
class NetworkLogRedaction
{
public:
    static QString mark();

    // Whether a header, JSON member or form parameter of this name carries a
    // credential (tokens, keys, passwords, cookies, authorisation).
    static bool isSecretName(const QString &name);

    // The value as it may be logged: the mark for a secret header.
    static QByteArray headerValue(const QByteArray &name, const QByteArray &value);

    // Secret JSON members ("name": value) and form or query items (name=value)
    // get the mark as their value.
    static QString redactText(const QString &text);
    static QByteArray redactBody(const QByteArray &body);
    // Redacted and shortened.
    static QString redactUrl(const QUrl &url);

    // A text longer than 2 KB (a URL with a long query, an error naming
    // one) cut there, with its length said: the log keeps its lines short.
    static QString shortened(const QString &text);
};
