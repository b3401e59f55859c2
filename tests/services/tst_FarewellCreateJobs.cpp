#include "common/LogCapture.h"
#include "common/ShortDownloadLimits.h"
#include "common/TestRegistry.h"
#include "common/ZoteroApiHost.h"
#include "common/ZoteroWebLibrary.h"
#include "services/FarewellLinkedLibrary.h"

#include "network/NetworkFileLogger.h"
#include "network/NetworkReply.h"
#include "services/farewell/FarewellCreateCollectionsJob.h"
#include "services/farewell/FarewellCreateFileJob.h"
#include "services/farewell/FarewellCreateItemsJob.h"
#include "services/farewell/FarewellJobScheduler.h"
#include "services/farewell/FarewellNotifierInternal.h"
#include "services/farewell/WorkPlan.h"
#include "services/farewell/ZoteroCollection.h"
#include "services/farewell/ZoteroItem.h"

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QUrlQuery>
#include <QtTest>

namespace {

// One create job run by the real scheduler against the stand-in Zotero
// library, with the library's credentials stored as after linking.
class FarewellCreateRig
{
public:
    FarewellCreateRig()
        : host(zotero)
        , library(zotero)
        , errors(&notifier, &FarewellNotifier::error)
        , scheduler(&notifier)
    {
        // Switched on before any job can run, and off again in the destructor.
        scheduler.manageNetwork(true);
    }
    // The body runs before the members are destroyed, so the network is let go while host, library
    // and notifier still exist.
    ~FarewellCreateRig() { scheduler.manageNetwork(false); }

    // Pushes one job and runs one. A test that needs two jobs in order calls it twice, so the
    // second already sees the keys that the first wrote back.
    bool run(const std::shared_ptr<AbstractFarewellJob> &job)
    {
        scheduler.push(job);
        return scheduler.runOne();
    }
    // The index must be below errors.count(), so tests compare the count first.
    QString errorText(int index = 0) const { return errors.at(index).at(0).toString(); }
    // An attachment item the library holds, ready for its file.
    QString storedAttachment()
    {
        // Returns the key under which the library holds the new item.
        return zotero.addItem({{QStringLiteral("itemType"), QStringLiteral("attachment")},
                               {QStringLiteral("linkMode"), QStringLiteral("imported_file")}});
    }
    QString allErrors() const
    {
        QStringList texts;
        // Each recorded signal is a list of arguments, and the message is the first. Joined, they
        // tell in the test output why a job failed.
        for (const QList<QVariant> &arguments : errors)
            texts.append(arguments.at(0).toString());
        return texts.join(QLatin1Char('\n'));
    }
    // The JSON array the last write to the path posted.
    QVariantList posted(const QByteArray &path) const
    {
        const QList<TestHttpServer::Request> requests = zotero.api.requestsTo(path);
        // Only the last request counts, so after two writes to one path the first is no longer
        // seen here. No request at all gives an empty list, and so does a body that is not a JSON
        // array.
        return requests.isEmpty()
                ? QVariantList()
                : QJsonDocument::fromJson(requests.last().body).toVariant().toList();
    }

