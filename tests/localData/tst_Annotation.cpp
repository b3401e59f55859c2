/*
 * Tests the Annotation base class through PlainMark, a minimal subclass, and then
 * AnnotationCollection, which observes the annotations it holds. Changes travel on two channels, a
 * Qt signal and the AnnotationObserver callbacks, and RecordingObserver keeps what the callbacks
 * deliver. Registrations are counted, so an observer should be removed from its annotation before
 * it is destroyed; most of the care about order in these tests comes from that. Two pieces of
 * global state, the profile service and the coloured annotations setting, are reset after each
 * test function.
 */
#include "common/ProfileServiceSubstitute.h"
#include "common/TestRegistry.h"

#include "common/LogCapture.h"
#include "localData/Annotation.h"
#include "localData/AnnotationCollection.h"
#include "localData/AnnotationObserver.h"
#include "services/profile/IProfileService.h"
#include "shared/settings/Settings.h"
#include "libCorvanta/Uuid.h"

#include <QtTest>

#include <algorithm>
#include <limits>

#include <functional>
#include <thread>

namespace {

// The smallest concrete annotation: the kinds the viewer makes live elsewhere.
class PlainMark : public Annotation
{
public:
    // The null creation time and the invalid default colour make the base class fill in its own
    // defaults, which constructionDefaults checks.
    explicit PlainMark(const QString &uuid = QStringLiteral("mark-1"),
                       const QString &author = QString(), LinkStatus status = Linked,
                       const QColor &color = QColor())
        : Annotation(uuid, QStringLiteral("hash"), author, QDateTime(), status, HighlightType,
                     color)
    { }

    // With an empty region the setter is skipped altogether, so the mark stays as constructed and
    // is not yet valid.
    static Annotation::Pointer create(const QString &uuid = QStringLiteral("mark-1"),
                                      const QList<PdfRect> &region = {})
    {
        Annotation::Pointer mark(new PlainMark(uuid));
        if (!region.isEmpty())
            mark->setRegion(region);
        return mark;
    }

    // The base class first settles uuid and author from the flags and newUuid, because both go
    // into the constructor. cloneFrom then copies the remaining content into the new object, which
    // has no observers at that point.
    Annotation::Pointer clone(CloneFlags flags, const QString &newUuid) const override
    {
        QString uuid;
        QString author;
        getCloneAttributes(flags, &uuid, &author, newUuid);
        Annotation::Pointer copy(new PlainMark(uuid, author));
        static_cast<PlainMark *>(copy.data())->cloneFrom(this);
        return copy;
    }

    using Annotation::cloneFrom;
};

// What an observer heard, in order.
class RecordingObserver : public AnnotationObserver
{
public:
    // Records the call before running the callback, and touches no member after it, so a test may
    // change registrations or drop objects from inside. The flags are stored as int to let whole
    // lists be compared.
    void annotationModified(const QString &uuid, Annotation::ChangeDetails details) override
    {
        modified.append(qMakePair(uuid, int(details)));
        if (onModified)
            onModified();
    }
    void annotationRemoved(const QString &uuid) override
    {
        removed.append(uuid);
        if (onRemoved)
            onRemoved();
    }

    QList<QPair<QString, int>> modified;
    QStringList removed;
    std::function<void()> onModified;
    std::function<void()> onRemoved;
};


// Names the setter call for each data row of settersAnnounceChanges. The Same values repeat what
// the mark already holds, to tell setters that compare first from those that announce regardless.
enum class Change {
    Author,
    SameAuthor,
    Note,
    LongNote,
    SameNote,
    Region,
    SameRegion,
    Position,
    Color,
    SameColor,
    CreationTime,
    ModificationTime,
    SameModificationTime,
    ProfileUuid,
    Save
};

// The negative height follows PDF coordinates, where y grows upwards: (x, y) is the top left
// corner and the box reaches down from there. For y = 50 it spans 50 to 40.
QList<PdfRect> oneRect(quint16 page, double x, double y)
{
    return {PdfRect(page, QRectF(x, y, 10, -10))};
}

} // namespace

// Lets QtTest carry Change in its data table. The macro specialises a Qt template, so it has to
// stand at global scope, outside the unnamed namespace.
Q_DECLARE_METATYPE(Change)

class AnnotationTest : public QObject
{
    Q_OBJECT

private slots:
    // QtTest calls this after each test function and each data row, also after a failed one, so an
    // installed service or a changed setting cannot reach the next run.
    void cleanup()
    {
        IProfileService::setOverwritten(IProfileService::Pointer());
        Settings::global()->remove(Settings::Feature_ColoredAnnotations);
    }

