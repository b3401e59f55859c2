#pragma once

#include "data/DocumentFile.h"
#include "localData/PdfViewState.h"
#include "shared/utils/Option.h"

#include <QVector>

// Where reading positions of attached PDFs are kept.
class PdfViewStateMapper
{
public:
    virtual ~PdfViewStateMapper();

    // Inserts or replaces the state's row; true when the row exists afterwards.
    virtual bool save(const PdfViewState &state) = 0;
    // The newest reading positions in the personal library, newest first.
    virtual QVector<PdfViewState> fetchAllActivities() = 0;
    virtual bool viewStateExists(const DocumentFile::Id &fileId) const = 0;
    virtual Option<PdfViewState> fetch(const DocumentFile::Id &fileId) = 0;

    // Saves every state, also after a failure; true when all were saved.
    bool saveActivities(const QVector<PdfViewState> &states);
};
