/*
 * Gives the selector its default behaviour: both ends start on one point, clearing keeps the mode,
 * and no lines are listed unless a subclass overrides.
 */
#include "PdfTextSelector.h"

PdfTextSelector::~PdfTextSelector() = default;

QVector<PdfTextSelector::LineBox> PdfTextSelector::extractLineBoxes(int pageNumber) const
{
    Q_UNUSED(pageNumber)
    return {};
}

void PdfTextSelector::start(const PdfPoint &point, SelectionMode mode)
{
    m_startPoint = point;
    m_endPoint = point;
    m_mode = mode;
}

void PdfTextSelector::clear()
{
    m_startPoint = PdfPoint();
    m_endPoint = PdfPoint();
}