    // A null uuid is replaced by a generated one of 36 characters, while a uuid that is merely
    // empty is kept as given. Validity hinges on the region: the mark with the empty uuid becomes
    // valid once it has one.
    void constructionDefaults()
    {
        // Taken before construction as a lower bound, since the exact creation time cannot be
        // predicted.
        const QDateTime before = QDateTime::currentDateTimeUtc();
        Annotation::Pointer generated(new PlainMark(QString()));
        QCOMPARE(generated->uuid().size(), 36);
        bool ok = false;
        Corvanta::Uuid::fromString(generated->uuid(), &ok);
        QVERIFY(ok);
        QVERIFY(generated->creationTime() >= before);
        QCOMPARE(generated->creationTime().timeSpec(), Qt::UTC);
        QCOMPARE(generated->color(false), QColor(255, 245, 173));
        QCOMPARE(generated->linkStatus(), Annotation::Linked);
        QVERIFY(!generated->isValid()); // no region yet
        QCOMPARE(generated->position().pageNumber(), quint16(0));

        Annotation::Pointer emptyUuid(new PlainMark(QLatin1String("")));
        QVERIFY(!emptyUuid->uuid().isNull());
        QVERIFY(emptyUuid->uuid().isEmpty());
        emptyUuid->setRegion(oneRect(1, 0, 10));
        QVERIFY(emptyUuid->isValid());

        Annotation::Pointer unlinked(
                new PlainMark(QStringLiteral("u"), QString(), Annotation::Unlinked, Qt::red));
        QVERIFY(unlinked->isUnlinked());
        QCOMPARE(unlinked->linkStatus(), Annotation::Unlinked);
        QCOMPARE(unlinked->color(false), QColor(Qt::red));
        // Qt looks up signal argument types by this name for queued connections, so the name has
        // to be registered by the time annotations exist.
        QVERIFY(QMetaType::type("Annotation::Pointer") != QMetaType::UnknownType);
    }

    // Most setters stay silent when the value does not change. setRegion is the exception and
    // announces even an equal region, while setProfileUuid announces nothing even for a new value.
    void settersAnnounceChanges_data()
    {
        QTest::addColumn<Change>("change");
        QTest::addColumn<int>("announced"); // 0: nothing

        QTest::newRow("author") << Change::Author << int(Annotation::AuthorChanged);
        QTest::newRow("same author") << Change::SameAuthor << 0;
        QTest::newRow("note") << Change::Note << int(Annotation::NoteChanged);
        QTest::newRow("long note") << Change::LongNote << int(Annotation::NoteChanged);
        QTest::newRow("same note") << Change::SameNote << 0;
        QTest::newRow("region") << Change::Region << int(Annotation::RegionChanged);
        QTest::newRow("same region still announced")
                << Change::SameRegion << int(Annotation::RegionChanged);
        // Position has no flag of its own, because setting it replaces the region.
        QTest::newRow("position") << Change::Position << int(Annotation::RegionChanged);
        QTest::newRow("colour") << Change::Color << int(Annotation::ColorChanged);
        QTest::newRow("same colour") << Change::SameColor << 0;
        QTest::newRow("creation time") << Change::CreationTime << int(Annotation::TimeChanged);
        QTest::newRow("modification time")
                << Change::ModificationTime << int(Annotation::TimeChanged);
        QTest::newRow("same modification time") << Change::SameModificationTime << 0;
        QTest::newRow("profile uuid is silent") << Change::ProfileUuid << 0;
        QTest::newRow("save") << Change::Save
                              << int(Annotation::AllChanged | Annotation::NoteChanged);
    }

    // Runs one setter per row and requires the observer and the Qt signal to agree: both silent,
    // or both told exactly once.
    void settersAnnounceChanges()
    {
        QFETCH(Change, change);
        QFETCH(int, announced);

        // The starting values are set before anyone listens, so these calls do not appear in the
        // counts below.
        Annotation::Pointer mark = PlainMark::create(QStringLiteral("m"), oneRect(1, 5, 50));
        mark->setAuthor(QStringLiteral("Ann"));
        mark->setNote(QStringLiteral("text"));
        const QDateTime time(QDate(2020, 1, 2), QTime(3, 4), Qt::UTC);
        mark->setModificationTime(time);

        RecordingObserver observer;
        mark->addObserver(&observer);
        QSignalSpy signal(mark.data(), &Annotation::annotationModified);

        switch (change) {
        case Change::Author:
            mark->setAuthor(QStringLiteral("Bob"));
            break;
        case Change::SameAuthor:
            mark->setAuthor(QStringLiteral("Ann"));
            break;
        case Change::Note:
            mark->setNote(QStringLiteral("other"));
            break;
        case Change::LongNote:
            // Longer than the permitted length, yet it still causes a single announcement.
            mark->setNote(QString(70000, QLatin1Char('n')));
            break;
        case Change::SameNote:
            mark->setNote(QStringLiteral("text"));
            break;
        case Change::Region:
            mark->setRegion(oneRect(2, 5, 50));
            break;
        case Change::SameRegion:
            mark->setRegion(mark->region());
            break;
        case Change::Position:
            mark->setPosition(PdfPoint(3, {100, 200}));
            break;
        case Change::Color:
            mark->setColor(Qt::blue);
            break;
        case Change::SameColor:
            // The mark was built with an invalid colour and so already holds the default one;
            // setting that again is no change.
            mark->setColor(Annotation::defaultColor());
            break;
        case Change::CreationTime:
            // Construction stamped the mark with the current time, so this date in 2020 differs
            // from it.
            mark->setCreationTime(time);
            break;
        case Change::ModificationTime:
            mark->setModificationTime(time.addSecs(1));
            break;
        case Change::SameModificationTime:
            mark->setModificationTime(time);
            break;
        case Change::ProfileUuid:
            mark->setProfileUuid(QStringLiteral("p"));
            break;
        case Change::Save:
            // The flags handed to save() come back unchanged in the announcement.
            mark->save(Annotation::AllChanged | Annotation::NoteChanged);
            break;
        }

        if (announced == 0) {
            QVERIFY(observer.modified.isEmpty());
            QCOMPARE(signal.count(), 0);
        } else {
            QCOMPARE(observer.modified,
                     (QList<QPair<QString, int>> {{QStringLiteral("m"), announced}}));
            QCOMPARE(signal.count(), 1);
            QCOMPARE(signal.at(0).at(0).value<Annotation::Pointer>(), mark);
        }
        // The observer is destroyed before the mark, as locals go in reverse order, so it has to
        // be unregistered here.
        mark->removeObserver(&observer);
    }

