/*
 * Checks how the conflict resolver keeps track of conflicting notes. It is given the conflicts by
 * uuid, hands their data out again and counts down as uuids are marked as resolved. Marking
 * changes the count and the resolved set, while the list of conflicts stays as it was given.
 */
#include "common/TestRegistry.h"

#include "data/sync/AnnotationSyncConflictResolver.h"

#include <QtTest>

class AnnotationSyncConflictResolverTest : public QObject
{
    Q_OBJECT

private:
    // The two sides get different texts, such as "one" and "one (server)", so that a mix-up of
    // local and remote shows in the checks.
    static StickyNoteConflictResolver::ConflictData conflict(const QString &text)
    {
        StickyNoteConflictResolver::ConflictData data;
        data.localNote = PdfNote::create();
        data.localNote->setNote(text);
        data.remoteNote = PdfNote::create();
        data.remoteNote->setNote(text + QStringLiteral(" (server)"));
        data.document = Document::create();
        return data;
    }

private slots:
    void initTestCase() { Document::initClass(); }

    void countsWhatIsLeftToResolve()
    {
        const QHash<QString, StickyNoteConflictResolver::ConflictData> conflicts {
                {QStringLiteral("n1"), conflict(QStringLiteral("one"))},
                {QStringLiteral("n2"), conflict(QStringLiteral("two"))}};
        AnnotationSyncConflictResolver resolver(conflicts);
        // The calls go through the base class, so it is the overridden behaviour that gets tested.
        StickyNoteConflictResolver &asked = resolver;
        QStringList uuids = asked.conflictingUuids();
        // The conflicts come from a QHash, which has no fixed order.
        uuids.sort();
        QCOMPARE(uuids, QStringList({"n1", "n2"}));
        QCOMPARE(asked.unresolvedConflicts(), 2);

        asked.setResolved(QStringLiteral("n1"));
        QCOMPARE(asked.unresolvedConflicts(), 1);
        // Marking the same note again changes nothing.
        asked.setResolved(QStringLiteral("n1"));
        QCOMPARE(asked.unresolvedConflicts(), 1);
        // Resolved notes are still listed, with their data.
        QCOMPARE(asked.conflictingUuids().size(), 2);
        QCOMPARE(asked.conflictData(QStringLiteral("n1")).localNote->note(), QStringLiteral("one"));
        QCOMPARE(asked.conflictData(QStringLiteral("n1")).remoteNote->note(),
                 QStringLiteral("one (server)"));

        asked.setResolved(QStringLiteral("n2"));
        QCOMPARE(asked.unresolvedConflicts(), 0);
    }

    void anUnknownUuidHasNoData()
    {
        AnnotationSyncConflictResolver resolver({{QStringLiteral("n1"), conflict("x")}});
        const StickyNoteConflictResolver::ConflictData none
                = resolver.conflictData(QStringLiteral("other"));
        // An unknown uuid is answered with three null pointers, so a caller has to check them
        // before use.
        QVERIFY(!none.localNote);
        QVERIFY(!none.remoteNote);
        QVERIFY(!none.document);
    }

    void theResolvedSetIsACopy()
    {
        AnnotationSyncConflictResolver resolver({{QStringLiteral("n1"), conflict("x")}});
        // Inserting "n1" into this set leaves the unresolved count at 1. Calling setResolved is
        // what brings it into the resolver's own set.
        QSet<QString> resolved = resolver.resolvedConflicts();
        resolved.insert(QStringLiteral("n1"));
        QVERIFY(resolver.resolvedConflicts().isEmpty());
        QCOMPARE(resolver.unresolvedConflicts(), 1);

        resolver.setResolved(QStringLiteral("n1"));
        QCOMPARE(resolver.resolvedConflicts(), QSet<QString>({"n1"}));
    }
};

CORVANTA_TEST_CLASS(AnnotationSyncConflictResolverTest)
#include "tst_AnnotationSyncConflictResolver.moc"
