/*
 * Text helpers that keep nothing between calls, so they can be used in any order. Lengths and
 * positions count UTF-16 units, which is why several loops look for surrogate pairs, the two units
 * of one character beyond U+FFFF. Most return a new string, while stripAccents and
 * sortCaseInsensitive change their argument.
 */
#include "StringUtils.h"

#include <QUrl>
#include <QVector>

#include <algorithm>

int StringUtils::editDistance(const QString &a, const QString &b, Qt::CaseSensitivity sensitivity)
{
    const QString left = sensitivity == Qt::CaseSensitive ? a : a.toCaseFolded();
    const QString right = sensitivity == Qt::CaseSensitive ? b : b.toCaseFolded();
    const int n = right.size();
    // Two rows are enough: previous[j] is the distance from the first i - 1 characters of left to
    // the first j of right. For "ab" and "b" the rows are 0 1, then 1 1, then 2 1, so the distance
    // is 1.
    QVector<int> previous(n + 1);
    QVector<int> current(n + 1);
    for (int j = 0; j <= n; ++j)
        previous[j] = j;
    for (int i = 1; i <= left.size(); ++i) {
        current[0] = i;
        for (int j = 1; j <= n; ++j) {
            const int substitution = previous[j - 1] + (left.at(i - 1) == right.at(j - 1) ? 0 : 1);
            current[j] = std::min({previous[j] + 1, current[j - 1] + 1, substitution});
        }
        // The finished row is now in previous, which is why the result is read there; with an
        // empty left it is still the starting row, giving n.
        std::swap(previous, current);
    }
    return previous[n];
}

QString StringUtils::unsharedCopy(const QString &text)
{
    // Building from pointer and length copies the characters, where a plain QString copy would
    // share them.
    return text.isNull() ? QString() : QString(text.constData(), text.size());
}

QString StringUtils::elideText(const QString &text, int maxLength)
{
    // A negative limit means no limit.
    if (maxLength < 0 || text.size() <= maxLength)
        return text;
    static const QString ellipsis = QStringLiteral("...");
    // A limit of 3 or less has no room for text beside the dots, so the cut is left unmarked:
    // "abcdefghij" gives "abcde..." for 8 but "abc" for 3.
    const bool marked = maxLength > ellipsis.size();
    int keep = marked ? maxLength - ellipsis.size() : maxLength;
    // Dropping half a pair makes the result one unit shorter than the limit.
    if (keep > 0 && text.at(keep - 1).isHighSurrogate())
        --keep;
    return marked ? text.left(keep) + ellipsis : text.left(keep);
}

QString StringUtils::escapeQuotes(const QString &text)
{
    QString result;
    result.reserve(text.size());
    for (QChar c : text) {
        if (c == QLatin1Char('\\') || c == QLatin1Char('"'))
            result += QLatin1Char('\\');
        result += c;
    }
    return result;
}

QString StringUtils::xhtmlEscape(const QString &text)
{
    // Most texts hold nothing to escape: they are shared, not copied.
    const auto escaped = [](QChar c) {
        // Keep this list in step with the switch below: a character handled only there would go
        // unescaped in a text holding no other special one.
        const ushort code = c.unicode();
        return code == '&' || code == '<' || code == '>' || code == '"'
                || code == QChar::LineSeparator;
    };
    if (std::none_of(text.cbegin(), text.cend(), escaped))
        return text;
    QString result;
    result.reserve(text.size());
    for (QChar c : text) {
        switch (c.unicode()) {
        case '&':
            result += QLatin1String("&amp;");
            break;
        case '<':
            result += QLatin1String("&lt;");
            break;
        case '>':
            result += QLatin1String("&gt;");
            break;
        case '"':
            result += QLatin1String("&quot;");
            break;
        case QChar::LineSeparator:
            result += QLatin1String("<br/>");
            break;
        default:
            result += c;
        }
    }
    return result;
}

QString StringUtils::fromUtf8(const QByteArray &bytes)
{
    return QString::fromUtf8(bytes);
}

bool StringUtils::isBinaryData(const QByteArray &bytes)
{
    int controls = 0;
    for (char byte : bytes) {
        const auto c = static_cast<unsigned char>(byte);
        if (c == 0)
            return true;
        // Bytes from 0x80 up are not counted, so UTF-8 text in any script passes.
        if ((c < 0x20 && c != '\t' && c != '\n' && c != '\r' && c != '\f') || c == 0x7f)
            ++controls;
    }
    // One control byte in 10 is still text (10 > 10 fails), two are binary. Empty data counts as
    // text.
    return controls * 10 > bytes.size();
}

QString StringUtils::replaceNonBMPChars(const QString &text, const QString &replacement)
{
    QString result;
    result.reserve(text.size());
    for (int i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (!c.isSurrogate()) {
            result += c;
            continue;
        }
        if (c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate())
            ++i; // the pair is one character
        result += replacement;
    }
    return result;
}

QString StringUtils::replaceUnprintableChars(const QString &text, QChar replacement)
{
    QString result;
    result.reserve(text.size());
    for (int i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        // A pair is judged as one character, since its halves are not printable by themselves. If
        // refused, both units give way to one replacement, so the text can get shorter.
        if (c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
            const uint codePoint = QChar::surrogateToUcs4(c, text.at(i + 1));
            if (QChar::isPrint(codePoint)) {
                result += c;
                result += text.at(i + 1);
            } else {
                result += replacement;
            }
            ++i;
            continue;
        }
        result += c.isPrint() ? c : replacement;
    }
    return result;
}

QString StringUtils::toPercentEncoding(const QString &text)
{
    return QString::fromLatin1(QUrl::toPercentEncoding(text));
}

void StringUtils::stripAccents(QString &text)
{
    for (QChar &c : text) {
        if (c.unicode() < 0x7b)
            continue;
        const QString decomposition = c.decomposition();
        // "é" splits into "e" and an accent and becomes "e"; "½" splits into three characters and
        // stays.
        if (decomposition.size() == 2)
            c = decomposition.at(0);
    }
}

bool StringUtils::caseInsensitiveLessThan(const QString &a, const QString &b)
{
    return QString::compare(a, b, Qt::CaseInsensitive) < 0;
}

void StringUtils::sortCaseInsensitive(QStringList &list)
{
    // std::sort is not stable: items that differ only in case may end up in either order.
    std::sort(list.begin(), list.end(), caseInsensitiveLessThan);
}

QString StringUtils::join(const QStringList &items, const QString &separator)
{
    QString result;
    for (const QString &item : items) {
        // The test looks at the result, not the item: "", "a", "", "b" joined by "," give "a,,b".
        if (!result.isEmpty())
            result += separator;
        result += item;
    }
    return result;
}

bool StringUtils::needsFullBMPFontHint(const QString &text)
{
    for (const QChar c : text) {
        // U+0590 starts the Hebrew block. Surrogates lie above it, so an emoji also returns true.
        if (c.unicode() >= 0x0590)
            return true;
    }
    return false;
}
