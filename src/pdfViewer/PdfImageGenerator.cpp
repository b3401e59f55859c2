#include "PdfImageGenerator.h"

PdfImageGenerator::PdfImageGenerator(QObject *parent)
    : QObject(parent)
{
    // Consumers may take the signals through queued connections.
    qRegisterMetaType<PdfRenderRequest>();
    qRegisterMetaType<PdfImageCache::CacheImage>();
}

#include "moc_PdfImageGenerator.cpp"
