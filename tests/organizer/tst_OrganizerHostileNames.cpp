/*
 * Runs organise and rename jobs on real files and then checks the disk as well as the path the job
 * reported. A test builds its own OrganizerTestLibrary, sets the patterns, writes the source file
 * before making a document from it, and adds the document to the library before the job runs. The
 * helpers run the job and find the new path by the document's uuid. One test calls the underlying
 * rename functions directly, without a job.
 */
#include "common/TestRegistry.h"
#include "organizer/OrganizerTestLibrary.h"

#include "libCorvanta/FileSystemUtils.h"
#include "libCorvanta/SafeFileOps.h"
#include "organizer/OrganizerJob.h"

#include <QtTest>

#include <sys/stat.h>

namespace OrganizerHostileTests {

// Runs an organise or rename job over the documents; returns the new path of
// each document's first file, empty when the job reported none.
QHash<QString, QString> runOn(OrganizerTestLibrary &test, const QList<Document::Pointer> &docs,
                              OrganizerJob::OrganizeOperationType type)
{
    // The lambda below fills a local map by reference. This works because run executes in this
    // thread and the signal is delivered directly, so the map is complete when run returns.
    const OrganizerJob::Pointer job = test.job(docs, type);
    QHash<QString, QString> moved;
    QObject::connect(job.data(), &OrganizerJob::documentFilesChanged,
                     [&](const QString &uuid, const QList<OrganizerJob::FilePathUpdate> &files) {
                         if (!files.isEmpty())
                             moved.insert(uuid, files.first().newPath);
                     });
    job->run();
    return moved;
}

// Gives the key under which runOn stores a document's new path. Looking up a document the job did
// not report yields an empty string.
QString uuid(const Document::Pointer &document)
{
    return document->fieldValue<QString>(DocumentEnums::UuidField);
}

// Tells whether a path still names the same file when the content cannot, as with two files of
// equal bytes. Returns 0 when stat fails.
ino_t inodeOf(const QString &path)
{
    struct stat info = {};
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? info.st_ino : 0;
}

} // namespace OrganizerHostileTests

