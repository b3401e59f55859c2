#pragma once

#include "localData/PdfRect.h"
#include "pdfViewer/PdfImageCache.h"
#include "pdfViewer/PdfRenderRequest.h"
#include "pdfViewer/PdfTextSelector.h"

#include <QFutureWatcher>
#include <QImage>
#include <QList>
#include <QObject>

class PdfBackend;

// An off-screen service over one PDF: the image of page rectangles at a
// pixel width, or the text under them, both answered asynchronously under
// the id the request returned.
class PdfFileRenderer : public QObject
{
    Q_OBJECT

public:
    struct TextExtractionResult
    {
        int requestId = 0;
        PdfTextSelector::Selection selection;
    };

    // Opens the file with a backend of its own.
    explicit PdfFileRenderer(const QString &fileName, QObject *parent = nullptr);
    // Works on an open backend, which it does not own, sharing its generator.
    explicit PdfFileRenderer(PdfBackend *backend, QObject *parent = nullptr);
    // Waits for every text extraction started.
    ~PdfFileRenderer() override;

    void init();
    PdfBackend *backend() const { return m_backend; }

    // The text under the rectangles in order, each rectangle's words as the
    // selected text; several rectangles' parts are joined by line feeds.
    static TextExtractionResult extractPdfText(PdfBackend *backend, const QList<PdfRect> &region,
                                               int requestId);

public slots:
    // The union of the rectangles on the first one's page, width pixels
    // wide; the request id, 0 when nothing can be rendered.
    int render(const QList<PdfRect> &region, int width);
    int renderText(const QList<PdfRect> &region);

signals:
    // A null image when the render failed.
    void renderReady(int requestId, const QImage &result);
    void textReady(int requestId, const PdfTextSelector::Selection &selection);

private slots:
    void imageReady(const PdfRenderRequest &request, const PdfImageCache::CacheImage &image);
    void imageFailed(const PdfRenderRequest &request);
    void textReady();

private:
    void answer(int requestId, const QImage &image);

    PdfBackend *m_backend;
    bool m_ownsBackend;
    bool m_open = true;
    QList<int> m_pendingImageIds;
    int m_lastTextId = 0;
    // Extractions whose answer has not arrived yet.
    QList<QFutureWatcher<TextExtractionResult> *> m_textExtractions;
};
