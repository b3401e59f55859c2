/*
 * Asks a PdfFileRenderer for images and text of regions in a generated PDF and checks the answers,
 * which arrive later as signals. A request returns an id and the matching renderReady or textReady
 * signal carries the same id, so the tests record signals with QSignalSpy and wait for them in the
 * event loop. A render that can't be started returns 0 and gets no signal. Some tests open the
 * file by its path, others let renderers share one backend. initTestCase must have written the
 * file before the other tests run.
 */
#include "common/TestRegistry.h"
#include "pdfViewer/PdfFileRenderer.h"
#include "pdfnet/PdfnetPdfBackend.h"
#include "pdfnet/TextPdf.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Three pages of two lines each, the lines far enough apart to be
// paragraphs of their own.
QString writeFixture(const QTemporaryDir &dir, TextPdf *pdf)
{
    for (int page = 1; page <= 3; ++page) {
        pdf->addLine(page, 72, 100, QStringLiteral("page %1 upper line").arg(page));
        pdf->addLine(page, 72, 200, QStringLiteral("page %1 lower line").arg(page));
    }
    const QString path = dir.filePath(QStringLiteral("file.pdf"));
    // An empty path reports the failure, and initTestCase checks for it.
    if (!pdf->write(path, 3))
        return QString();
    return path;
}

// Finds an answer by its id, so a test need not assume the order in which answers arrive. Without
// a match the list is empty, and value(1) on it then gives an invalid QVariant instead of reading
// past the end.
QList<QVariant> answerFor(const QSignalSpy &spy, int id)
{
    for (const QList<QVariant> &arguments : spy) {
        if (arguments.at(0).toInt() == id)
            return arguments;
    }
    return {};
}

} // namespace

class PdfFileRendererTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // The type must be known to Qt's meta-type system before a signal spy can record it or a
        // queued connection can carry it.
        qRegisterMetaType<PdfTextSelector::Selection>();
        m_path = writeFixture(m_dir, &m_pdf);
        QVERIFY(!m_path.isEmpty());
    }

    void rendersTheRegionAtTheWidth_data()
    {
        QTest::addColumn<QList<PdfRect>>("region");
        QTest::addColumn<int>("width");
        QTest::addColumn<QSize>("size");
        // 300 pixels over 150 points is a scale of 2, so the 50 points of height become 100
        // pixels.
        QTest::newRow("width 300 over 150 points")
                << QList<PdfRect> {PdfRect(1, QRectF(100, 500, 150, 50))} << 300 << QSize(300, 100);
        QTest::newRow("width 0 at scale 1")
                << QList<PdfRect> {PdfRect(1, QRectF(100, 500, 150, 50))} << 0 << QSize(150, 50);
        // The first rectangle decides the page, 2, and the one on page 3 is ignored. The other has
        // a negative height and covers y from 540 to 560, so the union spans x 100 to 250 and y
        // 500 to 560: 150 x 60 at scale 1.
        QTest::newRow("union of the first page's rectangles") << QList<PdfRect> {
                PdfRect(2, QRectF(100, 500, 50, 50)), PdfRect(3, QRectF(0, 0, 600, 700)),
                PdfRect(2, QRectF(200, 560, 50, -20))} << 150 << QSize(150, 60);
    }

    void rendersTheRegionAtTheWidth()
    {
        QFETCH(QList<PdfRect>, region);
        QFETCH(int, width);
        QFETCH(QSize, size);
        PdfFileRenderer renderer(m_path);
        QSignalSpy ready(&renderer, &PdfFileRenderer::renderReady);
        const int id = renderer.render(region, width);
        QVERIFY(id > 0);
        QTRY_COMPARE(ready.size(), 1);
        QCOMPARE(ready.first().at(0).toInt(), id);
        QCOMPARE(ready.first().at(1).value<QImage>().size(), size);
    }

    // Covers an empty region, a page beyond the three in the file and a file that doesn't exist.
    // Text requests behave differently from renders: for the missing file one still gets an id, 1,
    // and is answered with a selection whose start is -1.
    void refusesWhatCannotBeRendered()
    {
        PdfFileRenderer renderer(m_path);
        QSignalSpy ready(&renderer, &PdfFileRenderer::renderReady);
        QCOMPARE(renderer.render({}, 100), 0);
        QCOMPARE(renderer.render({PdfRect(9, QRectF(0, 0, 10, 10))}, 100), 0);

        PdfFileRenderer missing(m_dir.filePath(QStringLiteral("missing.pdf")));
        QSignalSpy textReady(
                &missing,
                qOverload<int, const PdfTextSelector::Selection &>(&PdfFileRenderer::textReady));
        QCOMPARE(missing.render({PdfRect(1, QRectF(0, 0, 10, 10))}, 100), 0);
        QCOMPARE(missing.renderText({PdfRect(1, QRectF(0, 0, 600, 700))}), 1);
        QTRY_COMPARE(textReady.size(), 1);
        QCOMPARE(textReady.first().at(1).value<PdfTextSelector::Selection>().selectionStart, -1);
        // Gives a stray answer time to arrive; checking at once would pass even if a refused
        // render still sent one.
        QTest::qWait(20);
        QCOMPARE(ready.size(), 0);
    }

    void equalRequestsShareOneAnswer()
    {
        // Declared before the renderers, so it is destroyed after them.
        PdfnetPdfBackend backend;
        QVERIFY(backend.openFile(m_path, nullptr));
        PdfFileRenderer renderer(&backend);
        PdfFileRenderer other(&backend);
        QSignalSpy ready(&renderer, &PdfFileRenderer::renderReady);
        QSignalSpy otherReady(&other, &PdfFileRenderer::renderReady);
        const QList<PdfRect> region {PdfRect(1, QRectF(72, 600, 200, 100))};
        const int id = renderer.render(region, 100);
        // The same region and width while the first request is pending returns the same id, and
        // one signal answers both calls. The other renderer's request gets a different id, though
        // they share the backend, and each spy sees the answer to its own renderer.
        QCOMPARE(renderer.render(region, 100), id);
        const int otherId = other.render({PdfRect(2, QRectF(72, 600, 200, 100))}, 100);
        QVERIFY(otherId != id);
        QTRY_COMPARE(ready.size(), 1);
        QTRY_COMPARE(otherReady.size(), 1);
        QTest::qWait(20);
        QCOMPARE(ready.size(), 1);
        QCOMPARE(ready.first().at(0).toInt(), id);
        QCOMPARE(otherReady.first().at(0).toInt(), otherId);
    }

    void failedRenderIsAnsweredWithANullImage()
    {
        PdfFileRenderer renderer(m_path);
        QSignalSpy ready(&renderer, &PdfFileRenderer::renderReady);
        // Far too many pixels for one image: brought down to the pixel cap,
        // less than a pixel of width is left.
        const int id = renderer.render({PdfRect(1, QRectF(0, 0, 1e-9, 700))}, 100);
        QVERIFY(id > 0);
        QTRY_COMPARE(ready.size(), 1);
        QCOMPARE(ready.first().at(0).toInt(), id);
        QVERIFY(ready.first().at(1).value<QImage>().isNull());
    }

    void textOfEveryRectangleInOrder()
    {
        PdfFileRenderer renderer(m_path);
        QSignalSpy ready(
                &renderer,
                qOverload<int, const PdfTextSelector::Selection &>(&PdfFileRenderer::textReady));
        // A band from 2 points above to 2 points below the line's y, wide enough for the text. The
        // other line of the page lies 100 points away and can't be caught by it.
        const auto lineRect = [this](int line) {
            const double y = m_pdf.lineY(line);
            return PdfRect(quint16(m_pdf.line(line).page), QPointF(60, y + 2), QPointF(300, y - 2));
        };
        const int lower = renderer.renderText({lineRect(1)});
        const int both = renderer.renderText({lineRect(3), lineRect(0)});
        const int none = renderer.renderText({PdfRect(1, QPointF(400, 100), QPointF(500, 50))});
        // Text requests are numbered from 1 within the renderer, including the one whose rectangle
        // holds no text.
        QCOMPARE((QList<int> {lower, both, none}), (QList<int> {1, 2, 3}));
        QTRY_COMPARE(ready.size(), 3);

        const auto selection = [&](int id) {
            return answerFor(ready, id).value(1).value<PdfTextSelector::Selection>();
        };
        QCOMPARE(selection(lower).selectedText(), QStringLiteral("page 1 lower line"));
        QCOMPARE(selection(both).selectedText(),
                 QStringLiteral("page 2 lower line\npage 1 upper line"));
        QCOMPARE(selection(both).regions.size(), 2);
        QCOMPARE(selection(both).regions.first().pageNumber(), quint16(2));
        QCOMPARE(selection(none).selectionStart, -1);
    }

    // Renders and text extractions on one document at once, many times.
    void rendersAndTextTogether()
    {
        PdfnetPdfBackend backend;
        QVERIFY(backend.openFile(m_path, nullptr));
        PdfFileRenderer renderer(&backend);
        QSignalSpy images(&renderer, &PdfFileRenderer::renderReady);
        QSignalSpy texts(
                &renderer,
                qOverload<int, const PdfTextSelector::Selection &>(&PdfFileRenderer::textReady));
        QSet<int> imageIds;
        const int rounds = 20;
        for (int i = 0; i < rounds; ++i) {
            const quint16 page = quint16(1 + i % 3);
            // The width grows by one each round, so no two renders are equal and none can share an
            // answer with another. Pages go 1, 2, 3, 1 and so on, while the text of the same page
            // is requested alongside.
            imageIds << renderer.render({PdfRect(page, QRectF(0, 0, 612, 792))}, 100 + i);
            renderer.renderText({PdfRect(page, QPointF(0, 792), QPointF(612, 0))});
        }
        // An id of 0 would mean a refused render, for which the wait below would never see a
        // signal.
        QVERIFY(!imageIds.contains(0));
        QTRY_COMPARE_WITH_TIMEOUT(texts.size(), rounds, 30000);
        QTRY_COMPARE_WITH_TIMEOUT(images.size(), imageIds.size(), 30000);
        for (const QList<QVariant> &answer : qAsConst(texts)) {
            const auto selection = answer.at(1).value<PdfTextSelector::Selection>();
            QVERIFY(selection.selectedText().contains(QStringLiteral("upper line")));
        }
        for (const QList<QVariant> &answer : qAsConst(images))
            QVERIFY(!answer.at(1).value<QImage>().isNull());
    }

private:
    QTemporaryDir m_dir;
    // Kept after writing because the tests ask it for the page and height of a line by its number.
    TextPdf m_pdf;
    QString m_path;
};

CORVANTA_TEST_CLASS(PdfFileRendererTest)
#include "tst_PdfFileRenderer.moc"
