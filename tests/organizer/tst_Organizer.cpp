/*
 * Checks how a naming pattern and a document's fields become a relative path, and how downloaded
 * content is saved under such a name. The pattern rows build a document in memory through the two
 * helpers and compare the text that parseName returns. The download test writes real files to a
 * temporary folder and reads them back, because the returned path alone would not show whether an
 * earlier file had been overwritten.
 */
#include "common/TestRegistry.h"

#include "organizer/Organizer.h"
#include "shared/settings/Settings.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// An empty author list or a year of 0 leaves that field unset, which is how the rows for missing
// values get their Unknown. The publication is fixed, so a pattern with %p yields Nature.
Document::Pointer document(const QList<QStringList> &authors, int year, const QString &title)
{
    Document::Pointer document = Document::create();
    if (!authors.isEmpty())
        document->setFieldValue(DocumentEnums::AuthorsField, authors);
    if (year != 0)
        document->setFieldValue(DocumentEnums::YearField, year);
    document->setFieldValue(DocumentEnums::TitleField, title);
    document->setFieldValue(DocumentEnums::PublicationField, QStringLiteral("Nature"));
    return document;
}

// Gives every surname the same first name part, A., which must not show up in the expected names:
// Smith and Jones become "Smith, Jones".
QList<QStringList> people(const QStringList &surnames)
{
    QList<QStringList> result;
    for (const QString &surname : surnames)
        result.append({QStringLiteral("A."), surname});
    return result;
}

} // namespace

class OrganizerTest : public QObject
{
    Q_OBJECT

private slots:
    void parseName_data()
    {
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<QStringList>("authors");
        QTest::addColumn<int>("year");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("result");

        const QStringList two {QStringLiteral("Smith"), QStringLiteral("Jones")};
        // The double blank and the colon are deliberate: the expected names have a single blank
        // and no colon.
        const QString survey = QStringLiteral("Deep  learning: a survey");
        QTest::newRow("rename pattern")
                << QStringLiteral("%a - %y - %t") << two << 2010 << survey
                << QStringLiteral("Smith, Jones - 2010 - Deep learning a survey");
        QTest::newRow("folders") << QStringLiteral("%p/%y") << two << 2010 << survey
                                 << QStringLiteral("Nature/2010");
        // Leading, doubled and trailing slashes add no level, so only the year and the authors
        // remain as segments.
        QTest::newRow("empty segments dropped") << QStringLiteral("/%y//%a/") << two << 2010
                                                << survey << QStringLiteral("2010/Smith, Jones");
        QTest::newRow("trailing dot") << QStringLiteral("%t.") << two << 2010 << survey
                                      << QStringLiteral("Deep learning a survey");
        // Four authors shorten to the first with "et al.", while the next row shows that three are
        // still listed in full.
        QTest::newRow("four authors")
                << QStringLiteral("%a - %y") << QStringList {"Smith", "Jones", "Brown", "Lee"}
                << 2010 << survey << QStringLiteral("Smith et al. - 2010");
        QTest::newRow("three authors")
                << QStringLiteral("%a") << QStringList {"Smith", "Jones", "Brown"} << 2010 << survey
                << QStringLiteral("Smith, Jones, Brown");
        QTest::newRow("no year") << QStringLiteral("%y - %t") << two << 0 << survey
                                 << QStringLiteral("Unknown - Deep learning a survey");
        QTest::newRow("no authors") << QStringLiteral("%a") << QStringList() << 2010 << survey
                                    << QStringLiteral("Unknown");
        // The slash has to go from the title, or "A/B testing" would turn into a folder A with a
        // file in it. The percent sign is harmless in a file name and stays.
        QTest::newRow("slash and percent in the title")
                << QStringLiteral("%t") << two << 2010 << QStringLiteral("A/B testing: 50% off")
                << QStringLiteral("AB testing 50% off");
        QTest::newRow("unknown placeholder stays")
                << QStringLiteral("%x %t") << two << 2010 << survey
                << QStringLiteral("%x Deep learning a survey");
        // Unlike an empty segment, one that holds a blank is not dropped: it is trimmed to nothing
        // and leaves two slashes in a row.
        QTest::newRow("blank segment kept") << QStringLiteral("%y/ /%t") << two << 2010 << survey
                                            << QStringLiteral("2010//Deep learning a survey");
        // If the values were filled in with chained QString::arg calls, the %1 from the title
        // would be taken for a marker and replaced by a later value.
        QTest::newRow("argument marker in a title stays text")
                << QStringLiteral("%t - %y") << two << 2010 << QStringLiteral("50%1 off")
                << QStringLiteral("50%1 off - 2010");
        QTest::newRow("empty pattern")
                << QStringLiteral("") << two << 2010 << survey << QStringLiteral("");
    }

    void parseName()
    {
        QFETCH(QString, pattern);
        QFETCH(QStringList, authors);
        QFETCH(int, year);
        QFETCH(QString, title);
        QFETCH(QString, result);
        QCOMPARE(Organizer::parseName(document(people(authors), year, title), pattern), result);
    }

    void downloadedFilesNeverOverwrite()
    {
        QTemporaryDir dir;
        // saveDownloadedFile takes no pattern, so the name format has to come from the settings
        // given to the organiser.
        Settings::global()->setValue(Settings::Organiser_RenameFilesFormat, QStringLiteral("%t"),
                                     Settings::RunOnlyStorage);
        Organizer organizer(Settings::global());
        const Document::Pointer paper
                = document(people({QStringLiteral("Smith")}), 2010, QStringLiteral("Paper"));
        const QString first = organizer.saveDownloadedFile(paper, "one", QDir(dir.path()),
                                                           QStringLiteral("pdf"));
        // Same document, folder and suffix as before, so the wanted name Paper.pdf is already
        // taken. Only a different path is required here, not a particular new name.
        const QString second = organizer.saveDownloadedFile(paper, "two", QDir(dir.path()),
                                                            QStringLiteral("pdf"));
        QCOMPARE(QFileInfo(first).fileName(), QStringLiteral("Paper.pdf"));
        QVERIFY(!second.isEmpty());
        QVERIFY(second != first);
        QFile a(first), b(second);
        QVERIFY(a.open(QIODevice::ReadOnly) && b.open(QIODevice::ReadOnly));
        QCOMPARE(a.readAll(), QByteArray("one"));
        QCOMPARE(b.readAll(), QByteArray("two"));

        // A title that looks like a placeholder keeps its text and the suffix.
        const Document::Pointer odd = document({}, 0, QStringLiteral("Rate %1"));
        // Putting the suffix in with arg after the title would turn "Rate %1" into "Rate pdf" and
        // lose the extension.
        const QString oddPath = Organizer::saveDownloadedFileWithFormat(
                odd, "three", QDir(dir.path()), QStringLiteral("pdf"), QStringLiteral("%t"));
        QCOMPARE(QFileInfo(oddPath).fileName(), QStringLiteral("Rate %1.pdf"));

        // A folder that cannot be written gives no path.
        QVERIFY(Organizer::saveDownloadedFileWithFormat(paper, "x",
                                                        QDir(dir.filePath(QStringLiteral("none"))),
                                                        QStringLiteral("pdf"), QStringLiteral("%t"))
                        .isEmpty());
    }
};

CORVANTA_TEST_CLASS(OrganizerTest)

#include "tst_Organizer.moc"
