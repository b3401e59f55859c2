/*
 * Runs the search for unused files over small folder trees and compares the paths it reports with
 * the expected ones. A test points m_folder at a folder inside its own temporary directory, fills
 * it with make and calls search, which runs the job in the calling thread with signal spies
 * attached. The result lives in m_found, so a later search overwrites what an earlier pointer
 * refers to.
 */
#include "common/TestRegistry.h"

#include "organizer/FindUnusedFilesJob.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

class FindUnusedFilesJobTest : public QObject
{
    Q_OBJECT

    QString m_root;
    QString m_folder;

    QString make(const QString &relative)
    {
        const QString path = QDir(m_folder).absoluteFilePath(relative);
        QDir().mkpath(QFileInfo(path).path());
        QFile file(path);
        file.open(QIODevice::WriteOnly);
        file.write(relative.toUtf8());
        return path;
    }

    QString inFolder(const QString &relative) const
    {
        return QDir(m_folder).absoluteFilePath(relative);
    }

    // Runs a search over the folder; null when it reported nothing.
    QStringList *search(const QSet<QString> &known, bool cancel = false)
    {
        FindUnusedFilesJob job(m_folder, inFolder(QStringLiteral("Archive")), known);
        // The spies must be in place before run, since the signals are emitted while it executes
        // and a later spy would miss them.
        QSignalSpy paths(&job, QOverload<QStringList>::of(&ScanFolderJob::foundFiles));
        QSignalSpy finished(&job, &WorkerJob::finished);
        if (cancel)
            job.cancel();
        job.run();
        // An empty list that was reported still gives a pointer; null means that no list came or
        // that finished was not emitted exactly once. The tests need this difference to tell a
        // search without finds from a canceled one.
        if (finished.count() != 1 || paths.isEmpty())
            return nullptr;
        m_found = paths.first().first().toStringList();
        m_found.sort();
        return &m_found;
    }

    QStringList m_found;

private slots:
    void unusedEntries_data()
    {
        QTest::addColumn<QStringList>("files");
        QTest::addColumn<QStringList>("known");
        QTest::addColumn<QStringList>("unused");

        QTest::newRow("referenced file keeps its folders")
                << QStringList {"Smith/2010/used.pdf", "Smith/unused.pdf"}
                << QStringList {"Smith/2010/used.pdf"} << QStringList {"Smith/unused.pdf"};
        QTest::newRow("folder of unreferenced files")
                << QStringList {"Jones/a.pdf", "Jones/b.pdf"} << QStringList()
                << QStringList {"Jones", "Jones/a.pdf", "Jones/b.pdf"};
        QTest::newRow("nothing in or of the archive")
                << QStringList {"Archive/old.pdf", "Archive/2010/older.pdf", "used.pdf"}
                << QStringList {"used.pdf"} << QStringList();
        QTest::newRow("a folder extending the archive's name is no archive")
                << QStringList {"Archive/old.pdf", "Archive2/x.pdf"} << QStringList()
                << QStringList {"Archive2", "Archive2/x.pdf"};
        // Smithson/used.pdf begins with the text Smith, so a prefix test without the separator
        // would treat Smith as holding a used file and leave it out.
        QTest::newRow("a file in a folder extending the name keeps no folder")
                << QStringList {"Smith/x.pdf", "Smithson/used.pdf"}
                << QStringList {"Smithson/used.pdf"} << QStringList {"Smith", "Smith/x.pdf"};
        // absoluteFilePath does not resolve dot segments, so the known set really holds
        // Lee/../Lee/./used.pdf and the job has to match it to Lee/used.pdf.
        QTest::newRow("a known path that is not canonical")
                << QStringList {"Lee/used.pdf"} << QStringList {"Lee/../Lee/./used.pdf"}
                << QStringList();
        QTest::newRow("empty folder") << QStringList() << QStringList() << QStringList();
    }

    void unusedEntries()
    {
        QFETCH(QStringList, files);
        QFETCH(QStringList, known);
        QFETCH(QStringList, unused);
        QTemporaryDir dir;
        m_folder = dir.filePath(QStringLiteral("Organised"));
        // Made here because the row without files never calls make, and the job still needs a
        // folder to scan.
        QDir().mkpath(m_folder);
        for (const QString &file : files)
            make(file);
        QSet<QString> knownPaths;
        for (const QString &file : known)
            knownPaths.insert(inFolder(file));
        QStringList expected;
        for (const QString &file : unused)
            expected.append(inFolder(file));
        expected.sort();

        const QStringList *found = search(knownPaths);
        QVERIFY(found);
        QCOMPARE(*found, expected);
    }

    void knownThroughALink()
    {
        QTemporaryDir dir;
        m_folder = dir.filePath(QStringLiteral("Organised"));
        const QString used = make(QStringLiteral("Linked/used.pdf"));
        const QString link = dir.filePath(QStringLiteral("Link"));
        // The known path goes through Link while the scan meets the same file under
        // Organised/Linked, so comparing the path text alone would report used.pdf as unused.
        QVERIFY(QFile::link(inFolder(QStringLiteral("Linked")), link));
        // A link inside that leads out is nothing of the organiser's to tidy.
        QDir().mkpath(dir.filePath(QStringLiteral("Outside")));
        QVERIFY(QFile::link(dir.filePath(QStringLiteral("Outside")),
                            inFolder(QStringLiteral("Out"))));

        const QStringList *found = search({link + QStringLiteral("/used.pdf")});
        QVERIFY(found);
        QCOMPARE(*found, QStringList());
        QVERIFY(QFileInfo::exists(used));
    }

    void canceledSearchReportsNothing()
    {
        QTemporaryDir dir;
        m_folder = dir.filePath(QStringLiteral("Organised"));
        make(QStringLiteral("a.pdf"));
        // The same folder gives a report when not canceled, so the null of the second search comes
        // from the cancel.
        QVERIFY(search({}));
        QVERIFY(!search({}, true));
    }
};

CORVANTA_TEST_CLASS(FindUnusedFilesJobTest)

#include "tst_FindUnusedFilesJob.moc"
