/*
 * Searches the source tree for picture names and tries to decode every picture it found, so a
 * renamed or damaged file fails under its own row. The data function collects the names with two
 * patterns, fills in placeholders from a fixed table and adds one row per resulting path. The test
 * function then loads that path from the bundles or the resource folders. A last test builds the
 * help panel and counts the icons on its buttons.
 */
#include "common/TestRegistry.h"

#include <QAbstractButton>
#include <QDirIterator>
#include <QFile>
#include <QHash>
#include <QImageReader>
#include <QMap>
#include <QRegularExpression>
#include <QtTest>

#include "shared/settings/Locations.h"
#include "ui/widgets/PictureResources.h"
#include "ui/dialogs/HelpAccessWidget.h"

namespace {

// A path with placeholders stands for the paths its code fills in.
const QHash<QString, QStringList> &pictureExpansions()
{
    // The key is the path as written in the source and the values are what replaces %1. The value
    // "128" turns the first key into ":/icons/128x128/apps/corvantadesktop.png". A new placeholder
    // path in the sources needs an entry here, or the data function fails.
    static const QHash<QString, QStringList> expansions = {
            {QStringLiteral(":/icons/%1x%1/apps/corvantadesktop.png"),
             {QStringLiteral("128"), QStringLiteral("64"), QStringLiteral("48"),
              QStringLiteral("32"), QStringLiteral("22"), QStringLiteral("16"),
              QStringLiteral("8")}},
            {QStringLiteral(":/icons/Annotations/copy%1.png"), {QStringLiteral("@3x")}},
            {QStringLiteral(":/icons/Annotations/delete%1.png"), {QStringLiteral("@3x")}},
            {QStringLiteral(":/icons/Annotations/highlight%1.png"), {QStringLiteral("@3x")}},
            {QStringLiteral(":/icons/Annotations/note%1.png"), {QStringLiteral("@3x")}},
    };
    return expansions;
}

// The action table's icon look-up tries these in turn, so no one of them
// must exist; the action table's own test checks that every row with an
// icon name gets a picture.
bool isActionIconFallback(const QString &pattern)
{
    return pattern.startsWith(QLatin1String(":/icons/toolbar/%1/"))
            || pattern == QLatin1String(":/icons/64x64/actions/%1/%2.png")
            || pattern == QLatin1String(":/icons/16x16/actions/%1.png");
}

} // namespace

// Every picture the code names, found by reading the sources: a ":/" path in
// the compiled-in bundles once the program has registered them, a bare file
// name in the resource folders.
class PictureResourcesTest : public QObject
{
    Q_OBJECT

private slots:
    // Runs before the data functions and tests, so the ":/" paths can be resolved by the time the
    // rows are loaded.
    void initTestCase() { PictureResources::registerAll(); }

    void everyPictureNamedInTheSources_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("namedIn");

