/*
 * Checks the objects through which annotations and collections of them are shown to pages. Many
 * values are read and written by property name through the meta object system, and writes are then
 * checked on the annotation beneath. In the other direction, a change to the annotation or the
 * collection must come out as a signal, which spies count. The collection object holds a proxy for
 * each annotation in it and lets the proxy go when the annotation is removed.
 */
#include "common/TestRegistry.h"

#include "localData/AnnotationCollection.h"
#include "localData/EntityAnnotation.h"
#include "localData/PdfHighlight.h"
#include "localData/PdfNote.h"
#include "localData/PdfRect.h"
#include "ui/webViews/JSAnnotation.h"
#include "ui/webViews/JSAnnotationCollection.h"

#include <QPointer>
#include <QSignalSpy>
#include <QtTest>

// PDF annotations as pages see them.
class JSAnnotationTest : public QObject
{
    Q_OBJECT

private:
    // Only the author differs between calls. An empty one is shown to the page as You, a given one
    // as it stands.
    static EntityAnnotation::Pointer entity(const QString &author)
    {
        return EntityAnnotation::create(QString(), QStringLiteral("hash"), author, QDateTime(),
                                        Annotation::Linked);
    }

private slots:
    void readsTheAnnotation()
    {
        const EntityAnnotation::Pointer figure = entity(QString());
        figure->setNote(QStringLiteral("Compare with table 2"));
        figure->setEntityType(EntityAnnotation::Figure);
        figure->setLabel(QStringLiteral("Figure 3"));
        figure->setEntityUri(QStringLiteral("urn:figure:3"));
        JSAnnotation js(figure);
        QCOMPARE(js.property("authorName").toString(), QStringLiteral("You"));
        QCOMPARE(js.property("comment").toString(), QStringLiteral("Compare with table 2"));
        QCOMPARE(js.property("uuid").toString(), figure->uuid());
        QCOMPARE(js.property("entityType").toString(), QStringLiteral("Figure"));
        QCOMPARE(js.property("label").toString(), QStringLiteral("Figure 3"));
        QCOMPARE(js.property("entityUri").toString(), QStringLiteral("urn:figure:3"));
        // No region was set on this annotation, and page 0 stands for that.
        QCOMPARE(js.property("pageNumber").toInt(), 0);
        QCOMPARE(js.property("color").toString(), figure->color(true).name());
        QCOMPARE(js.entity(), figure);

        JSAnnotation named(entity(QStringLiteral("Ada Lovelace")));
        QCOMPARE(named.authorName(), QStringLiteral("Ada Lovelace"));

        // Not an entity annotation: the entity fields are empty.
        JSAnnotation note(PdfNote::create());
        // QString comparison treats null and empty as equal, so either would pass here.
        QCOMPARE(note.entityType(), QString());
        QCOMPARE(note.label(), QString());
    }

    // A region crosses to the page as one flat list, five numbers for each rectangle: the page
    // first, then four coordinates. The read column is what must come back after written was set.
    void regionRoundTrip_data()
    {
        QTest::addColumn<QVariantList>("written");
        QTest::addColumn<QVariantList>("read");
        QTest::addColumn<bool>("highlight");
        const QVariantList two {2, 10.5, 20.0, 110.5, 40.0, 3, 0.0, 0.0, 50.0, 25.0};
        // Twelve values make two whole groups of five; the remaining 7 and 8.0 are dropped.
        QTest::newRow("two rectangles and two loose values")
                << (QVariantList(two) << 7 << 8.0) << two << true;
        // Four values do not fill one group, so the region becomes empty and there is nothing to
        // highlight.
        QTest::newRow("four values") << QVariantList {1, 2.0, 3.0, 4.0} << QVariantList() << false;
        // The two coordinate pairs lie half a unit apart. The region is kept in full, yet it does
        // not count as a highlight.
        QTest::newRow("points only") << QVariantList {4, 5.0, 5.0, 5.5, 5.5}
                                     << QVariantList {4, 5.0, 5.0, 5.5, 5.5} << false;
        // 65537 is 65536 + 1, so its low 16 bits leave page 1.
        QTest::newRow("page kept to 16 bits") << QVariantList {65537, 1.0, 2.0, 3.0, 4.0}
                                              << QVariantList {1, 1.0, 2.0, 3.0, 4.0} << true;
    }

    void regionRoundTrip()
    {
        QFETCH(QVariantList, written);
        QFETCH(QVariantList, read);
        QFETCH(bool, highlight);
        const Annotation::Pointer annotation = PdfHighlight::create();
        // Starts with a region on page 9, so that a write without effect shows. In the row with
        // four values the old rectangle has to go, not stay.
        annotation->setRegion({PdfRect(9, QRectF(1, 1, 5, 5))});
        JSAnnotation js(annotation);
        QSignalSpy changed(&js, &JSAnnotation::annotationChanged);
        QVERIFY(js.setProperty("region", written));
        QCOMPARE(changed.count(), 1);
        // Integer division gives the number of rectangles: 10 values are 2, an empty list is 0.
        QCOMPARE(annotation->region().size(), read.size() / 5);
        const QVariantList back = js.property("region").toList();
        // The sizes must agree before the loop, which indexes both lists with the same i.
        QCOMPARE(back.size(), read.size());
        // Compared as doubles, so it does not matter whether a number comes back as an integer or
        // a floating point value.
        for (int i = 0; i < back.size(); ++i)
            QCOMPARE(back.at(i).toDouble(), read.at(i).toDouble());
        QCOMPARE(js.hasHighlight(), highlight);
        // The page number is that of the first rectangle: 2 for the row with pages 2 and 3.
        QCOMPARE(js.pageNumber(), read.isEmpty() ? 0 : read.first().toInt());
    }