    // The order of these members matters: host and library are given zotero, and errors and
    // scheduler are given the notifier's address. Members are built from top to bottom and
    // destroyed from bottom to top, so each one finds what it refers to alive.
    ZoteroWebLibrary zotero;
    ZoteroApiHost host;
    FarewellLinkedLibrary library;
    std::shared_ptr<WorkPlan> plan = std::make_shared<WorkPlan>();
    FarewellNotifierInternal notifier;
    QSignalSpy errors;
    FarewellJobScheduler::Internal scheduler;
};

std::shared_ptr<ZoteroCollection> farewellCollection(const QString &name,
                                                     const std::shared_ptr<ZoteroCollection> &parent
                                                     = nullptr)
{
    // A child has to be made by its parent, which ties the two together; without a parent the
    // result is a root.
    auto collection = parent ? parent->createChild(nullptr)
                             : std::make_shared<ZoteroCollection>(nullptr);
    collection->setName(name);
    return collection;
}

std::shared_ptr<ZoteroItem> farewellBook(const QVariantMap &extra = QVariantMap())
{
    QVariantMap properties {{QStringLiteral("itemType"), QStringLiteral("book")}};
    // insert() replaces a value already there, so an itemType in extra wins over "book".
    for (auto it = extra.constBegin(); it != extra.constEnd(); ++it)
        properties.insert(it.key(), it.value());
    return std::make_shared<ZoteroItem>(Document::Pointer(), properties);
}

std::shared_ptr<ZoteroItem> farewellChild(const std::shared_ptr<ZoteroItem> &parent, bool note)
{
    // An empty weak_ptr makes a child that belongs to no document, which is the case the items job
    // skips.
    auto child = parent ? parent->createChild()
                        : std::make_shared<ZoteroItem>(std::weak_ptr<ZoteroItem>());
    // The mark set on the item and the itemType property are separate, so both are given here and
    // have to agree.
    if (note) {
        child->setAsNote();
        child->addData(QStringLiteral("itemType"), QStringLiteral("note"));
        child->addData(QStringLiteral("note"), QStringLiteral("<p>remark</p>"));
    } else {
        child->setAsFile();
        child->addData(QStringLiteral("itemType"), QStringLiteral("attachment"));
        child->addData(QStringLiteral("linkMode"), QStringLiteral("imported_file"));
    }
    return child;
}

QString farewellKeyOf(const QVariantMap &object, const QString &name)
{
    return object.value(name).toString();
}

// An attachment item with a Zotero key for a file of the test's folder.
std::shared_ptr<ZoteroItem> farewellAttachment(const QString &path, const QString &key)
{
    const auto item = farewellChild(farewellBook(), false);
    item->setFilePath(QUrl::fromLocalFile(path));
    // Set by hand, since no items job runs in these tests that would have written a key back.
    item->setKey(key);
    return item;
}

// A file of the test's folder with these bytes.
bool farewellWriteFile(const QString &path, const QByteArray &contents)
{
    QFile file(path);
    // Succeeds only if every byte was taken; empty contents write 0 bytes and pass as well. The
    // file is closed on return, so a job started afterwards reads all of it.
    return file.open(QIODevice::WriteOnly) && file.write(contents) == contents.size();
}

QUrlQuery farewellForm(const TestHttpServer::Request &request)
{
    // A form sends a space as a plus sign, which QUrlQuery leaves as it is, so "Field+notes" has
    // to become "Field notes" first. A real plus sign arrives as %2B and is not touched. The body
    // is copied because replace() changes the array in place.
    return QUrlQuery(QString::fromUtf8(QByteArray(request.body).replace('+', ' ')));
}

} // namespace

// The jobs that create collections, items and files in the stand-in Zotero
// library: what each posts, what it writes back, and how each refusal is
// reported.
class FarewellCreateJobsTest : public QObject
{
    Q_OBJECT

private slots:
    // Makes the type known to Qt's meta-object system by name, which a signal argument needs to be
    // queued or recorded.
    void initTestCase() { qRegisterMetaType<ApiError>("ApiError"); }

    void collectionsGoWithTheirParentsKeys()
    {
        FarewellCreateRig rig;
        const auto root = farewellCollection(QStringLiteral("Export root"));
        QVERIFY2(rig.run(std::make_shared<FarewellCreateCollectionsJob>(
                rig.plan, std::set<std::shared_ptr<ZoteroCollection>> {root})), qPrintable(rig.allErrors()));
        const QVariantList rootPosted = rig.posted("/users/77/collections");
        QCOMPARE(rootPosted.size(), 1);
        // Compares the whole map, so a root must be sent without a parentCollection entry.
        QCOMPARE(rootPosted.first().toMap(), (QVariantMap {{"name", "Export root"}}));
        QVERIFY(rig.zotero.collections().contains(root->key()));

        // Made after the root's job has run, when root->key() is filled in; the children are
        // posted with that key.
        const auto first = farewellCollection(QStringLiteral("Seeps"), root);
        const auto second = farewellCollection(QStringLiteral("Vents"), root);
        QVERIFY2(rig.run(std::make_shared<FarewellCreateCollectionsJob>(
                rig.plan, std::set<std::shared_ptr<ZoteroCollection>> {first, second})), qPrintable(rig.allErrors()));
        for (const QVariant &object : rig.posted("/users/77/collections"))
            QCOMPARE(farewellKeyOf(object.toMap(), "parentCollection"), root->key());
        for (const auto &collection : {first, second}) {
            QVERIFY(!collection->key().isEmpty());
            // Each key has to lead back to the name of its own collection. This would fail if the
            // keys were handed out in another order than the objects were posted.
            QCOMPARE(rig.zotero.collections().value(collection->key()).value("name").toString(),
                     collection->name());
        }
        QCOMPARE(rig.errors.count(), 0);
    }

