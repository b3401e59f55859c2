/*
 * Tests how documents notify their observers: the order of calls, registration and leaving,
 * changes made from inside a call-back, and the lifetimes of both sides, also across threads. A
 * change made with setFieldValue runs a pass that first calls documentAboutToBeModified on the
 * observers and then onDocumentModified. The single-threaded tests mostly compare the shared log
 * of LoggingDocumentObserver with the exact expected sequence. The stress tests use
 * StressDocumentObserver, whose static bookkeeping counts calls that reach a destroyed observer
 * and has to be reset before each of them.
 */
#include "common/TestRegistry.h"
#include "common/ThreadGate.h"

#include "common/RecordingDocumentObserver.h"
#include "data/Document.h"
#include "data/DocumentObserver.h"

#include <QtTest>

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

namespace {

// Observers that write into one shared log, so the order of calls across
// observers shows; single-threaded tests only.
class LoggingDocumentObserver : public DocumentObserver
{
public:
    using Hook = std::function<void(LoggingDocumentObserver *, const Document::Pointer &,
                                    DocumentEnums::Field)>;

    // The log is borrowed and must outlive the observer. The tests therefore declare it before
    // their observers.
    LoggingDocumentObserver(const QString &name, QStringList *log)
        : m_name(name)
        , m_log(log)
    { }

    void setOnModified(const Hook &hook) { m_onModified = hook; }

    void documentAboutToBeModified(const Document::Pointer &, DocumentEnums::Field field,
                                   const QVariant &) override
    {
        m_log->append(m_name + QStringLiteral(" about ") + Document::nameFromField(field));
    }

    void onDocumentModified(const Document::Pointer &document, DocumentEnums::Field field,
                            const QVariant &) override
    {
        // The entry is written before the hook runs, so whatever the hook sets off shows up after
        // it in the log.
        m_log->append(m_name + QStringLiteral(" modified ") + Document::nameFromField(field));
        // The hook comes last on purpose: one test deletes the observer from inside it, so no
        // member may be touched once it has returned.
        if (m_onModified)
            m_onModified(this, document, field);
    }

    void documentRemovalRequested(const Document::Pointer &) override
    {
        m_log->append(m_name + QStringLiteral(" removalRequested"));
    }

    void onDocumentRemoved(const Document::Pointer &) override
    {
        m_log->append(m_name + QStringLiteral(" removed"));
    }

private:
    QString m_name;
    QStringList *m_log;
    Hook m_onModified;
};

// Observers of the concurrency tests: each call-back checks that its
// observer has not been destroyed yet.
class StressDocumentObserver : public DocumentObserver
{
public:
    StressDocumentObserver()
    {
        // A new observer may take the address of one destroyed earlier.
        std::lock_guard<std::mutex> locker(s_mutex);
        s_destroyed.erase(this);
    }

    ~StressDocumentObserver() override
    {
        // Leaving the documents comes first, while the object is still whole. Marking the address
        // as destroyed before that would count a call that arrives in between, although the
        // observer was still registered then.
        unobserveAll();
        std::lock_guard<std::mutex> locker(s_mutex);
        s_destroyed.insert(this);
    }

    void onDocumentModified(const Document::Pointer &document, DocumentEnums::Field,
                            const QVariant &) override
    {
        {
            // The lock covers the look-up only. Held over the yield and the read below, it would
            // block destructors on other threads that need the same mutex, and so hide the overlap
            // the tests are after.
            std::lock_guard<std::mutex> locker(s_mutex);
            if (s_destroyed.count(this))
                ++s_callsAfterDestruction;
        }
        // Widen the window in which another thread destroys this observer.
        std::this_thread::yield();
        // Writes to the observer after the yield, so a call that outlived its observer would touch
        // freed memory, which a sanitizer can report. The plain int relies on calls to one
        // observer not overlapping; in these tests a single thread changes the documents.
        m_lastTitleLength = document->fieldValue<QString>(DocumentEnums::TitleField).size();
        ++m_calls;
    }

    static int callsAfterDestruction()
    {
        std::lock_guard<std::mutex> locker(s_mutex);
        return s_callsAfterDestruction;
    }

    // The bookkeeping is static and outlasts a test. Call this before the test creates its
    // observers, since it also forgets which addresses were destroyed.
    static void reset()
    {
        std::lock_guard<std::mutex> locker(s_mutex);
        s_destroyed.clear();
        s_callsAfterDestruction = 0;
    }

