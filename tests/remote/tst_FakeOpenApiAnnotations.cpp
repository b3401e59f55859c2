/*
 * Plays both sides against a FakeOpenApiAnnotations: client calls such as create, update and
 * remove answer through operationFinished, while createOnServer, updateNote and removeOnServer
 * change the stored annotations directly. The service accepts an update by comparing revisions, so
 * the tests carry the revision of one result into the next call. Answers arrive during the call,
 * so a Finished or a spy must exist beforehand and nothing waits. Each test that needs a service
 * makes its own.
 */
#include "common/ProfileServiceSubstitute.h"
#include "common/TestRegistry.h"

#include "localData/PdfNote.h"
#include "localData/PdfPoint.h"
#include "remote/FakeOpenApiAnnotations.h"

#include <QSignalSpy>
#include <QtTest>

namespace {

using Results = QList<OpenApiAnnotations::AnnotationOperationResult>;

// Position, file hash and author are fixed, so a test can compare a returned annotation with known
// values such as "Ada". Just the uuid and the text vary.
Annotation::Pointer note(const QString &uuid = QString(), const QString &text = QString())
{
    const PdfNote::Pointer created = PdfNote::create(
            PdfPoint(1, QPointF(10, 20)), QStringLiteral("file-hash"), QStringLiteral("Ada"),
            QDateTime::currentDateTimeUtc(), QDateTime::currentDateTimeUtc(), uuid, text, QColor(),
            Annotation::Linked);
    // Both pointers refer to the same note, so this relies on a reference count kept in the object
    // itself: created gives up its share on return and the returned pointer keeps the note alive.
    return Annotation::Pointer(created.data());
}

// Leaves groupUuid, sentUuid and revision at their defaults, as for an annotation the server has
// not answered yet. Tests that update start from a record the service returned, because that one
// carries a revision.
RemoteAnnotation record(const Annotation::Pointer &annotation,
                        const QString &documentId = QStringLiteral("doc-1"))
{
    RemoteAnnotation remote;
    remote.annotation = annotation;
    remote.documentRemoteId = documentId;
    return remote;
}

// The one operationFinished the call emitted.
struct Finished
{
    explicit Finished(FakeOpenApiAnnotations *service)
        : spy(service, &OpenApiAnnotations::operationFinished)
    { }
    int count() const { return spy.count(); }
    OpenApiAnnotations::AnnotationsOperation operation() const
    {
        // Reads the latest emission, so one Finished can serve several calls in a row, as in
        // updateByRevision. It needs at least one emission, since last() must not be called on an
        // empty spy.
        return spy.last().at(0).value<OpenApiAnnotations::AnnotationsOperation>();
    }
    Results results() const { return spy.last().at(1).value<Results>(); }
    QSignalSpy spy;
};

// Another member of a shared group, for the life of the object.
class OtherMemberScope
{
public:
    // Makes "me" the current profile, so that an annotation with the profile uuid "someone-else"
    // becomes read-only.
    OtherMemberScope()
    {
        IProfileService::setOverwritten(
                IProfileService::Pointer(new ProfileServiceSubstitute(QStringLiteral("me"))));
    }
    // The override is static state. Setting an empty pointer takes it away again, so tests that
    // run later in the same process do not inherit "me".
    ~OtherMemberScope() { IProfileService::setOverwritten(IProfileService::Pointer()); }
    // A copy would end the override in its own destructor while the first object still relied on
    // it.
    OtherMemberScope(const OtherMemberScope &) = delete;
    OtherMemberScope &operator=(const OtherMemberScope &) = delete;
};

} // namespace