// Titles, authors and patterns chosen to make the organiser write where it
// must not: every file of the user's stays, and every file moved stays in
// its folder under a usable name.
class OrganizerHostileNamesTest : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls this once before the first test, so the class is set up before any document is
    // created.
    void initTestCase() { Document::initClass(); }

    void controlCharactersNeverCutAName_data()
    {
        QTest::addColumn<int>("type");
        // In the first row the title followed by .pdf reads as victim.pdf to a system call, which
        // stops at the NUL. The second row aims at notes.txt in the same way.
        QTest::addColumn<QString>("title");
        // Organising inside the folder moves the file, as renaming does.
        QTest::newRow("organise, NUL after a taken name")
                << int(OrganizerJob::Organize) << QStringLiteral("victim.pdf") + QChar(0);
        QTest::newRow("rename, NUL after the user's notes")
                << int(OrganizerJob::Rename) << QStringLiteral("notes.txt") + QChar(0) + "x";
        QTest::newRow("rename, other control characters")
                << int(OrganizerJob::Rename) << QStringLiteral("no\ttes\x01.txt") + QChar(0x7f);
    }

    void controlCharactersNeverCutAName()
    {
        QFETCH(int, type);
        QFETCH(QString, title);
        OrganizerTestLibrary test;
        test.organizer.setRenameEnabled(true);
        // The row decides which job runs, and the two jobs have separate formats, so both are set
        // to the title.
        test.organizer.setOrganizeFileFormat(QStringLiteral("%t"));
        test.organizer.setRenameFileFormat(QStringLiteral("%t"));
        const QString victim = test.write(test.organised("victim.pdf"), "another document's");
        const QString notes = test.write(test.organised("notes.txt"), "the user's notes");
        // The source lies in the same folder as the two files under threat, so a name cut at the
        // NUL would land exactly on one of them.
        const QString source = test.write(test.organised("incoming.pdf"), "new");
        const Document::Pointer document = test.add(test.paper(title, 2010, {source}));

        const QString moved = OrganizerHostileTests::runOn(
                                      test, {document}, OrganizerJob::OrganizeOperationType(type))
                                      .value(OrganizerHostileTests::uuid(document));

        QCOMPARE(test.read(victim), QByteArray("another document's"));
        QCOMPARE(test.read(notes), QByteArray("the user's notes"));
        // The class Cc covers the NUL, the tab, \x01 and 0x7f used in the rows.
        static const QRegularExpression control(QStringLiteral("\\p{Cc}"));
        QVERIFY2(!moved.contains(control), qPrintable(moved));
        // This also catches a job that reported no move: read cannot open an empty path and
        // returns "<missing>".
        QCOMPARE(test.read(moved), QByteArray("new"));
        QCOMPARE(QFileInfo(moved).path(), test.organizerFolder);
    }

    void renameNeverReplacesAnExistingFile()
    {
        OrganizerTestLibrary test;
        test.organizer.setRenameFileFormat(QStringLiteral("%t"));
        // Same bytes, but the user's own file all the same.
        const QString users = test.write(test.user("Title.pdf"), "same");
        // Both files hold "same", so reading users afterwards could not show a replacement. The
        // inode can, as a file moved over it would bring its own.
        const ino_t before = OrganizerHostileTests::inodeOf(users);
        const QString source = test.write(test.user("paper.pdf"), "same");
        const Document::Pointer document = test.add(test.paper("Title", 2010, {source}));

        const QString moved = OrganizerHostileTests::runOn(test, {document}, OrganizerJob::Rename)
                                      .value(OrganizerHostileTests::uuid(document));

        // Title.pdf is taken, so the counter goes before the extension and starts at 2.
        QCOMPARE(moved, test.user("Title(2).pdf"));
        QCOMPARE(test.read(moved), QByteArray("same"));
        QCOMPARE(OrganizerHostileTests::inodeOf(users), before);
        QVERIFY(!QFileInfo::exists(source));
    }

    void renamedNoReplaceRefusesATakenName()
    {
        QTemporaryDir dir;
        const QString from = OrganizerTestLibrary::write(dir.filePath("from"), "from");
        const QString taken = OrganizerTestLibrary::write(dir.filePath("taken"), "taken");
        QVERIFY(!SafeFileOps::renameNoReplace(from, taken));
        // errno has to be looked at right after the failed call, since a later file operation may
        // overwrite it.
        QCOMPARE(errno, EEXIST);
        QCOMPARE(OrganizerTestLibrary::read(taken), QByteArray("taken"));
        QVERIFY(SafeFileOps::renameNoReplace(from, dir.filePath("free")));
        QCOMPARE(OrganizerTestLibrary::read(dir.filePath("free")), QByteArray("from"));
        QVERIFY(!QFileInfo::exists(from));
        // A NUL would let the system see a shorter, taken name.
        QVERIFY(!SafeFileOps::renameNoReplace(dir.filePath("free"),
                                              dir.filePath("taken") + QChar(0) + "x"));
        // The file is called "free" by now. Passed on as a C string, the target would end at the
        // NUL and name the existing file "taken", so both rename functions must refuse it.
        QVERIFY(!FileSystemUtils::rename(dir.filePath("free"),
                                         dir.filePath("taken") + QChar(0) + "x"));
        QCOMPARE(OrganizerTestLibrary::read(taken), QByteArray("taken"));
    }

    void longTitlesAreCutByCharacters_data()
    {
        // In UTF-8 the titles take 300, 600, 320 and 400 bytes, all far over the limit of 140.
        // Their characters take 3, 2, 4 and 1 bytes, so counting characters instead of bytes would
        // give wrong lengths.
        QTest::addColumn<QString>("title");
        QTest::newRow("100 CJK characters") << QString(100, QChar(0x6587));
        QTest::newRow("300 e-acute") << QString(300, QChar(0xe9));
        QTest::newRow("emoji") << QString::fromUtf8("\xf0\x9f\x98\x80").repeated(80);
        QTest::newRow("ASCII") << QString(400, QLatin1Char('a'));
    }

    void longTitlesAreCutByCharacters()
    {
        QFETCH(QString, title);
        OrganizerTestLibrary test;
        test.organizer.setRenameEnabled(true);
        test.organizer.setOrganizeFileFormat(QStringLiteral("%t"));
        const QString source = test.write(test.user("paper.pdf"), "content");
        const Document::Pointer document = test.add(test.paper(title, 2010, {source}));

        const QString moved = OrganizerHostileTests::runOn(test, {document}, OrganizerJob::Organize)
                                      .value(OrganizerHostileTests::uuid(document));

        const QString name = QFileInfo(moved).fileName();
        QVERIFY2(name.endsWith(QLatin1String(".pdf")), qPrintable(name));
        // The limit is in bytes and includes .pdf, which leaves 136 for the title: 45 CJK
        // characters (135 bytes), 68 e-acute, 34 emoji or 136 ASCII letters.
        QVERIFY2(name.toUtf8().size() <= 140, qPrintable(name));
        // The most that fits: one more character would pass the limit.
        const QString stem = name.left(name.size() - 4);
        QVERIFY(!stem.isEmpty() && title.startsWith(stem));
        // An emoji is two UTF-16 units, so both are added to keep the probe a whole character. The
        // index is in range because the full title exceeds the limit and the stem is therefore
        // shorter than it.
        const int next = title.at(stem.size()).isHighSurrogate() ? 2 : 1;
        // For the CJK row, 45 characters and the suffix make 139 bytes, and a 46th would make 142.
        QVERIFY2((stem + title.mid(stem.size(), next) + ".pdf").toUtf8().size() > 140,
                 qPrintable(name));
        QCOMPARE(test.read(moved), QByteArray("content"));
    }

    void namesNeverLeaveTheirFolder_data()
    {
        // The surnames turn into "." or ".." if blanks are stripped without checking the dots
        // again. Three such segments would lead from User/deep/er up to the temporary root, and
        // "../../" leads to User.
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<QString>("surname");
        QTest::newRow("rename, surname of dots and blanks") << int(OrganizerJob::Rename) << "%a/%t"
                                                            << ".. .";
        QTest::newRow("rename, surname climbing to the root")
                << int(OrganizerJob::Rename) << "%a/%a/%a/%t"
                << ".. .";
        QTest::newRow("rename, surname of a dot") << int(OrganizerJob::Rename) << "%a/%t"
                                                  << ". .";
        QTest::newRow("rename, pattern going up") << int(OrganizerJob::Rename) << "../../%t"
                                                  << "Smith";
        QTest::newRow("organise, surname of dots and blanks")
                << int(OrganizerJob::Organize) << "%a/%t"
                << ". . ";
    }

    void namesNeverLeaveTheirFolder()
    {
        QFETCH(int, type);
        QFETCH(QString, pattern);
        QFETCH(QString, surname);
        OrganizerTestLibrary test;
        test.organizer.setRenameEnabled(true);
        test.organizer.setOrganizeFileFormat(pattern);
        test.organizer.setRenameFileFormat(pattern);
        // A rename stays in the file's own folder, while organising targets the organiser folder.
        // The rename folder lies two levels below User so that a climbing name still ends inside
        // the temporary root.
        const QString folder
                = type == OrganizerJob::Rename ? test.user("deep/er") : test.organizerFolder;
        const QString source = test.write(folder + "/paper.pdf", "content");
        Document::Pointer document = test.paper("Title", 2010, {source});
        // Replaces the author Smith that paper sets, and does so before the document is added to
        // the library.
        document->setFieldValue(DocumentEnums::AuthorsField,
                                QList<QStringList> {{QStringLiteral("A."), surname}});
        test.add(document);

        const QString moved = OrganizerHostileTests::runOn(
                                      test, {document}, OrganizerJob::OrganizeOperationType(type))
                                      .value(OrganizerHostileTests::uuid(document));

        // The segments made of dots vanish completely, so all rows end at the same path directly
        // in the folder.
        QCOMPARE(moved, folder + "/Title.pdf");
        QCOMPARE(test.read(moved), QByteArray("content"));
        QDir root(test.root.path());
        // A file or folder that climbed out to the root would appear as a further entry beside
        // these two.
        QCOMPARE(root.entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
                 QStringList({"Organised", "User"}));
    }
};

CORVANTA_TEST_CLASS(OrganizerHostileNamesTest)
#include "tst_OrganizerHostileNames.moc"