    void oneRefusedCollectionFailsTheBatch()
    {
        FarewellCreateRig rig;
        const auto root = farewellCollection(QStringLiteral("Export root"));
        // A key set by hand makes the root count as created, so the job under test is the only one
        // to run.
        root->setKey(QStringLiteral("ABCD2345"));
        const std::set<std::shared_ptr<ZoteroCollection>> batch {
                farewellCollection(QStringLiteral("Alpha"), root),
                farewellCollection(QStringLiteral("Beta"), root),
                farewellCollection(QStringLiteral("Gamma"), root)};
        // Refuses the object at position 1 of the next write. The set is ordered by address, so
        // which of the three names this hits differs from run to run, and the checks below must
        // hold for any of them.
        rig.zotero.refuseInNextWrite(1, 413, QStringLiteral("Collection too long"));
        const auto job = std::make_shared<FarewellCreateCollectionsJob>(rig.plan, batch);
        QVERIFY(!rig.run(job));
        // The failure goes for the whole batch: the two collections that were not refused get no
        // key either.
        for (const auto &collection : batch)
            QVERIFY(collection->key().isEmpty());
        QCOMPARE(rig.errors.count(), 1);
        const QString text = rig.errorText();
        QVERIFY2(text.startsWith(QStringLiteral("Zotero export encountered errors: Collection "
                                                "too long. Error code: 413\nFailed Corvanta "
                                                "folder names: \n")),
                 qPrintable(text));
        // All three names are listed, not only the refused one.
        for (const QString name : {"Alpha", "Beta", "Gamma"})
            QVERIFY(text.contains(name + QLatin1Char('\n')));
        // Identity decides which job creates a collection.
        QVERIFY(job->willCreate(*batch.begin()));
        // The same name and the same parent, but another object.
        QVERIFY(!job->willCreate(farewellCollection(QStringLiteral("Alpha"), root)));
    }

    void writesHappenOnce_data()
    {
        QTest::addColumn<bool>("answerLost");
        QTest::newRow("paced before applying") << false;
        QTest::newRow("applied, answer lost") << true;
    }

    void writesHappenOnce()
    {
        QFETCH(bool, answerLost);
        FarewellCreateRig rig;
        // The two rows differ in when the library acts. With the lost answer it has stored the
        // collection before the 503 goes out; with the 429 it has stored nothing. The client gets
        // a refusal in both cases and sends the write again.
        if (answerLost)
            rig.zotero.loseNextWriteAnswer(503, 1);
        else
            rig.zotero.api.script("/users/77/collections", {ZoteroWebLibrary::retryAfter(429, 1)});
        const auto root = farewellCollection(QStringLiteral("Export root"));
        // Kept and not checked at once, because the expected result depends on the row.
        const bool created = rig.run(std::make_shared<FarewellCreateCollectionsJob>(
                rig.plan, std::set<std::shared_ptr<ZoteroCollection>> {root}));
        // Sent twice with one token; the library holds the collection once.
        const QList<TestHttpServer::Request> writes
                = rig.zotero.api.requestsTo("/users/77/collections");
        QCOMPARE(writes.size(), 2);
        QVERIFY(!writes.at(0).header("Zotero-Write-Token").isEmpty());
        // The token is what lets the library recognise the second request as a repeat of the
        // first. With a new token, the row with the lost answer would end with two collections.
        QCOMPARE(writes.at(1).header("Zotero-Write-Token"), writes.at(0).header("Zotero-Write-Token"));
        QCOMPARE(rig.zotero.collections().size(), 1);
        if (answerLost) {
            // The token was used: the job fails with the refusal, creating nothing twice.
            QVERIFY(!created);
            QCOMPARE(rig.errors.count(), 1);
            // The library answers 412 to a token it has already used.
            QVERIFY2(rig.errorText().contains(QStringLiteral("412")), qPrintable(rig.errorText()));
        } else {
            QVERIFY2(created, qPrintable(rig.allErrors()));
            // firstKey() needs a map that is not empty, which the size check above has made sure
            // of.
            QCOMPARE(root->key(), rig.zotero.collections().firstKey());
        }
    }