class FakeOpenApiAnnotationsTest : public QObject
{
    Q_OBJECT

private slots:
    // The server puts its own uuid in place of the one sent. The result's sentUuid and updatedUuid
    // both lead from the old to the new one, so a client can match the answer to its local
    // annotation.
    void createGivesNewUuids()
    {
        FakeOpenApiAnnotations service;
        Finished finished(&service);
        const Annotation::Pointer local = note(QString(), QStringLiteral("text"));
        RemoteAnnotation sent = record(local);
        sent.groupUuid = QStringLiteral("group-1");
        service.create({sent});

        QCOMPARE(finished.count(), 1);
        QCOMPARE(finished.operation(), OpenApiAnnotations::Create);
        const Results results = finished.results();
        QCOMPARE(results.size(), 1);
        QVERIFY(!results.first().error.hasValue());
        const RemoteAnnotation created = results.first().annotation;
        const QString serverUuid = created.annotation->uuid();
        QVERIFY(serverUuid != local->uuid());
        QCOMPARE(created.sentUuid, local->uuid());
        QCOMPARE(created.documentRemoteId, QStringLiteral("doc-1"));
        QCOMPARE(created.groupUuid, QStringLiteral("group-1"));
        QCOMPARE(created.annotation->author(), QStringLiteral("Ada"));
        QCOMPARE(created.annotation->note(), QStringLiteral("text"));
        QVERIFY(created.hasValidRevisionNumber());

        QCOMPARE(service.updatedUuid(local->uuid()), serverUuid);
        // A uuid that was never replaced comes back as it is, so callers can map any uuid without
        // asking first whether it changed.
        QCOMPARE(service.updatedUuid(QStringLiteral("unknown")), QStringLiteral("unknown"));
        QVERIFY(service.existsOnServer(serverUuid));
        // The local uuid is not kept as a second key: after the create the annotation is reached
        // by serverUuid.
        QVERIFY(!service.existsOnServer(local->uuid()));
        QCOMPARE(service.count(), 1);
    }

    // One taken uuid stops the whole create, and only it is reported.
    void takenUuidsStopTheCreate_data()
    {
        // The two rows differ in where the clash comes from, a reserved uuid or an annotation
        // already on the server. The outcome must be the same.
        QTest::addColumn<bool>("reserved"); // else stored already
        QTest::newRow("reserved") << true;
        QTest::newRow("stored") << false;
    }

    void takenUuidsStopTheCreate()
    {
        QFETCH(bool, reserved);
        FakeOpenApiAnnotations service;
        QString taken = QStringLiteral("{taken}");
        if (reserved)
            service.setReservedUuids({taken});
        else
            taken = service.createOnServer(QStringLiteral("doc-1"), note()).annotation->uuid();
        // The "stored" row starts with an annotation on the server, so the last check compares
        // with this count and not with a fixed number.
        const int before = service.count();
        Finished finished(&service);

        // The taken uuid stands between two free ones. An unchanged count therefore shows that the
        // uuids are checked before the first record is stored.
        service.create({record(note()), record(note(taken)), record(note())});
        QCOMPARE(finished.count(), 1);
        QCOMPARE(finished.operation(), OpenApiAnnotations::Create);
        const Results results = finished.results();
        QCOMPARE(results.size(), 1);
        QCOMPARE(results.first().annotation.annotation->uuid(), taken);
        QVERIFY(results.first().error.hasValue());
        QCOMPARE(results.first().error.value().errorType(), ApiError::UnknownError);
        QVERIFY(results.first().error.value().errorMessage().isEmpty());
        QCOMPARE(service.count(), before);
    }