    void noteAndPositionValues()
    {
        Annotation::Pointer mark = PlainMark::create();
        mark->setNote(QString(70000, QLatin1Char('n')));
        // The 70000 characters are cut to the limit rather than refused.
        QCOMPARE(mark->note().size(), Annotation::MaxNoteLength);

        // A position is stored as a region of one rectangle with no width or height on that page.
        mark->setPosition(PdfPoint(3, {100, 200}));
        QCOMPARE(mark->region().size(), 1);
        const PdfRect rect = mark->region().first();
        QCOMPARE(rect.pageNumber(), quint16(3));
        QCOMPARE(rect.rect(), QRectF(100, 200, 0, 0));
        QCOMPARE(mark->position().point(), QPointF(100, 200));

        // The position comes from the first rectangle in the list, not from the lowest page: page
        // 2 is listed first and wins over page 1.
        mark->setRegion({PdfRect(2, QRectF(7, 80, 10, -10)), PdfRect(1, QRectF(1, 1, 1, 1))});
        QCOMPARE(mark->position().pageNumber(), quint16(2));
        QCOMPARE(mark->position().point(), QPointF(7, 80));
    }

    // With the setting off, every stored colour is shown as the default yellow. With it on, dark
    // colours are raised to lightness 191, about 75 percent of 255; black has no usable hue and
    // becomes yellow; a light palette colour stays as it is.
    void displayedColor_data()
    {
        QTest::addColumn<bool>("colored");
        QTest::addColumn<QColor>("stored");
        QTest::addColumn<QColor>("shown");

        const QColor yellow(QStringLiteral("#fff5ad"));
        QTest::newRow("off: blue shows yellow") << false << QColor(Qt::blue) << yellow;
        QTest::newRow("off: green palette shows yellow")
                << false << QColor(QStringLiteral("#dcffb0")) << yellow;
        QTest::newRow("on: black shows yellow") << true << QColor(Qt::black) << yellow;
        QTest::newRow("on: dark is lightened")
                << true << QColor::fromHsl(200, 150, 100) << QColor::fromHsl(200, 150, 191);
        QTest::newRow("on: light palette colour unchanged") << true << yellow << yellow;
    }

    // color(false) gives the stored colour whatever the setting says, color(true) the one for
    // display.
    void displayedColor()
    {
        QFETCH(bool, colored);
        QFETCH(QColor, stored);
        QFETCH(QColor, shown);

        Settings::global()->setValue(Settings::Feature_ColoredAnnotations, colored,
                                     Settings::RunOnlyStorage);
        Annotation::Pointer mark(
                new PlainMark(QStringLiteral("c"), QString(), Annotation::Linked, stored));
        QCOMPARE(mark->color(false), stored);
        // Compares rgba values because QColor equality also looks at the colour model, and a
        // colour built from HSL would differ from the same colour in RGB.
        QCOMPARE(mark->color(true).rgba(), shown.rgba());
    }

    // Asks one and the same annotation before and after each switch, so a displayed colour
    // remembered from the first call would fail. The first check relies on the setting being off
    // when it has no value.
    void colorFollowsSettingChanges()
    {
        Annotation::Pointer mark(new PlainMark(QStringLiteral("c"), QString(), Annotation::Linked,
                                               QColor(Qt::darkRed)));
        QCOMPARE(mark->color(true).name(), QStringLiteral("#fff5ad"));
        Settings::global()->setValue(Settings::Feature_ColoredAnnotations, true,
                                     Settings::RunOnlyStorage);
        QVERIFY(mark->color(true).name() != QStringLiteral("#fff5ad"));
        Settings::global()->setValue(Settings::Feature_ColoredAnnotations, false,
                                     Settings::RunOnlyStorage);
        QCOMPARE(mark->color(true).name(), QStringLiteral("#fff5ad"));
    }

