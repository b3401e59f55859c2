#pragma once

#include "pdfViewer/PdfImageGenerator.h"

#include <QFutureWatcher>
#include <QImage>
#include <QMutex>
#include <QStack>

class PdfnetDocument;

// Renders pages of the PDF layer's document on Qt's global thread pool, one
// at a time, the most recent request first. The backend hands it the open
// document, and null before that document goes away.
class PdfnetPdfImageGenerator : public PdfImageGenerator
{
    Q_OBJECT

public:
    struct RenderResult
    {
        PdfRenderRequest request;
        // Null when nothing was rendered.
        QImage image;
    };

    explicit PdfnetPdfImageGenerator(QObject *parent = nullptr);
    // Waits for the render in flight; pending requests go without a signal.
    ~PdfnetPdfImageGenerator() override;

    int requestImage(PdfRenderRequest request) override;
    qint64 estimateImageByteCount(const QSizeF &size, double scale) const override;

    // Not owned. Taken under the generator's mutex, so it waits for a render
    // in flight to finish with the document it started on.
    void setPdfDocument(PdfnetDocument *document);
    PdfnetDocument *pdfDocument() const;

private slots:
    void renderCompleted();

private:
    RenderResult renderImage(const PdfRenderRequest &request);
    void dispatchRequest();

    mutable QMutex m_mutex;
    PdfnetDocument *m_document = nullptr;
    QFutureWatcher<RenderResult> m_watcher;
    QStack<PdfRenderRequest> m_pending;
    // From a dispatch until its result has been handed on: the watcher stops
    // running as soon as the render ends, before its result is taken, and a
    // new render started then would drop that result.
    bool m_rendering = false;
};
