/*
 * Pins down DocumentFile as a value: what a new one reports, how its URL is kept, what clone() and
 * localCopy() carry over, and which properties count for equality. The local state is a remembered
 * result: giving a URL makes it Set without a look at the disk, and updateStatus() is the step
 * that looks. Slots ending in _data supply rows, and QtTest runs the test of the same name once
 * for each. Portable mode and the working folder belong to the whole process, so the one test that
 * needs them changes both through a scope object that puts them back.
 */
#include "common/TestRegistry.h"

#include "data/DocumentFile.h"
#include "data/DocumentFileUtils.h"
#include "libCorvanta/Uuid.h"
#include "shared/settings/Locations.h"

#include <QtTest>

namespace {

// The tests pass this around and compare it as text; none of them computes it from a file.
const QString documentFileHash = QStringLiteral("da39a3ee5e6b4b0d3255bfef95601890afd80709");

// Switches portable mode on and the working folder to dir for its lifetime.
class DocumentFilePortableModeScope
{
public:
    // Both old settings are read in the initialiser list, before the body changes them; read
    // later, they would be the new ones.
    explicit DocumentFilePortableModeScope(const QString &dir)
        : m_previousDir(QDir::currentPath())
        , m_previousMode(Locations::portableMode())
    {
        QDir::setCurrent(dir);
        Locations::setPortableMode(true);
    }

    // Undoes the two changes in reverse order. It also runs when a failing QCOMPARE returns early
    // from the test, so later tests do not inherit portable mode.
    ~DocumentFilePortableModeScope()
    {
        Locations::setPortableMode(m_previousMode);
        QDir::setCurrent(m_previousDir);
    }

    // A copy would restore the settings a second time, possibly after something else had changed
    // them.
    DocumentFilePortableModeScope(const DocumentFilePortableModeScope &) = delete;
    DocumentFilePortableModeScope &operator=(const DocumentFilePortableModeScope &) = delete;

private:
    QString m_previousDir;
    bool m_previousMode;
};

// Makes one file per comma-separated hash, with no URL: "A,B" gives two files with the hashes A
// and B.
QList<DocumentFile> documentFilesWithHashes(const QString &hashes)
{
    QList<DocumentFile> files;
    // Splitting an empty string yields one empty part, which would turn into a list of one file.
    // The empty list has to be returned separately.
    if (hashes.isEmpty())
        return files;
    for (const QString &hash : hashes.split(QLatin1Char(',')))
        files.append(DocumentFile(hash));
    return files;
}

} // namespace

class DocumentFileTest : public QObject
{
    Q_OBJECT

private slots:
    void defaults();
    void localFileStateFollowsTheLastCheck();
    void remoteFileState_data();
    void remoteFileState();
    void remoteFileUuidFromAUuid();
    void portableModeStoresRelativePaths();
    void everyUrlComesBackAsGiven_data();
    void everyUrlComesBackAsGiven();
    void cloneAndLocalCopy();
    void equality_data();
    void equality();
    void compareListsByHash_data();
    void compareListsByHash();
    void idEqualityAndHash();
    void travelsInVariants();
};

void DocumentFileTest::defaults()
{
    const DocumentFile file;
    QVERIFY(!file.isValid());
    QVERIFY(file.localFile().isEmpty());
    QCOMPARE(file.localFileState(), DocumentFile::NotSet);
    QCOMPARE(file.remoteFileState(), DocumentFile::NotSet);
    QVERIFY(!file.isUnlinked());
    QVERIFY(!file.isDownloadRestricted());
    // A hash is enough to be valid; a URL is not needed.
    QVERIFY(DocumentFile(documentFileHash).isValid());
}