    // The two middle rows sit on either side of the limit: lightness 190 is 74.5 percent of 255
    // and is raised to 191, while 192 is 75.3 percent and stays. Hue and saturation are kept in
    // both cases.
    void lighterColor_data()
    {
        QTest::addColumn<QColor>("color");
        QTest::addColumn<QColor>("expected");

        const QColor yellow(255, 245, 173);
        QTest::newRow("black") << QColor(Qt::black) << yellow;
        QTest::newRow("invalid") << QColor() << yellow;
        QTest::newRow("lightness 100")
                << QColor::fromHsl(200, 150, 100) << QColor::fromHsl(200, 150, 191);
        QTest::newRow("74 percent")
                << QColor::fromHsl(10, 200, 190) << QColor::fromHsl(10, 200, 191);
        QTest::newRow("75 percent")
                << QColor::fromHsl(10, 200, 192) << QColor::fromHsl(10, 200, 192);
        // Transparency is not carried over: alpha 40 becomes 255.
        QTest::newRow("alpha made opaque")
                << QColor::fromHsl(120, 100, 50, 40) << QColor::fromHsl(120, 100, 191, 255);
    }

    // Compares the HSL parts one by one, since an expected colour given in RGB would not equal a
    // result held in HSL.
    void lighterColor()
    {
        QFETCH(QColor, color);
        QFETCH(QColor, expected);
        const QColor result = Annotation::convertToLighterColor(color);
        QCOMPARE(result.hslHue(), expected.hslHue());
        QCOMPARE(result.hslSaturation(), expected.hslSaturation());
        QCOMPARE(result.lightness(), expected.lightness());
        QCOMPARE(result.alpha(), expected.alpha());
    }

    // An empty name stands for an invalid colour, expected for numbers outside the palette. The
    // eight colours are followed by 8 and preceded by -1, the nearest values out of range.
    void palette_data()
    {
        QTest::addColumn<int>("value");
        QTest::addColumn<QString>("name");

        QTest::newRow("yellow") << int(Annotation::YellowColor) << "#fff5ad";
        QTest::newRow("green") << int(Annotation::GreenColor) << "#dcffb0";
        QTest::newRow("blue") << int(Annotation::BlueColor) << "#bae2ff";
        QTest::newRow("purple") << int(Annotation::PurpleColor) << "#d3c2ff";
        QTest::newRow("pink") << int(Annotation::PinkColor) << "#ffc4fb";
        QTest::newRow("red") << int(Annotation::RedColor) << "#ffb5b6";
        QTest::newRow("orange") << int(Annotation::OrangeColor) << "#ffdeb4";
        QTest::newRow("grey") << int(Annotation::GreyColor) << "#dbdbdb";
        QTest::newRow("past the end") << 8 << QString();
        QTest::newRow("negative") << -1 << QString();
    }

    void palette()
    {
        QFETCH(int, value);
        QFETCH(QString, name);
        const QColor color = Annotation::defaultColorValue(Annotation::DefaultColor(value));
        QCOMPARE(color.isValid(), !name.isEmpty());
        if (color.isValid())
            QCOMPARE(color.name(), name);
        // Ties the table to the enum: a colour added to DefaultColor fails here until the rows and
        // this count are extended.
        QCOMPARE(QMetaEnum::fromType<Annotation::DefaultColor>().keyCount(), 8);
    }

    void paletteFromTwoThreadsAtOnce()
    {
        // The first uses may come from the export's pool threads.
        // std::thread: its join orders the results in a way the thread
        // sanitizer sees, unlike QThread::wait().
        QColor seen[2];
        // Each thread writes its own array element, and the main thread reads them after both
        // joins, so the test itself brings in no data race.
        std::thread first([&] { seen[0] = Annotation::defaultColorValue(Annotation::GreyColor); });
        std::thread second([&] { seen[1] = Annotation::defaultColorValue(Annotation::GreyColor); });
        first.join();
        second.join();
        // 219 is hexadecimal db, the #dbdbdb of the grey row above.
        QCOMPARE(seen[0], QColor(219, 219, 219));
        QCOMPARE(seen[1], QColor(219, 219, 219));
    }

