#pragma once

#include "pdfViewer/PdfImageCache.h"
#include "pdfViewer/PdfRenderRequest.h"

#include <QObject>
#include <QSizeF>

// Produces page images of a backend's document off the GUI thread. Every
// accepted request gets an id and comes back with its image or a failure;
// every consumer of one generator sees every answer and picks its own.
class PdfImageGenerator : public QObject
{
    Q_OBJECT

public:
    explicit PdfImageGenerator(QObject *parent = nullptr);

    // Queues a render; the request's id, or 0 when nothing can be rendered.
    virtual int requestImage(PdfRenderRequest request) = 0;
    // The bytes of an image of a page of this size (points) at this scale;
    // the largest qint64 when that is beyond counting.
    virtual qint64 estimateImageByteCount(const QSizeF &size, double scale) const = 0;

    // 1, 2, 3, ... per generator.
    int nextRequestId() { return m_nextRequestId++; }

signals:
    void imageAvailable(const PdfRenderRequest &request, const PdfImageCache::CacheImage &image);
    void imageRenderFailed(const PdfRenderRequest &request);

private:
    int m_nextRequestId = 1;
};
