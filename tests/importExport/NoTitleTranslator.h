#pragma once

#include <QTranslator>

// Translates the default title of a new document, as a user's language
// does, to "Ohne Titel".
class NoTitleTranslator : public QTranslator
{
public:
    QString translate(const char *context, const char *sourceText, const char *, int) const override
    {
        if (QLatin1String(context) == QLatin1String("QObject")
            && QLatin1String(sourceText) == QLatin1String("No Title"))
            return QStringLiteral("Ohne Titel");
        return QString();
    }
    bool isEmpty() const override { return false; }
};
