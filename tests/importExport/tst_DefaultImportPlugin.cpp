/*
 * Runs two import plugins over files and buffers and checks the documents they give, the signals
 * of the job and the plugins' registration values. Most tests put a source into the shared
 * temporary folder, wrap it in a device, create an ImportJob for it with an address and run that
 * job on the task thread. An ImportJobSignalLog has to be attached before the run, as it records
 * signals while they happen. Afterwards the tests read the log or the job's documents. The cancel
 * test calls the plugin directly instead.
 */
#include "common/TestRegistry.h"
#include "data/DocumentFile.h"
#include "importExport/DefaultImportPlugin.h"
#include "importExport/ImportJobFixture.h"
#include "importExport/TextImportPlugin.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtTest>

class DefaultImportPluginTest : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;

    QString writeFile(const QString &name, const QByteArray &content)
    {
        return writeImportSource(QDir(m_dir.path()), name, content);
    }

private slots:
    void localFileBecomesOneDocument()
    {
        // The space after \x04 ends the hex escape. A character from 0-9 or a-f placed right there
        // would be read as part of it.
        const QByteArray content("PK\x03\x04 word processor body");
        const QString path = writeFile(QStringLiteral("Annual report.final.docx"), content);
        DefaultImportPlugin plugin;
        const ImportJob::Pointer job
                = ImportJob::create(&plugin, new QFile(path), QUrl::fromLocalFile(path));
        // As the import manager names a local file.
        job->setFriendlyName(QFileInfo(path).baseName());
        ImportJobSignalLog log(job);
        runImportJobsOnTaskThread({job});

        // One completion carrying one document, then the finish, and no error entry between them.
        QCOMPARE(log.entries(), QStringList({"completed 1", "finished"}));
        const Document::Pointer document = log.completedDocuments().value(0);
        QVERIFY(document);
        // baseName() cuts at the first dot, so "Annual report.final.docx" gives "Annual report";
        // completeBaseName() would keep ".final".
        QCOMPARE(document->fieldValue<QString>(DocumentEnums::TitleField),
                 QStringLiteral("Annual report"));
        QCOMPARE(document->files().size(), 1);
        QCOMPARE(document->files().at(0).hash(), sha1OfImportSource(content));
        // The document refers to the source where it lies, not to a copy elsewhere.
        QCOMPARE(document->files().at(0).localFilePath(), path);
        // The job's address is a local file here, and such an address must not show up among the
        // document's links.
        QVERIFY(document->urls().isEmpty());
        QVERIFY(!document->fieldValue<bool>(DocumentEnums::ConfirmedField));
    }

    void downloadedFileKeepsItsWebAddress()
    {
        const QByteArray content("downloaded body");
        const QString path = writeFile(QStringLiteral("download-1234.docx"), content);
        const QUrl address(QStringLiteral("https://files.example.org/get?id=7"));
        DefaultImportPlugin plugin;
        // The job is created with the web address and only then pointed at the local copy, so the
        // plugin has to take the link from the address given at creation. Creating it with the
        // local path would leave nothing to check.
        const ImportJob::Pointer job = ImportJob::create(&plugin, new QFile(path), address);
        // The download is done: the job now points at the local copy.
        job->setUrl(QUrl::fromLocalFile(path));
        job->setFriendlyName(QStringLiteral("download-1234.docx @ files.example.org"));
        runImportJobsOnTaskThread({job});

        QCOMPARE(job->documents().size(), 1);
        const Document::Pointer document = job->documents().at(0);
        QCOMPARE(document->fieldValue<QString>(DocumentEnums::TitleField),
                 QStringLiteral("download-1234.docx @ files.example.org"));
        QCOMPARE(document->urls(), QList<QUrl>({address}));
        QCOMPARE(document->files().value(0).localFilePath(), path);
    }

    void pastedTextGivesNoDocument()
    {
        DefaultImportPlugin plugin;
        auto *buffer = new QBuffer;
        buffer->setData("Some pasted words");
        // With a buffer and an empty address there is no file to attach, so the job ends in an
        // error and reports no completion.
        const ImportJob::Pointer job = ImportJob::create(&plugin, buffer, QUrl());
        ImportJobSignalLog log(job);
        runImportJobsOnTaskThread({job});
        QCOMPARE(log.entries(), QStringList({"error 3", "finished"}));
    }

    void canceledJobGivesNoDocument()
    {
        const QString path = writeFile(QStringLiteral("notes.odt"), "body");
        DefaultImportPlugin plugin;
        const ImportJob::Pointer job
                = ImportJob::create(&plugin, new QFile(path), QUrl::fromLocalFile(path));
        // The same call gives one document before cancel() and none after it, so the empty result
        // can only come from the cancellation.
        QCOMPARE(plugin.importDocuments(job, job->device()).size(), 1);
        job->cancel();
        QVERIFY(plugin.importDocuments(job, job->device()).isEmpty());
    }

    void textPluginNeverImports()
    {
        const QString path
                = writeFile(QStringLiteral("prose.txt"), "It was a dark and stormy night.\n");
        TextImportPlugin plugin;
        QVERIFY(plugin.isMetaPlugin());
        QVERIFY(!plugin.canImportFrom(nullptr));
        QCOMPARE(plugin.formatName(), QStringLiteral("txt"));
        // The pattern ignores case: an upper-case name matches it in full.
        QVERIFY(plugin.urlPattern().exactMatch(QStringLiteral("PROSE.TXT")));
        const ImportJob::Pointer job
                = ImportJob::create(&plugin, new QFile(path), QUrl::fromLocalFile(path));
        ImportJobSignalLog log(job);
        runImportJobsOnTaskThread({job});
        // The file exists and is readable text, yet the job ends like the one for pasted text:
        // with an error and without documents.
        QCOMPARE(log.entries(), QStringList({"error 3", "finished"}));
    }

    void registrationData()
    {
        DefaultImportPlugin defaultPlugin;
        TextImportPlugin textPlugin;
        QCOMPARE(defaultPlugin.nameFilter(), QStringLiteral("All Files (*)"));
        QCOMPARE(textPlugin.nameFilter(), QStringLiteral("Text (*.txt)"));
        QVERIFY(defaultPlugin.formatName().isEmpty());
        QCOMPARE(defaultPlugin.type(), ImportPlugin::FileImport);
        QCOMPARE(textPlugin.type(), ImportPlugin::BibliographyImport);
        // The default plugin accepts even a missing device, where the text plugin refuses one, and
        // its pattern takes a name with an arbitrary extension.
        QVERIFY(defaultPlugin.canImportFrom(nullptr));
        QVERIFY(!defaultPlugin.isMetaPlugin());
        QVERIFY(defaultPlugin.urlPattern().exactMatch(QStringLiteral("anything.at.all")));
    }
};

CORVANTA_TEST_CLASS(DefaultImportPluginTest)

#include "tst_DefaultImportPlugin.moc"
