/*
 * Compares links by area and target, after a validity check that makes even two
 * default-constructed links unequal.
 */
#include "PdfLink.h"

PdfLink::PdfLink(const PdfRect &source, const PdfLinkTarget &target)
    : m_source(source)
    , m_target(target)
{ }

bool PdfLink::operator==(const PdfLink &other) const
{
    if (!isValid() || !other.isValid())
        return false;
    return m_source == other.m_source && m_target == other.m_target;
}
