#pragma once

#include "pdfViewer/PdfBackend.h"

#include <memory>

class PdfnetDocument;
class PdfnetPdfImageGenerator;

// The backend over the PDF layer. It holds one document at a time and
// shares it with its image generator.
class PdfnetPdfBackend : public PdfBackend
{
    Q_OBJECT

public:
    explicit PdfnetPdfBackend(QObject *parent = nullptr);
    ~PdfnetPdfBackend() override;

    bool openFile(const QString &path, PdfPasswordProvider *provider) override;
    void close() override;
    // Also true after a failed open: an empty or still locked document is
    // held then. Callers judge an open by openFile's result.
    bool isOpen() const override;
    bool isChangeEnabled() const override;
    int pageCount() const override;
    PdfImageGenerator *imageGenerator() override;
    DocumentBookmarkNode::Pointer extractTableOfContents() const override;
    QList<PdfLink> linksOnPage(int pageNumber) const override;
    QVector<PdfBackend::PageInfo> calculatePageSizes() const override;
    PdfTextSelector *createTextSelector() override;

    PdfnetDocument *currentDocument() const { return m_document.get(); }

private:
    std::unique_ptr<PdfnetDocument> m_document;
    PdfnetPdfImageGenerator *m_imageGenerator;
};
