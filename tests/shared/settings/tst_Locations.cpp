/*
 * Compares the paths that Locations returns with the folders expected for the platform, for a data
 * folder chosen in the settings, for downloads, for temporary files and for resources. Paths that
 * depend on the environment or on where the executable lies are printed by a child process, one
 * per line, and the parent compares the lines by position. The remaining tests run in this process
 * and share its global settings, its working directory and the user's documents folder. What they
 * change there has to be put back, because the next test starts from the same state.
 */
#include "common/LogCapture.h"
#include "common/TestRegistry.h"
#include "common/ScopedEnvironment.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include "shared/settings/Locations.h"
#include "shared/settings/SettingStore.h"
#include "shared/settings/Settings.h"

namespace {

// Prints the folders of a program named as the application object names it.
int printPlatformLocations()
{
    // Qt's own application data path has the organisation as a folder above the application. The
    // parent expects only the application name below the data root, so an organisation is set here
    // to show that it does not slip into the path.
    QCoreApplication::setOrganizationName(QStringLiteral("Corvanta Ltd."));
    QCoreApplication::setApplicationName(QStringLiteral("Corvanta Dorazer"));
    QTextStream out(stdout);
    // The order of these lines is a contract with platformFoldersFollowTheUsersFolders(), whose
    // expected list is in the same order. A new path has to be added in both places, and the
    // indexes used there checked.
    out << Locations::dataLocation() << '\n'
        << Locations::cacheLocation() << '\n'
        << Locations::documentsLocation() << '\n'
        << Locations::logFilePath() << '\n'
        << Locations::updateLogFilePath() << '\n'
        << Locations::downloadLocation() << '\n'
        << Locations::userCitationStyles() << '\n'
        << Locations::userCitationStylesParents() << '\n';
    return 0;
}

int printResourceLocations()
{
    QTextStream out(stdout);
    // The first two lines have fixed meanings and are printed even when the path is empty, so the
    // folder list starts at the third line in any case.
    out << Locations::rootBuildDir() << '\n'
        << Locations::findResourceDir(QStringLiteral("beside-the-program")) << '\n';
    for (const QString &folder : Locations::getResourceLocations())
        out << folder << '\n';
    return 0;
}

// The result of mkpath() is not looked at, because a missing parent folder makes open() fail and
// so gives false as well. An existing file is truncated to the one byte.
bool createFileWithParents(const QString &path)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write("x") == 1;
}

} // namespace

// The names given here are the ones runChild() is called with. The test with a copied executable
// passes its name through an environment variable instead.
CORVANTA_TEST_CHILD(platformLocations, printPlatformLocations)
CORVANTA_TEST_CHILD(resourceLocations, printResourceLocations)

class LocationsTest : public QObject
{
    Q_OBJECT

private slots:
    // Runs after each test function and each data row, also after a failed one, so a chosen data
    // folder cannot leak into the next test.
    void cleanup()
    {
        Settings::global()->remove(Settings::General_UserDataPath);
        Settings::global()->remove(Settings::General_LastDocumentsLocation);
    }

