/*
 * Checks the sync settings of a SyncedFilter, mostly through Folder: how policies convert to and
 * from text, how a folder's effective policy depends on its ancestors, and which setters emit
 * change signals. Folders are built on the stack and, where a hierarchy matters, linked by passing
 * the parent to the constructor. A folder's own policy and its effective one are separate values,
 * and several cases set them against each other to show which one a method reads.
 */
#include "common/TestRegistry.h"

#include "data/Filter.h"
#include "data/Folder.h"
#include "data/SyncedFilter.h"
#include "libCorvanta/JsonUtils.h"

#include <QtTest>

namespace {

// A plain Filter that is not a SyncedFilter. It serves as the root above the top folder and as the
// node that has no synced filter.
class SyncedTestRoot : public Filter
{
public:
    SyncedTestRoot()
        : Filter(QStringLiteral("root"), nullptr)
    { }

    bool accepts(const Document::Pointer &) const override { return true; }
};

} // namespace

class SyncedFilterTest : public QObject
{
    Q_OBJECT

private slots:
    void policyText_data();
    void policyText();
    void policyFromText_data();
    void policyFromText();
    void legacyPolicy_data();
    void legacyPolicy();
    void settingsJson();
    void effectivePolicyIsTheTopLevelFolders();
    void effectiveDownloadFollowsAncestors();
    void downloadFlagWithoutSeparatePolicies();
    void settersAnnounceChangesOnly();
    void syncChangeUpdatesTheDisplayLater();
    void syncedFilterOfANode();
};

// The text form knows only two values, so converting to text and back loses detail: selected
// collections and not set both come back as SyncAllFiles.
void SyncedFilterTest::policyText_data()
{
    QTest::addColumn<int>("policy");
    QTest::addColumn<QString>("text");
    QTest::newRow("all") << int(SyncedFilter::SyncAllFiles) << "sync";
    QTest::newRow("selected") << int(SyncedFilter::SyncFilesInSelectedCollections) << "sync";
    QTest::newRow("none") << int(SyncedFilter::SyncNoFiles) << "nosync";
    QTest::newRow("not set") << int(SyncedFilter::SyncPolicyNotSet) << "sync";
}

void SyncedFilterTest::policyText()
{
    QFETCH(int, policy);
    QFETCH(QString, text);
    QCOMPARE(SyncedFilter::stringFromSyncPolicy(SyncedFilter::SyncPolicy(policy)), text);
    // Everything except SyncNoFiles counts as able to sync, including a policy that was never set.
    QCOMPARE(SyncedFilter::canSync(SyncedFilter::SyncPolicy(policy)),
             policy != SyncedFilter::SyncNoFiles);
}

void SyncedFilterTest::policyFromText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("policy");
    QTest::newRow("nosync") << "nosync" << int(SyncedFilter::SyncNoFiles);
    QTest::newRow("sync") << "sync" << int(SyncedFilter::SyncAllFiles);
    // The comparison is exact: other spellings sync everything.
    QTest::newRow("NoSync") << "NoSync" << int(SyncedFilter::SyncAllFiles);
    QTest::newRow("empty") << "" << int(SyncedFilter::SyncAllFiles);
    // Missing settings therefore mean syncing everything; only the exact word nosync turns it off.
    QTest::newRow("null") << QString() << int(SyncedFilter::SyncAllFiles);
}

void SyncedFilterTest::policyFromText()
{
    QFETCH(QString, text);
    QFETCH(int, policy);
    QCOMPARE(int(SyncedFilter::syncPolicyFromString(text)), policy);
}

// The legacy form has just two results: full and selective syncing become SyncAllFiles, and the
// others become SyncPolicyNotSet. SyncNoFiles itself is never returned for these inputs.
void SyncedFilterTest::legacyPolicy_data()
{
    QTest::addColumn<int>("policy");
    QTest::addColumn<int>("legacy");
    QTest::newRow("all") << int(SyncedFilter::SyncAllFiles) << int(SyncedFilter::SyncAllFiles);
    QTest::newRow("selected") << int(SyncedFilter::SyncFilesInSelectedCollections)
                              << int(SyncedFilter::SyncAllFiles);
    QTest::newRow("none") << int(SyncedFilter::SyncNoFiles) << int(SyncedFilter::SyncPolicyNotSet);
    QTest::newRow("not set") << int(SyncedFilter::SyncPolicyNotSet)
                             << int(SyncedFilter::SyncPolicyNotSet);
}