    // Atomic because the destroying thread polls it while the notifying thread counts up.
    std::atomic<int> m_calls {0};

private:
    // A length, not the text: a copy kept past the call-back would be freed
    // on another thread inside Qt, which the thread sanitizer cannot follow.
    int m_lastTitleLength = 0;
    static std::mutex s_mutex;
    // Holds addresses for comparison only; they are not dereferenced, as the objects behind them
    // are gone.
    static std::set<const void *> s_destroyed;
    static int s_callsAfterDestruction;
};

std::mutex StressDocumentObserver::s_mutex;
std::set<const void *> StressDocumentObserver::s_destroyed;
int StressDocumentObserver::s_callsAfterDestruction = 0;


} // namespace

class DocumentObserverTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void observersRunInRegistrationOrder();
    void registeringTwiceRegistersOnce();
    void unregisteringCallsOnDocumentRemovedOnce();
    void leavingManyDocumentsAtOnce_data();
    void leavingManyDocumentsAtOnce();
    void observerRemovedDuringAPassIsNotCalled();
    void observerAddedDuringAPassWaitsForTheNextPass();
    void callBackMayChangeTheDocument();
    void callBackMayStopObservingAndDeleteItself();
    void passKeepsTheDocumentAlive();
    void destroyedDocumentIsForgottenSilently();
    void manyDestroyedDocumentsLeaveTheRestInOrder();
    void destroyedObserverIsNotCalledAgain();
    void removalRequestAndRemoved();
    void observerListOnItsOwn();

    void notificationsFromAWorkerThread();
    void unobserveAllWaitsForACallOnAnotherThread();
    void observersDestroyedOnAnotherThreadDuringNotifications();
    void documentsAndObserversDestroyedConcurrently();
};

void DocumentObserverTest::initTestCase()
{
    Document::initClass();
}

void DocumentObserverTest::observersRunInRegistrationOrder()
{
    QStringList log;
    LoggingDocumentObserver b(QStringLiteral("B"), &log);
    LoggingDocumentObserver a(QStringLiteral("A"), &log);
    const Document::Pointer document = Document::create(QString());
    // B goes first so that an order by name would fail the test. The expected log also shows that
    // all observers hear of the coming change before the first one hears that it is done.
    document->addObserver(&b);
    document->addObserver(&a);
    QVERIFY(document->setFieldValue(DocumentEnums::VolumeField, QStringLiteral("1")));
    QCOMPARE(log,
             (QStringList {QStringLiteral("B about VolumeField"),
                           QStringLiteral("A about VolumeField"),
                           QStringLiteral("B modified VolumeField"),
                           QStringLiteral("A modified VolumeField")}));
}

void DocumentObserverTest::registeringTwiceRegistersOnce()
{
    QStringList log;
    LoggingDocumentObserver a(QStringLiteral("A"), &log);
    const Document::Pointer document = Document::create(QString());
    document->addObserver(&a);
    document->addObserver(&a);
    // Registering from the observer's side is the same registration as addObserver on the
    // document, so this third attempt changes nothing either.
    a.observeDocument(document.data());
    QCOMPARE(a.documents(), QList<Document::Pointer> {document});
    QVERIFY(document->setFieldValue(DocumentEnums::VolumeField, QStringLiteral("1")));
    // One "about" and one "modified" entry; a second registration would make it four.
    QCOMPARE(log.size(), 2);
}

void DocumentObserverTest::leavingManyDocumentsAtOnce_data()
{
    QTest::addColumn<int>("count");
    QTest::newRow("a few") << 6;
    QTest::newRow("many") << 60;
}

