/*
 * Ties the abstract PDF interface to its Pdfnet implementation in one factory.
 */
#include "PdfBackend.h"

#include "pdfnet/PdfnetPdfBackend.h"

PdfBackend::PdfBackend(QObject *parent)
    : QObject(parent)
{ }

PdfBackend *PdfBackend::createBackend()
{
    return new PdfnetPdfBackend;
}

#include "moc_PdfBackend.cpp"