    // An annotation is read-only when both the current profile and the owner are known and they
    // differ. If either one is missing, it stays editable.
    void readOnly_data()
    {
        QTest::addColumn<bool>("serviceInstalled");
        QTest::addColumn<QString>("selfUuid");
        QTest::addColumn<QString>("ownerUuid");
        QTest::addColumn<bool>("readOnly");

        QTest::newRow("another member's") << true << "U"
                                          << "V" << true;
        QTest::newRow("own") << true << "U"
                             << "U" << false;
        QTest::newRow("no owner recorded") << true << "U"
                                           << "" << false;
        QTest::newRow("no profile known") << true << ""
                                          << "V" << false;
        QTest::newRow("no profile service") << false << ""
                                            << "V" << false;
    }

    void readOnly()
    {
        QFETCH(bool, serviceInstalled);
        QFETCH(QString, selfUuid);
        QFETCH(QString, ownerUuid);
        QFETCH(bool, readOnly);

        // Without this call no substitute is in place, because cleanup() removed the one from the
        // previous row.
        if (serviceInstalled)
            IProfileService::setOverwritten(IProfileService::Pointer(new ProfileServiceSubstitute(selfUuid)));
        Annotation::Pointer mark = PlainMark::create();
        mark->setProfileUuid(ownerUuid);
        QCOMPARE(mark->isReadOnly(), readOnly);
    }

    // The announcement goes out before the status changes, so both kinds of listener still see a
    // linked annotation. The second unlink() finds it already unlinked and stays silent, which is
    // why each list holds a single entry.
    void unlinkAnnouncesOnceWhileStillLinked()
    {
        Annotation::Pointer mark = PlainMark::create(QStringLiteral("gone"));
        RecordingObserver observer;
        mark->addObserver(&observer);
        QList<bool> unlinkedDuringSignal;
        QList<bool> unlinkedDuringObserver;
        connect(mark.data(), &Annotation::annotationRemoved, this,
                [&](Annotation::Pointer annotation) {
                    unlinkedDuringSignal.append(annotation->isUnlinked());
                });
        observer.onRemoved = [&] { unlinkedDuringObserver.append(mark->isUnlinked()); };

        mark->unlink();
        mark->unlink();

        QCOMPARE(unlinkedDuringSignal, QList<bool> {false});
        QCOMPARE(unlinkedDuringObserver, QList<bool> {false});
        QCOMPARE(observer.removed, QStringList {"gone"});
        QVERIFY(mark->isUnlinked());
        QCOMPARE(mark->linkStatus(), Annotation::Unlinked);
        mark->removeObserver(&observer);
    }

    // Adding an observer twice counts as one registration, so a change is heard once and a single
    // removal is enough. Removing it again does not push the count below zero.
    void observerRegistration()
    {
        Annotation::Pointer mark = PlainMark::create();
        RecordingObserver observer;
        mark->addObserver(&observer);
        mark->addObserver(&observer);
        QCOMPARE(observer.observedCount(), 1);
        mark->setNote(QStringLiteral("once"));
        QCOMPARE(observer.modified.size(), 1);

        mark->removeObserver(&observer);
        mark->removeObserver(&observer);
        QCOMPARE(observer.observedCount(), 0);
        mark->setNote(QStringLiteral("unheard"));
        QCOMPARE(observer.modified.size(), 1);
    }

    void observersChangingDuringAPass()
    {
        Annotation::Pointer mark = PlainMark::create();
        // These two live on the heap because one of them is deleted while the annotation is still
        // notifying. A pointer set to null marks the one that is gone.
        auto *first = new RecordingObserver;
        auto *second = new RecordingObserver;
        RecordingObserver late;
        // Whichever is called first removes and destroys the other: the other
        // must not be called afterwards. Both add a late observer, which
        // hears nothing of this pass.
        first->onModified = [&] {
            if (second) {
                mark->removeObserver(second);
                delete second;
                second = nullptr;
            }
            mark->addObserver(&late);
        };
        second->onModified = [&] {
            if (first) {
                mark->removeObserver(first);
                delete first;
                first = nullptr;
            }
            mark->addObserver(&late);
        };
        mark->addObserver(first);
        mark->addObserver(second);

        mark->setNote(QStringLiteral("x"));

        // Exactly one of the two was destroyed, whichever order the annotation called them in; the
        // test does not fix that order.
        QVERIFY((first == nullptr) != (second == nullptr));
        RecordingObserver *survivor = first ? first : second;
        QCOMPARE(survivor->modified.size(), 1);
        QVERIFY(late.modified.isEmpty());
        // The callback of the survivor registered late as well, so both have to be taken off
        // before they are destroyed.
        mark->removeObserver(survivor);
        mark->removeObserver(&late);
        delete survivor;
    }