    void itemsGoWithTheirLinks()
    {
        LogCapture log;
        FarewellCreateRig rig;
        const auto looseNote = farewellChild(nullptr, true);
        const auto lonely = farewellBook({{"title", "Lonely"}});
        const auto parent = farewellBook({{"title", "Parent"}});
        // The parent is not part of the batch. Its key is all the note needs to refer to it.
        parent->setKey(QStringLiteral("PARENT23"));
        const auto note = farewellChild(parent, true);
        const auto collection = farewellCollection(QStringLiteral("Shelf"));
        collection->setKey(QStringLiteral("SHELF234"));
        const auto shelved = farewellBook({{"title", "Shelved"}});
        shelved->addToCollection(collection);

        const auto job = std::make_shared<FarewellCreateItemsJob>(
                rig.plan, std::set<std::shared_ptr<ZoteroItem>> {looseNote, lonely, note, shelved});
        QVERIFY2(rig.run(job), qPrintable(rig.allErrors()));
        const QVariantList posted = rig.posted("/users/77/items");
        QCOMPARE(posted.size(), 3); // the note without a document is left out
        QVERIFY(log.text().contains(QStringLiteral(
                "A note without an associated parent document is skipped for exporting.")));
        // Skipping the note does not fail the job, but the note must not look as if it had been
        // created.
        QVERIFY(looseNote->key().isEmpty());

        // Each posted object went to the item at its position.
        std::vector<std::shared_ptr<ZoteroItem>> postedItems;
        // getItems() gives the order of posting, with the skipped note still in it. For the order
        // lonely, looseNote, note, shelved, the posted positions 0, 1 and 2 are lonely, note and
        // shelved; unless looseNote is dropped here, position 1 would be compared with the wrong
        // item.
        for (const auto &item : job->getItems()) {
            if (item != looseNote)
                postedItems.push_back(item);
        }
        for (int index = 0; index < 3; ++index) {
            const auto &item = postedItems[std::size_t(index)];
            const QVariantMap object = posted.at(index).toMap();
            // The key written back names the very item posted there.
            QVERIFY(!item->key().isEmpty());
            const QVariantMap stored = rig.zotero.items().value(item->key());
            // An item without a title has an invalid value on both sides, and these compare equal,
            // so the same lines serve the note and the books.
            QCOMPARE(stored.value("title"), item->propertyMap().value("title"));
            QCOMPARE(stored.value("note"), item->propertyMap().value("note"));
            QCOMPARE(object.value("itemType"), item->propertyMap().value("itemType"));
            if (item == note) {
                QCOMPARE(object.value("parentItem").toString(), QStringLiteral("PARENT23"));
                // A child is placed through its document alone and names no collections of its
                // own.
                QVERIFY(!object.contains("collections"));
            } else if (item == lonely) {
                QVERIFY(object.contains("collections"));
                // An item outside every collection still sends the entry, with an empty list.
                QVERIFY(object.value("collections").toList().isEmpty());
            } else {
                // What remains is the shelved book, which goes out with the key of its collection
                // and not with the name.
                QCOMPARE(object.value("collections").toList(), QVariantList {"SHELF234"});
            }
        }
    }

