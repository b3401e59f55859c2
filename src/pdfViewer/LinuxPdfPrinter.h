#pragma once

#include "pdfViewer/PdfPrinter.h"

class QPrinter;

// The printer of this platform: saves the writer's document to a temporary
// PDF (onto A4 sheets when asked), prints its pages through QPrinter on the
// printer named, fitted to the paper without margins and turned to match it,
// and deletes the temporary file afterwards. Without a printer of that name
// nothing is printed. Given an output file, it prints into that PDF file
// instead of a printer.
class LinuxPdfPrinter : public PdfPrinter
{
public:
    explicit LinuxPdfPrinter(const QString &outputFile = QString());

    bool print(const PrintOptions &options, QString *errorMessage = nullptr) override;
    // The system's printers.
    QStringList printerNames() const override;

    // The resolution pages are printed at, at most.
    static const int kMaxResolution = 300;

private:
    bool printFile(const QString &path, const PrintOptions &options, QString *errorMessage);
    QString m_outputFile;
};
