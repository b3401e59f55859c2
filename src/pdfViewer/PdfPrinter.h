#pragma once

#include "pdfViewer/PdfWriterFacade.h"

#include <QSharedPointer>
#include <QString>
#include <QStringList>

// Prints the document of a PDF writer: the print dialog fills the options
// and runs print on a worker thread.
class PdfPrinter
{
public:
    // What to print and how; after every setter, when the number of pages
    // is above 0, first page ≤ last page ≤ number of pages.
    class PrintOptions
    {
    public:
        PrintOptions(const QString &printerName,
                     const QExplicitlySharedDataPointer<PdfAugmenter::PdfWriterFacade> &writer);

        void
        setPdfWriter(const QExplicitlySharedDataPointer<PdfAugmenter::PdfWriterFacade> &writer);
        QExplicitlySharedDataPointer<PdfAugmenter::PdfWriterFacade> pdfWriter() const
        {
            return m_writer;
        }
        void setNumberPages(int pages);
        int numberPages() const { return m_numberPages; }
        void setPageRange(int from, int to);
        int pageFrom() const { return m_firstPage; }
        int pageTo() const { return m_lastPage; }
        void setEnabledPrintAllPages();
        bool isPrintAllPagesEnabled() const;
        void setNumCopies(int copies);
        int numCopies() const { return m_copies; }
        void setPrinterName(const QString &name) { m_printerName = name; }
        QString printerName() const { return m_printerName; }
        void setCollationEnabled(bool enabled) { m_collated = enabled; }
        bool isCollatedEnabled() const { return m_collated; }
        void setScaleToFit(bool enabled) { m_scaleToFit = enabled; }
        bool isScaleToFit() const { return m_scaleToFit; }

    private:
        QString m_printerName;
        int m_numberPages = 0;
        int m_copies = 1;
        int m_firstPage = 1;
        int m_lastPage = 1;
        bool m_collated = false;
        bool m_scaleToFit = false;
        QExplicitlySharedDataPointer<PdfAugmenter::PdfWriterFacade> m_writer;
    };

    virtual ~PdfPrinter();

    // The printer of this platform, or the stand-in set below.
    static QSharedPointer<PdfPrinter> create();
    // A printer that create() returns instead, until reset with null.
    static void setOverwritten(const QSharedPointer<PdfPrinter> &substitute);

    // The names of the printers the user can choose from, in the system's order.
    virtual QStringList printerNames() const = 0;

    // Prints and returns when the job has been handed to the printer; false
    // with a message for the user when it could not be.
    virtual bool print(const PrintOptions &options, QString *errorMessage = nullptr) = 0;
};