// Leaving a list of documents: each observed one is left once, documents not
// observed and repeats change nothing, the rest stay observed in their order.
void DocumentObserverTest::leavingManyDocumentsAtOnce()
{
    QFETCH(int, count);
    QStringList log;
    LoggingDocumentObserver a(QStringLiteral("A"), &log);
    QList<Document::Pointer> all;
    for (int i = 0; i < count; ++i) {
        all.append(Document::create(QString()));
        // The title is set before the observer is added, so the log is still empty when the
        // leaving starts.
        all.last()->setFieldValue(DocumentEnums::TitleField, QString::number(i));
        all.last()->addObserver(&a);
    }
    const Document::Pointer stranger = Document::create(QString());
    QList<Document::Pointer> leaving;
    QList<Document::Pointer> staying;
    // Collected from the back, so the list asks in the reverse of the order of observation. For a
    // count of 6 it is {3, 0}, and 1, 2, 4 and 5 stay.
    for (int i = count - 1; i >= 0; --i) {
        if (i % 3 == 0)
            leaving.append(all.at(i));
    }
    for (int i = 0; i < count; ++i) {
        if (i % 3 != 0)
            staying.append(all.at(i));
    }
    // Adds the cases that must have no effect: a document that was not observed, a repeat and a
    // null pointer. For a count of 6 the request is 3, 0, the stranger, 3 again and null, and the
    // log must hold two "A removed" entries.
    QList<Document::Pointer> asked = leaving;
    asked.append(stranger);
    asked.append(leaving.first());
    asked.append(Document::Pointer());

    a.unobserveDocuments(asked);
    QCOMPARE(log,
             QStringList(QVector<QString>(leaving.size(), QStringLiteral("A removed")).toList()));
    QCOMPARE(a.documents(), staying);
    for (const Document::Pointer &document : qAsConst(leaving))
        QVERIFY(!a.observes(document.data()));
    for (const Document::Pointer &document : qAsConst(staying))
        QVERIFY(a.observes(document.data()));

    // A changed document that left reports nothing any more.
    log.clear();
    QVERIFY(leaving.first()->setFieldValue(DocumentEnums::VolumeField, QStringLiteral("1")));
    QVERIFY(log.isEmpty());
    QVERIFY(staying.first()->setFieldValue(DocumentEnums::VolumeField, QStringLiteral("1")));
    // Two entries, "about" and "modified", show that a document that stayed still reports.
    QCOMPARE(log.size(), 2);
}

void DocumentObserverTest::unregisteringCallsOnDocumentRemovedOnce()
{
    QStringList log;
    LoggingDocumentObserver a(QStringLiteral("A"), &log);
    const Document::Pointer first = Document::create(QString());
    const Document::Pointer second = Document::create(QString());
    first->removeObserver(&a); // not registered: nothing
    QVERIFY(log.isEmpty());

    first->addObserver(&a);
    second->addObserver(&a);
    QCOMPARE(a.documents(), (QList<Document::Pointer> {first, second}));
    first->removeObserver(&a);
    // The second removal finds nothing to remove, and a null document is accepted without effect,
    // so the log holds a single "A removed".
    first->removeObserver(&a);
    a.unobserveDocument(nullptr);
    QCOMPARE(log, QStringList {QStringLiteral("A removed")});
    QCOMPARE(a.documents(), QList<Document::Pointer> {second});

    log.clear();
    QVERIFY(first->setFieldValue(DocumentEnums::VolumeField, QStringLiteral("1")));
    QVERIFY(log.isEmpty());
}

void DocumentObserverTest::observerRemovedDuringAPassIsNotCalled()
{
    QStringList log;
    LoggingDocumentObserver a(QStringLiteral("A"), &log);
    LoggingDocumentObserver b(QStringLiteral("B"), &log);
    const Document::Pointer document = Document::create(QString());
    document->addObserver(&a);
    document->addObserver(&b);
    // B has already been told that the change is coming when A removes it. It gets its "removed"
    // at once, inside the running pass, and is then skipped for "modified", so an observer cannot
    // count on a "modified" after each "about".
    a.setOnModified([&b](LoggingDocumentObserver *, const Document::Pointer &changed,
                         DocumentEnums::Field) { changed->removeObserver(&b); });
    QVERIFY(document->setFieldValue(DocumentEnums::VolumeField, QStringLiteral("1")));
    QCOMPARE(log,
             (QStringList {QStringLiteral("A about VolumeField"),
                           QStringLiteral("B about VolumeField"),
                           QStringLiteral("A modified VolumeField"), QStringLiteral("B removed")}));
}