    // Takes one annotation through three outcomes of an update: the current revision is accepted,
    // an older one gives 409 and a removed annotation gives 404.
    void updateByRevision()
    {
        FakeOpenApiAnnotations service;
        Finished finished(&service);
        service.create({record(note())});
        const RemoteAnnotation created = finished.results().first().annotation;
        const QString uuid = created.annotation->uuid();

        // The revision the create returned: accepted, with a new one.
        RemoteAnnotation change = created;
        // The clone is edited in place of the object in the earlier result. KeepUuid is needed
        // because the server finds the annotation to update by its uuid.
        change.annotation = created.annotation->clone(
                Annotation::CloneFlags(Annotation::KeepUuid | Annotation::KeepAuthor), QString());
        change.annotation->setNote(QStringLiteral("first change"));
        service.update({change});
        QCOMPARE(finished.operation(), OpenApiAnnotations::Update);
        QCOMPARE(finished.results().size(), 1);
        QVERIFY(!finished.results().first().error.hasValue());
        const RemoteAnnotation updated = finished.results().first().annotation;
        QVERIFY(updated.revision > created.revision);
        QCOMPARE(service.getServerAnnotation(uuid).annotation->note(),
                 QStringLiteral("first change"));
        // The server keeps a copy, not the object sent.
        QVERIFY(service.getServerAnnotation(uuid).annotation != change.annotation);

        // The older revision now conflicts and changes nothing.
        change.annotation->setNote(QStringLiteral("stale change"));
        // change still carries created.revision while the server has moved on to updated.revision,
        // hence the conflict.
        service.update({change});
        QCOMPARE(finished.results().size(), 1);
        const Option<ApiError> conflict = finished.results().first().error;
        QVERIFY(conflict.hasValue());
        // valueOr(0) makes an absent status fail the comparison, where reading it directly would
        // need a check first.
        QCOMPARE(conflict.value().httpStatus().valueOr(0), 409);
        QCOMPARE(conflict.value().networkError().replyError(), QNetworkReply::UnknownContentError);
        QCOMPARE(conflict.value().errorType(), ApiError::UnknownError);
        QCOMPARE(service.getServerAnnotation(uuid).annotation->note(),
                 QStringLiteral("first change"));
        QCOMPARE(service.getServerAnnotation(uuid).revision, updated.revision);

        // Once removed on the server it is not found.
        service.removeOnServer(uuid);
        // With the current revision a conflict is ruled out, so the 404 below can come from
        // nothing but the missing annotation.
        change.revision = updated.revision;
        service.update({change});
        const Option<ApiError> missing = finished.results().first().error;
        QVERIFY(missing.hasValue());
        QCOMPARE(missing.value().httpStatus().valueOr(0), 404);
        QCOMPARE(missing.value().networkError().replyError(), QNetworkReply::ContentNotFoundError);
        QCOMPARE(missing.value().errorType(), ApiError::UnknownError);
    }

    // The callbacks run inside update before the annotation is changed, so a test can remove it on
    // the server at the last moment and see the client get a 404.
    void preupdateCallbackRemoves()
    {
        FakeOpenApiAnnotations service;
        const RemoteAnnotation kept = service.createOnServer(QStringLiteral("doc-1"), note());
        const RemoteAnnotation doomed = service.createOnServer(QStringLiteral("doc-1"), note());
        QStringList called;
        // This callback just records the uuids. Both show up, in the order sent, including the one
        // that the second callback removes.
        service.addPreupdateCallback([&](const QString &uuid) { called.append(uuid); });
        service.addPreupdateCallback([&](const QString &uuid) {
            if (uuid == doomed.annotation->uuid())
                service.removeOnServer(uuid);
        });
        Finished finished(&service);
        service.update({kept, doomed});

        const QStringList both {kept.annotation->uuid(), doomed.annotation->uuid()};
        QCOMPARE(called, both);
        const Results results = finished.results();
        QCOMPARE(results.size(), 2);
        // The failure stays with the record that caused it: kept is still updated, in contrast to
        // a taken uuid in create, which stops the whole call.
        QVERIFY(!results.at(0).error.hasValue());
        QCOMPARE(results.at(1).error.value().httpStatus().valueOr(0), 404);
    }