    // The callback drops the last outside reference and then goes on using the annotation through
    // the raw pointer. That works only if the annotation holds a reference to itself for the
    // length of the pass.
    void annotationOutlivesItsLastHolderDuringAPass()
    {
        Annotation::Pointer holder = PlainMark::create(QStringLiteral("held"));
        Annotation *raw = holder.data();
        RecordingObserver observer;
        QString uuidAfterDrop;
        observer.onModified = [&] {
            holder.reset();
            uuidAfterDrop = raw->uuid();
            // Has to happen inside the callback, while the annotation still exists; nothing could
            // unregister the observer later.
            raw->removeObserver(&observer);
        };
        raw->addObserver(&observer);
        raw->setNote(QStringLiteral("drop me"));
        // Looks at the copied string and the observer, not at raw, which may point to a destroyed
        // annotation once setNote() has returned.
        QCOMPARE(uuidAfterDrop, QStringLiteral("held"));
        QCOMPARE(observer.observedCount(), 0);
    }

    void destroyingARegisteredObserverIsLogged()
    {
        // Created before the observer so that it is already capturing when the observer goes out
        // of scope.
        LogCapture log;
        Annotation::Pointer mark = PlainMark::create();
        {
            RecordingObserver observer;
            mark->addObserver(&observer);
            // Leaves the annotation with a dangling observer: only the log
            // entry is checked, and the annotation is not used again.
        }
        QCOMPARE(log.text().count(QStringLiteral("ASSERT: m_count == 0")), 1);
    }

    // Pages come first, then height on the page with larger y in front, and an empty region
    // precedes everything else. Only the first rectangle decides: the region starting at 700 sorts
    // before the one at 400 although its second rectangle lies at 100. Size plays no part, so two
    // regions with the same start tie.
    void positionOrder_data()
    {
        QTest::addColumn<QList<PdfRect>>("a");
        QTest::addColumn<QList<PdfRect>>("b");
        QTest::addColumn<bool>("aLess");
        QTest::addColumn<bool>("bLess");

        QTest::newRow("both empty") << QList<PdfRect>() << QList<PdfRect>() << false << false;
        QTest::newRow("empty first") << QList<PdfRect>() << oneRect(1, 0, 10) << true << false;
        QTest::newRow("page 1 before page 2")
                << oneRect(1, 0, 10) << oneRect(2, 0, 900) << true << false;
        QTest::newRow("higher first") << oneRect(1, 50, 700) << oneRect(1, 0, 300) << true << false;
        QTest::newRow("interleaved") << QList<PdfRect> {PdfRect(1, QRectF(0, 700, 5, -5)),
                                                        PdfRect(1, QRectF(0, 100, 5, -5))}
                                     << oneRect(1, 0, 400) << true << false;
        QTest::newRow("same start")
                << oneRect(1, 0, 400) << QList<PdfRect> {PdfRect(1, QRectF(0, 400, 50, -50))}
                << false << false;
    }

    // Sorting needs a strict weak order: every triple of a pool of regions
    // (empty, interleaved, equal starts, other pages, not-a-number corners)
    // is irreflexive, asymmetric, transitive, and transitive on ties.
    void positionOrderIsAStrictWeakOrder()
    {
        // Every comparison with not-a-number is false, so a plain < would tie such a corner with
        // all others. It would then tie with both y = 10 and y = 400, which are ordered between
        // themselves, and ties would no longer be transitive.
        const qreal nan = std::numeric_limits<qreal>::quiet_NaN();
        const QList<QList<PdfRect>> regions {
                {},
                oneRect(1, 0, 10),
                oneRect(1, 0, 400),
                {PdfRect(1, QRectF(0, 400, 50, -50))},
                {PdfRect(1, QRectF(0, 700, 5, -5)), PdfRect(1, QRectF(0, 100, 5, -5))},
                {PdfRect(1, QRectF(0, 300, 5, -5)), PdfRect(1, QRectF(0, 500, 5, -5))},
                oneRect(1, 200, 400),
                oneRect(2, 0, 900),
                oneRect(1, nan, 400),
                oneRect(1, 0, nan),
                oneRect(1, nan, nan),
        };
        QList<Annotation::Pointer> marks;
        for (const QList<PdfRect> &region : regions)
            marks.append(PlainMark::create(QStringLiteral("m"), region));
        const auto less = [](const Annotation::Pointer &x, const Annotation::Pointer &y) {
            return Annotation::positionLessThan(x, y);
        };
        // Neither one sorts before the other, which does not require the regions to be equal.
        const auto tied = [&less](const Annotation::Pointer &x, const Annotation::Pointer &y) {
            return !less(x, y) && !less(y, x);
        };
        // Walks all 11 * 11 * 11 = 1331 index triples, repeated indexes included. The triple is
        // put into the failure message because the marks share one uuid and could not be told
        // apart by it.
        for (int i = 0; i < marks.size(); ++i) {
            QVERIFY2(!less(marks[i], marks[i]), qPrintable(QString::number(i)));
            for (int j = 0; j < marks.size(); ++j) {
                QVERIFY(!(less(marks[i], marks[j]) && less(marks[j], marks[i])));
                for (int k = 0; k < marks.size(); ++k) {
                    const QString triple = QStringLiteral("%1 %2 %3").arg(i).arg(j).arg(k);
                    if (less(marks[i], marks[j]) && less(marks[j], marks[k]))
                        QVERIFY2(less(marks[i], marks[k]), qPrintable(triple));
                    if (tied(marks[i], marks[j]) && tied(marks[j], marks[k]))
                        QVERIFY2(tied(marks[i], marks[k]), qPrintable(triple));
                }
            }
        }
        QList<Annotation::Pointer> sorted = marks;
        // Comes after the checks on purpose: std::sort has undefined behaviour with an
        // inconsistent order, and a failed QVERIFY has left the function by then.
        std::sort(sorted.begin(), sorted.end(), less);
        // The ends can be predicted because the pool holds one empty region and one on page 2.
        // Ties in between may come out in any order.
        QCOMPARE(sorted.first()->region(), regions.first());
        QCOMPARE(sorted.last()->region().first().pageNumber(), quint16(2));
    }