void DocumentObserverTest::observerAddedDuringAPassWaitsForTheNextPass()
{
    QStringList log;
    LoggingDocumentObserver a(QStringLiteral("A"), &log);
    LoggingDocumentObserver c(QStringLiteral("C"), &log);
    const Document::Pointer document = Document::create(QString());
    document->addObserver(&a);
    // C joins during the "modified" half of the first pass and gets nothing from it. In the second
    // pass the hook adds C again, which has no effect, and C logs its two entries.
    a.setOnModified([&c](LoggingDocumentObserver *, const Document::Pointer &changed,
                         DocumentEnums::Field) { changed->addObserver(&c); });
    QVERIFY(document->setFieldValue(DocumentEnums::VolumeField, QStringLiteral("1")));
    QCOMPARE(log,
             (QStringList {QStringLiteral("A about VolumeField"),
                           QStringLiteral("A modified VolumeField")}));
    log.clear();
    QVERIFY(document->setFieldValue(DocumentEnums::VolumeField, QStringLiteral("2")));
    QCOMPARE(log.filter(QStringLiteral("C ")).size(), 2);
}

void DocumentObserverTest::callBackMayChangeTheDocument()
{
    QStringList log;
    LoggingDocumentObserver a(QStringLiteral("A"), &log);
    LoggingDocumentObserver b(QStringLiteral("B"), &log);
    const Document::Pointer document = Document::create(QString());
    document->addObserver(&a);
    document->addObserver(&b);
    a.setOnModified([](LoggingDocumentObserver *, const Document::Pointer &changed,
                       DocumentEnums::Field field) {
        // Reacts to VolumeField only. The nested ReadField change calls this hook again, and
        // without the test it would set the field once more from inside its own notification.
        if (field == DocumentEnums::VolumeField)
            changed->setFieldValue(DocumentEnums::ReadField, true);
    });
    QVERIFY(document->setFieldValue(DocumentEnums::VolumeField, QStringLiteral("1")));
    // The nested pass runs whole before the outer one goes on.
    QCOMPARE(log,
             (QStringList {
                     QStringLiteral("A about VolumeField"), QStringLiteral("B about VolumeField"),
                     QStringLiteral("A modified VolumeField"), QStringLiteral("A about ReadField"),
                     QStringLiteral("B about ReadField"), QStringLiteral("A modified ReadField"),
                     QStringLiteral("B modified ReadField"),
                     QStringLiteral("B modified VolumeField")}));
}

void DocumentObserverTest::callBackMayStopObservingAndDeleteItself()
{
    QStringList log;
    // On the heap because its own hook deletes it; the test must neither delete it nor use the
    // pointer after the first change.
    auto *leaving = new LoggingDocumentObserver(QStringLiteral("L"), &log);
    LoggingDocumentObserver stays(QStringLiteral("S"), &log);
    const Document::Pointer document = Document::create(QString());
    const Document::Pointer other = Document::create(QString());
    document->addObserver(leaving);
    other->addObserver(leaving);
    document->addObserver(&stays);
    leaving->setOnModified([](LoggingDocumentObserver *self, const Document::Pointer &changed,
                              DocumentEnums::Field) {
        // Leaving explicitly while the object is whole is what puts "L removed" into the log. The
        // registration with the other document is still in place at the delete, so the destructor
        // has to clear it, and that adds no entry.
        changed->removeObserver(self);
        delete self;
    });
    QVERIFY(document->setFieldValue(DocumentEnums::VolumeField, QStringLiteral("1")));
    QCOMPARE(log,
             (QStringList {QStringLiteral("L about VolumeField"),
                           QStringLiteral("S about VolumeField"),
                           QStringLiteral("L modified VolumeField"), QStringLiteral("L removed"),
                           QStringLiteral("S modified VolumeField")}));
    log.clear();
    // The other document was not left by hand. Changing it shows that no registration of the
    // deleted observer remains there.
    QVERIFY(other->setFieldValue(DocumentEnums::VolumeField, QStringLiteral("1")));
    QVERIFY(document->setFieldValue(DocumentEnums::VolumeField, QStringLiteral("2")));
    QCOMPARE(log.filter(QStringLiteral("L ")), QStringList());
}

