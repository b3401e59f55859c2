#pragma once

#include <QString>
#include <QStringList>
#include <QStringRef>
#include <QVector>

// Splits text into words: runs of ASCII letters and digits and of non-ASCII
// letters and numbers. Everything else, the underscore included, separates.
class SearchTokenizer
{
public:
    static bool isWordCharacter(QChar c);
    // The words as references into text; tokens is emptied first.
    static void tokenize(const QString &text, QVector<QStringRef> *tokens);
    static QStringList tokenize(const QString &text);
};