void SyncedFilterTest::legacyPolicy()
{
    QFETCH(int, policy);
    QFETCH(int, legacy);
    Folder folder(nullptr, nullptr, false);
    folder.setSyncPolicy(SyncedFilter::SyncPolicy(policy));
    QCOMPARE(int(SyncedFilter::getLegacySyncPolicy(&folder)), legacy);
}

void SyncedFilterTest::settingsJson()
{
    // The arguments are positional, files first and publications second. Different values are used
    // so that swapped arguments would show up in the parse checks.
    const QString text = SyncedFilter::serialize(QStringLiteral("sync"), QStringLiteral("nosync"));
    bool ok = false;
    const QVariantMap object = JsonUtils::parseObject(text, &ok);
    QVERIFY(ok);
    // QVariantMap sorts its keys, so this list looks the same whatever their order in the text.
    // The order in the text needs the separate position check that follows.
    QCOMPARE(object.keys(), QStringList({"sync_files", "sync_publications"}));
    QVERIFY(text.indexOf(QStringLiteral("sync_files"))
            < text.indexOf(QStringLiteral("sync_publications")));

    QCOMPARE(SyncedFilter::parse(text, QStringLiteral("sync_publications")),
             QStringLiteral("nosync"));
    QCOMPARE(SyncedFilter::parse(text, QStringLiteral("sync_files")), QStringLiteral("sync"));
    // A key that is absent and text that is not JSON both give a null string, so a caller cannot
    // tell the two apart.
    QVERIFY(SyncedFilter::parse(text, QStringLiteral("other")).isNull());
    QVERIFY(SyncedFilter::parse(QStringLiteral("{not json"), QStringLiteral("sync_files"))
                    .isNull());
    // Follows the failure through to the policy: broken settings parse to null, and null reads as
    // SyncAllFiles, so damaged text never switches syncing off.
    QCOMPARE(SyncedFilter::syncPolicyFromString(SyncedFilter::parse(QStringLiteral("{not json"),
                                                                    QStringLiteral("sync_files"))),
             SyncedFilter::SyncAllFiles);
}

void SyncedFilterTest::effectivePolicyIsTheTopLevelFolders()
{
    SyncedTestRoot group;
    // Each folder is declared after its parent. Locals are destroyed in reverse order, so no child
    // outlives the parent it points to.
    Folder top(QStringLiteral("top"), &group, nullptr, nullptr, false);
    Folder middle(QStringLiteral("middle"), &top, nullptr, nullptr, false);
    Folder bottom(QStringLiteral("bottom"), &middle, nullptr, nullptr, false);
    // All three levels get a different policy, so the result shows which level was read. The root
    // has no policy of its own, and the search ends at the folder just below it.
    top.setSyncPolicy(SyncedFilter::SyncNoFiles);
    middle.setSyncPolicy(SyncedFilter::SyncAllFiles);
    bottom.setSyncPolicy(SyncedFilter::SyncFilesInSelectedCollections);

    QCOMPARE(bottom.effectiveSyncPolicy(), SyncedFilter::SyncNoFiles);
    QCOMPARE(middle.effectiveSyncPolicy(), SyncedFilter::SyncNoFiles);
    QCOMPARE(top.effectiveSyncPolicy(), SyncedFilter::SyncNoFiles);

    // A detached folder is its own top.
    Folder alone(nullptr, nullptr, false);
    alone.setSyncPolicy(SyncedFilter::SyncAllFiles);
    QCOMPARE(alone.effectiveSyncPolicy(), SyncedFilter::SyncAllFiles);
}

void SyncedFilterTest::effectiveDownloadFollowsAncestors()
{
    Folder parent(nullptr, nullptr, false);
    Folder child(QStringLiteral("child"), &parent, nullptr, nullptr, false);
    parent.setSyncPolicy(SyncedFilter::SyncAllFiles);
    child.setSyncPolicy(SyncedFilter::SyncNoFiles);
    // The child's own flag follows its own policy, SyncNoFiles, while the effective flag follows
    // the parent's SyncAllFiles. Changing only the parent then flips the effective result.
    QVERIFY(!child.syncDownloadFiles());
    QVERIFY(child.effectiveSyncDownloadFiles());

    parent.setSyncPolicy(SyncedFilter::SyncNoFiles);
    QVERIFY(!child.effectiveSyncDownloadFiles());
}

