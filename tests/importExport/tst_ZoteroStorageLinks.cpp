/*
 * Builds a small Zotero folder in a temporary directory, replaces one attachment's folder or file
 * with a symbolic link, and imports the database through the plugin. Each data row gives the
 * storage key, which of the two is the link, and whether its target lies outside the storage
 * folder. The hashes of the imported document's files, and the copy in the download location, then
 * tell whether the link was followed.
 */
#include "common/TestRegistry.h"
#include "importExport/ImportJobFixture.h"
#include "importExport/ZoteroImportPlugin.h"
#include "importExport/ZoteroTestDatabase.h"
#include "shared/settings/Locations.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Gives lower-case hex, the form in which the imported files' hashes are compared.
QString zoteroLinksSha1(const QByteArray &bytes)
{
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha1).toHex());
}

// A "Zotero" folder with the database and its storage folder.
QString zoteroLinksDatabasePath(const QTemporaryDir &dir)
{
    // SQLite creates a missing file but no missing folder, so both levels are made before the path
    // is handed out.
    QDir().mkpath(dir.filePath(QStringLiteral("Zotero/storage")));
    return dir.filePath(QStringLiteral("Zotero/zotero.sqlite"));
}

} // namespace

// Links inside a Zotero storage folder: a stored file is read from where the
// links really lead, and only when that is inside the storage folder.
class ZoteroStorageLinksTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { Document::initClass(); }

    void linksInTheStorageAreFollowedInsideOnly_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<bool>("folderLink");
        QTest::addColumn<bool>("outside");
        QTest::newRow("key folder linked outside") << "LINK1111" << true << true;
        QTest::newRow("file linked outside") << "LINK2222" << false << true;
        QTest::newRow("key folder linked to another key's") << "LINK3333" << true << false;
        QTest::newRow("file linked to another stored file") << "LINK4444" << false << false;
    }

    // A stored file is taken when its real place is inside the storage
    // folder, whatever links lead there, and never from outside it.
    void linksInTheStorageAreFollowedInsideOnly()
    {
        QFETCH(QString, key);
        QFETCH(bool, folderLink);
        QFETCH(bool, outside);
        QTemporaryDir dir;
        const QString path = zoteroLinksDatabasePath(dir);
        {
            // The inner scope destroys the database object before the import reads its file.
            ZoteroTestDatabase database(path, ZoteroTestDatabase::ParentItemForm);
            database.begin();
            ZoteroTestItem item;
            item.id = 1;
            item.fields = {{"title", "Article with linked files"}};
            // The first attachment is an ordinary stored file and has to arrive in every row, so a
            // document without files cannot pass for a refused link. The second gets no contents
            // here, since its file is supplied through the link below.
            item.attachments
                    = {zoteroTestAttachment(11, "AAAA1111", "good.pdf", zoteroTestPdf("good")),
                       zoteroTestAttachment(12, key, "paper.pdf")};
            database.addItem(item);
            QVERIFY(database.commit());
        }
        // No attachment in the database names CCCC3333, so its file can reach the document through
        // the link alone.
        const QString target
                = outside ? dir.filePath("elsewhere") : dir.filePath("Zotero/storage/CCCC3333");
        QVERIFY(QDir().mkpath(target));
        QFile file(target + "/paper.pdf");
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(zoteroTestPdf("linked"));
        file.close();
        const QString stored = dir.filePath("Zotero/storage/" + key);
        // QFile::link does not replace an existing name, so the key's folder must be gone first.
        // The removal also succeeds when there is no such folder.
        QVERIFY(QDir(stored).removeRecursively());
        if (folderLink) {
            QVERIFY(QFile::link(target, stored));
        } else {
            QVERIFY(QDir().mkpath(stored));
            QVERIFY(QFile::link(target + "/paper.pdf", stored + "/paper.pdf"));
        }

        ZoteroImportPlugin plugin;
        const QList<Document::Pointer> documents = importFileThroughJob(&plugin, path);
        QCOMPARE(documents.size(), 1);
        QStringList hashes;
        for (const DocumentFile &documentFile : documents.first()->files())
            hashes.append(documentFile.hash());
        QStringList expected {zoteroLinksSha1(zoteroTestPdf("good"))};
        if (!outside)
            expected.append(zoteroLinksSha1(zoteroTestPdf("linked")));
        // Sorting both lists leaves the order of the attachments out of the comparison: one hash
        // for a target outside, two for one inside.
        hashes.sort();
        expected.sort();
        QCOMPARE(hashes, expected);
        // The copy is named after key and file, such as LINK3333-paper.pdf. As the rows use
        // different keys, a copy left by one row cannot decide the check of another.
        QCOMPARE(QFileInfo::exists(Locations::downloadLocation() + "/" + key + "-paper.pdf"),
                 !outside);
    }
};

CORVANTA_TEST_CLASS(ZoteroStorageLinksTest)
#include "tst_ZoteroStorageLinks.moc"