void DocumentFileTest::localFileStateFollowsTheLastCheck()
{
    QTemporaryDir dir;
    // The path lies in a temporary folder that is removed with its content when the test ends.
    const QString path = dir.filePath(QStringLiteral("a.pdf"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    // Nothing is written: the status check needs a file that exists, and an empty one will do.
    file.close();

    DocumentFile attachment(documentFileHash, QUrl::fromLocalFile(path));
    QCOMPARE(attachment.localFilePath(), path);
    attachment.updateStatus();
    QCOMPARE(attachment.localFileState(), DocumentFile::Set);

    QVERIFY(QFile::remove(path));
    QCOMPARE(attachment.localFileState(), DocumentFile::Set); // not checked yet
    attachment.updateStatus();
    QCOMPARE(attachment.localFileState(), DocumentFile::Broken);
    // A clone keeps the URL but not the result of the last check. It starts as Set again, although
    // the original is Broken and the file is gone.
    QCOMPARE(attachment.clone().localFileState(), DocumentFile::Set);
    // Giving the same URL again also discards the result of the check, without a look at the disk.
    attachment.setLocalFile(QUrl::fromLocalFile(path));
    QCOMPARE(attachment.localFileState(), DocumentFile::Set);

    DocumentFile withoutUrl(documentFileHash);
    // With no URL there is nothing to look for, so the check leaves NotSet and does not report
    // Broken.
    withoutUrl.updateStatus();
    QCOMPARE(withoutUrl.localFileState(), DocumentFile::NotSet);
}

void DocumentFileTest::remoteFileState_data()
{
    QTest::addColumn<QString>("remoteFileUuid");
    QTest::addColumn<QString>("catalogDocumentId");
    QTest::addColumn<DocumentFile::FileState>("state");

    // Either identifier alone is enough for Set; only the row with neither of them expects NotSet.
    QTest::newRow("neither") << QString() << QString() << DocumentFile::NotSet;
    QTest::newRow("remote uuid") << QStringLiteral("u") << QString() << DocumentFile::Set;
    QTest::newRow("catalog id only") << QString() << QStringLiteral("c") << DocumentFile::Set;
}

void DocumentFileTest::remoteFileState()
{
    QFETCH(QString, remoteFileUuid);
    QFETCH(QString, catalogDocumentId);
    QFETCH(DocumentFile::FileState, state);

    DocumentFile file(documentFileHash);
    file.setRemoteFileUuid(remoteFileUuid);
    file.setCatalogDocumentId(catalogDocumentId);
    QCOMPARE(file.remoteFileState(), state);
}

void DocumentFileTest::remoteFileUuidFromAUuid()
{
    // The text form given here has braces and upper-case digits. The stored one below has neither,
    // so ids compare equal as strings however the source wrote them.
    const Corvanta::Uuid uuid
            = Corvanta::Uuid::fromString(QStringLiteral("{0A1B2C3D-0000-1111-2222-333344445555}"));
    DocumentFile file;
    file.setRemoteFileUuid(uuid);
    QCOMPARE(file.remoteFileUuid(), QStringLiteral("0a1b2c3d-0000-1111-2222-333344445555"));
}

void DocumentFileTest::portableModeStoresRelativePaths()
{
    QTemporaryDir dir;
    // The temporary folder may be reached through a symbolic link, while the current path is
    // reported resolved. The canonical form keeps the two comparable as prefixes.
    const QString root = QDir(dir.path()).canonicalPath();
    // Declared after the temporary folder and so destroyed before it: the process leaves the
    // folder before it is deleted.
    DocumentFilePortableModeScope portable(root);

    // With the working folder at root, root + "/lib/a.pdf" is stored as "lib/a.pdf". The file does
    // not exist; the shortening works on the path alone.
    const DocumentFile below(documentFileHash,
                             QUrl::fromLocalFile(root + QStringLiteral("/lib/a.pdf")));
    QCOMPARE(below.localFile(), QUrl::fromLocalFile(QStringLiteral("lib/a.pdf")));
    QCOMPARE(below.localFilePath(), QStringLiteral("lib/a.pdf"));

    const QUrl web(QStringLiteral("https://example.org/a.pdf"));
    // A URL that is not a local file has no place below the working folder and is kept whole.
    QCOMPARE(DocumentFile(documentFileHash, web).localFile(), web);

    // Copies keep the relative form.
    QCOMPARE(below.clone().localFile(), below.localFile());
}

void DocumentFileTest::everyUrlComesBackAsGiven_data()
{
    QTest::addColumn<QUrl>("url");
    // What localFilePath() should return; the rows for web addresses expect an empty path.
    QTest::addColumn<QString>("path");

    QTest::newRow("empty") << QUrl() << QString();
    QTest::newRow("absolute path") << QUrl::fromLocalFile(QStringLiteral("/home/u/a b.pdf"))
                                   << QStringLiteral("/home/u/a b.pdf");
    // '#' and '%' have a meaning of their own in URLs, so a path kept as raw text and parsed again
    // would lose its tail or be decoded wrongly.
    QTest::newRow("hash, percent and non-Latin-1 in the name")
            << QUrl::fromLocalFile(QStringLiteral("/p/#1 100% \u00e9t\u00e9 \u6587.pdf"))
            << QStringLiteral("/p/#1 100% \u00e9t\u00e9 \u6587.pdf");
    QTest::newRow("relative path") << QUrl::fromLocalFile(QStringLiteral("lib/a.pdf"))
                                   << QStringLiteral("lib/a.pdf");
    // Here "server" becomes the host of the URL, and both slashes must return when the path is
    // asked for.
    QTest::newRow("network share") << QUrl::fromLocalFile(QStringLiteral("//server/share/a.pdf"))
                                   << QStringLiteral("//server/share/a.pdf");
    // The query stays in the URL but is no part of the path.
    QTest::newRow("file URL with a query")
            << QUrl(QStringLiteral("file:///tmp/a.pdf?page=2")) << QStringLiteral("/tmp/a.pdf");
    QTest::newRow("web") << QUrl(QStringLiteral("https://example.org/a%20b.pdf?x=1#p2"))
                         << QString();
    QTest::newRow("web, non-ASCII host and path")
            << QUrl(QStringLiteral("https://b\u00fccher.example/\u00e9.pdf")) << QString();
}

void DocumentFileTest::everyUrlComesBackAsGiven()
{
    QFETCH(QUrl, url);
    QFETCH(QString, path);

    const DocumentFile file(documentFileHash, url);
    QCOMPARE(file.localFile(), url);
    // Also compares the written form, so a URL that is equal but spelled differently would be
    // noticed.
    QCOMPARE(file.localFile().toString(), url.toString());
    QCOMPARE(file.localFilePath(), path);
    QCOMPARE(file.clone().localFile(), url);
    QCOMPARE(file.localCopy().localFile(), url);
    // Set for a web address and for paths that do not exist, too: before a check, the state says
    // only that a URL was given.
    QCOMPARE(file.localFileState(), url.isEmpty() ? DocumentFile::NotSet : DocumentFile::Set);
    // Equal URLs, built apart, make equal files; another URL does not.
    QVERIFY(file == DocumentFile(documentFileHash, QUrl(url.toString())));
    QVERIFY(file != DocumentFile(documentFileHash, QUrl(QStringLiteral("file:///other.pdf"))));
}

void DocumentFileTest::cloneAndLocalCopy()
{
    DocumentFile file(documentFileHash, QUrl::fromLocalFile(QStringLiteral("/nowhere/a.pdf")));
    // Each property moves away from its default, so one that a copy drops can be told from one
    // that was never set.
    file.setUnlinked(true);
    file.setDownloadRestricted(true);
    file.setRemoteFileUuid(QStringLiteral("remote"));
    file.setCatalogDocumentId(QStringLiteral("catalog"));

    const DocumentFile clone = file.clone();
    QCOMPARE(clone.hash(), file.hash());
    QCOMPARE(clone.localFile(), file.localFile());
    QVERIFY(clone.isUnlinked());
    QVERIFY(clone.isDownloadRestricted());
    QCOMPARE(clone.remoteFileUuid(), QStringLiteral("remote"));
    QCOMPARE(clone.catalogDocumentId(), QStringLiteral("catalog"));

    // localCopy() keeps what describes the content and where it lies: hash, URL and catalogue id.
    // The remote uuid and both flags fall back to their defaults, where clone() keeps them.
    const DocumentFile copy = file.localCopy();
    QCOMPARE(copy.hash(), file.hash());
    QCOMPARE(copy.localFile(), file.localFile());
    QVERIFY(!copy.isUnlinked());
    QVERIFY(!copy.isDownloadRestricted());
    QVERIFY(copy.remoteFileUuid().isEmpty());
    QCOMPARE(copy.catalogDocumentId(), QStringLiteral("catalog"));
}

void DocumentFileTest::equality_data()
{
    QTest::addColumn<QString>("change");
    QTest::addColumn<bool>("equal");

    QTest::newRow("nothing") << QString() << true;
    // The download restriction takes no part in equality, so code that compares files to detect a
    // change will not notice this one.
    QTest::newRow("download restriction") << QStringLiteral("restricted") << true;
    QTest::newRow("hash") << QStringLiteral("hash") << false;
    QTest::newRow("local file") << QStringLiteral("url") << false;
    QTest::newRow("remote uuid") << QStringLiteral("remote") << false;
    // Where a file only the catalogue holds is fetched from.
    QTest::newRow("catalog id") << QStringLiteral("catalog") << false;
    QTest::newRow("unlinked") << QStringLiteral("unlinked") << false;
    // The state does take part: two entries for the same path differ once one of them has been
    // checked and found Broken.
    QTest::newRow("local state") << QStringLiteral("state") << false;
}

void DocumentFileTest::equality()
{
    QFETCH(QString, change);
    QFETCH(bool, equal);

    const DocumentFile file(documentFileHash,
                            QUrl::fromLocalFile(QStringLiteral("/nowhere/a.pdf")));
    // A copy to change. The setters must affect it alone; if they reached the original as well,
    // the rows expecting a difference would fail.
    DocumentFile other = file;
    // A new row in the data slot needs its branch here, as a name without one leaves two equal
    // files to compare.
    if (change == QLatin1String("restricted"))
        other.setDownloadRestricted(true);
    else if (change == QLatin1String("catalog"))
        other.setCatalogDocumentId(QStringLiteral("c"));
    else if (change == QLatin1String("hash"))
        other.setHash(QStringLiteral("other"));
    else if (change == QLatin1String("url"))
        other.setLocalFile(QUrl::fromLocalFile(QStringLiteral("/nowhere/b.pdf")));
    else if (change == QLatin1String("remote"))
        other.setRemoteFileUuid(QStringLiteral("r"));
    else if (change == QLatin1String("unlinked"))
        other.setUnlinked(true);
    else if (change == QLatin1String("state"))
        other.updateStatus(); // the file does not exist: Broken
    QCOMPARE(file == other, equal);
    // Tested next to ==, so the two operators cannot drift apart.
    QCOMPARE(file != other, !equal);
}

void DocumentFileTest::compareListsByHash_data()
{
    QTest::addColumn<QString>("lhs");
    QTest::addColumn<QString>("rhs");
    QTest::addColumn<bool>("equal");

    // The order of the arguments matters. With equal lengths, each hash on the right is looked for
    // on the left: A and A are both found in "A,B", but in the next row B is not found in "A,A".
    QTest::newRow("A,B and A,A") << QStringLiteral("A,B") << QStringLiteral("A,A") << true;
    QTest::newRow("A,A and A,B") << QStringLiteral("A,A") << QStringLiteral("A,B") << false;
    QTest::newRow("both empty") << QString() << QString() << true;
    QTest::newRow("other order") << QStringLiteral("A,B") << QStringLiteral("B,A") << true;
    // Different lengths decide the result, even though the hash A occurs on both sides.
    QTest::newRow("other length") << QStringLiteral("A") << QStringLiteral("A,A") << false;
}

void DocumentFileTest::compareListsByHash()
{
    QFETCH(QString, lhs);
    QFETCH(QString, rhs);
    QFETCH(bool, equal);
    QCOMPARE(DocumentFileUtils::compareDocumentFileListsByHash(documentFilesWithHashes(lhs),
                                                               documentFilesWithHashes(rhs)),
             equal);
}

void DocumentFileTest::idEqualityAndHash()
{
    const DocumentFile::Id id(7, documentFileHash);
    // An id made without arguments has document 0 and an empty hash.
    QCOMPARE(DocumentFile::Id().documentId, 0);
    QVERIFY(DocumentFile::Id().hash.isEmpty());
    QVERIFY(id == DocumentFile::Id(7, documentFileHash));
    // Both parts count: a difference in the document or in the hash is enough.
    QVERIFY(id != DocumentFile::Id(8, documentFileHash));
    QVERIFY(id != DocumentFile::Id(7, QStringLiteral("other")));

    QHash<DocumentFile::Id, int> byId;
    byId.insert(id, 1);
    byId.insert(DocumentFile::Id(8, documentFileHash), 2);
    // The lookup uses a key built afresh, so it works only if equal ids also have equal hash
    // values.
    QCOMPARE(byId.value(DocumentFile::Id(7, documentFileHash)), 1);
    // One content attached to two documents gives two entries, because the document id is part of
    // the key.
    QCOMPARE(byId.size(), 2);
}

void DocumentFileTest::travelsInVariants()
{
    const DocumentFile file(documentFileHash, QUrl::fromLocalFile(QStringLiteral("/a.pdf")));
    // Being stored in a QVariant requires the type to be known to Qt's meta-type system; signals
    // that carry files as arguments use the same route.
    QCOMPARE(QVariant::fromValue(file).value<DocumentFile>(), file);
    const QList<DocumentFile> files {file};
    QCOMPARE(QVariant::fromValue(files).value<QList<DocumentFile>>(), files);
    const DocumentFile::Id id(3, documentFileHash);
    QCOMPARE(QVariant::fromValue(id).value<DocumentFile::Id>(), id);
    // Looking up a name works only for an enum that was made known to the meta-object system.
    QCOMPARE(QMetaEnum::fromType<DocumentFile::FileState>().valueToKey(DocumentFile::Broken),
             "Broken");
}

CORVANTA_TEST_CLASS(DocumentFileTest)
#include "tst_DocumentFile.moc"
