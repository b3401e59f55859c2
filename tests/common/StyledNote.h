#pragma once

#include "shared/text/SafeTextDocument.h"

#include <QString>

// A note of 8,000 <i> in 60 <div class="qN">, the first <i> of each holding
// "x", under a <style> of as many rules made from ruleTemplate ("%1" is the
// rule's number) as fit the markup limit, at most 4,000: a styler that
// matched them all against each other would work for a minute.
inline QString styledNote(const QString &ruleTemplate, int *ruleCount = nullptr)
{
    QString body;
    for (int division = 0; division < 60; ++division) {
        body += QStringLiteral("<div class=\"q%1\"><i>x</i>").arg(division)
                + QStringLiteral("<i></i>").repeated(8000 / 60) + QStringLiteral("</div>");
    }
    QString rules;
    int count = 0;
    for (; count < 4000; ++count) {
        const QString next = ruleTemplate.arg(count);
        if (body.size() + rules.size() + next.size() + 20 > SafeTextDocument::MaxHtmlLength)
            break;
        rules += next;
    }
    if (ruleCount)
        *ruleCount = count;
    return QStringLiteral("<style>") + rules + QStringLiteral("</style>") + body;
}
