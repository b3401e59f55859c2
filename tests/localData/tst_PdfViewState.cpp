/*
 * Tests the state of a PDF view: position, zoom, rotation, file, id, timestamp and status. Two
 * kinds of equality are kept apart. equalSpatially() allows the position a small tolerance and
 * ignores id and status, while operator== takes id, timestamp and status into account as well.
 * Zoom mode, zoom factor and rotation are optional, and an unset option is not the same as a zero.
 */
#include "common/TestRegistry.h"

#include "localData/PdfViewState.h"

#include <QtTest>

namespace {

// The constructor with arguments leaves the timestamp null, so two states made here with the same
// arguments do not differ by the moment of their creation.
PdfViewState stateAt(double x, double y, quint16 page = 1, int documentId = 1,
                     const QString &hash
                     = QStringLiteral("a94a8fe5ccb19ba61c4c0873d391e987982fbbd3"))
{
    PdfViewState state(QPointF(x, y), page, PdfViewState::FitWidth, 1.0f, 0);
    state.setFileId(DocumentFile::Id(documentId, hash));
    return state;
}

} // namespace

class PdfViewStateTest : public QObject
{
    Q_OBJECT

private slots:
    void defaults()
    {
        // Taken before the object is made, so the default constructor's own time can be equal or
        // later, never earlier.
        const QDateTime before = QDateTime::currentDateTimeUtc();
        const PdfViewState state;
        QCOMPARE(state.position().pageNumber(), quint16(1));
        QCOMPARE(state.position().point(), QPointF(0, 0));
        QCOMPARE(state.zoomMode().value(), PdfViewState::FitWidth);
        QCOMPARE(state.zoomFactor().value(), 1.0f);
        QCOMPARE(state.rotation().value(), 0);
        QVERIFY(state.id().isNull());
        QVERIFY(state.timestamp() >= before);
        QCOMPARE(state.status(), QStringLiteral("ObjectCreated"));
        QCOMPARE(state.fileId(), DocumentFile::Id());

        // Unlike the default constructor, this one neither fills in missing options nor sets a
        // timestamp.
        const PdfViewState given(QPointF(3, 4), 7, Option<PdfViewState::ZoomMode>(), 2.5f,
                                 Option<int>());
        QCOMPARE(given.position().pageNumber(), quint16(7));
        QVERIFY(!given.zoomMode().hasValue());
        QVERIFY(!given.rotation().hasValue());
        QCOMPARE(given.zoomFactor().value(), 2.5f);
        QVERIFY(given.timestamp().isNull());
        QCOMPARE(given.status(), QStringLiteral("ObjectCreated"));
    }

    void equalSpatially_data()
    {
        QTest::addColumn<PdfViewState>("a");
        QTest::addColumn<PdfViewState>("b");
        QTest::addColumn<bool>("equal");

        const Option<PdfViewState::ZoomMode> noMode;
        const Option<float> noFactor;
        const Option<int> noRotation;
        // One percent of 100 is 1, so a distance of 0.9 passes and the 1.5 of the next row does
        // not.
        QTest::newRow("y within one percent") << stateAt(10, 100) << stateAt(10, 100.9) << true;
        QTest::newRow("y beyond one percent") << stateAt(10, 100) << stateAt(10, 101.5) << false;
        // One percent of zero is zero, so the tolerance leaves no room here, even for 0.001.
        QTest::newRow("x zero only equals zero") << stateAt(0, 100) << stateAt(0.001, 100) << false;
        QTest::newRow("x both zero") << stateAt(0, 0) << stateAt(0, 0) << true;
        QTest::newRow("other page") << stateAt(10, 100, 1) << stateAt(10, 100, 2) << false;
        QTest::newRow("other document")
                << stateAt(10, 100, 1, 1) << stateAt(10, 100, 1, 2) << false;
        QTest::newRow("other file")
                << stateAt(10, 100)
                << stateAt(10, 100, 1, 1,
                           QStringLiteral("0beec7b5ea3f0fdbc95d0dd47f3c5bc275da8a33"))
                << false;
        QTest::newRow("both without options")
                << PdfViewState({1, 1}, 1, noMode, noFactor, noRotation)
                << PdfViewState({1, 1}, 1, noMode, noFactor, noRotation) << true;
        // A rotation of 0 against no rotation at all: reading an unset option as 0 would wrongly
        // make these equal.
        QTest::newRow("rotation set on one side")
                << PdfViewState({1, 1}, 1, noMode, noFactor, 0)
                << PdfViewState({1, 1}, 1, noMode, noFactor, noRotation) << false;
        QTest::newRow("other rotation")
                << PdfViewState({1, 1}, 1, PdfViewState::FitPage, 1.0f, 90)
                << PdfViewState({1, 1}, 1, PdfViewState::FitPage, 1.0f, 0) << false;
        QTest::newRow("other zoom factor")
                << PdfViewState({1, 1}, 1, PdfViewState::CustomZoom, 1.5f, 0)
                << PdfViewState({1, 1}, 1, PdfViewState::CustomZoom, 1.25f, 0) << false;
        QTest::newRow("other zoom mode")
                << PdfViewState({1, 1}, 1, PdfViewState::FitPage, 1.0f, 0)
                << PdfViewState({1, 1}, 1, PdfViewState::FitWidth, 1.0f, 0) << false;
    }

    void equalSpatially()
    {
        QFETCH(PdfViewState, a);
        QFETCH(PdfViewState, b);
        QFETCH(bool, equal);
        QCOMPARE(a.equalSpatially(b), equal);
        // Checked both ways round, since a tolerance measured against just one side could give
        // different answers.
        QCOMPARE(b.equalSpatially(a), equal);
    }

    void equalityAlsoComparesIdTimeAndStatus()
    {
        PdfViewState a = stateAt(10, 100);
        PdfViewState b = a;
        QVERIFY(a == b);

        b.setStatus(QStringLiteral("ObjectModified"));
        QVERIFY(a != b);
        QVERIFY(a.equalSpatially(b));

        // Starting again from a copy keeps the changes apart, so each inequality below has a
        // single cause.
        b = a;
        // The timestamp of a is null, so any real time makes the two differ.
        b.setTimestamp(QDateTime::fromMSecsSinceEpoch(1000, Qt::UTC));
        QVERIFY(a != b);

        b = a;
        b.setId(Corvanta::Uuid::createUuid());
        QVERIFY(a != b);
        QVERIFY(a.equalSpatially(b));
    }
};

CORVANTA_TEST_CLASS(PdfViewStateTest)
#include "tst_PdfViewState.moc"