void DocumentObserverTest::passKeepsTheDocumentAlive()
{
    QStringList log;
    LoggingDocumentObserver dropper(QStringLiteral("D"), &log);
    RecordingDocumentObserver reader;
    Document::Pointer held = Document::create(QString());
    // The change is made through this raw pointer because held is emptied in the middle of the
    // pass. Once setFieldValue has returned, the document is gone and raw must not be used.
    Document *raw = held.data();
    // The dropper has to be registered before the reader: the test's only reference is then gone
    // by the time the reader is called, and the title it reads proves that the pass itself held on
    // to the document.
    held->addObserver(&dropper);
    held->addObserver(&reader);
    QString titleSeen;
    reader.setOnModified(
            [&titleSeen](RecordingDocumentObserver *, const Document::Pointer &changed) {
                titleSeen = changed->fieldValue<QString>(DocumentEnums::TitleField);
            });
    dropper.setOnModified([&held](LoggingDocumentObserver *, const Document::Pointer &,
                                  DocumentEnums::Field) { held.reset(); });

    QVERIFY(raw->setFieldValue(DocumentEnums::TitleField, QStringLiteral("Kept")));
    QCOMPARE(titleSeen, QStringLiteral("Kept"));
    // Gone after the pass: its observers forgot it without a call-back.
    QVERIFY(reader.documents().isEmpty());
    QVERIFY(dropper.documents().isEmpty());
    QVERIFY(!reader.events().contains(QStringLiteral("removed")));
}

void DocumentObserverTest::destroyedDocumentIsForgottenSilently()
{
    RecordingDocumentObserver observer;
    Document::Pointer first = Document::create(QString());
    const Document::Pointer second = Document::create(QString());
    first->addObserver(&observer);
    second->addObserver(&observer);
    // Drops the last reference. The observer loses the document from its list but gets no event,
    // unlike with removeObserver.
    first.reset();
    QVERIFY(observer.events().isEmpty());
    QCOMPARE(observer.documents(), QList<Document::Pointer> {second});
}

// Documents destroyed, left and observed anew in turns: the observer keeps
// the live ones in order of observation, whatever was dropped before them.
void DocumentObserverTest::manyDestroyedDocumentsLeaveTheRestInOrder()
{
    QStringList log;
    LoggingDocumentObserver observer(QStringLiteral("A"), &log);
    QList<Document::Pointer> all;
    for (int i = 0; i < 200; ++i) {
        all.append(Document::create(QString()));
        all.last()->addObserver(&observer);
    }
    QList<Document::Pointer> expected;
    for (int i = 0; i < all.size(); ++i) {
        if (i % 4 != 0)
            expected.append(all.at(i));
    }
    // The first of every four left and let go; observing a survivor again
    // changes nothing, a late document comes last.
    for (int i = 0; i < all.size(); ++i) {
        if (i % 4 == 0)
            all.at(i)->removeObserver(&observer);
    }
    // 200 documents with every fourth leaving make 50 "removed" entries, and 150 documents stay.
    QCOMPARE(log.size(), 50);
    // Lets go of the 50 that left. The others live on through expected alone, which matters for
    // the mass destruction further down.
    all.clear();
    QCOMPARE(observer.documents(), expected);
    const Document::Pointer late = Document::create(QString());
    late->addObserver(&observer);
    // Observing a survivor again must not move it behind the late document, so the late one stays
    // last, at index 150 of 151.
    for (const Document::Pointer &document : qAsConst(expected))
        document->addObserver(&observer);
    expected.append(late);
    QCOMPARE(observer.documents(), expected);

    // Nine of every ten destroyed at once.
    QList<Document::Pointer> kept;
    for (int i = 0; i < expected.size(); ++i) {
        if (i % 10 == 0)
            kept.append(expected.at(i));
    }
    // Replacing the list drops the last references to 135 documents. Indices 0, 10 and so on up to
    // 150 are kept, 16 in all, and the late document is the last of them.
    expected = kept;
    QCOMPARE(observer.documents(), expected);
    log.clear();
    QVERIFY(late->setFieldValue(DocumentEnums::VolumeField, QStringLiteral("1")));
    QCOMPARE(log.size(), 2);
    for (const Document::Pointer &document : qAsConst(expected))
        QVERIFY(observer.observes(document.data()));
    observer.unobserveAll();
    QVERIFY(observer.documents().isEmpty());
    for (const Document::Pointer &document : qAsConst(expected))
        QVERIFY(!observer.observes(document.data()));
}

void DocumentObserverTest::destroyedObserverIsNotCalledAgain()
{
    QStringList log;
    const Document::Pointer first = Document::create(QString());
    const Document::Pointer second = Document::create(QString());
    auto *observer = new LoggingDocumentObserver(QStringLiteral("X"), &log);
    first->addObserver(observer);
    second->addObserver(observer);
    // By the time the base class destructor unregisters the observer, the logging part no longer
    // exists, so a virtual call reaches the base version. An observer that wants to hear of its
    // own leaving has to call unobserveAll in its own destructor.
    delete observer;
    // Only the base class was left to hear about the unregistration.
    QVERIFY(log.isEmpty());
    QVERIFY(first->setFieldValue(DocumentEnums::VolumeField, QStringLiteral("1")));
    QVERIFY(second->setFieldValue(DocumentEnums::VolumeField, QStringLiteral("1")));
    QVERIFY(log.isEmpty());
}

