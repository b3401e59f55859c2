/*
 * Replaces credentials in text with a fixed mark before the text is logged. A name is judged by
 * one test, which header values ask directly and bodies and URLs reach through two patterns, one
 * for JSON members and one for form or query items. Only the value part of a match is swapped, so
 * the text around it stays as it was. URLs are redacted first and cut to length afterwards.
 */
#include "network/NetworkLogRedaction.h"

#include <QRegularExpression>
#include <QUrl>

#include <functional>

namespace {

// Rebuilds text, replacing the value group of every match whose name group
// names a secret.
QString replaceSecretValues(const QString &text, const QRegularExpression &pattern, int nameGroup,
                            int valueGroup, const QString &replacement)
{
    QString result;
    int last = 0;
    auto it = pattern.globalMatch(text);
    while (it.hasNext()) {
        const QRegularExpressionMatch match = it.next();
        // A skipped match leaves last where it was, so its text is copied along with the next
        // slice.
        if (!NetworkLogRedaction::isSecretName(match.captured(nameGroup)))
            continue;
        result += text.midRef(last, match.capturedStart(valueGroup) - last);
        result += replacement;
        last = match.capturedEnd(valueGroup);
    }
    // The value follows its name in both patterns, so a replacement always ends beyond 0; 0 means
    // that nothing was replaced.
    if (last == 0)
        return text;
    result += text.midRef(last);
    return result;
}

} // namespace

QString NetworkLogRedaction::mark()
{
    return QStringLiteral("<hidden>");
}

bool NetworkLogRedaction::isSecretName(const QString &name)
{
    static const QRegularExpression secret(
            QStringLiteral("token|secret|passw(or)?d|api[-_]?key|authori[sz]ation|cookie|"
                           "credential|verifier|signature|session|^key$|^code$|[-_]key$|"
                           "^upload(key)?$"),
            QRegularExpression::CaseInsensitiveOption);
    // "token_type" and the like name a kind, not a credential.
    static const QRegularExpression kind(QStringLiteral("[-_]type$"),
                                         QRegularExpression::CaseInsensitiveOption);
    // "X-Api-Key" is secret, while "monkey" is not: a bare "key" ending needs a dash or underscore
    // before it.
    return !name.isEmpty() && secret.match(name).hasMatch() && !kind.match(name).hasMatch();
}

QByteArray NetworkLogRedaction::headerValue(const QByteArray &name, const QByteArray &value)
{
    return isSecretName(QString::fromLatin1(name)) ? mark().toLatin1() : value;
}

QString NetworkLogRedaction::redactText(const QString &text)
{
    static const QRegularExpression jsonMember(
            QStringLiteral(R"re("((?:[^"\\]|\\.)*)"\s*:\s*("(?:[^"\\]|\\.)*"|[-+\w.]+))re"));
    static const QRegularExpression formItem(
            QStringLiteral(R"re((?:^|[?&;\s])([\w.\-\[\]]+)=([^&;\s"]*))re"));
    // The mark is quoted here so that a member stays a JSON string, even where its value was a
    // number. The second pass then finds items inside what is left, so "?token=abc&x=1" becomes
    // "?token=<hidden>&x=1".
    const QString withoutMembers = replaceSecretValues(
            text, jsonMember, 1, 2, QLatin1Char('"') + mark() + QLatin1Char('"'));
    return replaceSecretValues(withoutMembers, formItem, 1, 2, mark());
}

QByteArray NetworkLogRedaction::redactBody(const QByteArray &body)
{
    const QString text = QString::fromUtf8(body);
    const QString redacted = redactText(text);
    // With nothing hidden the original bytes are returned, so bytes that are not valid UTF-8 are
    // not altered by the conversion.
    return redacted == text ? body : redacted.toUtf8();
}

QString NetworkLogRedaction::redactUrl(const QUrl &url)
{
    return shortened(redactText(url.toString(QUrl::RemovePassword)));
}

QString NetworkLogRedaction::shortened(const QString &text)
{
    const int longest = 2048;
    if (text.size() <= longest)
        return text;
    return text.left(longest) + QStringLiteral("... (%1 characters)").arg(text.size());
}
