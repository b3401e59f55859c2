/*
 * Checks how annotations are converted between the web API's objects and the local PDF annotation
 * classes, in both directions. Small helpers build API objects from plain points and turn
 * positions back into comparable pairs. The tests then follow one value through the conversion:
 * corners to rectangles, notes to single points, time strings to revisions and group uuids to
 * privacy levels. No server is involved; apart from the log level, which one test changes and sets
 * back, the tests share no state.
 */
#include "common/LogCapture.h"
#include "common/TestRegistry.h"

#include "localData/PdfHighlight.h"
#include "localData/PdfNote.h"
#include "remote/OpenApiConversionUtils.h"

#include <QtTest>

namespace {

// Takes the corners as given and does not sort them, so a test can also pass a box of zero size.
OApiPagePosition pagePosition(int page, QPointF topLeft, QPointF bottomRight)
{
    OApiPosition first;
    first.setX(topLeft.x());
    first.setY(topLeft.y());
    OApiPosition second;
    second.setX(bottomRight.x());
    second.setY(bottomRight.y());
    OApiPagePosition position;
    position.setPage(page);
    position.setTopLeft(first);
    position.setBottomRight(second);
    return position;
}

// Colour, creation time and modification time are left unset, so a conversion of this object shows
// the defaults for them.
OApiAnnotationResult apiAnnotation(const QString &type, const QList<OApiPagePosition> &positions)
{
    OApiAnnotationResult result;
    result.setId(QStringLiteral("server-1"));
    result.setType(type);
    result.setDocumentId(QStringLiteral("doc-1"));
    result.setFilehash(QStringLiteral("hash-1"));
    result.setProfileId(QStringLiteral("author-1"));
    result.setText(QStringLiteral("text"));
    // An empty list leaves the positions field unset, which is not the same as a field holding an
    // empty list; withoutPositions() depends on it.
    if (!positions.isEmpty())
        result.setPositions(OApiPagePositionList(positions.toVector()));
    return result;
}

// Packs both corners into one pair, so that a single comparison covers all four coordinates.
QPair<QPointF, QPointF> corners(const OApiPagePosition &position)
{
    return {QPointF(position.topLeft().x(), position.topLeft().y()),
            QPointF(position.bottomRight().x(), position.bottomRight().y())};
}

} // namespace

class AnnotationConversionTest : public QObject
{
    Q_OBJECT

private slots:
    void highlightRoundTrip()
    {
        const RemoteAnnotation remote
                = OpenApiConversionUtils::createRemoteAnnotationFromOApiAnnotationResult(
                        apiAnnotation(QStringLiteral("highlight"),
                                      {pagePosition(3, {100, 700}, {300, 712})}));
        QVERIFY(qobject_cast<PdfHighlight *>(remote.annotation.data()));
        QCOMPARE(remote.annotation->uuid(), QStringLiteral("server-1"));
        QCOMPARE(remote.documentRemoteId, QStringLiteral("doc-1"));
        QCOMPARE(remote.annotation->profileUuid(), QStringLiteral("author-1"));
        QCOMPARE(remote.annotation->fileHash(), QStringLiteral("hash-1"));
        QCOMPARE(remote.annotation->note(), QStringLiteral("text"));
        // The API object built here names no group, so the conversion puts in this marker instead
        // of an empty uuid, which would stand for the personal library.
        QCOMPARE(remote.groupUuid, QStringLiteral("UNSET_GROUP"));
        const QList<PdfRect> region = remote.annotation->region();
        QCOMPARE(region.size(), 1);
        QCOMPARE(region.first().pageNumber(), quint16(3));
        // Corners become origin and size: 300 - 100 = 200 wide and 712 - 700 = 12 high.
        QCOMPARE(region.first().rect(), QRectF(100, 700, 200, 12));

        const OApiAnnotationUpdate update
                = OpenApiConversionUtils::createOApiAnnotationUpdateFromRemoteAnnotation(remote);
        QCOMPARE(update.positions().size(), 1);
        QCOMPARE(update.positions().first().page(), 3);
        // The way back adds the size to the origin again: 100 + 200 = 300 and 700 + 12 = 712.
        QCOMPARE(corners(update.positions().first()),
                 qMakePair(QPointF(100, 700), QPointF(300, 712)));
        QCOMPARE(update.text(), QStringLiteral("text"));
    }