void DocumentObserverTest::removalRequestAndRemoved()
{
    QStringList log;
    LoggingDocumentObserver a(QStringLiteral("A"), &log);
    LoggingDocumentObserver b(QStringLiteral("B"), &log);
    const Document::Pointer document = Document::create(QString());
    document->addObserver(&a);
    document->addObserver(&b);
    // Only asks for the removal: the observers get the request and no "removed". That second
    // call-back comes from notifyRemoved, which the test sends separately.
    document->remove();
    QCOMPARE(log,
             (QStringList {QStringLiteral("A removalRequested"),
                           QStringLiteral("B removalRequested")}));
    log.clear();
    document->notifyRemoved();
    QCOMPARE(log, (QStringList {QStringLiteral("A removed"), QStringLiteral("B removed")}));
}

void DocumentObserverTest::observerListOnItsOwn()
{
    const Document::Pointer document = Document::create(QString());
    RecordingDocumentObserver observer;
    {
        // A list of the test's own, used without going through the document's observer calls. The
        // inner block ends its life while the observer still exists.
        DocumentObserverList list(document.data());
        QCOMPARE(list.document(), document);
        QVERIFY(list.isEmpty());
        list.add(&observer);
        list.add(&observer);
        QVERIFY(list.contains(&observer));
        QVERIFY(!list.isEmpty());
        list.remove(&observer);
        // Adding twice and removing twice still gives one registration and one "removed" event.
        list.remove(&observer);
        QCOMPARE(observer.events(), QStringList {QStringLiteral("removed")});
        QVERIFY(list.isEmpty());
        // Registered again so that the list is not empty when the block ends, which is the case
        // the event count below looks at.
        list.add(&observer);
    }
    QCOMPARE(observer.events().size(), 1); // a dying list sends nothing
}

void DocumentObserverTest::notificationsFromAWorkerThread()
{
    const Document::Pointer document = Document::create(QString());
    RecordingDocumentObserver observer;
    document->addObserver(&observer);
    std::thread::id calledOn;
    // Call-backs run on the thread that makes the change, not on the one that created the
    // observer. The plain variable is enough because it is read only after the join.
    observer.setOnModified([&calledOn](RecordingDocumentObserver *, const Document::Pointer &) {
        calledOn = std::this_thread::get_id();
    });
    std::thread worker([&document] {
        document->setFieldValue(DocumentEnums::VolumeField, QStringLiteral("w"));
    });
    // Taken before the join; a joined std::thread returns the id of no thread.
    const std::thread::id workerId = worker.get_id();
    worker.join();
    QCOMPARE(calledOn, workerId);
    QCOMPARE(observer.events(),
             (QStringList {QStringLiteral("about VolumeField <unset>"),
                           QStringLiteral("modified VolumeField w")}));
}

void DocumentObserverTest::unobserveAllWaitsForACallOnAnotherThread()
{
    const Document::Pointer document = Document::create(QString());
    auto *observer = new RecordingDocumentObserver;
    document->addObserver(observer);
    // The gates fix the order: the worker opens the first from inside the call-back and then waits
    // at the second, so the observer is surely in the middle of a call when its deletion starts.
    ThreadGate callStarted;
    ThreadGate mayReturn;
    std::atomic<bool> callReturned {false};
    observer->setOnModified([&](RecordingDocumentObserver *, const Document::Pointer &) {
        callStarted.open();
        mayReturn.wait();
        callReturned = true;
    });

    std::thread worker([&document] {
        document->setFieldValue(DocumentEnums::VolumeField, QStringLiteral("1"));
    });
    callStarted.wait();
    std::atomic<bool> destroyed {false};
    std::thread destroyer([&] {
        delete observer;
        destroyed = true;
    });
    // The destructor cannot finish while the call-back runs on the worker.
    QTest::qWait(100);
    // Read before the gate opens, as afterwards the destructor may finish at any time. It is
    // checked only after both joins, because a failing QVERIFY returns at once, and destroying a
    // std::thread that is still joinable ends the program.
    const bool destroyedTooEarly = destroyed;
    mayReturn.open();
    destroyer.join();
    worker.join();
    QVERIFY(!destroyedTooEarly);
    QVERIFY(callReturned);
}

