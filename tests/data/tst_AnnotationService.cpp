#include "common/TestRegistry.h"

#include "common/LogCapture.h"
#include "data/AnnotationService.h"
#include "localData/PdfNote.h"

#include <QSignalSpy>
#include <QtTest>

namespace {

Annotation::Pointer annotationServiceNote(const QString &uuid, const QString &fileHash)
{
    return Annotation::Pointer(PdfNote::create(PdfPoint(1, QPointF(1, 2)), fileHash, QString(),
                                               QDateTime(), QDateTime(), uuid, QString(), QColor(),
                                               Annotation::Linked)
                                       .data());
}

Document::Pointer annotationServiceDocument(ObjectId id)
{
    Document::Pointer document = Document::create();
    document->setId(id);
    return document;
}

} // namespace

class AnnotationServiceTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { Document::initClass(); }

    void addsAndLooksUp()
    {
        AnnotationService service;
        QSignalSpy added(&service, &AnnotationService::annotationAdded);
        const Document::Pointer first = annotationServiceDocument(4);
        const Document::Pointer second = annotationServiceDocument(5);
        const Annotation::Pointer a
                = annotationServiceNote(QStringLiteral("a"), QStringLiteral("h1"));
        const Annotation::Pointer b
                = annotationServiceNote(QStringLiteral("b"), QStringLiteral("h1"));
        const Annotation::Pointer c
                = annotationServiceNote(QStringLiteral("c"), QStringLiteral("h2"));
        service.addAnnotation(first, a);
        service.addAnnotation(second, b);
        service.addAnnotation(second, c);
        QCOMPARE(added.count(), 3);
        QCOMPARE(added.first().at(1).value<Document::Pointer>(), first);

        QCOMPARE(service.annotationsForDocument(second), QSet<Annotation::Pointer>({b, c}));
        QCOMPARE(service.annotationsForFile(QStringLiteral("h1")),
                 QSet<Annotation::Pointer>({a, b}));
        QVERIFY(service.annotationsForDocument(annotationServiceDocument(0)).isEmpty());
        QCOMPARE(service.document(c), second);
        QCOMPARE(service.documentId(a), 4);
        QVERIFY(!service.document(
                annotationServiceNote(QStringLiteral("x"), QStringLiteral("h1"))));

        // A deleted annotation leaves the store at once, announced once.
        QSignalSpy removed(
                &service,
                QOverload<Annotation::Pointer>::of(&AnnotationService::annotationRemoved));
        a->unlink();
        QCOMPARE(removed.count(), 1);
        QVERIFY(!service.fetch(QStringLiteral("a")));
        QCOMPARE(service.annotationsForFile(QStringLiteral("h1")), QSet<Annotation::Pointer>({b}));
    }

    void refusesBadAdditions()
    {
        AnnotationService service;
        QSignalSpy added(&service, &AnnotationService::annotationAdded);
        const Document::Pointer saved = annotationServiceDocument(1);
        service.addAnnotation(saved,
                              annotationServiceNote(QStringLiteral("a"), QStringLiteral("h")));

        QTest::ignoreMessage(QtWarningMsg,
                             "Tried to add an annotation which is already in the store");
        service.addAnnotation(annotationServiceDocument(2),
                              annotationServiceNote(QStringLiteral("a"), QStringLiteral("h")));
        QTest::ignoreMessage(QtWarningMsg, "Tried to add an annotation without a fileHash");
        service.addAnnotation(saved, annotationServiceNote(QStringLiteral("b"), QString()));
        LogCapture log;
        service.addAnnotation(annotationServiceDocument(0),
                              annotationServiceNote(QStringLiteral("c"), QStringLiteral("h")));
        QVERIFY(log.text().contains(QStringLiteral("ASSERT: (document->isSaved())")));

        QCOMPARE(added.count(), 1);
        QCOMPARE(service.documentId(service.fetch(QStringLiteral("a"))), 1);
        QVERIFY(!service.fetch(QStringLiteral("b")));
        QVERIFY(!service.fetch(QStringLiteral("c")));
    }
};

CORVANTA_TEST_CLASS(AnnotationServiceTest)
#include "tst_AnnotationService.moc"