    void platformFoldersFollowTheUsersFolders()
    {
        QTemporaryDir home;
        QVERIFY(home.isValid());
        const QString data = home.path() + QStringLiteral("/share");
        const QString cache = home.path() + QStringLiteral("/cache");
        QByteArray output;
        int result = -1;
        {
            // The child is started inside this block, while the object holding the changed
            // variables still exists.
            ScopedEnvironment environment;
            environment.set("HOME", QFile::encodeName(home.path()));
            environment.set("XDG_DATA_HOME", QFile::encodeName(data));
            environment.set("XDG_CACHE_HOME", QFile::encodeName(cache));
            // On Unix, Qt takes the documents folder from user-dirs.dirs in the configuration
            // folder. With an empty folder here it falls back to Documents below HOME, which is
            // what the list expects, whatever the user has configured.
            environment.set("XDG_CONFIG_HOME", QFile::encodeName(home.path() + "/config"));
            result = TestRegistry::runChild(QStringLiteral("platformLocations"), nullptr, &output);
        }
        QCOMPARE(result, 0);

        const QString program = data + QStringLiteral("/Corvanta Dorazer");
        const QStringList expected = {program,
                                      cache + QStringLiteral("/Corvanta Dorazer"),
                                      home.path() + QStringLiteral("/Documents"),
                                      program + QStringLiteral("/log"),
                                      program + QStringLiteral("/update-log"),
                                      program + QStringLiteral("/Downloaded/"),
                                      program + QStringLiteral("/citationStyles-1.0/"),
                                      program + QStringLiteral("/citationStylesParents-1.0/")};
        // Skipping empty parts drops the piece after the last newline. An empty path would vanish
        // too, but then the lists differ in length and the comparison fails.
        QCOMPARE(QString::fromUtf8(output).split('\n', Qt::SkipEmptyParts), expected);
        // Indexes 3 and 4 are log files and are left out. The home folder was new and empty, so
        // the other folders exist only if asking for their paths created them.
        for (const QString &folder : {expected.at(0), expected.at(1), expected.at(2),
                                      expected.at(5), expected.at(6), expected.at(7)})
            QVERIFY2(QFileInfo(folder).isDir(), qPrintable(folder));
    }

    void dataDirectorySettingMovesDerivedPaths()
    {
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        const QString platform = Locations::storageLocation(QStandardPaths::AppDataLocation);
        QCOMPARE(Locations::dataLocation(), platform);
        QVERIFY(QFileInfo(platform).isDir());

        // Three levels are missing below the temporary folder, so creating just the last one would
        // not be enough.
        const QString chosen = folder.path() + QStringLiteral("/not/yet/there");
        // The setting ends in a slash, but the expected data folder does not. Otherwise the log
        // path would become "there//log".
        Settings::global()->setValue(Settings::General_UserDataPath, chosen + QLatin1Char('/'));
        QCOMPARE(Locations::dataLocation(), chosen);
        QVERIFY(QFileInfo(chosen).isDir());
        QCOMPARE(Locations::logFilePath(), chosen + QStringLiteral("/log"));
        QCOMPARE(Locations::downloadLocation(), chosen + QStringLiteral("/Downloaded/"));
        QCOMPARE(Locations::userCitationStyles(), chosen + QStringLiteral("/citationStyles-1.0/"));
        // The returned path ends in a slash so that a file name can be appended directly, and the
        // folder exists by the time the call returns.
        QCOMPARE(Locations::makeAndReturnDataLocationDirectory(QStringLiteral("x")),
                 chosen + QStringLiteral("/x/"));
        QVERIFY(QFileInfo(chosen + QStringLiteral("/x")).isDir());
        QCOMPARE(Locations::localDatabaseFilePath(Locations::dataLocation(),
                                                  QStringLiteral("uuid@host")),
                 chosen + QStringLiteral("/uuid@host.sqlite"));

        // A null string counts as no choice, so the derived paths return to the platform folder at
        // once, without a restart.
        Settings::global()->setValue(Settings::General_UserDataPath, QString());
        QCOMPARE(Locations::dataLocation(), platform);
        QCOMPARE(Locations::logFilePath(), platform + QStringLiteral("/log"));
    }

    void downloadedFilePath_data()
    {
        QTest::addColumn<QString>("baseName");
        QTest::addColumn<QString>("fileName");
        QTest::addColumn<QString>("directory");
        QTest::addColumn<QString>("expected");
        QTest::newRow("suffix") << "paper"
                                << "Original.pdf"
                                << "/tmp/files"
                                << "/tmp/files/paper.pdf";
        // Without a dot in the file name the suffix is empty, yet the dot is still appended to the
        // base name: "paper" and "README" give "paper.".
        QTest::newRow("no dot") << "paper"
                                << "README"
                                << "/tmp/files"
                                << "/tmp/files/paper.";
        // Only the part after the last dot is kept, so "a.tar.gz" gives "gz". The slash at the end
        // of the directory is not doubled.
        QTest::newRow("last dot only") << "paper"
                                       << "a.tar.gz"
                                       << "/tmp/files/"
                                       << "/tmp/files/paper.gz";
        // An empty directory stands for the download folder.
        QTest::newRow("download folder") << "paper"
                                         << "x.pdf"
                                         << "" << Locations::downloadLocation() + "paper.pdf";
        // A relative directory is resolved against the working directory, so this row holds only
        // while that stays the same between building the row and running it.
        QTest::newRow("relative folder")
                << "paper"
                << "x.pdf"
                << "relative" << QDir::currentPath() + "/relative/paper.pdf";
    }

