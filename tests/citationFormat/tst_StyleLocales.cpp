/*
 * Checks how citation locales are listed, named and loaded, first from the system folder and then
 * from a temporary folder with hand-made files. The system tests derive their expectations from
 * the files on disk, so they don't depend on which locales are installed beyond en-US and de-DE.
 * The temporary folder covers odd name entries, a broken name file, the fallback to en-US and the
 * case where even that is missing. Log output is captured because failures are reported there,
 * while callers just get fallback or empty text.
 */
#include "common/LogCapture.h"
#include "common/QtWarningCapture.h"
#include "common/TestRegistry.h"

#include "citationFormat/StyleLocales.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

namespace {

const char debianLocales[] = "/usr/share/citation-style-language/locales";

// QVERIFY leaves only this helper when it fails; the test is marked as failed but its body carries
// on. Opening for writing truncates the file, so a second call replaces the content.
void writeFile(const QString &path, const QByteArray &content)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(content);
}

// Keeps the order of the list, so the result also serves to check sorting.
QStringList codesOf(const QList<StyleLocales::LocaleInfo> &locales)
{
    QStringList codes;
    for (const StyleLocales::LocaleInfo &locale : locales)
        codes << locale.code;
    return codes;
}

// An unknown code gives an empty string, which differs from a locale without a display name, whose
// name is its code.
QString nameOf(const QList<StyleLocales::LocaleInfo> &locales, const QString &code)
{
    for (const StyleLocales::LocaleInfo &locale : locales) {
        if (locale.code == code)
            return locale.name;
    }
    return QString();
}

QString fileText(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

} // namespace

class StyleLocalesTest : public QObject
{
    Q_OBJECT

private slots:
    void shippedLocalesWithNames()
    {
        const QList<StyleLocales::LocaleInfo> locales = StyleLocales::readLocales();
        QStringList expected;
        // Cuts the code out of the file name: 8 characters for "locales-" and 4 for ".xml" make
        // 12. For "locales-de-DE.xml" with 17 characters that leaves 5, "de-DE".
        for (const QString &file :
             QDir(QLatin1String(debianLocales))
                     .entryList({QStringLiteral("locales-*.xml")}, QDir::Files))
            expected << file.mid(8, file.size() - 12);
        // Guards against a pass by comparing two empty lists when the folder is missing.
        QVERIFY(!expected.isEmpty());
        QStringList codes = codesOf(locales);
        codes.sort();
        expected.sort();
        QCOMPARE(codes, expected);

        QCOMPARE(nameOf(locales, "en-US"), QStringLiteral("English (US)"));
        QCOMPARE(nameOf(locales, "de-DE"), QStringLiteral("German (Germany)"));
        for (const StyleLocales::LocaleInfo &locale : locales)
            QVERIFY2(locale.name != locale.code, qPrintable(locale.code));
        // No entry may sort before its predecessor; equal neighbours are accepted.
        for (int i = 1; i < locales.size(); ++i)
            QVERIFY(!styleLocaleInformationLessThan(locales.at(i), locales.at(i - 1)));
    }

    void localeContent()
    {
        const QString german = StyleLocales::localeContent(QStringLiteral("de-DE"));
        QCOMPARE(german, fileText(QStringLiteral("%1/locales-de-DE.xml").arg(debianLocales)));
        QVERIFY(german.contains(QLatin1String("xml:lang=\"de-DE\"")));

        LogCapture log;
        QString fallback;
        {
            // The missing file is logged, not opened under an empty name.
            QtWarningCapture warnings;
            fallback = StyleLocales::localeContent(QStringLiteral("xx-XX"));
            QCOMPARE(QtWarningCapture::messages(), QStringList());
        }
        // An unknown locale gets the en-US text, so the log line is the sign that the requested
        // file was not found.
        QCOMPARE(fallback, fileText(QStringLiteral("%1/locales-en-US.xml").arg(debianLocales)));
        QVERIFY(log.text().contains(QLatin1String("Can't open style local file:")));
        // The path lookup does not fall back: it is empty for the same code.
        QVERIFY(StyleLocales::pathForLocale(QStringLiteral("xx-XX")).isEmpty());
    }

    void folderOfItsOwn()
    {
        QTemporaryDir dir;
        const QString path = dir.path();
        writeFile(path + "/locales-en-US.xml", "<locale xml:lang=\"en-US\"/>");
        writeFile(path + "/locales-de-AT.xml", "<locale xml:lang=\"de-AT\"/>");
        writeFile(path + "/locales-fr-FR.xml.bak", "<locale/>");
        writeFile(path + "/locales-en-GB.xml", "<locale/>");
        writeFile(path + "/readme.txt", "");
        // Only a list of exactly two names supplies a display name, its second element. "de-AT"
        // has one and "fr-FR" three, so both are shown by their code. The lower-case "english
        // (uk)" tests that sorting ignores case.
        writeFile(path + "/locales.json",
                  "{\"language-names\": {\"en-US\": [\"English\", \"English (US)\"],"
                  " \"de-AT\": [\"Deutsch\"], \"fr-FR\": [\"a\", \"b\", \"c\"],"
                  " \"en-GB\": [\"English\", \"english (uk)\"]}}");
        const QList<StyleLocales::LocaleInfo> locales = StyleLocales::readLocalesIn(path);
        // By name without regard to case: de-AT, english (uk), English (US), fr-FR.
        QCOMPARE(codesOf(locales), (QStringList {"de-AT", "en-GB", "en-US", "fr-FR"}));
        QCOMPARE(nameOf(locales, "en-US"), QStringLiteral("English (US)"));
        QCOMPARE(nameOf(locales, "de-AT"), QStringLiteral("de-AT"));
        QCOMPARE(nameOf(locales, "fr-FR"), QStringLiteral("fr-FR"));

        // An unreadable name file costs only the names: the locales are still listed, each under
        // its code.
        writeFile(path + "/locales.json", "not json");
        QCOMPARE(nameOf(StyleLocales::readLocalesIn(path), "en-US"), QStringLiteral("en-US"));

        QCOMPARE(StyleLocales::localeContentIn(path, QStringLiteral("de-AT")),
                 QStringLiteral("<locale xml:lang=\"de-AT\"/>"));
        QCOMPARE(StyleLocales::localeContentIn(path, QStringLiteral("it-IT")),
                 QStringLiteral("<locale xml:lang=\"en-US\"/>"));

        // With the default gone too, the result is empty and both failures are logged, first for
        // the requested locale and then for the default.
        QVERIFY(QFile::remove(path + "/locales-en-US.xml"));
        LogCapture log;
        QVERIFY(StyleLocales::localeContentIn(path, QStringLiteral("it-IT")).isEmpty());
        QVERIFY(log.text().contains(QLatin1String("Can't open style local file:")));
        QVERIFY(log.text().contains(QLatin1String("Can't open default locale file")));

        // A folder that doesn't exist is treated like one without locales.
        QVERIFY(StyleLocales::readLocalesIn(path + "/missing").isEmpty());
    }
};

CORVANTA_TEST_CLASS(StyleLocalesTest)
#include "tst_StyleLocales.moc"