void DocumentObserverTest::observersDestroyedOnAnotherThreadDuringNotifications()
{
    StressDocumentObserver::reset();
    const Document::Pointer document = Document::create(QString());
    // The same document serves all 20 rounds, so 800 observers come and go on it, and new ones may
    // be created at addresses used before.
    for (int round = 0; round < 20; ++round) {
        std::vector<StressDocumentObserver *> observers;
        observers.reserve(40);
        for (int i = 0; i < 40; ++i) {
            observers.push_back(new StressDocumentObserver);
            document->addObserver(observers.back());
        }

        std::atomic<bool> stop{false};
        std::thread notifier([&] {
            // The running number gives a new title on each turn, so each call is a real change
            // that starts a pass.
            for (int i = 0; !stop; ++i)
                document->setFieldValue(DocumentEnums::TitleField, QStringLiteral("Title %1").arg(i));
        });
        std::thread destroyer([&] {
            // Let some notifications reach every observer first.
            while (observers.back()->m_calls < 3)
                std::this_thread::yield();
            for (StressDocumentObserver *observer : observers)
                delete observer;
            // Set only after the last delete, so that notifications go on through the whole
            // destruction. It is also what ends the notifier, which would otherwise loop forever.
            stop = true;
        });
        destroyer.join();
        notifier.join();
    }

    QCOMPARE(StressDocumentObserver::callsAfterDestruction(), 0);
    // The document lives on and changes without any observer.
    QVERIFY(document->setFieldValue(DocumentEnums::TitleField, QStringLiteral("After")));
}

void DocumentObserverTest::documentsAndObserversDestroyedConcurrently()
{
    // Documents die on one thread while observers that observe them die on
    // another, and a third thread lists what the observers observe.
    StressDocumentObserver::reset();
    std::vector<Document::Pointer> documents;
    std::vector<StressDocumentObserver *> observers;
    documents.reserve(200);
    observers.reserve(50);
    for (int i = 0; i < 200; ++i)
        documents.push_back(Document::create(QString()));
    // All 50 observers watch all 200 documents, 10000 registrations, so a dying document and a
    // dying observer often have one in common.
    for (int i = 0; i < 50; ++i) {
        observers.push_back(new StressDocumentObserver);
        for (const Document::Pointer &document : documents)
            document->addObserver(observers.back());
    }
    // The first ten observers outlive the threads. The lister asks only these, because it could
    // not tell whether any other had been deleted yet.
    std::vector<StressDocumentObserver *> listed(observers.begin(), observers.begin() + 10);

    std::atomic<bool> stop {false};
    std::thread documentKiller([&] {
        // Each document is changed just before its reference is dropped, so passes run while the
        // other thread deletes observers.
        for (Document::Pointer &document : documents) {
            document->setFieldValue(DocumentEnums::VolumeField, QStringLiteral("x"));
            document.reset();
        }
    });
    std::thread observerKiller([&] {
        // Goes from the back and stops ten short of the front, which deletes indices 49 down to 10
        // and spares the listed ones.
        for (auto it = observers.rbegin(); it != observers.rend() - 10; ++it)
            delete *it;
    });
    std::thread lister([&] {
        while (!stop) {
            for (StressDocumentObserver *observer : listed) {
                // The list holds references of its own, so a document dropped by the other thread
                // stays alive while it is read here, and its last reference may end on this
                // thread.
                for (const Document::Pointer &document : observer->documents())
                    document->fieldValue<QString>(DocumentEnums::UuidField);
            }
        }
    });
    documentKiller.join();
    observerKiller.join();
    // The lister runs until it is told to stop, so both killers are joined first and the listing
    // covers all of their work.
    stop = true;
    lister.join();

    QCOMPARE(StressDocumentObserver::callsAfterDestruction(), 0);
    // With the lister joined, no reference to a document is left, so the ten remaining observers
    // must have forgotten all 200 by themselves before they are deleted.
    for (StressDocumentObserver *observer : listed) {
        QVERIFY(observer->documents().isEmpty());
        delete observer;
    }
}

// The moc output is included below because the Q_OBJECT class is defined in a source file; without
// it the meta-object code of the class would be missing.
CORVANTA_TEST_CLASS(DocumentObserverTest)
#include "tst_DocumentObserver.moc"
