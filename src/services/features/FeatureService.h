#pragma once

#include <QExplicitlySharedDataPointer>
#include <QStringList>

#include "data/sync/SyncService.h"
#include "openapi/OApiFeaturesList.h"
#include "remote/ApiError.h"

class OApiRequestApplicationFeatures;

// Asks the web API which application features are enabled for the account
// and hands their names on; keeps nothing. Reached through instance(); a
// test double can stand in with setOverwritten().
class FeatureService : public SyncService
{
    Q_OBJECT

public:
    using Pointer = QExplicitlySharedDataPointer<FeatureService>;

    // The substitute when one is installed, else the default service.
    static Pointer instance();
    // Installs the substitute that instance() returns; null removes it.
    static void setOverwritten(Pointer substitute);

    FeatureService();
    ~FeatureService() override;

signals:
    void getFeaturesResult(const QStringList &result);
    void getFeaturesFailed(const ApiError &error);

public slots:
    // Starts a request unless one is running: that one will answer.
    void sync() override;
    void cancel() override;
    void getApplicationFeaturesResult(const OApiFeaturesList &result);
    void notifyFailureOnSyncComplete();

private slots:
    void getFeatures();

private:
    OApiRequestApplicationFeatures *m_request;
};
