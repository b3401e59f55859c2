/*
 * Runs the file, path, process and random-byte helpers against the real file system and real
 * programs, and checks both the success and the failure each reports. The slots share no state:
 * those that touch files build their own QTemporaryDir, which deletes its contents on leaving the
 * slot, so they can run in any order. The fatal assertion is the exception in form: failAssertion
 * is registered under a name, and a slot has that name run in a child process and inspects its
 * exit code and error output.
 */
#include "common/TestRegistry.h"

#include "libCorvanta/FatalError.h"
#include "libCorvanta/FileSystemUtils.h"
#include "libCorvanta/OsError.h"
#include "libCorvanta/ProcessUtils.h"
#include "libCorvanta/RandUtils.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTemporaryFile>
#include <QtTest>

#include <cerrno>

namespace {

int failAssertion()
{
    // The variable's name matters: the parent looks for the text "(index >= 0)" in the child's
    // error output, so renaming it breaks the match.
    const int index = -1;
    CORVANTA_ASSERT(index >= 0);
    // Reached only if the assertion lets execution go on; the child would then return 0 and the
    // parent's check for a non-zero exit code would fail.
    return 0;
}

} // namespace

// The first argument is the name that runChild is given as a string below, so the two must stay
// the same.
CORVANTA_TEST_CHILD(fatalAssertion, failAssertion)