        const QString sources = qEnvironmentVariable("CORVANTA_SOURCE_DIR") + QStringLiteral("/src");
        // With the variable unset the path would be just "/src", so a missing setup is reported
        // here and not as an empty table.
        QVERIFY2(QFileInfo(sources).isDir(), "CORVANTA_SOURCE_DIR names the source tree");
        // The first alternative matches quoted strings in code, the second the element text of .ui
        // files. A leading "qrc" stays outside the captured group, so "qrc:/icons/a.png" is stored
        // as ":/icons/a.png".
        const QRegularExpression bundled(
                QStringLiteral("\"(?:qrc)?(:/[^\"<>]+\\.(?:png|svg|jpg|gif|ico))\"|"
                               ">(?:qrc)?(:/[^<>\"]+\\.(?:png|svg|jpg|gif|ico))<"));
        // This pattern allows neither a colon nor a percent sign, so it cannot match a bundled
        // path again and never yields placeholders.
        const QRegularExpression bare(
                QStringLiteral("\"([A-Za-z0-9_./@-]+\\.(?:png|svg|jpg|gif|ico))\""));
        // Keyed by path, so a picture named in several files gets one row, which mentions the file
        // read last.
        QMap<QString, QString> found;
        QDirIterator files(sources, {QStringLiteral("*.cpp"), QStringLiteral("*.h"),
                                     QStringLiteral("*.ui")},
                           QDir::Files, QDirIterator::Subdirectories);
        while (files.hasNext()) {
            const QString file = files.next();
            QFile source(file);
            QVERIFY(source.open(QIODevice::ReadOnly));
            const QString text = QString::fromUtf8(source.readAll());
            // The extra 1 skips the slash after the source folder.
            const QString relative = file.mid(sources.size() + 1);
            for (const QRegularExpression &pattern : {bundled, bare}) {
                auto matches = pattern.globalMatch(text);
                while (matches.hasNext()) {
                    const QRegularExpressionMatch match = matches.next();
                    // Group 1 is empty when the element text alternative of the bundled pattern
                    // matched; the path is then in group 2.
                    const QString path = match.captured(1).isEmpty() ? match.captured(2)
                                                                      : match.captured(1);
                    found.insert(path, relative);
                }
            }
        }
        // Guards against a search that finds nothing: were a pattern broken, the table could be
        // empty and the test would pass without checking a picture.
        QVERIFY(found.contains(QStringLiteral(":/icons/16x16/actions/star-plus.png")));

        for (auto it = found.cbegin(); it != found.cend(); ++it) {
            const QString &path = it.key();
            if (!path.contains(QLatin1Char('%'))) {
                QTest::newRow(qPrintable(path)) << path << it.value();
                continue;
            }
            if (isActionIconFallback(path))
                continue;
            // An unlisted pattern gives an empty list, which stops the test with the path and the
            // file that names it.
            const QStringList fills = pictureExpansions().value(path);
            QVERIFY2(!fills.isEmpty(),
                     qPrintable(QStringLiteral("a picture path with placeholders this test "
                                               "cannot fill: %1 in %2")
                                        .arg(path, it.value())));
            for (const QString &fill : fills) {
                // Works on a copy because the map's key is const, and replaces both %1 of a
                // pattern such as "%1x%1".
                const QString filled = QString(path).replace(QLatin1String("%1"), fill);
                QTest::newRow(qPrintable(filled)) << filled << it.value();
            }
        }
    }

    void everyPictureNamedInTheSources()
    {
        QFETCH(QString, path);
        QFETCH(QString, namedIn);

        const QString file = path.startsWith(QLatin1Char(':')) ? path : Locations::findResource(path);
        // Decoding the picture asks for more than the file's existence, and the reader's error
        // text goes into the failure message.
        QImageReader reader(file);
        const QImage image = reader.read();
        QVERIFY2(!image.isNull(), qPrintable(QStringLiteral("%1 (named in %2): %3")
                                                     .arg(path, namedIn, reader.errorString())));
    }

    // The help panel's four guides and its button show their pictures; the
    // panel is kept in the build folder for people to look at.
    void helpPanelShowsItsPictures()
    {
        HelpAccessWidget panel(nullptr);
        int pictures = 0;
        for (const QAbstractButton *button : panel.findChildren<QAbstractButton *>()) {
            if (button->icon().isNull())
                continue;
            // An icon can be non-null and still be unable to supply a picture; having at least one
            // size tells the two apart.
            QVERIFY2(!button->icon().availableSizes().isEmpty(),
                     qPrintable(button->objectName()));
            ++pictures;
        }
        QCOMPARE(pictures, 5);
        // Without this variable the panel is not saved and the test ends after the count.
        const QString folder = qEnvironmentVariable("CORVANTA_BUILD_DIR");
        if (!folder.isEmpty())
            QVERIFY(panel.grab().save(folder + QStringLiteral("/help-panel.png")));
    }
};

CORVANTA_TEST_CLASS(PictureResourcesTest)
#include "tst_PictureResources.moc"
