#include "shared/text/ShownText.h"

namespace {

int shownTextEnd(const QString &text, int maxLength)
{
    int end = qMax(0, maxLength);
    if (end > 0 && text.at(end - 1).isHighSurrogate())
        --end;
    return end;
}

// Steps back before an opening character, within the window before the
// end, whose closing one is not before the end.
int shownTextBefore(const QString &text, int end, QChar open, QChar close, int window)
{
    const int at = end > 0 ? text.lastIndexOf(open, end - 1) : -1;
    if (at < 0 || at < end - window)
        return end;
    const int closed = text.indexOf(close, at);
    return closed < 0 || closed >= end ? at : end;
}

} // namespace

namespace ShownText {

QString bounded(const QString &text, int maxLength)
{
    if (text.size() <= maxLength)
        return text;
    return text.left(shownTextEnd(text, maxLength)) + QChar(0x2026);
}

QString boundedMarkup(const QString &html, int maxLength)
{
    if (html.size() <= maxLength)
        return html;
    int end = shownTextEnd(html, maxLength);
    end = shownTextBefore(html, end, QLatin1Char('<'), QLatin1Char('>'), 1024);
    end = shownTextBefore(html, end, QLatin1Char('&'), QLatin1Char(';'), 12);
    return html.left(end) + QChar(0x2026);
}

} // namespace ShownText