    void noteBecomesAPoint_data()
    {
        QTest::addColumn<QPointF>("topLeft");
        QTest::addColumn<QPointF>("bottomRight");
        QTest::addColumn<QPointF>("point");

        // The point takes x from the first corner and y from the second: (50, 80) and (70, 100)
        // give (50, 100).
        QTest::newRow("a box collapses to its bottom-left corner")
                << QPointF(50, 80) << QPointF(70, 100) << QPointF(50, 100);
        QTest::newRow("equal corners keep their point")
                << QPointF(40, 40) << QPointF(40, 40) << QPointF(40, 40);
    }

    void noteBecomesAPoint()
    {
        QFETCH(QPointF, topLeft);
        QFETCH(QPointF, bottomRight);
        QFETCH(QPointF, point);

        const RemoteAnnotation remote
                = OpenApiConversionUtils::createRemoteAnnotationFromOApiAnnotationResult(
                        apiAnnotation(QStringLiteral("sticky_note"),
                                      {pagePosition(2, topLeft, bottomRight)}));
        QVERIFY(qobject_cast<PdfNote *>(remote.annotation.data()));
        QCOMPARE(remote.annotation->position().pageNumber(), quint16(2));
        QCOMPARE(remote.annotation->position().point(), point);
        // A note still has a region, with one rectangle of no size, so code that walks regions
        // finds its page.
        QCOMPARE(remote.annotation->region().first().rect().size(), QSizeF(0, 0));
        QCOMPARE(remote.annotation->note(), QStringLiteral("text"));

        const OApiAnnotationUpdate update
                = OpenApiConversionUtils::createOApiAnnotationUpdateFromRemoteAnnotation(remote);
        QCOMPARE(update.positions().size(), 1);
        // Both corners are sent as the same point. The box the server once held is lost, but a
        // second conversion would no longer move the note.
        QCOMPARE(corners(update.positions().first()), qMakePair(point, point));
    }

    void withoutPositions()
    {
        // Raised before the conversion, as the expected log line is looked for at this level.
        applicationDebugLog()->setLogLevel(DebugLog::Verbose);
        LogCapture log;
        const RemoteAnnotation remote
                = OpenApiConversionUtils::createRemoteAnnotationFromOApiAnnotationResult(
                        apiAnnotation(QStringLiteral("highlight"), {}));
        // Set back before the first check, because a failing QCOMPARE leaves the function at once
        // and would keep the verbose level for later tests.
        applicationDebugLog()->setLogLevel(DebugLog::Standard);
        const QList<PdfRect> region = remote.annotation->region();
        QCOMPARE(region.size(), 1);
        QCOMPARE(region.first().pageNumber(), quint16(1));
        // The placeholder has a negative size: from (10, 10) its other corner lies at 10 - 9.9 =
        // 0.1 on both axes. It sits on page 1, so the annotation stays usable without a position.
        QCOMPARE(region.first().rect(), QRectF(10, 10, -9.9, -9.9));
        QVERIFY2(log.text().contains(QStringLiteral("Annotation without positions field:"))
                         && log.text().contains(QStringLiteral("server-1")),
                 qPrintable(log.text()));
    }

    void colourAndTimes()
    {
        OApiAnnotationResult source
                = apiAnnotation(QStringLiteral("highlight"), {pagePosition(1, {0, 0}, {1, 1})});
        RemoteAnnotation remote
                = OpenApiConversionUtils::createRemoteAnnotationFromOApiAnnotationResult(source);
        // First pass: with no colour and no times in the source, the defaults have to appear.
        QCOMPARE(remote.annotation->color(false), Annotation::defaultColor());
        QCOMPARE(remote.revision, quint64(0));
        QVERIFY(remote.annotation->creationTime().isValid()); // now, not unset

        OApiColor red;
        red.setR(255);
        red.setG(0);
        red.setB(0);
        source.setColor(red);
        source.setCreated(QStringLiteral("2021-05-06T07:08:09.000Z"));
        source.setLastModified(QStringLiteral("1970-01-02T00:00:00.500Z"));
        remote = OpenApiConversionUtils::createRemoteAnnotationFromOApiAnnotationResult(source);
        // The API colour is given as three channels, and the result is fully opaque.
        QCOMPARE(remote.annotation->color(false), QColor(255, 0, 0, 255));
        // The revision is the modification time in milliseconds since 1970: one day is 86400000,
        // plus 500.
        QCOMPARE(remote.revision, quint64(86400500));
        QCOMPARE(remote.annotation->creationTime(),
                 QDateTime(QDate(2021, 5, 6), QTime(7, 8, 9), Qt::UTC));

        // Text that cannot be parsed counts as no time at all and gives revision 0, like the unset
        // field above.
        source.setLastModified(QStringLiteral("not a time"));
        QCOMPARE(OpenApiConversionUtils::createRemoteAnnotationFromOApiAnnotationResult(source)
                         .revision,
                 quint64(0));
    }