    void refusedItemsAreAllReported()
    {
        FarewellCreateRig rig;
        std::set<std::shared_ptr<ZoteroItem>> batch;
        // Eleven books and the untitled item below make 12, so that positions with two digits
        // occur.
        for (int index = 0; index < 11; ++index)
            batch.insert(farewellBook({{"title", QStringLiteral("Book %1").arg(index)}}));
        // With an empty title the report has to fall back on another property, here caseName.
        const auto untitled = farewellBook({{"title", ""}, {"caseName", "Roe v. Wade"}});
        batch.insert(untitled);
        // Positions are counted from 0, so 2 and 10 both lie within the 12 items.
        rig.zotero.refuseInNextWrite(2, 400, QStringLiteral("Second refusal"));
        rig.zotero.refuseInNextWrite(10, 409, QStringLiteral("Tenth refusal"));
        QVERIFY(!rig.run(std::make_shared<FarewellCreateItemsJob>(rig.plan, batch)));
        for (const auto &item : batch)
            QVERIFY(item->key().isEmpty());
        // One error for each refusal, not one for the batch. The one at position 10 is reported
        // first: the answer names positions as text, and "10" sorts before "2".
        QCOMPARE(rig.errors.count(), 2);
        QVERIFY2(rig.errorText(0).startsWith(QStringLiteral(
                         "Zotero export encountered errors: Tenth refusal. Error code: 409")),
                 qPrintable(rig.errorText(0)));
        QVERIFY(rig.errorText(1).startsWith(QStringLiteral(
                "Zotero export encountered errors: Second refusal. Error code: 400")));
        const QString list = rig.errorText(1).section(QStringLiteral("Failed items: \n"), 1);
        // One line for each item of the batch, refused or not.
        QCOMPARE(list.count(QLatin1Char('\n')), 12);
        QVERIFY(list.contains(QStringLiteral("Roe v. Wade\n")));
    }
    void fileUploadsInThreeSteps_data()
    {
        QTest::addColumn<QByteArray>("contents");
        // The length is given because the contents include a zero byte, at which a plain C string
        // would end. The 20 bytes are 9 up to the first line feed, 2 control bytes, 7 for "
        // binary" and 2 for the line end.
        QTest::newRow("small file") << QByteArray("%PDF-1.4\n\x00\x01 binary\r\n", 20);
        QTest::newRow("empty file") << QByteArray();
    }

    void fileUploadsInThreeSteps()
    {
        QFETCH(QByteArray, contents);
        FarewellCreateRig rig;
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("Field notes 2020.pdf"));
        QVERIFY(farewellWriteFile(path, contents));
        const QString key = rig.storedAttachment();
        const QByteArray fileRoute = "/users/77/items/" + key.toLatin1() + "/file";
        QVERIFY2(rig.run(std::make_shared<FarewellCreateFileJob>(
                         rig.plan, farewellAttachment(path, key))),
                 qPrintable(rig.allErrors()));
        QCOMPARE(rig.errors.count(), 0);
        QCOMPARE(rig.zotero.file(key), contents);

        const QList<TestHttpServer::Request> calls = rig.zotero.api.requestsTo(fileRoute);
        // The three steps are authorization, upload and registration. The first and the last go to
        // this route, the upload goes to the storage server.
        QCOMPARE(calls.size(), 2);
        const QUrlQuery authorization = farewellForm(calls.at(0));
        QCOMPARE(authorization.queryItemValue("md5"),
                 QString::fromLatin1(
                         QCryptographicHash::hash(contents, QCryptographicHash::Md5).toHex()));
        // Only the file's name leaves the machine, not its folders.
        QCOMPARE(authorization.queryItemValue("filename", QUrl::FullyDecoded),
                 QStringLiteral("Field notes 2020.pdf"));
        QCOMPARE(authorization.queryItemValue("filesize"), QString::number(contents.size()));
        // The time comes from the file on disk and is sent in milliseconds, not in seconds.
        QCOMPARE(authorization.queryItemValue("mtime"),
                 QString::number(QFileInfo(path).lastModified().toMSecsSinceEpoch()));
        // The second call registers the upload under the upload key.
        QVERIFY(farewellForm(calls.at(1)).hasQueryItem("upload"));

