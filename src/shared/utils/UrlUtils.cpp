/*
 * Rewrites loosely written links and paths as URLs by a chain of tests, the first that fits giving
 * the result. Path forms come first, since a general URL parser would take the "C" of "C:" for a
 * scheme; then come file URLs whose path has slipped into the host, and last QUrl's own parsing
 * and guessing. Changing the order of the tests changes the results.
 */
#include "UrlUtils.h"

#include <QRegularExpression>
#include <QUrl>

namespace {

// A single ASCII letter and a colon; "http:" fails because its second character is not the colon.
bool startsWithDrivePrefix(const QString &text)
{
    if (text.size() < 2 || text.at(1) != QLatin1Char(':'))
        return false;
    const ushort letter = text.at(0).unicode();
    return (letter >= 'a' && letter <= 'z') || (letter >= 'A' && letter <= 'Z');
}

QString withForwardSlashes(QString text)
{
    return text.replace(QLatin1Char('\\'), QLatin1Char('/'));
}

// Root-relative Windows paths ("\docs\a.pdf") are taken to be on this drive.
QString currentWindowsDrive()
{
    return QStringLiteral("C:/");
}

QString cleanUrlDoubleSlashes(const QString &text)
{
    const QLatin1String fileScheme("file://");
    if (!text.startsWith(fileScheme))
        return text;
    QString rest = text.mid(fileScheme.size());
    return fileScheme + rest.replace(QLatin1String("//"), QLatin1String("/"));
}

// True when text is a local or network path; *fileUrl is then its file URL.
// False with *invalid set for a numeric host with a part of 256 or more.
bool checkLocalPathValues(const QString &text, QString *fileUrl, bool *invalid)
{
    // sanitize() also passes in a decoded host, which has not been cleaned yet.
    QString s = cleanUrlDoubleSlashes(text.trimmed());

    if (s.startsWith(QLatin1String("//")) || s.startsWith(QLatin1String("\\\\"))) {
        static const QRegularExpression localhost(
                QRegularExpression::anchoredPattern(QStringLiteral("[/\\\\]{2}localhost[/\\\\]")),
                QRegularExpression::CaseInsensitiveOption);
        if (localhost.match(s.left(12)).hasMatch()) {
            const QString rest = s.mid(12);
            *fileUrl = startsWithDrivePrefix(rest) ? QStringLiteral("file:///") + rest
                                                   : QStringLiteral("file:") + s;
            return true;
        }

        static const QRegularExpression numericHost(QRegularExpression::anchoredPattern(
                QStringLiteral("[/\\\\]{2}(\\d+)\\.(\\d+)\\.(\\d+)\\.(\\d+)[/\\\\](.*)")));
        const QRegularExpressionMatch match = numericHost.match(s);
        if (match.hasMatch()) {
            for (int i = 1; i <= 4; ++i) {
                bool ok = false;
                const uint part = match.captured(i).toUInt(&ok, 10);
                if (!ok || part >= 256) {
                    if (invalid)
                        *invalid = true;
                    return false;
                }
            }
            const QString rest = withForwardSlashes(match.captured(5));
            // 127 is the loopback network, so a drive path after it is a path on this machine, and
            // any other path goes under "localhost".
            if (match.captured(1).toUInt() == 127) {
                *fileUrl = startsWithDrivePrefix(rest) ? QStringLiteral("file:///") + rest
                                                       : QStringLiteral("file://localhost/") + rest;
            } else {
                *fileUrl = QStringLiteral("file:") + withForwardSlashes(s);
            }
            return true;
        }

        *fileUrl = QStringLiteral("file:") + withForwardSlashes(s);
        return true;
    }

    // Must follow the test for two slashes, as network paths start with one too.
    if (s.startsWith(QLatin1Char('/'))) {
        *fileUrl = QStringLiteral("file://") + s;
        return true;
    }

    if (s.startsWith(QLatin1Char('\\'))) {
        const QString rest = s.mid(1);
        if (!startsWithDrivePrefix(rest)) {
            *fileUrl
                    = QStringLiteral("file:///") + currentWindowsDrive() + withForwardSlashes(rest);
            return true;
        }
        s = rest;
    }

    if (startsWithDrivePrefix(s)) {
        *fileUrl = QStringLiteral("file:///") + withForwardSlashes(s);
        return true;
    }
    return false;
}

} // namespace

QString UrlUtils::sanitize(const QString &url, bool *invalid)
{
    // Lets the code below read and write *invalid even when the caller passed none.
    bool ignored = false;
    if (!invalid)
        invalid = &ignored;
    *invalid = false;

    QString cleaned = cleanUrlDoubleSlashes(url.trimmed());
    QString fileUrl;
    if (checkLocalPathValues(cleaned, &fileUrl, invalid))
        return fileUrl;
    if (*invalid)
        return url;

    // A file URL with a host part only: the path may be packed into the host.
    static const QRegularExpression hostOnly(
            QRegularExpression::anchoredPattern(QStringLiteral("file://([^/]*)/?")));
    const QRegularExpressionMatch hostMatch = hostOnly.match(cleaned);
    if (hostMatch.hasMatch()) {
        const QString host = hostMatch.captured(1);
        if (host.isEmpty() || host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0) {
            *invalid = true;
            return cleaned;
        }
        const QString decoded = QUrl::fromPercentEncoding(host.toLatin1());
        if (checkLocalPathValues(decoded, &fileUrl, invalid))
            return fileUrl;
    }

    static const QRegularExpression driveAsHost(
            QRegularExpression::anchoredPattern(QStringLiteral("file://([^\\\\/]+)[\\\\/](.*)")));
    const QRegularExpressionMatch driveMatch = driveAsHost.match(cleaned);
    if (driveMatch.hasMatch()) {
        const QString drive = driveMatch.captured(1);
        if (drive.size() == 2 && startsWithDrivePrefix(drive)) {
            return QStringLiteral("file:///") + drive + QLatin1Char('/')
                    + withForwardSlashes(driveMatch.captured(2));
        }
    }

    // Kept as it is only when QUrl writes it back unchanged; a text it would alter goes on to the
    // guess below.
    const QUrl parsed(cleaned, QUrl::TolerantMode);
    if (parsed.isValid() && !parsed.scheme().isEmpty() && parsed.toString() == cleaned)
        return cleaned;

    const QUrl guessed = QUrl::fromUserInput(cleaned);
    if (guessed.isValid())
        return guessed.toString();
    *invalid = true;
    return url;
}