    void boundingBoxScalesToTheWidth_data()
    {
        QTest::addColumn<QRectF>("rect");
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("height");
        // The height follows the ratio of the box: 100 * 50 / 200 = 25.
        QTest::newRow("200 x 50 at 100") << QRectF(10, 10, 200, 50) << 100 << 25;
        // The sign of the height is dropped, so a box drawn upwards gives the same 25.
        QTest::newRow("negative height") << QRectF(10, 60, 200, -50) << 100 << 25;
        // 100 * 1 / 200 = 0.5, which becomes 1 and not 0.
        QTest::newRow("a half rounds up") << QRectF(0, 0, 200, 1) << 100 << 1;
        // The ratio would divide by zero here; the answer must be 0.
        QTest::newRow("no width") << QRectF(0, 0, 0, 10) << 100 << 0;
    }

    void boundingBoxScalesToTheWidth()
    {
        QFETCH(QRectF, rect);
        QFETCH(int, width);
        QFETCH(int, height);
        const Annotation::Pointer annotation = PdfHighlight::create();
        annotation->setRegion({PdfRect(1, rect)});
        JSAnnotation js(annotation);
        QCOMPARE(js.boundingBoxHeightForWidth(width), height);
    }

    void everyChangeIsAnnounced()
    {
        const Annotation::Pointer annotation = PdfHighlight::create();
        // Made with new so that it can be deleted below while the annotation lives on.
        auto *js = new JSAnnotation(annotation);
        QSignalSpy changed(js, &JSAnnotation::annotationChanged);
        annotation->setNote(QStringLiteral("first"));
        annotation->setColor(Qt::red);
        // Setting the region it already has is announced too, which makes the third signal.
        annotation->setRegion(annotation->region());
        QCOMPARE(changed.count(), 3);
        // The object stops observing with its end.
        delete js;
        // No check follows: a callback still registered would reach the deleted object here, so
        // getting past this line is the test.
        annotation->setNote(QStringLiteral("second"));
    }

    void collectionFollowsItsAnnotations()
    {
        QSharedPointer<AnnotationCollection> collection(new AnnotationCollection);
        const Annotation::Pointer first = PdfHighlight::create();
        const Annotation::Pointer second = PdfNote::create();
        // Two annotations are in place before the collection object is made and a third comes
        // later, so both the first filling and the following are covered.
        collection->addAnnotation(first);
        collection->addAnnotation(second);

        JSAnnotationCollection js(QStringLiteral("notes"), collection);
        QCOMPARE(js.property("name").toString(), QStringLiteral("notes"));
        QVERIFY(js.proxyForAnnotation(first));
        QVERIFY(js.proxyForAnnotation(second));
        // The proxies are children of the collection object and are deleted with it at the latest.
        QCOMPARE(js.proxyForAnnotation(first)->parent(), &js);
        QCOMPARE(js.annotations().size(), 2);

        QSignalSpy added(&js, &JSAnnotationCollection::noteAdded);
        QSignalSpy removed(&js, &JSAnnotationCollection::noteRemoved);
        const Annotation::Pointer third = PdfHighlight::create();
        collection->addAnnotation(third);
        QCOMPARE(added.count(), 1);
        // The signal carries the same object that the lookup returns, not a second proxy for the
        // annotation.
        QCOMPARE(added.first().at(0).value<QObject *>(), js.proxyForAnnotation(third));
        QCOMPARE(js.annotations().size(), 3);
        QCOMPARE(js.annotations().last().value<QObject *>(), js.proxyForAnnotation(third));

        // QPointer turns null when the object is deleted, which tells the end of the proxy without
        // touching freed memory.
        QPointer<JSAnnotation> firstObject = js.proxyForAnnotation(first);
        collection->removeAnnotation(first);
        QCOMPARE(removed.count(), 1);
        // The proxy must still be alive when noteRemoved is sent, or receivers would get a
        // dangling pointer. The lookup, however, no longer finds it.
        QCOMPARE(removed.first().at(0).value<QObject *>(), firstObject.data());
        QCOMPARE(js.proxyForAnnotation(first), nullptr);
        QCOMPARE(js.annotations().size(), 2);
        // Retried while events run, so the proxy may also be deleted later from the event loop.
        QTRY_VERIFY(firstObject.isNull());

        // An annotation without an object: nothing happens.
        collection->removeAnnotation(PdfHighlight::create());
        QCOMPARE(removed.count(), 1);
    }
};

CORVANTA_TEST_CLASS(JSAnnotationTest)
#include "tst_JSAnnotation.moc"