void SyncedFilterTest::downloadFlagWithoutSeparatePolicies()
{
    Folder folder(nullptr, nullptr, false);
    QVERIFY(!folder.separateUploadDownloadPolicy());
    QSignalSpy changes(&folder, &SyncedFilter::syncDataChanged);
    folder.setSyncDownloadFiles(true);
    // The signal is emitted although the value read back stays false. Without separate policies
    // the flag is derived from the sync policy, which is still not set, and it becomes true only
    // when the policy is set to SyncAllFiles.
    QCOMPARE(changes.count(), 1);
    QVERIFY(!folder.syncDownloadFiles());
    folder.setSyncPolicy(SyncedFilter::SyncAllFiles);
    QVERIFY(folder.syncDownloadFiles());
}

void SyncedFilterTest::settersAnnounceChangesOnly()
{
    Folder folder(nullptr, nullptr, true);
    // Reflects the last constructor argument, which is true only for this folder. The other two
    // values are the defaults that the setters start from.
    QVERIFY(folder.isFromZoteroApi());
    QCOMPARE(folder.accessType(), SyncedFilter::PrivateAccess);
    QCOMPARE(folder.syncPolicy(), SyncedFilter::SyncPolicyNotSet);
    QSignalSpy changes(&folder, &SyncedFilter::syncDataChanged);

    folder.setAccessType(SyncedFilter::PublicAccess);
    folder.setPublicUrl(QUrl(QStringLiteral("http://127.0.0.1/public")));
    folder.setDescription(QStringLiteral("About"));
    folder.setCreatorProfileUrl(QUrl(QStringLiteral("http://127.0.0.1/profile")));
    // The list is joined with a space into one name, Ann Lee. Five setters have been called with
    // new values, so five signals are expected.
    folder.setCreatorName(QStringList({"Ann", "Lee"}));
    QCOMPARE(changes.count(), 5);
    QCOMPARE(folder.creatorName(), QStringLiteral("Ann Lee"));

    folder.setAccessType(SyncedFilter::PublicAccess);
    folder.setPublicUrl(QUrl(QStringLiteral("http://127.0.0.1/public")));
    folder.setDescription(QStringLiteral("About"));
    // The string overload receives exactly the joined text stored before, so it counts as
    // unchanged. The comparison is made on the final name, not on the form it was given in.
    folder.setCreatorName(QStringLiteral("Ann Lee"));
    QCOMPARE(changes.count(), 5);

    Folder copy(nullptr, nullptr, false);
    copy.setSyncPolicy(SyncedFilter::SyncNoFiles);
    QSignalSpy copyChanges(&copy, &SyncedFilter::syncDataChanged);
    copy.cloneSynchronizedData(&folder);
    copy.cloneSynchronizedData(&folder);
    // Cloning emits one signal per call, however many fields it copies. Unlike the setters it does
    // so even when nothing differs, as in the second call.
    QCOMPARE(copyChanges.count(), 2);
    QCOMPARE(copy.accessType(), SyncedFilter::PublicAccess);
    QCOMPARE(copy.publicUrl(), folder.publicUrl());
    QCOMPARE(copy.description(), QStringLiteral("About"));
    QCOMPARE(copy.creatorProfileUrl(), folder.creatorProfileUrl());
    QCOMPARE(copy.creatorName(), QStringLiteral("Ann Lee"));
    // Not part of what the server describes.
    QCOMPARE(copy.syncPolicy(), SyncedFilter::SyncNoFiles);
    // Where a folder came from is fixed at construction and does not travel with the cloned data.
    QVERIFY(!copy.isFromZoteroApi());
}

void SyncedFilterTest::syncChangeUpdatesTheDisplayLater()
{
    Folder folder(nullptr, nullptr, false);
    QSignalSpy display(&folder, &Filter::dataChanged);
    folder.setDescription(QStringLiteral("Later"));
    // The display signal is not emitted inside the setter. It comes once the event loop runs, so
    // code that calls a setter cannot count on the display being updated when it returns.
    QCOMPARE(display.count(), 0);
    QTRY_COMPARE(display.count(), 1);
}

void SyncedFilterTest::syncedFilterOfANode()
{
    Folder folder(nullptr, nullptr, false);
    SyncedTestRoot plain;
    // Returns the same object when the node is itself a SyncedFilter. Other nodes and a null
    // pointer both give null, so callers have to check the result.
    QCOMPARE(SyncedFilter::syncedFilter(&folder), &folder);
    QVERIFY(!SyncedFilter::syncedFilter(&plain));
    QVERIFY(!SyncedFilter::syncedFilter(nullptr));
}

CORVANTA_TEST_CLASS(SyncedFilterTest)
#include "tst_SyncedFilter.moc"
