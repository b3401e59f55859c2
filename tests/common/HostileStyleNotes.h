#pragma once

#include "shared/text/SafeTextDocument.h"

#include <QPair>
#include <QString>
#include <QVector>

// Notes within the length limit whose style elements Qt's HTML parser would
// read as sheets again and again, or whose kept rules it would match against
// every element and its ancestors: each took from seconds to minutes (or all
// memory) to convert before their styles were bounded as the parser reads
// them. The body fills the rest of the length limit with italic runs in 60
// divisions.
inline QString hostileStyleNoteBody(int room, const QString &unit = QStringLiteral("<i>x</i>"))
{
    const int count = qMax(0, room - 60 * 11) / unit.size();
    QString body;
    body.reserve(room);
    for (int division = 0; division < 60; ++division)
        body += QStringLiteral("<div>") + unit.repeated(count / 60) + QStringLiteral("</div>");
    return body;
}

// The head, then the body in what room is left.
inline QString hostileStyleNoteFilled(const QString &head)
{
    return head + hostileStyleNoteBody(SafeTextDocument::MaxHtmlLength - head.size());
}

// A rule of selectorCount copies of selector with about 1,000 characters
// of declarations.
inline QString hostileStyleNoteRule(const QString &selector, int selectorCount = 8)
{
    QStringList selectors;
    for (int i = 0; i < selectorCount; ++i)
        selectors << selector;
    return selectors.join(QLatin1Char(',')) + QLatin1Char('{')
            + QStringLiteral("color:red;").repeated(100) + QLatin1Char('}');
}

inline QVector<QPair<QString, QString>> hostileStyleNotes()
{
    const auto times
            = [](const char *unit, int count) { return QString::fromUtf8(unit).repeated(count); };
    QString universal;
    for (int i = 0; i < 4000; ++i) {
        const QString rule = QStringLiteral("*{color:red}");
        if (universal.size() + rule.size() > 60000)
            break;
        universal += rule;
    }
    const QString wideRule = hostileStyleNoteRule(QStringLiteral("i"));
    QString nested = times("<div>", 60);
    nested += QStringLiteral("<i>x</i>")
                      .repeated((SafeTextDocument::MaxHtmlLength - 40000 - nested.size()) / 8);
    return {
            // The shapes found: end tags that close nothing inside a style.
            {QStringLiteral("1,000 end tags in a style"),
             hostileStyleNoteFilled("<style>i{color:red}" + times("</x>", 1000) + "</style>")},
            {QStringLiteral("32 rules, 12,000 end tags"),
             hostileStyleNoteFilled("<style>" + times("i{color:red}", 32) + times("</x>", 12000)
                                    + "</style>")},
            {QStringLiteral("5,000 end tags, each before a rule"),
             "<style>i{color:red}" + times("</x>i{}", 5000) + "</style>" + times("<i>x</i>", 10)},
            {QStringLiteral("8,000 end tags, each before a rule"),
             "<style>i{color:red}" + times("</x>i{}", 8000) + "</style>" + times("<i>x</i>", 10)},
            {QStringLiteral("an end tag before 4,000 universal rules"),
             hostileStyleNoteFilled("<style></x>" + universal + "</style>")},
            // Within the old count of rules.
            {QStringLiteral("32 rules of 8 selectors, 1,000 characters each"),
             hostileStyleNoteFilled("<style>" + wideRule.repeated(32) + "</style>")},
            {QStringLiteral("2,000 style elements"),
             hostileStyleNoteFilled(times("<style>i{}</style>", 2000))},
            // Our own: what else the parser reads as a sheet or matches.
            {QStringLiteral("rules every ancestor matches"),
             "<style>" + hostileStyleNoteRule(QStringLiteral("div")).repeated(32) + "</style>"
                     + nested},
            {QStringLiteral("class rules over every element"),
             hostileStyleNoteFilled("<style>"
                                    + hostileStyleNoteRule(QStringLiteral(".c")).repeated(32)
                                    + "</style>")},
            {QStringLiteral("style never closed, read at each end tag"),
             hostileStyleNoteFilled("<style>i{color:red}" + times("</x>", 8000) + "<b>")},
            {QStringLiteral("comments between the end tags"),
             hostileStyleNoteFilled("<style>i{color:red}" + times("<!--c--></x>", 3000)
                                    + "</style>")},
            {QStringLiteral("styles closed by their division"),
             hostileStyleNoteFilled(times("<div><style>i{color:red}</x></x></x></x></div>", 400))},
            {QStringLiteral("sheet written in character references"),
             hostileStyleNoteFilled("<style>i&#123;color:red&#125;" + times("</x>", 5000)
                                    + "</style>")},
    };
}
