/*
 * Passes the states to save() one by one and remembers any failure; an empty list counts as saved.
 */
#include "PdfViewStateMapper.h"

PdfViewStateMapper::~PdfViewStateMapper() = default;

bool PdfViewStateMapper::saveActivities(const QVector<PdfViewState> &states)
{
    bool allSaved = true;
    for (const PdfViewState &state : states) {
        if (!save(state))
            allSaved = false;
    }
    return allSaved;
}
