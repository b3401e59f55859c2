#pragma once

#include "localData/MapperBase.h"
#include "localData/PdfViewStateMapper.h"

// Keeps reading positions in the table LastReadStates of the library
// database, one row per document and attached file.
class PdfViewStateMapperImpl : public MapperBase, public PdfViewStateMapper
{
public:
    PdfViewStateMapperImpl(SqliteDatabase::Pointer database, SqlErrorHandler *errorHandler);

    // A state whose hash is not a SHA-1 (states also come from the web
    // service) is refused and logged.
    bool save(const PdfViewState &state) override;
    QVector<PdfViewState> fetchAllActivities() override;
    bool viewStateExists(const DocumentFile::Id &fileId) const override;
    Option<PdfViewState> fetch(const DocumentFile::Id &fileId) override;

    static const int MaxActivities = 20;
};
