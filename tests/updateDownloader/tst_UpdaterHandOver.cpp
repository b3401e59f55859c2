#include "common/MessageBoxWatcher.h"
#include "common/TestRegistry.h"

#include "updateDownloader/UpdateDownloader.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <sys/stat.h>

// A temporary installation ("root/app" with a recording "Updater" script,
// "root/shared" above it) and a download folder with a saved file list.
class UpdaterHandOverTest : public QObject
{
    Q_OBJECT

    QTemporaryDir m_root;
    QString m_appDir;
    QString m_downloadDir;
    QString m_record;

    static bool writeFile(const QString &path, const QByteArray &bytes,
                          QFileDevice::Permissions permissions = {})
    {
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
            return false;
        file.close();
        return !permissions || QFile::setPermissions(path, permissions);
    }

    // Qt reports owner bits loosely when the tests run as root.
    static int unixMode(const QString &path)
    {
        struct stat status;
        return ::stat(QFile::encodeName(path).constData(), &status) == 0
                ? int(status.st_mode & 07777)
                : -1;
    }

    // Reads the recorder's lines once it has written them.
    QStringList recorded() const
    {
        QFile file(m_record);
        if (!file.open(QIODevice::ReadOnly))
            return {};
        return QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }

    // Dismisses the next message box and keeps its informative text.
    static void answerNextBox(QString *informative)
    {
        QTimer::singleShot(0, [informative] {
            QTRY_VERIFY(qobject_cast<QMessageBox *>(QApplication::activeModalWidget()));
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            *informative = box->informativeText();
            QTest::mouseClick(box->button(QMessageBox::Ok), Qt::LeftButton);
        });
    }

    bool run(QWidget *parent = nullptr)
    {
        return UpdateDownloader::runUpdaterPlatformSpecific(
                m_appDir, m_downloadDir, QStringLiteral("file_list.xml"), QStringLiteral("Corvanta"),
                parent, m_root.filePath(QStringLiteral("update-log")));
    }

private slots:
    void init()
    {
        m_appDir = m_root.filePath(QStringLiteral("app"));
        m_downloadDir = m_root.filePath(QStringLiteral("download"));
        m_record = m_root.filePath(QStringLiteral("record.txt"));
        QDir(m_appDir).removeRecursively();
        QDir(m_downloadDir).removeRecursively();
        QFile::remove(m_record);
        qputenv("CORVANTA_TEST_UPDATER_RECORD", m_record.toUtf8());
        QVERIFY(writeFile(m_appDir + QStringLiteral("/Updater"),
                          "#!/bin/sh\n"
                          "{ echo \"$#\"; for a in \"$@\"; do echo \"$a\"; done; pwd;"
                          " echo \"LD=${LD_LIBRARY_PATH-unset}\"; } > \"$CORVANTA_TEST_UPDATER_RECORD.tmp\"\n"
                          "mv \"$CORVANTA_TEST_UPDATER_RECORD.tmp\" \"$CORVANTA_TEST_UPDATER_RECORD\"\n",
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner
                                  | QFileDevice::ReadUser | QFileDevice::WriteUser
                                  | QFileDevice::ExeUser));
    }

