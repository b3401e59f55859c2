#include "common/LogCapture.h"
#include "common/TestRegistry.h"

#include "shared/log/ApplicationLog.h"
#include "updateDownloader/UpdateScript.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

class UpdateScriptTest : public QObject
{
    Q_OBJECT

    static QString writeScriptFile(const QTemporaryDir &dir, const QString &name,
                                   const QByteArray &text)
    {
        QFile file(dir.filePath(name));
        if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size())
            return QString();
        return file.fileName();
    }

private slots:
    void readsEntriesAndDependencies_data()
    {
        QTest::addColumn<QByteArray>("xml");
        QTest::addColumn<QStringList>("installNames");
        QTest::addColumn<bool>("dependencyFlag");

        QTest::newRow("empty lists") << QByteArray("<update><install/><dependencies/></update>")
                                     << QStringList() << false;
        QTest::newRow("file nested deeper below install")
                << QByteArray("<update><install><group><file><name>lib/a.so</name></file></group>"
                              "<file><name>b</name></file></install></update>")
                << QStringList{QStringLiteral("lib/a.so"), QStringLiteral("b")} << false;
        QTest::newRow("dependency named like an install entry")
                << QByteArray("<update><dependencies><file>Updater</file></dependencies>"
                              "<install><file><name>Updater</name></file></install></update>")
                << QStringList{QStringLiteral("Updater")} << true;
        QTest::newRow("dependency in another letter case")
                << QByteArray("<update><dependencies><file>updater</file></dependencies>"
                              "<install><file><name>Updater</name></file></install></update>")
                << QStringList{QStringLiteral("Updater")} << false;
    }

    void readsEntriesAndDependencies()
    {
        QFETCH(QByteArray, xml);
        QFETCH(QStringList, installNames);
        QFETCH(bool, dependencyFlag);

        QTemporaryDir dir;
        const UpdateScript script(writeScriptFile(dir, QStringLiteral("file_list.xml"), xml),
                                  false, applicationDebugLog());
        QVERIFY(script.isValid());
        QStringList names;
        for (const UpdateScript::FileInfo &info : script.filesToInstall())
            names.append(info.name());
        QCOMPARE(names, installNames);
        QCOMPARE(script.hasDependenciesNeedingUpdate(), dependencyFlag);
    }

    void readsContentAndTargetEntries()
    {
        QTemporaryDir dir;
        const UpdateScript script(
                writeScriptFile(dir, QStringLiteral("file_list.xml"),
                                "<update><install><file><name>bin/app</name><size>12</size>"
                                "<hash>abc</hash><permissions>30549</permissions>"
                                "<source>/files/app</source></file>"
                                "<file><name>link</name><target>bin/app</target><size>5</size></file>"
                                "<file><name>odd</name><size>many</size><permissions>x</permissions>"
                                "</file></install><uninstall><file>old</file></uninstall>"
                                "<targetVersion>2.1</targetVersion><platform>Linux-x64</platform>"
                                "</update>"),
                false, nullptr);
        QVERIFY(script.isValid());
        const QList<UpdateScript::FileInfo> files = script.filesToInstall();
        QCOMPARE(files.size(), 3);
        QCOMPARE(files[0].size(), 12);
        QCOMPARE(files[0].hash(), QStringLiteral("abc"));
        QCOMPARE(files[0].source(), QUrl(QStringLiteral("/files/app")));
        QVERIFY(files[0].target().isEmpty());
        QCOMPARE(files[1].target(), QStringLiteral("bin/app"));
        QCOMPARE(files[1].size(), 0);
        QCOMPARE(files[2].size(), 0);
        QCOMPARE(int(files[2].permissions()), 0);
        QCOMPARE(script.filesToUninstall(), QStringList{QStringLiteral("old")});
        QCOMPARE(script.targetVersion(), QStringLiteral("2.1"));
        QCOMPARE(script.platform(), QStringLiteral("Linux-x64"));
        QCOMPARE(script.findUpdate(QStringLiteral("link"))->target(), QStringLiteral("bin/app"));
        QVERIFY(!script.findUpdate(QStringLiteral("LINK")));
    }

    void permissionsAreQtFlags_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("flags");

        const QFileDevice::Permissions rwx = QFileDevice::ReadOwner | QFileDevice::WriteOwner
                | QFileDevice::ExeOwner | QFileDevice::ReadUser | QFileDevice::WriteUser
                | QFileDevice::ExeUser | QFileDevice::ReadGroup | QFileDevice::ExeGroup
                | QFileDevice::ReadOther | QFileDevice::ExeOther;
        QTest::newRow("30549") << QStringLiteral("30549") << int(rwx);
        QTest::newRow("493, octal 755 in decimal") << QStringLiteral("493") << 493;
    }

    void permissionsAreQtFlags()
    {
        QFETCH(QString, text);
        QFETCH(int, flags);

        QTemporaryDir dir;
        const UpdateScript script(
                writeScriptFile(dir, QStringLiteral("file_list.xml"),
                                "<u><install><file><name>a</name><permissions>" + text.toLatin1()
                                        + "</permissions></file></install></u>"),
                false, nullptr);
        QCOMPARE(script.filesToInstall().size(), 1);
        const QFileDevice::Permissions permissions = script.filesToInstall().first().permissions();
        QCOMPARE(int(permissions), flags);
        const QFileDevice::Permissions owner =
                QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner;
        QCOMPARE(bool(permissions & owner), text == QLatin1String("30549"));
    }

    void notXmlIsInvalidWithTheParserPosition()
    {
        LogCapture capture;
        QTemporaryDir dir;
        const UpdateScript script(writeScriptFile(dir, QStringLiteral("file_list.xml"),
                                                  "<update>\n  <install>\n  </oops>"),
                                  false, applicationDebugLog());
        QVERIFY(!script.isValid());
        QVERIFY(script.filesToInstall().isEmpty());
        const QStringList lines = capture.text().split(QLatin1Char('\n'));
        const QStringList failures = lines.filter(QStringLiteral("Failed to parse script file"));
        QCOMPARE(failures.size(), 1);
        // The error text follows on the statement's next line, with the position.
        const int at = lines.indexOf(failures.first());
        QVERIFY(lines.value(at + 1).contains(QRegularExpression(QStringLiteral("at 3 : \\d+"))));
    }

    void preferNewFormatReadsTheUpFile()
    {
        QTemporaryDir dir;
        const QString path = writeScriptFile(dir, QStringLiteral("file_list.xml"),
                                             "<u><install><file><name>old</name></file></install></u>");
        writeScriptFile(dir, QStringLiteral("file_list.xml.up"),
                        "<u><install><file><name>new</name></file></install></u>");
        const auto firstName = [&path](bool preferNewFormat) {
            const QList<UpdateScript::FileInfo> files =
                    UpdateScript(path, preferNewFormat, nullptr).filesToInstall();
            return files.isEmpty() ? QString() : files.first().name();
        };
        QCOMPARE(firstName(true), QStringLiteral("new"));
        QCOMPARE(firstName(false), QStringLiteral("old"));
    }
};

CORVANTA_TEST_CLASS(UpdateScriptTest)
#include "tst_UpdateScript.moc"
