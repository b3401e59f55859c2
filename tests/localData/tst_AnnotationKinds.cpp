/*
 * Pins down how highlights, notes and entity annotations are built, cloned and changed, largely
 * through the shared Annotation interface. makeSource builds a filled-in object of a chosen kind;
 * the clone tests copy it and compare the copy with literals that repeat makeSource's values, so
 * the two must be changed together. Each slot ending in _data fills the table that the slot of the
 * same name then reads, one run per row. DetailRecorder is attached as an observer where the
 * number and order of change notices matter. The coloured-annotations setting is global state, so
 * it is reset after each run.
 */
#include "common/TestRegistry.h"

#include "localData/AnnotationObserver.h"
#include "localData/EntityAnnotation.h"
#include "localData/PdfHighlight.h"
#include "localData/PdfNote.h"
#include "shared/settings/Settings.h"

#include <QtTest>

namespace {

// Keeps the change details in the order they arrive, so a test can compare the whole sequence and
// catch a missing, extra or misplaced notice. Removals are ignored. The tests create it on the
// stack and detach it again with removeObserver before it goes out of scope.
class DetailRecorder : public AnnotationObserver
{
public:
    void annotationModified(const QString &, Annotation::ChangeDetails details) override
    {
        details_.append(int(details));
    }
    void annotationRemoved(const QString &) override { }

    QList<int> details_;
};

// The two times differ in month, day, hour, minute and second, so a clone that mixed up creation
// and modification time would fail the comparison.
const QDateTime kindsCreated(QDate(2021, 3, 4), QTime(5, 6, 7), Qt::UTC);
const QDateTime kindsModified(QDate(2021, 4, 5), QTime(6, 7, 8), Qt::UTC);

enum class Kind { Highlight, Note, Entity };

// A source of each kind with every field set away from its default.
Annotation::Pointer makeSource(Kind kind, Annotation::LinkStatus status)
{
    // The negative height makes each rectangle run from its starting y towards smaller values. The
    // first spans 100 down to 88 (100 - 12), and the second starts at 88, so they are two
    // adjoining lines on page 2.
    const QList<PdfRect> region
            = {PdfRect(2, QRectF(10, 100, 50, -12)), PdfRect(2, QRectF(10, 88, 30, -12))};
    Annotation::Pointer source;
    // A new Kind needs its own case: without one, source is never assigned and the setNote call
    // after the switch has no object to work on.
    switch (kind) {
    case Kind::Highlight:
        source = PdfHighlight::create(region, QStringLiteral("hash"), QStringLiteral("Ann"),
                                      kindsCreated, status, QStringLiteral("src-uuid"), Qt::green);
        break;
    case Kind::Note:
        // The note text is passed empty because setNote after the switch supplies it for all three
        // kinds. The position is on page 3, unlike the page 2 region of the other kinds.
        source = PdfNote::create(PdfPoint(3, QPointF(100, 200)), QStringLiteral("hash"),
                                 QStringLiteral("Ann"), kindsCreated, kindsModified,
                                 QStringLiteral("src-uuid"), QString(), Qt::green, status);
        break;
    case Kind::Entity: {
        EntityAnnotation::Pointer entity
                = EntityAnnotation::create(QStringLiteral("src-uuid"), QStringLiteral("hash"),
                                           QStringLiteral("Ann"), kindsCreated, status);
        entity->setRegion(region);
        entity->setEntityUri(QStringLiteral("urn:entity:7"));
        entity->setEntityType(EntityAnnotation::Figure);
        entity->setLabel(QStringLiteral("Figure 1"));
        entity->setContentXml(QStringLiteral("<fig/>"));
        entity->setClassLabel(QStringLiteral("figure"));
        entity->setDescription(QStringLiteral("A plot"));
        entity->setLocalId(4);
        // The child's own values do not matter. It is there so that an empty child list on a clone
        // proves that children were left behind.
        entity->addChild(EntityAnnotation::create(QString(), QStringLiteral("hash"), QString(),
                                                  QDateTime(), Annotation::Linked));
        entity->setColor(Qt::blue);
        entity->setModificationTime(kindsModified);
        // Both pointers refer to the same object. source takes its hold while entity is still in
        // scope, so the object outlives the end of this block.
        source = Annotation::Pointer(entity.data());
        break;
    }
    }
    source->setNote(QStringLiteral("source text"));
    source->setProfileUuid(QStringLiteral("profile-1"));
    return source;
}

} // namespace