    void downloadedFilePath()
    {
        QFETCH(QString, baseName);
        QFETCH(QString, fileName);
        QFETCH(QString, directory);
        QFETCH(QString, expected);
        QCOMPARE(Locations::downloadedFilePath(baseName, fileName, directory), expected);
        // Working out the name must not create the file. Only this row is checked, as the other
        // rows name folders outside the test's control.
        if (directory.isEmpty())
            QVERIFY(!QFileInfo::exists(expected));
    }

    void temporaryFileNamesDiffer()
    {
        const QString first = Locations::temporaryFileName(QStringLiteral(".pdf"));
        const QString second = Locations::temporaryFileName(QStringLiteral(".pdf"));
        QVERIFY(first != second);
        // Neither file exists after both calls, so the second name cannot differ merely because
        // the first one was found on the disk.
        for (const QString &name : {first, second}) {
            QCOMPARE(QFileInfo(name).absolutePath(), QDir::tempPath());
            QVERIFY(QFileInfo(name).fileName().startsWith(QLatin1String("corvanta-")));
            QVERIFY(name.endsWith(QLatin1String(".pdf")));
            QVERIFY(!QFileInfo::exists(name));
        }
    }

    void lastDocumentsLocation()
    {
        // cleanup() has removed the key, so this first read shows the fallback to the documents
        // folder.
        QCOMPARE(Locations::lastDocumentsLocation(), Locations::documentsLocation());
        Locations::setLastDocumentsLocation(QStringLiteral("/somewhere/else"));
        QCOMPARE(Locations::lastDocumentsLocation(), QStringLiteral("/somewhere/else"));
        // Reads the store under the literal key name, which shows that the folder is written to
        // the settings and that the name on disk stays the same.
        QCOMPARE(Settings::global()->store()->value(QStringLiteral("General/lastDocumentsLocation"),
                                                    QVariant()),
                 QVariant(QStringLiteral("/somewhere/else")));
    }

    void resourceFoldersInTheBuildTree()
    {
        const QString appDir = QCoreApplication::applicationDirPath();
        const QString buildDir = QFileInfo(appDir).absolutePath(); // executables in build/bin
        QCOMPARE(Locations::rootBuildDir(), buildDir);
        QVERIFY(QFileInfo::exists(buildDir + QStringLiteral("/CMakeCache.txt")));

        const QStringList folders = Locations::getResourceLocations();
        // The comparison is by position and by text: the order is the search order, and the ".."
        // parts are expected as they are, not resolved.
        QCOMPARE(folders,
                 QStringList({buildDir + "/bin/resources/", Locations::documentsLocation() + "/",
                              appDir + "/../share/", appDir + "/../share/corvanta/",
                              appDir + "/../share/corvantadesktop/",
                              appDir + "/../../../share/corvantadesktop/", appDir + "/share/",
                              appDir + "/", appDir + "/resources/"}));
        QCOMPARE(Locations::findResourceDir(QStringLiteral("citeproc-js")),
                 buildDir + QStringLiteral("/bin/resources/citeproc-js"));
        // An empty path does not exist either, so this also fails when the lookup finds nothing.
        QVERIFY(QFileInfo::exists(Locations::findResource(QStringLiteral("citationLocales"))));
    }

    void resourceFoldersBesideAnInstalledProgram()
    {
        QTemporaryDir install;
        QVERIFY(install.isValid());
        const QString program = install.path() + QStringLiteral("/bin/corvanta-test");
        // Creates the bin folder as well, which has to be there before the copy because
        // QFile::copy() makes no folders.
        QDir().mkpath(install.path() + QStringLiteral("/bin/resources/beside-the-program"));
        QVERIFY(QFile::copy(QCoreApplication::applicationFilePath(), program));

        // The copy itself has to be started, since the resource folders follow from the path of
        // the running executable.
        QProcess process;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("CORVANTA_TEST_CHILD"),
                           QStringLiteral("resourceLocations"));
        process.setProcessEnvironment(environment);
        process.start(program, QStringList());
        QVERIFY(process.waitForFinished(60000));
        QCOMPARE(process.exitCode(), 0);

