#include "importExport/MetadataExtractor.h"

MetadataExtractor::MetadataExtractor(QObject *parent)
    : QObject(parent)
{ }

MetadataExtractor::~MetadataExtractor() = default;

int MetadataExtractor::extractionStepCount()
{
    // The fourteen field steps, the identifier phase and the final step.
    return 16;
}

#include "moc_MetadataExtractor.cpp"
