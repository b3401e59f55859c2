#pragma once

#include "remote/MetadataLookupService.h"

#include "openapi/OApiCanonicalDocument.h"
#include "openapi/OApiMetadataLookupResult.h"
#include "openapi/OApiPlainDocument.h"

class OApiRequestDocument;
class OApiRequestMetadata;

// The metadata lookup over the web API: an identifier is looked up in the
// metadata resource; a catalogue search there gives a catalogue id, whose
// record the catalogue document resource then delivers. Each lookup gets
// request objects of its own.
class MetadataLookupServiceImpl : public MetadataLookupService
{
    Q_OBJECT

public:
    explicit MetadataLookupServiceImpl(QObject *parent = nullptr);
    ~MetadataLookupServiceImpl() override;

    bool isCanceled() const override;
    void cancel() override;

public slots:
    void lookupIdentifier(MetadataLookupService::Field field, const QString &value) override;
    void searchCatalog(const MetadataLookupService::Query &parameters) override;

private slots:
    void catalogSearchResult(const OApiMetadataLookupResult &result);
    void catalogSearchFailed(const ApiError &error);
    void identifierLookupResult(const OApiPlainDocument &record);
    void identifierLookupFailed(const ApiError &error);
    void canceled();
    void canonicalResult(const OApiCanonicalDocument &record);
    void canonicalFailed(const ApiError &error);

private:
    OApiRequestMetadata *startNewRequest();

    OApiRequestMetadata *m_metadataRequest = nullptr;
    OApiRequestDocument *m_documentRequest = nullptr;
};