// Lets Kind travel through QVariant, which addColumn and QFETCH rely on. The macro specialises a
// Qt template, so it has to stand at global scope, after the unnamed namespace is closed, and
// before the first use of Kind as a column.
Q_DECLARE_METATYPE(Kind)

class AnnotationKindsTest : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls this after each test function and each data row, even a failed one, so the
    // value written by cloneContent does not leak into tests that expect the default colours.
    void cleanup() { Settings::global()->remove(Settings::Feature_ColoredAnnotations); }

    void highlightCreation()
    {
        // With no rectangles the highlight is still created and has a type, but reports itself
        // invalid. An invalid QColor is replaced by the default colour.
        PdfHighlight::Pointer empty = PdfHighlight::create(
                {}, QStringLiteral("hash"), QStringLiteral("Ann"), kindsCreated, Annotation::Linked,
                QStringLiteral("h-1"), QColor());
        QVERIFY(!empty->isValid());
        QCOMPARE(empty->type(), Annotation::HighlightType);
        QCOMPARE(empty->color(false), Annotation::defaultColor());

        const QList<PdfRect> region
                = {PdfRect(4, QRectF(20, 300, 40, -10)), PdfRect(4, QRectF(20, 290, 40, -10))};
        PdfHighlight::Pointer highlight = PdfHighlight::create(
                region, QStringLiteral("hash"), QStringLiteral("Ann"), kindsCreated,
                Annotation::Linked, QStringLiteral("h-2"), Qt::red);
        QVERIFY(highlight->isValid());
        QCOMPARE(highlight->region(), region);
        // A highlight has no position argument. Its position comes from the first rectangle of the
        // region: page 4 and that rectangle's top left point, not the second one that starts at y
        // 290.
        QCOMPARE(highlight->position().pageNumber(), quint16(4));
        QCOMPARE(highlight->position().point(), region.first().topLeftPoint().point());
        QCOMPARE(highlight->uuid(), QStringLiteral("h-2"));
        QCOMPARE(highlight->creationTime(), kindsCreated);
        QCOMPARE(highlight->color(false), QColor(Qt::red));

        // The hash is that of the uuid with seed 0, so it does not depend on the object's address.
        QCOMPARE(qHash(highlight), qHash(QStringLiteral("h-2"), 0));
        // Membership of a set still goes by object, not by uuid.
        PdfHighlight::Pointer twin
                = PdfHighlight::create(region, QString(), QString(), QDateTime(),
                                       Annotation::Linked, QStringLiteral("h-2"), QColor());
        QSet<PdfHighlight::Pointer> set {highlight};
        QVERIFY(!set.contains(twin));
        QVERIFY(set.contains(highlight));
    }

    void emptyFactories()
    {
        // Taken before the objects are made, so their creation time cannot be earlier. The
        // comparison also needs that time to keep its milliseconds: cut to whole seconds, it could
        // fall before this one.
        const QDateTime before = QDateTime::currentDateTimeUtc();
        // The temporary typed pointer lives until the end of the full expression, so the base
        // pointer has its hold on the object before the temporary lets go.
        const QList<Annotation::Pointer> empties
                = {Annotation::Pointer(PdfHighlight::create().data()),
                   Annotation::Pointer(PdfNote::create().data())};
        for (const Annotation::Pointer &empty : empties) {
            // 36 characters is a uuid written without braces: 32 hex digits and 4 hyphens. With
            // braces it would be 38.
            QCOMPARE(empty->uuid().size(), 36);
            QVERIFY(empty->fileHash().isEmpty());
            QVERIFY(empty->author().isEmpty());
            QVERIFY(empty->creationTime() >= before);
            QCOMPARE(empty->creationTime().timeSpec(), Qt::UTC);
            QVERIFY(empty->isUnlinked());
            QCOMPARE(empty->color(false), Annotation::defaultColorValue(Annotation::YellowColor));
            QVERIFY(empty->region().isEmpty());
            QVERIFY(empty->note().isEmpty());
            QVERIFY(empty->modificationTime().isNull());
            // Without a region there is nothing to take a position from, and the page number reads
            // 0. This holds for the note as well, since its argument-free factory sets no point.
            QCOMPARE(empty->position().pageNumber(), quint16(0));
        }
        QVERIFY(PdfHighlight::create()->uuid() != PdfHighlight::create()->uuid());
        QCOMPARE(PdfNote::create()->type(), Annotation::NoteType);
    }

    void notePosition()
    {
        PdfNote::Pointer note = PdfNote::create(
                PdfPoint(3, QPointF(100, 200)), QStringLiteral("hash"), QStringLiteral("Ann"),
                kindsCreated, kindsModified, QStringLiteral("n-1"),
                QString(70000, QLatin1Char('x')), Qt::red, Annotation::Linked);
        QCOMPARE(note->type(), Annotation::NoteType);
        // Text passed to the factory is cut to 65536 characters, so 4464 of the 70000 are dropped.
        QCOMPARE(note->note().size(), 65536);
        QCOMPARE(note->modificationTime(), kindsModified);
        QCOMPARE(note->region().size(), 1);
        // A note stores its point as a region of one rectangle whose two corners coincide, and
        // that zero-size rectangle still counts as valid.
        QCOMPARE(note->region().first(), PdfRect(3, QPointF(100, 200), QPointF(100, 200)));
        QVERIFY(note->isValid());

        DetailRecorder recorder;
        note->addObserver(&recorder);
        // Each setter changes one part of the position and must keep the others: (100, 200)
        // becomes (100, 50), then (7, 50), and the page change to 9 leaves the point alone. The
        // region is replaced, not extended, so its size stays 1.
        note->setY(50);
        QCOMPARE(note->position().pageNumber(), quint16(3));
        QCOMPARE(note->position().point(), QPointF(100, 50));
        note->setX(7);
        QCOMPARE(note->position().point(), QPointF(7, 50));
        note->setPageNumber(9);
        QCOMPARE(note->position().pageNumber(), quint16(9));
        QCOMPARE(note->position().point(), QPointF(7, 50));
        QCOMPARE(note->region().size(), 1);
        // One RegionChanged for each of the three setter calls. A setter that announced twice, or
        // rebuilt the region through another announcing setter, would lengthen this list.
        QCOMPARE(recorder.details_,
                 QList<int>({int(Annotation::RegionChanged), int(Annotation::RegionChanged),
                             int(Annotation::RegionChanged)}));
        note->removeObserver(&recorder);
    }

    void cloneIdentity_data()
    {
        QTest::addColumn<Kind>("kind");
        QTest::addColumn<int>("flags");
        QTest::addColumn<QString>("uuidArgument");
        QTest::addColumn<QString>("expectedUuid"); // empty: a fresh one
        QTest::addColumn<QString>("expectedAuthor");

        const QList<QPair<const char *, Kind>> kinds
                = {{"highlight", Kind::Highlight}, {"note", Kind::Note}, {"entity", Kind::Entity}};
        for (const auto &kind : kinds) {
            // A QByteArray is needed for the + in the row names, because two plain character
            // pointers cannot be added.
            const QByteArray name(kind.first);
            QTest::newRow(name + " keep uuid, no argument")
                    << kind.second << int(Annotation::KeepUuid) << QString()
                    << QStringLiteral("src-uuid") << QString();
            // A uuid passed to clone takes precedence over the source's own, even with KeepUuid
            // set. This row is also the one with KeepAuthor, so the author survives here and is
            // empty in the other two.
            QTest::newRow(name + " keep uuid, argument wins")
                    << kind.second << int(Annotation::KeepUuid | Annotation::KeepAuthor)
                    << QStringLiteral("server-uuid") << QStringLiteral("server-uuid")
                    << QStringLiteral("Ann");
            QTest::newRow(name + " no flags")
                    << kind.second << 0 << QString() << QString() << QString();
        }
    }

    void cloneIdentity()
    {
        QFETCH(Kind, kind);
        QFETCH(int, flags);
        QFETCH(QString, uuidArgument);
        QFETCH(QString, expectedUuid);
        QFETCH(QString, expectedAuthor);

        const Annotation::Pointer source = makeSource(kind, Annotation::Linked);
        const Annotation::Pointer copy = source->clone(Annotation::CloneFlags(flags), uuidArgument);
        QVERIFY(copy.data() != source.data());
        // Comparing type() would not be enough: an entity reports HighlightType, just as a
        // highlight does. The meta-object tells whether clone produced the same class.
        QCOMPARE(copy->metaObject(), source->metaObject());
        // A fresh uuid cannot be known in advance, so only its length and its difference from the
        // source are checked.
        if (expectedUuid.isEmpty()) {
            QCOMPARE(copy->uuid().size(), 36);
            QVERIFY(copy->uuid() != source->uuid());
        } else {
            QCOMPARE(copy->uuid(), expectedUuid);
        }
        QCOMPARE(copy->author(), expectedAuthor);
    }

    void cloneContent_data()
    {
        QTest::addColumn<Kind>("kind");
        QTest::addColumn<bool>("coloured");
        QTest::addColumn<QString>("note");
        QTest::addColumn<QDateTime>("modified");
        QTest::addColumn<QColor>("color");
        QTest::addColumn<QString>("profileUuid");

        // A copy takes the displayed colour: yellow with coloured annotations
        // off, else the lighter form of the stored colour.
        const QColor lighterGreen = Annotation::convertToLighterColor(Qt::green);
        const QColor yellow = Annotation::defaultColorValue(Annotation::YellowColor);
        // A highlight's copy loses the note text that makeSource set and has no modification time,
        // while the profile uuid is carried over. A note's copy keeps all three.
        QTest::newRow("highlight") << Kind::Highlight << false << QString() << QDateTime() << yellow
                                   << QStringLiteral("profile-1");
        QTest::newRow("highlight coloured") << Kind::Highlight << true << QString() << QDateTime()
                                            << lighterGreen << QStringLiteral("profile-1");
        QTest::newRow("note") << Kind::Note << false << QStringLiteral("source text")
                              << kindsModified << yellow << QStringLiteral("profile-1");
        QTest::newRow("note coloured")
                << Kind::Note << true << QStringLiteral("source text") << kindsModified
                << lighterGreen << QStringLiteral("profile-1");
        // The source is blue, yet yellow is expected even with coloured annotations on: an
        // entity's colour is not copied. The profile uuid is lost too, whereas note text and
        // modification time stay.
        QTest::newRow("entity coloured") << Kind::Entity << true << QStringLiteral("source text")
                                         << kindsModified << yellow << QString();
    }

    void cloneContent()
    {
        QFETCH(Kind, kind);
        QFETCH(bool, coloured);
        QFETCH(QString, note);
        QFETCH(QDateTime, modified);
        QFETCH(QColor, color);
        QFETCH(QString, profileUuid);

        // Has to be set before clone runs, since the colour given to the copy depends on it.
        Settings::global()->setValue(Settings::Feature_ColoredAnnotations, coloured);
        for (Annotation::LinkStatus status : {Annotation::Linked, Annotation::Unlinked}) {
            const Annotation::Pointer source = makeSource(kind, status);
            DetailRecorder recorder;
            // Attached before cloning, so the list stays empty only if neither clone itself nor
            // the later setNote on the copy notifies the source's observers.
            source->addObserver(&recorder);
            const Annotation::Pointer copy
                    = source->clone(Annotation::KeepUuid | Annotation::KeepAuthor, QString());
            QCOMPARE(copy->linkStatus(), status);
            QCOMPARE(copy->type(), source->type());
            QCOMPARE(copy->fileHash(), source->fileHash());
            QCOMPARE(copy->creationTime(), kindsCreated);
            QCOMPARE(copy->region(), source->region());
            QCOMPARE(copy->note(), note);
            QCOMPARE(copy->modificationTime(), modified);
            QCOMPARE(copy->color(false), color);
            QCOMPARE(copy->profileUuid(), profileUuid);
            // The source's observers do not follow the copy.
            copy->setNote(QStringLiteral("changed"));
            QVERIFY(recorder.details_.isEmpty());
            source->removeObserver(&recorder);
        }
    }

    void entityCloneKeepsOnlyTheUri()
    {
        const Annotation::Pointer source = makeSource(Kind::Entity, Annotation::Linked);
        const Annotation::Pointer cloned = source->clone(Annotation::KeepUuid, QString());
        // clone returns the base pointer, so a cast is needed to reach the entity fields. copy
        // does not own the object; cloned has to stay in scope while it is used.
        auto *copy = qobject_cast<EntityAnnotation *>(cloned.data());
        QVERIFY(copy);
        QCOMPARE(copy->entityUri(), QStringLiteral("urn:entity:7"));
        // The source was a Figure with local id 4. The copy falls back to what a newly created
        // entity has, OtherEntity and -1, while the note text, which is not specific to entities,
        // is kept.
        QCOMPARE(copy->entityType(), EntityAnnotation::OtherEntity);
        QVERIFY(copy->label().isEmpty());
        QVERIFY(copy->contentXml().isEmpty());
        QVERIFY(copy->classLabel().isEmpty());
        QVERIFY(copy->description().isEmpty());
        QCOMPARE(copy->localId(), -1);
        QVERIFY(copy->children().isEmpty());
        QCOMPARE(copy->note(), QStringLiteral("source text"));
    }

    void entitySettersAlwaysAnnounce()
    {
        EntityAnnotation::Pointer entity
                = EntityAnnotation::create(QStringLiteral("e-1"), QStringLiteral("hash"), QString(),
                                           QDateTime(), Annotation::Linked);
        QCOMPARE(entity->type(), Annotation::HighlightType);
        QCOMPARE(entity->entityType(), EntityAnnotation::OtherEntity);
        QCOMPARE(entity->localId(), -1);
        QCOMPARE(entity->color(false), Annotation::defaultColor());
        QCOMPARE(QMetaEnum::fromType<EntityAnnotation::EntityType>().name(), "EntityType");

        DetailRecorder recorder;
        entity->addObserver(&recorder);
        QSignalSpy signal(entity.data(), &Annotation::annotationModified);
        // Each setter twice with the same value: each call is announced.
        for (int round = 0; round < 2; ++round) {
            entity->setEntityUri(QStringLiteral("urn:1"));
            entity->setEntityType(EntityAnnotation::Table);
            entity->setLabel(QStringLiteral("Table 2"));
            entity->setContentXml(QStringLiteral("<t/>"));
            entity->setClassLabel(QStringLiteral("table"));
            entity->setDescription(QStringLiteral("numbers"));
            entity->setLocalId(12);
        }
        entity->addChild(EntityAnnotation::create(QString(), QString(), QString(), QDateTime(),
                                                  Annotation::Linked));
        const int note = int(Annotation::NoteChanged);
        const int id = int(Annotation::IdChanged);
        // Follows the order of the setter calls above: six of them report NoteChanged, and
        // setLocalId, called last, reports IdChanged.
        const QList<int> oneRound = {note, note, note, note, note, note, id};
        QCOMPARE(recorder.details_, oneRound + oneRound + QList<int> {note});
        // The signal fires once per observer notice: 2 rounds of 7 setters make 14, and addChild
        // adds one more.
        QCOMPARE(signal.count(), 15);
        QCOMPARE(entity->label(), QStringLiteral("Table 2"));
        QCOMPARE(entity->entityType(), EntityAnnotation::Table);
        QCOMPARE(entity->localId(), 12);
        QCOMPARE(entity->children().size(), 1);
        entity->removeObserver(&recorder);
    }
};

// The moc output is included after the class because a class with Q_OBJECT defined in a .cpp file
// needs its generated code in the same translation unit.
CORVANTA_TEST_CLASS(AnnotationKindsTest)
#include "tst_AnnotationKinds.moc"