    void otherTypesMakeNoAnnotation()
    {
        const RemoteAnnotation remote
                = OpenApiConversionUtils::createRemoteAnnotationFromOApiAnnotationResult(
                        apiAnnotation(QStringLiteral("ink"), {pagePosition(1, {0, 0}, {1, 1})}));
        // An unsupported type gives a null annotation while the other fields are still filled, so
        // callers must test the pointer before using it.
        QVERIFY(!remote.annotation);
        QCOMPARE(remote.documentRemoteId, QStringLiteral("doc-1"));
    }

    void creationBody_data()
    {
        QTest::addColumn<QString>("groupUuid");
        QTest::addColumn<QString>("privacy");

        // An empty group uuid means private; any other text means group, and that includes the
        // UNSET_GROUP marker, which gets no treatment of its own.
        QTest::newRow("personal library") << ""
                                          << "private";
        QTest::newRow("shared group") << "g1"
                                      << "group";
        QTest::newRow("unset group") << "UNSET_GROUP"
                                     << "group";
    }

    void creationBody()
    {
        QFETCH(QString, groupUuid);
        QFETCH(QString, privacy);

        const QDateTime created(QDate(2020, 1, 2), QTime(3, 4, 5), Qt::UTC);
        RemoteAnnotation remote;
        remote.groupUuid = groupUuid;
        remote.documentRemoteId = QStringLiteral("doc-9");
        // The same time is passed twice, for creation and modification, which is why the body's
        // two times must agree further down.
        remote.annotation
                = PdfNote::create(PdfPoint(4, QPointF(5, 6)), QStringLiteral("hash"), QString(),
                                  created, created, QStringLiteral("local-1"),
                                  QStringLiteral("a note"), QColor(1, 2, 3), Annotation::Linked);
        remote.annotation->setProfileUuid(QStringLiteral("me"));

        const OApiAnnotationResult body
                = OpenApiConversionUtils::createOApiAnnotationResultFromRemoteAnnotation(remote);
        QCOMPARE(body.privacyLevel(), privacy);
        QCOMPARE(body.id(), QStringLiteral("local-1"));
        QCOMPARE(body.documentId(), QStringLiteral("doc-9"));
        QCOMPARE(body.profileId(), QStringLiteral("me"));
        QCOMPARE(body.type(), QStringLiteral("sticky_note"));
        QCOMPARE(body.text(), QStringLiteral("a note"));
        // UTC with a trailing Z, and without a fraction of a second.
        QCOMPARE(body.created(), QStringLiteral("2020-01-02T03:04:05Z"));
        QCOMPARE(body.lastModified(), body.created());
        QCOMPARE(body.color().r(), 1);
        QCOMPARE(body.color().b(), 3);
        QCOMPARE(body.positions().size(), 1);
        // A note has one point, so it fills both corners of its position.
        QCOMPARE(corners(body.positions().first()), qMakePair(QPointF(5, 6), QPointF(5, 6)));

        // Only the annotation is exchanged; group and document stay, so the second body differs
        // through the annotation's class alone.
        remote.annotation = PdfHighlight::create(
                {PdfRect(1, QRectF(1, 2, 3, 4))}, QStringLiteral("hash"), QString(), created,
                Annotation::Linked, QStringLiteral("local-2"), QColor(1, 2, 3));
        const OApiAnnotationResult highlight
                = OpenApiConversionUtils::createOApiAnnotationResultFromRemoteAnnotation(remote);
        QCOMPARE(highlight.type(), QStringLiteral("highlight"));
        // A highlight made without a note leaves the text field out instead of sending an empty
        // text.
        QVERIFY(!highlight.textHasValue());
        // Origin (1, 2) plus size 3 by 4 gives the far corner (4, 6).
        QCOMPARE(corners(highlight.positions().first()), qMakePair(QPointF(1, 2), QPointF(4, 6)));
    }
};

CORVANTA_TEST_CLASS(AnnotationConversionTest)
#include "tst_AnnotationConversion.moc"