class FileSystemUtilsTest : public QObject
{
    Q_OBJECT

private slots:
    void textFiles()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("a/b/note.txt"));
        // The parent folder has to exist first, because createFileWithText makes no missing
        // folders, as the "no/folder/x" case below shows.
        QVERIFY(FileSystemUtils::mkpath(QFileInfo(path).absolutePath()));
        QVERIFY(FileSystemUtils::createFileWithText(path, QStringLiteral("Grüße\nzweite Zeile")));
        QCOMPARE(FileSystemUtils::readTextFile(path), QStringLiteral("Grüße\nzweite Zeile"));
        // Rewriting replaces the contents instead of appending.
        QVERIFY(FileSystemUtils::createFileWithText(path, QStringLiteral("x")));
        QCOMPARE(FileSystemUtils::readTextFile(path), QStringLiteral("x"));
        // A missing file reads as empty text, so the result alone does not tell it from a file
        // that is empty.
        QVERIFY(FileSystemUtils::readTextFile(dir.filePath(QStringLiteral("missing"))).isEmpty());
        QVERIFY(!FileSystemUtils::createFileWithText(dir.filePath(QStringLiteral("no/folder/x")), QStringLiteral("x")));

        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(FileSystemUtils::fastReadUtf8Text(&file), QStringLiteral("x"));
    }

    void removing()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("f"));
        QVERIFY(FileSystemUtils::createFileWithText(path, QStringLiteral("x")));
        QVERIFY(FileSystemUtils::removeFile(path).ok());
        // Removing the same path twice separates the two calls: removeFile reports ENOENT for a
        // missing file, while removeFileIfExists takes the same state as success.
        const OsError again = FileSystemUtils::removeFile(path);
        QVERIFY(!again.ok());
        QCOMPARE(again.value(), ENOENT);
        QVERIFY(again.toString().contains(QStringLiteral("No such file")));
        QVERIFY(FileSystemUtils::removeFileIfExists(path).ok());

        const QString tree = dir.filePath(QStringLiteral("tree"));
        QVERIFY(FileSystemUtils::mkpath(tree + QStringLiteral("/x/y")));
        QVERIFY(FileSystemUtils::createFileWithText(tree + QStringLiteral("/x/y/z"), QStringLiteral("z")));
        QVERIFY(FileSystemUtils::createFileWithText(tree + QStringLiteral("/.hidden"), QStringLiteral("h")));
        QVERIFY(FileSystemUtils::removeDirContents(tree));
        QVERIFY(QDir(tree).exists());
        // Hidden must be among the filters: without it a leftover ".hidden" would not be listed
        // and the folder would pass as empty.
        QVERIFY(QDir(tree).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot));
        QVERIFY(FileSystemUtils::recursiveRemoveDir(tree));
        QVERIFY(!QDir(tree).exists());
        QVERIFY(FileSystemUtils::recursiveRemoveDir(tree)); // already gone
    }

    void renameReplacesAndCopyKeeps()
    {
        QTemporaryDir dir;
        const QString a = dir.filePath(QStringLiteral("a"));
        const QString b = dir.filePath(QStringLiteral("b"));
        QVERIFY(FileSystemUtils::createFileWithText(a, QStringLiteral("new")));
        QVERIFY(FileSystemUtils::createFileWithText(b, QStringLiteral("old")));
        // The target already exists here. QFile::rename would refuse that, whereas this helper
        // must replace it.
        QVERIFY(FileSystemUtils::rename(a, b));
        QCOMPARE(FileSystemUtils::readTextFile(b), QStringLiteral("new"));
        QVERIFY(!QFile::exists(a));
        QVERIFY(!FileSystemUtils::rename(a, b));

        QVERIFY(FileSystemUtils::copy(b, a));
        QVERIFY(FileSystemUtils::fileContentsEqual(a, b));
        QVERIFY(!FileSystemUtils::copy(b, a)); // no silent overwrite
        // "nex" has the same length as "new", so the comparison has to look at the bytes and not
        // just at the sizes.
        QVERIFY(FileSystemUtils::createFileWithText(a, QStringLiteral("nex")));
        QVERIFY(!FileSystemUtils::fileContentsEqual(a, b));
        QVERIFY(!FileSystemUtils::fileContentsEqual(a, dir.filePath(QStringLiteral("missing"))));
    }

    void paths()
    {
        QTemporaryDir dir;
        QVERIFY(FileSystemUtils::isAbsolutePath(dir.path()));
        QVERIFY(!FileSystemUtils::isAbsolutePath(QStringLiteral("relative/path")));
        QVERIFY(FileSystemUtils::canonicalPath(dir.filePath(QStringLiteral("missing"))).isEmpty());
        QVERIFY(QFile::link(dir.path(), dir.filePath(QStringLiteral("link"))));
        // Both sides are resolved, since the temporary folder may itself lie behind a symbolic
        // link, and comparing with dir.path() would then fail.
        QCOMPARE(FileSystemUtils::canonicalPath(dir.filePath(QStringLiteral("link"))),
                 QFileInfo(dir.path()).canonicalFilePath());

        // QTemporaryFile appends its random part at the end when a template has no placeholder, so
        // the template must carry one before the suffix for the name to end in ".js".
        const QString templ = FileSystemUtils::tempFileTemplate(QStringLiteral("network-request"), QStringLiteral("js"));
        QVERIFY(templ.startsWith(QDir::tempPath() + QStringLiteral("/network-request")));
        QTemporaryFile temporary(templ);
        QVERIFY(temporary.open());
        QVERIFY(temporary.fileName().endsWith(QStringLiteral(".js")));

        const QString name = FileSystemUtils::createTemporaryFileName(QStringLiteral("corvanta-doc"), QStringLiteral("pdf"));
        QVERIFY(name.startsWith(QDir::tempPath() + QStringLiteral("/corvanta-doc")));
        QVERIFY(name.endsWith(QStringLiteral(".pdf")));
        QVERIFY(!QFile::exists(name));
        // The first name was never made into a file, so a second call with the same arguments must
        // differ by itself and not through a check for existing files.
        QVERIFY(name != FileSystemUtils::createTemporaryFileName(QStringLiteral("corvanta-doc"), QStringLiteral("pdf")));
    }

    void processes()
    {
        // cat runs until its input ends, so this succeeds only if the bytes are written and the
        // channel is then closed; otherwise the call would run into its time limit.
        const CommandOutput echo = ProcessUtils::execute(QStringLiteral("cat"), {}, 10000, QByteArray("piped input"));
        QVERIFY(echo.ok());
        QCOMPARE(echo.standardOutput, QByteArray("piped input"));

        // Arguments reach the program as they are: no shell interprets them.
        const CommandOutput literal = ProcessUtils::execute(QStringLiteral("echo"), {QStringLiteral("$(id); *")}, 10000);
        QCOMPARE(literal.standardOutput, QByteArray("$(id); *\n"));

        const CommandOutput failing = ProcessUtils::execute(QStringLiteral("sh"), {QStringLiteral("-c"), QStringLiteral("echo oops >&2; exit 3")}, 10000);
        QVERIFY(!failing.ok());
        QCOMPARE(failing.exitCode, 3);
        QVERIFY(failing.errorString().contains(QStringLiteral("oops")));

        // A program that cannot be started leaves no error output of its own, yet errorString must
        // still have something to say.
        const CommandOutput missing = ProcessUtils::execute(QStringLiteral("/no/such/program"), {}, 10000);
        QVERIFY(!missing.started);
        QVERIFY(!missing.errorString().isEmpty());

        // The program would sleep for 30 seconds and the limit is 200 milliseconds, so the call
        // must come back early with timedOut set.
        const CommandOutput slow = ProcessUtils::execute(QStringLiteral("sleep"), {QStringLiteral("30")}, 200);
        QVERIFY(slow.timedOut);
        QVERIFY(!slow.ok());
    }

    void randomBytes()
    {
        // 37 is not a multiple of 4 or 8, so an implementation that fills whole words also has to
        // deal with a shorter tail.
        QByteArray a(37, '\0');
        QByteArray b(37, '\0');
        QVERIFY(RandUtils::getRandomBytes(a.data(), a.size()));
        QVERIFY(RandUtils::getRandomBytes(b.data(), b.size()));
        QVERIFY(a != b);
        QVERIFY(a != QByteArray(37, '\0'));
    }

    void fatalAssertionEndsTheProcess()
    {
        QByteArray standardError;
        // The assertion ends the process it fails in, so it runs in a child; in this process it
        // would take the remaining tests down with it.
        const int exitCode = TestRegistry::runChild(QStringLiteral("fatalAssertion"), &standardError);
        QVERIFY(exitCode != 0);
        QVERIFY2(standardError.contains("ASSERT: (index >= 0)"), standardError.constData());
    }
};

CORVANTA_TEST_CLASS(FileSystemUtilsTest)
#include "tst_FileSystemUtils.moc"