        // The upload is prefix, file and suffix, byte for byte, without the key.
        const QList<TestHttpServer::Request> uploads = rig.zotero.storage.requests();
        QCOMPARE(uploads.size(), 1);
        // Storage is a different server from the API, so the library's credentials have no place
        // in this request.
        QVERIFY(uploads.first().header("Zotero-API-Key").isEmpty());
        // With empty contents this still holds: the suffix follows the prefix directly.
        QVERIFY(uploads.first().body.endsWith(contents + "\r\n--zotero-boundary--"));
        QVERIFY(uploads.first().body.startsWith("--zotero-boundary\r\n"));
    }

    void traceGivesUploadsByLengthOnly()
    {
        const QString tracePath = NetworkFileLogger::defaultLogPath();
        // A trace left by an earlier run would mix into the text checked below.
        QFile::remove(tracePath);
        // Set before the rig is built, so the requests of the job are traced from the first one
        // on.
        Settings::global()->setValue(Settings::General_VerboseLogging, true);
        // Declared outside the block, because both keys are needed after the rig is gone.
        QString key;
        QString apiKey;
        {
            FarewellCreateRig rig;
            apiKey = rig.zotero.apiKey();
            QTemporaryDir dir;
            const QString path = dir.filePath(QStringLiteral("diary.txt"));
            QVERIFY(farewellWriteFile(path, "PRIVATE-DIARY-TEXT"));
            key = rig.storedAttachment();
            QVERIFY2(rig.run(std::make_shared<FarewellCreateFileJob>(rig.plan,
                                                                     farewellAttachment(path, key))),
                     qPrintable(rig.allErrors()));
        }
        Settings::global()->remove(Settings::General_VerboseLogging);
        QFile trace(tracePath);
        QVERIFY(trace.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(trace.readAll());
        // Comes before the checks for absent text: an empty trace would pass those without showing
        // anything.
        QVERIFY2(text.contains(QStringLiteral("/users/77/items/") + key + QStringLiteral("/file")),
                 qPrintable(text));
        QVERIFY(!text.contains(QStringLiteral("PRIVATE-DIARY-TEXT")));
        // The trace does mention a body, in the form that gives its length in place of the text.
        QVERIFY2(text.contains(QStringLiteral("Body (")), qPrintable(text));
        QVERIFY(!text.contains(apiKey));
        QVERIFY(!text.contains(QStringLiteral("upload") + key)); // no upload key in the clear
    }

    void storedFileIsNotSentAgain()
    {
        LogCapture log;
        FarewellCreateRig rig;
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("same.pdf"));
        QVERIFY(farewellWriteFile(path, "already there"));
        // The same bytes under another item. The library knows a file by its contents, so the name
        // and the item do not matter.
        rig.zotero.addFile(QStringLiteral("OTHER234"), "already there");
        const QString key = rig.storedAttachment();
        QVERIFY2(rig.run(std::make_shared<FarewellCreateFileJob>(
                         rig.plan, farewellAttachment(path, key))),
                 qPrintable(rig.allErrors()));
        // The authorization already answers that the file exists, so neither an upload nor a
        // registration follows.
        QCOMPARE(rig.zotero.api.requestsTo("/users/77/items/" + key.toLatin1() + "/file").size(), 1);
        QCOMPARE(rig.zotero.storage.requestCount(), 0);
        QVERIFY(log.text().contains(QStringLiteral("File already exits at Zotero. Nothing to do.")));
    }

    void fileFailuresAreReported_data()
    {
        // The fault names the step that goes wrong, and an empty one leaves the servers as they
        // are. An itemKey of "stored" is replaced by the key of a real attachment; any other text
        // is used as it stands. The two counts tell how far the job got: 2 and 1 means that only
        // the registration was left to fail, while 1 and 0 means that it stopped after the
        // authorization.
        QTest::addColumn<QString>("fault");
        QTest::addColumn<QString>("itemKey");
        QTest::addColumn<int>("apiCalls");
        QTest::addColumn<int>("uploads");
        QTest::addColumn<QString>("errorPart");

        QTest::newRow("registration refused")
                << "registration" << "stored" << 2 << 1 << ". The file causing the error: ";
        QTest::newRow("upload refused") << "upload" << "stored" << 1 << 1 << "Uploading the file";
        QTest::newRow("upload address not https")
                << "http" << "stored" << 1 << 0 << "secure (https)";
        // Ended at the network layer's limit, which says so, not that the
        // upload was cancelled.
        QTest::newRow("upload never answered")
                << "silent" << "stored" << 1 << 1 << "No answer from 127.0.0.1 within 0.5 seconds";
        // The key becomes part of the request path, so it is checked first and no request goes
        // out: both counts are 0.
        QTest::newRow("key with a path in it") << "" << "../../keys" << 0 << 0 << "Zotero key";
        // Eight characters like the other keys here, so it is the characters and not the length
        // that rule it out.
        QTest::newRow("key of another alphabet") << "" << "abcd0123" << 0 << 0 << "Zotero key";
    }

    void fileFailuresAreReported()
    {
        QFETCH(QString, fault);
        QFETCH(QString, itemKey);
        FarewellCreateRig rig;
        if (itemKey == QLatin1String("stored"))
            itemKey = rig.storedAttachment();
        QFETCH(int, apiCalls);
        QFETCH(int, uploads);
        QFETCH(QString, errorPart);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("paper.pdf"));
        QVERIFY(farewellWriteFile(path, "some bytes"));

        // Fetched before setHandler() replaces it, so the new handler can pass requests on to the
        // normal one.
        const TestHttpServer::Handler api = rig.zotero.api.handler();
        rig.zotero.api.setHandler([&](const TestHttpServer::Request &request) {
            // Only the registration has a body starting with "upload="; the authorization before
            // it gets its normal answer.
            if (fault == QLatin1String("registration") && request.body.startsWith("upload="))
                return TestHttpServer::text(413, "Quota exceeded").header("Zotero-Api-Version", "3");
            TestHttpServer::Response response = api(request);
            if (fault == QLatin1String("http"))
                response.body.replace("https://", "http://");
            return response;
        });
        if (fault == QLatin1String("upload"))
            rig.zotero.storage.setHandler([](const TestHttpServer::Request &) {
                return TestHttpServer::text(500, "Storage down");
            });
        // Starts from the limits in force, so a row changes at most one of them.
        NetworkReply::RequestLimits limits = NetworkReply::requestLimits();
        if (fault == QLatin1String("silent")) {
            // Half a second, the 0.5 seconds named in the expected message.
            limits.firstByteMs = 500;
            rig.zotero.storage.setHandler([](const TestHttpServer::Request &) {
                TestHttpServer::Response hang;
                // The request arrives and is counted, which is why the row expects one upload, but
                // no answer follows.
                hang.hang = true;
                return hang;
            });
        }
        // Needs a name: an unnamed object would be destroyed at the end of the statement, before
        // the job runs.
        const ShortDownloadLimits shortLimits(limits);

        QVERIFY(!rig.run(std::make_shared<FarewellCreateFileJob>(
                rig.plan, farewellAttachment(path, itemKey))));
        QCOMPARE(rig.zotero.api.requestCount(), apiCalls);
        QCOMPARE(rig.zotero.storage.requestCount(), uploads);
        // Each failure is reported once, also where it passes through several layers, as the
        // missing answer does.
        QCOMPARE(rig.errors.count(), 1);
        QVERIFY2(rig.errorText().contains(errorPart), qPrintable(rig.errorText()));
        if (fault == QLatin1String("registration"))
            QVERIFY(rig.errorText().endsWith(path));
        // Holds for the refused registration too: the bytes reached storage there, but without
        // being registered they do not become the item's file.
        QVERIFY(rig.zotero.file(itemKey).isEmpty());
    }
};

CORVANTA_TEST_CLASS(FarewellCreateJobsTest)
#include "tst_FarewellCreateJobs.moc"