    // Asks in both directions; false both ways means a tie.
    void positionOrder()
    {
        QFETCH(QList<PdfRect>, a);
        QFETCH(QList<PdfRect>, b);
        QFETCH(bool, aLess);
        QFETCH(bool, bLess);
        const Annotation::Pointer first = PlainMark::create(QStringLiteral("a"), a);
        const Annotation::Pointer second = PlainMark::create(QStringLiteral("b"), b);
        QCOMPARE(Annotation::positionLessThan(first, second), aLess);
        QCOMPARE(Annotation::positionLessThan(second, first), bLess);
    }

    // A uuid passed in wins over KeepUuid, and with neither of them the clone gets a fresh one.
    // The author is dropped unless KeepAuthor is set.
    void cloneAttributes_data()
    {
        QTest::addColumn<int>("flags");
        QTest::addColumn<QString>("newUuid");
        QTest::addColumn<QString>("expectedUuid"); // empty: a fresh one
        QTest::addColumn<QString>("expectedAuthor");

        QTest::newRow("keep uuid") << int(Annotation::KeepUuid) << ""
                                   << "source"
                                   << "";
        QTest::newRow("given uuid wins") << int(Annotation::KeepUuid) << "server"
                                         << "server"
                                         << "";
        QTest::newRow("no flags") << 0 << ""
                                  << ""
                                  << "";
        QTest::newRow("keep both") << int(Annotation::KeepUuid | Annotation::KeepAuthor) << ""
                                   << "source"
                                   << "Ann";
    }

    void cloneAttributes()
    {
        QFETCH(int, flags);
        QFETCH(QString, newUuid);
        QFETCH(QString, expectedUuid);
        QFETCH(QString, expectedAuthor);

        Annotation::Pointer source(new PlainMark(QStringLiteral("source"), QStringLiteral("Ann")));
        source->setNote(QStringLiteral("note"));
        source->setRegion(oneRect(2, 1, 100));
        RecordingObserver observer;
        source->addObserver(&observer);

        const Annotation::Pointer copy = source->clone(Annotation::CloneFlags(flags), newUuid);
        // A generated uuid cannot be predicted, so its length and its difference from the source
        // are checked instead.
        if (expectedUuid.isEmpty()) {
            QCOMPARE(copy->uuid().size(), 36);
            QVERIFY(copy->uuid() != source->uuid());
        } else {
            QCOMPARE(copy->uuid(), expectedUuid);
        }
        QCOMPARE(copy->author(), expectedAuthor);
        QCOMPARE(copy->note(), QStringLiteral("note"));
        QCOMPARE(copy->region(), source->region());
        QVERIFY(observer.modified.isEmpty()); // a clone has no observers of its own
        source->removeObserver(&observer);
    }

    // The copy goes through announcing setters, so an observer of the target hears three separate
    // changes in a fixed order: note, time, region. Code that reacts to the first one may still
    // see the old region.
    void cloneFromAnnouncesWhatItCopies()
    {
        Annotation::Pointer source = PlainMark::create(QStringLiteral("s"), oneRect(1, 0, 10));
        const QDateTime time(QDate(2021, 5, 6), QTime(7, 8), Qt::UTC);
        source->setModificationTime(time);
        source->setNote(QStringLiteral("n"));

        Annotation::Pointer target = PlainMark::create(QStringLiteral("t"));
        RecordingObserver observer;
        target->addObserver(&observer);
        static_cast<PlainMark *>(target.data())->cloneFrom(source.data());
        QCOMPARE(observer.modified,
                 (QList<QPair<QString, int>> {{"t", int(Annotation::NoteChanged)},
                                              {"t", int(Annotation::TimeChanged)},
                                              {"t", int(Annotation::RegionChanged)}}));
        QCOMPARE(target->modificationTime(), time);
        target->removeObserver(&observer);
    }
};

