#include "FeatureService.h"

#include "remote/OApiRequestApplicationFeatures.h"

namespace {

FeatureService::Pointer &featureServiceOverride()
{
    static FeatureService::Pointer substitute;
    return substitute;
}

} // namespace

FeatureService::Pointer FeatureService::instance()
{
    static const Pointer defaultInstance(new FeatureService);
    if (featureServiceOverride())
        return featureServiceOverride();
    return defaultInstance;
}

void FeatureService::setOverwritten(Pointer substitute)
{
    // The previous substitute is released when the argument goes.
    substitute.swap(featureServiceOverride());
}

FeatureService::FeatureService()
    : m_request(new OApiRequestApplicationFeatures)
{
    qRegisterMetaType<OApiFeaturesList>("OApiFeaturesList");
    qRegisterMetaType<ApiError>("ApiError");
    connect(m_request, &OApiRequestApplicationFeatures::getApplicationFeaturesResult, this,
            &FeatureService::getApplicationFeaturesResult, Qt::QueuedConnection);
    connect(m_request, &OApiRequestApplicationFeatures::getApplicationFeaturesFailed, this,
            &FeatureService::getFeaturesFailed, Qt::QueuedConnection);
    connect(m_request, &OApiRequestApplicationFeatures::getApplicationFeaturesFailed, this,
            &FeatureService::notifyFailureOnSyncComplete, Qt::QueuedConnection);
}

FeatureService::~FeatureService()
{
    m_request->cancel();
    emit syncCancelled();
    delete m_request;
}

void FeatureService::sync()
{
    getFeatures();
}

void FeatureService::getFeatures()
{
    if (m_request->isRunning())
        return;
    m_request->getApplicationFeatures();
}

void FeatureService::cancel()
{
    m_request->cancel();
    emit syncCancelled();
}

void FeatureService::getApplicationFeaturesResult(const OApiFeaturesList &result)
{
    QStringList names;
    names.reserve(result.size());
    for (const OApiFeature &feature : result)
        names.append(feature.name());
    emit getFeaturesResult(names);
    emit syncComplete(true);
}

void FeatureService::notifyFailureOnSyncComplete()
{
    emit syncComplete(false);
}

#include "moc_FeatureService.cpp"