    // Uuids removed on the server are collected until getRemovedOnServer reports them, and that
    // call empties the collection: the first report holds four uuids, the second none.
    void removedOnServerReportedOnce()
    {
        FakeOpenApiAnnotations service;
        const QString first = service.createOnServer("doc-1", note()).annotation->uuid();
        const QString second = service.createOnServer("doc-2", note()).annotation->uuid();
        const QString third = service.createOnServer("doc-2", note()).annotation->uuid();
        QSignalSpy removed(&service, &OpenApiAnnotations::gotRemovedOnServer);

        service.removeOnServer(first);
        // The uuid need not be stored to be noted as removed, so it is in the report as well.
        service.removeOnServer(QStringLiteral("never-stored"));
        service.removeOnServerByDocumentId(QStringLiteral("doc-2"));
        QCOMPARE(service.count(), 0);
        // The removed annotations were stored without this group, yet all are reported: the
        // argument does not filter.
        service.getRemovedOnServer({QStringLiteral("any group")});
        QCOMPARE(removed.count(), 1);
        QStringList uuids = removed.last().first().toStringList();
        // The lists are sorted on both sides because the order of the report is not part of what
        // is checked.
        uuids.sort();
        QStringList expected {first, "never-stored", second, third};
        expected.sort();
        QCOMPARE(uuids, expected);

        service.getRemovedOnServer({});
        QCOMPARE(removed.count(), 2);
        QVERIFY(removed.last().first().toStringList().isEmpty());

        // Removals by the client are not removals on the server.
        const RemoteAnnotation created = service.createOnServer("doc-3", note());
        Finished finished(&service);
        // Both records get a result, the unknown one too, and the count falls from 1 to 0.
        service.remove({created, record(note(QStringLiteral("{unknown}")))});
        QCOMPARE(finished.operation(), OpenApiAnnotations::Remove);
        QCOMPARE(finished.results().size(), 2);
        QCOMPARE(service.count(), 0);
        service.getRemovedOnServer({});
        QVERIFY(removed.last().first().toStringList().isEmpty());
    }

    // The receiver of a fetch cannot touch the server's objects.
    void fetchHandsOutCopies()
    {
        FakeOpenApiAnnotations service;
        const RemoteAnnotation stored = service.createOnServer("doc-1", note({}, "server text"));
        Finished finished(&service);
        // The annotation was stored without this group and is still returned, so the group list
        // does not narrow the fetch.
        service.getAnnotationsFromGroups({QStringLiteral("ignored")});
        QCOMPARE(finished.operation(), OpenApiAnnotations::Fetch);
        const Results results = finished.results();
        QCOMPARE(results.size(), 1);
        QVERIFY(!results.first().error.hasValue());
        const Annotation::Pointer fetched = results.first().annotation.annotation;
        QCOMPARE(fetched->uuid(), stored.annotation->uuid());
        QCOMPARE(fetched->author(), QStringLiteral("Ada"));
        QCOMPARE(results.first().annotation.revision, stored.revision);
        fetched->setNote(QStringLiteral("changed by the client"));
        QCOMPARE(service.getServerAnnotation(stored.annotation->uuid()).annotation->note(),
                 QStringLiteral("server text"));
    }

    // Each edit on the server raises the revision, as an update by a client does. A client that
    // still holds the older revision would then run into a conflict.
    void serverSideEdits()
    {
        FakeOpenApiAnnotations service;
        const RemoteAnnotation stored = service.createOnServer("doc-1", note());
        const QString uuid = stored.annotation->uuid();

        // updateNote is overloaded: a string replaces the text, a PdfPoint moves the note.
        service.updateNote(uuid, QStringLiteral("edited"));
        const RemoteAnnotation edited = service.getServerAnnotation(uuid);
        QCOMPARE(edited.annotation->note(), QStringLiteral("edited"));
        QVERIFY(edited.revision > stored.revision);

        const PdfPoint moved(2, QPointF(30, 40));
        service.updateNote(uuid, moved);
        const RemoteAnnotation movedNote = service.getServerAnnotation(uuid);
        QCOMPARE(movedNote.annotation->position().pageNumber(), quint16(2));
        QCOMPARE(movedNote.annotation->position().point(), QPointF(30, 40));
        QVERIFY(movedNote.revision > edited.revision);

        // The annotation keeps its uuid and is found under it as before; what changes is the
        // document it belongs to.
        service.changeDocumentId(QStringLiteral("doc-1"), QStringLiteral("doc-9"));
        QCOMPARE(service.getServerAnnotation(uuid).documentRemoteId, QStringLiteral("doc-9"));

        // Unknown uuids change nothing and reach no annotation.
        service.updateNote(QStringLiteral("{unknown}"), QStringLiteral("x"));
        service.updateNote(QStringLiteral("{unknown}"), moved);
        QCOMPARE(service.count(), 1);
        // An unknown uuid gives a record with a null annotation, so check the pointer before using
        // it.
        QVERIFY(!service.getServerAnnotation(QStringLiteral("{unknown}")).annotation);
    }