// Covers the collection as a holder and an observer at once. The callbacks it receives carry a
// uuid and no pointer, so it has to find the members by uuid, and several members may share one.
class AnnotationCollectionTest : public QObject
{
    Q_OBJECT

private slots:
    // The signals report the calls, not real changes: adding a mark twice gives two signals but
    // one entry and one registration, and removing an absent mark signals as well. Listeners must
    // not count signals to learn the size.
    void addingAndRemovingAlwaysSignal()
    {
        AnnotationCollection collection(nullptr);
        QSignalSpy added(&collection, &AnnotationCollection::annotationAdded);
        // The overload has to be named because annotationRemoved is also the observer callback
        // that takes a uuid.
        QSignalSpy removed(
                &collection,
                qOverload<Annotation::Pointer>(&AnnotationCollection::annotationRemoved));
        const Annotation::Pointer mark = PlainMark::create(QStringLiteral("a"));

        collection.addAnnotation(mark);
        collection.addAnnotation(mark);
        QCOMPARE(added.count(), 2);
        QCOMPARE(collection.observedCount(), 1);
        QCOMPARE(collection.allAnnotations().size(), 1);
        QVERIFY(collection.contains(mark));
        QCOMPARE(collection.findById(QStringLiteral("a")), mark);
        QVERIFY(!collection.findById(QStringLiteral("b")));

        collection.removeAnnotation(mark);
        QCOMPARE(removed.count(), 1);
        QCOMPARE(collection.observedCount(), 0);
        collection.removeAnnotation(mark);
        QCOMPARE(removed.count(), 2);
        QVERIFY(!collection.contains(mark));

        // The plain collection knows no sources and answers with null strings and 0.
        QVERIFY(collection.sourceName(mark).isNull());
        QVERIFY(collection.sourceId(mark).isNull());
        QCOMPARE(collection.sourceType(mark), 0);
    }

    // Two members share the uuid "same", and the cases below follow what that means for a change,
    // a removal and clear().
    void membersWithOneUuid()
    {
        AnnotationCollection collection(nullptr);
        QSignalSpy modified(&collection,
                            qOverload<Annotation::Pointer, Annotation::ChangeDetails>(
                                    &AnnotationCollection::annotationModified));
        QSignalSpy removed(
                &collection,
                qOverload<Annotation::Pointer>(&AnnotationCollection::annotationRemoved));
        const Annotation::Pointer one = PlainMark::create(QStringLiteral("same"));
        const Annotation::Pointer other = PlainMark::create(QStringLiteral("same"));
        const Annotation::Pointer third = PlainMark::create(QStringLiteral("third"));
        collection.addAnnotation(one);
        collection.addAnnotation(other);
        collection.addAnnotation(third);
        QVERIFY(!collection.contains(
                PlainMark::create(QStringLiteral("third")))); // identity, not equality

        one->setNote(QStringLiteral("changed"));
        // One note changed, yet two signals: the callback carries the uuid "same", which matches
        // both members.
        QCOMPARE(modified.count(), 2);
        QCOMPARE(modified.at(0).at(1).value<Annotation::ChangeDetails>(),
                 Annotation::ChangeDetails(Annotation::NoteChanged));

        // Unlike a change, a removal takes out a single member, so of three two remain. Which of
        // the pair went is not checked, only that third is still there.
        one->unlink();
        QCOMPARE(removed.count(), 1);
        QCOMPARE(collection.allAnnotations().size(), 2);
        QVERIFY(collection.contains(third));

        // A uuid no member has changes nothing.
        collection.annotationRemoved(QStringLiteral("unknown"));
        QCOMPARE(removed.count(), 1);

        collection.clear();
        // One from the unlink plus one for each of the two remaining members.
        QCOMPARE(removed.count(), 3);
        QVERIFY(collection.allAnnotations().isEmpty());
        QCOMPARE(collection.observedCount(), 0);
    }

    // The mark outlives the collection, so the destructor has to take itself off as an observer,
    // and it does so without emitting annotationRemoved. A registration left behind would show up
    // as an ASSERT in the captured log.
    void destructionUnregistersSilently()
    {
        const Annotation::Pointer mark = PlainMark::create(QStringLiteral("a"));
        LogCapture log;
        int removed = 0;
        {
            AnnotationCollection collection(nullptr);
            collection.addAnnotation(mark);
            // Connected after the mark was added and with a plain counter in the outer scope,
            // which can still be read once the collection is gone.
            connect(&collection,
                    qOverload<Annotation::Pointer>(&AnnotationCollection::annotationRemoved), this,
                    [&] { ++removed; });
        }
        QCOMPARE(removed, 0);
        QVERIFY(!log.text().contains(QStringLiteral("ASSERT")));
        mark->setNote(QStringLiteral("nobody listens")); // would reach a dead observer otherwise
    }
};

// Both test classes are registered here, and the one moc include below serves them both.
CORVANTA_TEST_CLASS(AnnotationTest)
CORVANTA_TEST_CLASS(AnnotationCollectionTest)
#include "tst_Annotation.moc"
