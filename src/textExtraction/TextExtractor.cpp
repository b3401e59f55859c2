/*
 * Stores the borrowed device that extractors read from; replacing it deletes nothing.
 */
#include "TextExtractor.h"

TextExtractor::~TextExtractor() = default;

void TextExtractor::setDevice(QIODevice *device)
{
    m_device = device;
}