        // Empty parts are kept here, unlike in the platform test, because the first line is
        // expected to be empty.
        const QStringList lines = QString::fromUtf8(process.readAllStandardOutput()).split('\n');
        QVERIFY(lines.size() > 2);
        QCOMPARE(lines.at(0), QString()); // no build tree
        QCOMPARE(lines.at(1), install.path() + QStringLiteral("/bin/resources/beside-the-program"));
        // Drops the two fixed lines and the empty piece after the last newline. With 8 folders
        // there are 11 parts, and mid(2, 8) returns the folders.
        const QStringList folders = lines.mid(2, lines.size() - 3);
        // One fewer than the nine in the build tree, as the build folder's own resources are not
        // among them.
        QCOMPARE(folders.size(), 8);
        // A "./" entry would make the lookup depend on where the program was started.
        QVERIFY(!folders.contains(QStringLiteral("./")));
        QCOMPARE(folders.last(), install.path() + QStringLiteral("/bin/resources/"));
    }

    void findResourceLooksInDocFoldersToo()
    {
        const QString folder = Locations::documentsLocation() + QLatin1Char('/');
        QVERIFY(createFileWithParents(folder + QStringLiteral("doc/only-in-doc.txt")));
        QVERIFY(createFileWithParents(folder + QStringLiteral("both.txt")));
        QVERIFY(createFileWithParents(folder + QStringLiteral("doc/both.txt")));

        QCOMPARE(Locations::findResource(QStringLiteral("only-in-doc.txt")),
                 folder + QStringLiteral("doc/only-in-doc.txt"));
        // Both files exist, so this fixes the order: the folder itself comes before its doc
        // subfolder.
        QCOMPARE(Locations::findResource(QStringLiteral("both.txt")),
                 folder + QStringLiteral("both.txt"));
        QCOMPARE(Locations::findResourceDir(QStringLiteral("doc")), folder + QStringLiteral("doc"));
    }

    // A resource that exists only in the working directory is not taken from
    // there: the program may have been started anywhere.
    void missingResourcesGiveAnEmptyPath()
    {
        QTemporaryDir current;
        QVERIFY(current.isValid());
        const QString saved = QDir::currentPath();
        QVERIFY(QDir::setCurrent(current.path()));
        QVERIFY(createFileWithParents(current.path() + QStringLiteral("/only-here/list.txt")));

        LogCapture log;
        const QString file = Locations::findResource(QStringLiteral("only-here/list.txt"));
        const QString dir = Locations::findResourceDir(QStringLiteral("only-here"));
        // The file both.txt was put into the documents folder by the test before this one. A
        // lookup for folders must not accept it.
        const QString fileAsDir = Locations::findResourceDir(QStringLiteral("both.txt"));
        // The results are kept in variables and the working directory is restored before they are
        // compared, because a failed QCOMPARE leaves the function at once.
        QDir::setCurrent(saved);

        QCOMPARE(file, QString());
        QCOMPARE(dir, QString());
        QCOMPARE(fileAsDir, QString());
        QVERIFY(log.text().contains(QStringLiteral("Resource not found:")));
        QVERIFY(log.text().contains(QStringLiteral("only-here/list.txt")));
        QVERIFY(log.text().contains(QStringLiteral("Resource folder not found:")));
    }

    void portableModeIsOffUnlessSet()
    {
        // The flag is shared by the whole process, so the test ends with it off again.
        QVERIFY(!Locations::portableMode());
        Locations::setPortableMode(true);
        QVERIFY(Locations::portableMode());
        Locations::setPortableMode(false);
        QVERIFY(!Locations::portableMode());
    }
};

// The moc output is included below because the Q_OBJECT class is defined in this source file and
// not in a header.
CORVANTA_TEST_CLASS(LocationsTest)
#include "tst_Locations.moc"