    void startsFromTheApplicationFolder()
    {
        QVERIFY(writeFile(m_downloadDir + QStringLiteral("/file_list.xml"),
                          "<update><dependencies><file>Updater</file></dependencies>"
                          "<install><file><name>other.so</name></file></install></update>"));
        QVERIFY(run());
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(m_record), 10000);
        const QStringList lines = recorded();
        QCOMPARE(lines.value(0), QStringLiteral("6"));
        QCOMPARE(lines.mid(1, 4),
                 (QStringList{QStringLiteral("AppFileName=Corvanta"), QStringLiteral("CurrentDir=") + m_appDir,
                              QStringLiteral("TempDir=") + m_downloadDir,
                              QStringLiteral("UpdateScriptFileName=file_list.xml")}));
        QVERIFY(QRegularExpression(QStringLiteral("^StartCode=[0-9a-f]{8}(-[0-9a-f]{4}){3}-[0-9a-f]{12}$"))
                        .match(lines.value(5))
                        .hasMatch());
        QCOMPARE(lines.value(6), QStringLiteral("PID=%1").arg(QCoreApplication::applicationPid()));
        QCOMPARE(lines.value(7), QFileInfo(m_appDir).canonicalFilePath());
        QVERIFY(!QFileInfo::exists(m_downloadDir + QStringLiteral("/up.tmp")));
    }

    void copiesDependenciesIntoItsOwnFolder()
    {
        const QByteArray library("new library");
        QVERIFY(writeFile(m_downloadDir + QStringLiteral("/lib/libupd.so"), library));
        QVERIFY(writeFile(m_root.filePath(QStringLiteral("shared/libold.so")), "old library",
                          QFileDevice::ReadOwner | QFileDevice::ReadUser | QFileDevice::ReadGroup));
        QVERIFY(writeFile(m_downloadDir + QStringLiteral("/file_list.xml"),
                          "<update><dependencies><file>Updater</file><file>lib/libupd.so</file>"
                          "<file>PARENT_DIR/shared/libold.so</file></dependencies>"
                          "<install><file><name>lib/libupd.so</name><permissions>30549</permissions>"
                          "</file></install></update>"));
        const QByteArray ownPath = qgetenv("LD_LIBRARY_PATH");
        QVERIFY(run());
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(m_record), 10000);
        const QString upTmp = m_downloadDir + QStringLiteral("/up.tmp");
        const QStringList lines = recorded();
        QCOMPARE(lines.value(7), QFileInfo(upTmp).canonicalFilePath());

        QFile updated(upTmp + QStringLiteral("/lib/libupd.so"));
        QVERIFY(updated.open(QIODevice::ReadOnly));
        QCOMPARE(updated.readAll(), library);
        QCOMPARE(unixMode(updated.fileName()), 0755);
        const QString unchanged = upTmp + QStringLiteral("/PARENT_DIR/shared/libold.so");
        QVERIFY(QFileInfo::exists(unchanged));
        QCOMPARE(unixMode(unchanged), 0440);
        QVERIFY(QFileInfo::exists(upTmp + QStringLiteral("/Updater")));

        // The copies' folders lead the updater's search path, with no empty entry.
        const QString path = lines.value(8).mid(3);
        QStringList expected{QDir(upTmp).absolutePath(), upTmp + QStringLiteral("/lib"),
                             upTmp + QStringLiteral("/PARENT_DIR/shared")};
        if (!ownPath.isEmpty())
            expected.append(QString::fromLocal8Bit(ownPath));
        QCOMPARE(path, expected.join(QLatin1Char(':')));
        QVERIFY(!path.split(QLatin1Char(':')).contains(QString()));
        QCOMPARE(qgetenv("LD_LIBRARY_PATH"), ownPath);
    }

    void refusesNamesLeavingItsFolder_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("parent step") << QStringLiteral("../escape.so");
        QTest::newRow("parent step inside") << QStringLiteral("lib/../../escape.so");
        QTest::newRow("absolute") << m_root.filePath(QStringLiteral("escape.so"));
    }

    void refusesNamesLeavingItsFolder()
    {
        QFETCH(QString, name);
        // Every source exists, so only the name check can stop the copy
        // from landing beside "up.tmp".
        QVERIFY(writeFile(m_root.filePath(QStringLiteral("escape.so")), "x"));
        QVERIFY(writeFile(m_downloadDir + QStringLiteral("/lib/keep"), "x"));
        QVERIFY(writeFile(m_downloadDir + QStringLiteral("/file_list.xml"),
                          "<update><dependencies><file>" + name.toUtf8()
                                  + "</file></dependencies><install><file><name>" + name.toUtf8()
                                  + "</name></file></install></update>"));
        QString informative;
        answerNextBox(&informative);
        QVERIFY(!run());
        QVERIFY(informative.contains(QLatin1String("Unable to copy files needed for update")));
        QVERIFY(!QFileInfo::exists(m_downloadDir + QStringLiteral("/escape.so")));
        QTest::qWait(200);
        QVERIFY(!QFileInfo::exists(m_record));
    }

    void startFailureIsShownAndNotRepeated()
    {
        // The test program's own folder has no updater, so the start fails.
        QVERIFY(!QFileInfo::exists(QCoreApplication::applicationDirPath() + QStringLiteral("/Updater")));
        QString informative;
        answerNextBox(&informative);
        QVERIFY(!UpdateDownloader::startUpdater(m_downloadDir, nullptr,
                                                m_root.filePath(QStringLiteral("update-log"))));
        QVERIFY(informative.contains(QLatin1String("Unable to start the updater")));
        QVERIFY(informative.contains(QLatin1String("update-log-")));

        MessageBoxWatcher boxes;
        QVERIFY(!UpdateDownloader::startUpdater(m_downloadDir, nullptr, QString()));
        QTest::qWait(100);
        QCOMPARE(boxes.count(), 0);
    }
};

CORVANTA_TEST_CLASS(UpdaterHandOverTest)
#include "tst_UpdaterHandOver.moc"
