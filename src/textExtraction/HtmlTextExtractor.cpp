/*
 * Streams the device's characters through a small state machine and writes those outside tags and
 * entities. The state lives outside the chunk loop, so a tag or an entity split between two chunks
 * is still recognised.
 */
#include "HtmlTextExtractor.h"

#include <QIODevice>
#include <QTextStream>

QString HtmlTextExtractor::extractorName() const
{
    static const QString name = QStringLiteral("html");
    return name;
}

bool HtmlTextExtractor::extractText(QTextStream *out, int firstPage, int count, ExtractFlags flags,
                                    FormatStream *formats)
{
    Q_UNUSED(count)
    Q_UNUSED(flags)
    Q_UNUSED(formats)
    if (firstPage > 0)
        return false;
    if (!device())
        return true;

    QTextStream in(device());
    int tagDepth = 0;
    bool inEntity = false;
    bool pendingSpace = false;
    bool lastWasSpace = false;
    while (!in.atEnd()) {
        const QString chunk = in.read(4096);
        for (const QChar c : chunk) {
            if (c == QLatin1Char('\r'))
                continue;
            if (c == QLatin1Char('<')) {
                ++tagDepth;
                continue;
            }
            // Without an open tag the character is ordinary text and falls through.
            if (c == QLatin1Char('>') && tagDepth > 0) {
                --tagDepth;
                pendingSpace = true;
                continue;
            }
            if (c == QLatin1Char('&') && !inEntity) {
                inEntity = true;
                continue;
            }
            if (c == QLatin1Char(';') && inEntity) {
                inEntity = false;
                continue;
            }
            if (tagDepth > 0 || inEntity)
                continue;
            const bool space = c.isSpace();
            if (space && lastWasSpace)
                continue;
            // The space owed for a closed tag waits for the next visible character: a<br>b gives
            // "a b", and a tag at the very end adds nothing. White space in the text settles the
            // debt itself, so a<br> b also gives one space.
            if (pendingSpace && !space)
                *out << QLatin1Char(' ');
            *out << c;
            pendingSpace = false;
            lastWasSpace = space;
        }
    }
    return true;
}
