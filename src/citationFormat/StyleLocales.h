#pragma once

#include <QList>
#include <QString>

// The CSL locale files the program ships ("citationLocales/locales-%1.xml")
// with readable names from "locales.json" beside them, and the text of one
// locale with American English as the fallback.
class StyleLocales
{
public:
    struct LocaleInfo
    {
        QString code;
        // The code itself when "locales.json" names no language for it.
        QString name;
    };

    // Built on the first call that finds any locale, then kept.
    static QList<LocaleInfo> readLocales();
    // The locales of one folder, sorted by name; not cached.
    static QList<LocaleInfo> readLocalesIn(const QString &directory);

    // Empty when the program has no file for the code.
    static QString pathForLocale(const QString &code);
    static QString localeContent(const QString &code);
    // The same from the locale files of one folder.
    static QString localeContentIn(const QString &directory, const QString &code);

private:
    static QString readLocaleFile(const QString &path, const QString &fallbackPath);

    static QList<LocaleInfo> s_styleLocalesInformation;
};

bool styleLocaleInformationLessThan(const StyleLocales::LocaleInfo &a,
                                    const StyleLocales::LocaleInfo &b);