    // Any read-only annotation fails the whole call, whatever the operation.
    void readOnlyStopsTheCall_data()
    {
        QTest::addColumn<int>("operation");
        QTest::newRow("create") << int(OpenApiAnnotations::Create);
        QTest::newRow("update") << int(OpenApiAnnotations::Update);
        QTest::newRow("remove") << int(OpenApiAnnotations::Remove);
    }

    // Sends a writable and a read-only annotation together. The read-only one is reported with
    // ServerError and the writable one without an error, yet neither is changed: the count stays 2
    // and the revision is the same.
    void readOnlyStopsTheCall()
    {
        QFETCH(int, operation);
        // Has to last for the whole test, as isReadOnly depends on the current profile.
        OtherMemberScope otherMember;
        FakeOpenApiAnnotations service;
        RemoteAnnotation mine = service.createOnServer("doc-1", note());
        RemoteAnnotation theirs = service.createOnServer("doc-1", note());
        theirs.annotation->setProfileUuid(QStringLiteral("someone-else"));
        QVERIFY(theirs.annotation->isReadOnly());
        // Copied before the create branch gives mine and theirs new annotations, so the last check
        // still refers to the two that are stored.
        const QList<RemoteAnnotation> records {mine, theirs};
        Finished finished(&service);
        if (operation == OpenApiAnnotations::Create) {
            // The create needs annotations that are not on the server. The stored ones would be
            // turned down for their taken uuids before the read-only rule could show.
            mine = record(note());
            theirs.annotation = note();
            theirs.annotation->setProfileUuid(QStringLiteral("someone-else"));
            service.create({mine, theirs});
        } else if (operation == OpenApiAnnotations::Update) {
            service.update(records);
        } else {
            service.remove(records);
        }
        QCOMPARE(finished.count(), 1);
        QCOMPARE(int(finished.operation()), operation);
        const Results results = finished.results();
        QCOMPARE(results.size(), 2);
        QVERIFY(!results.at(0).error.hasValue());
        QCOMPARE(results.at(1).error.value().errorType(), ApiError::ServerError);
        // Holds for each row: the create adds nothing and the remove takes nothing away.
        QCOMPARE(service.count(), 2);
        QCOMPARE(service.getServerAnnotation(records.first().annotation->uuid()).revision,
                 records.first().revision);
    }

    void revisionsAlwaysGrow()
    {
        FakeOpenApiAnnotations service;
        RemoteAnnotation annotation;
        service.updateModifiedTimeStamp(&annotation);
        const quint64 first = annotation.revision;
        // This call can fall in the same millisecond as the one before, and the revision must
        // still grow, so the clock value alone is not enough.
        service.updateModifiedTimeStamp(&annotation);
        QVERIFY(annotation.revision > first);
        // Revisions stay near the current time in milliseconds; 60000 allows a minute of slack.
        // The cast to a signed type lets the difference go below zero instead of wrapping round.
        QVERIFY(qAbs(qint64(annotation.revision) - QDateTime::currentMSecsSinceEpoch()) < 60000);
    }

    void resultsFromRecords()
    {
        // Wraps each record in a result of its own, in the same order and without an error.
        const Results results = convertToAnnotationOperationResult(
                {record(note(), "doc-1"), record(note(), "doc-2")});
        QCOMPARE(results.size(), 2);
        QCOMPARE(results.at(0).annotation.documentRemoteId, QStringLiteral("doc-1"));
        QCOMPARE(results.at(1).annotation.documentRemoteId, QStringLiteral("doc-2"));
        QVERIFY(!results.at(0).error.hasValue() && !results.at(1).error.hasValue());
    }
};

CORVANTA_TEST_CLASS(FakeOpenApiAnnotationsTest)

#include "tst_FakeOpenApiAnnotations.moc"
