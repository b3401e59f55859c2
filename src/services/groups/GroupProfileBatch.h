#pragma once

#include <QHash>
#include <QList>

#include "data/CorvantaWebProfile.h"
#include "openapi/OApiGroup.h"
#include "remote/ApiError.h"
#include "remote/RemoteGroup.h"
#include "services/annotations/ServiceBatch.h"

// Waits for the profiles of the groups' owners from the profile service and
// turns the web API groups into records that carry their owner. A group
// whose owner cannot be had, or that names none, comes without owner.
class GroupProfileBatch : public ServiceBatch
{
    Q_OBJECT

public:
    // The groups by their owner's profile uuid; asks for the owners at once.
    static Pointer create(const QHash<QString, QList<OApiGroup>> &groupsByOwner,
                          QObject *parent = nullptr);

public slots:
    void cancel() override;

signals:
    void batchCompleted(const QList<RemoteGroup> &groups);
    void itemCompleted(const RemoteGroup &group);
    void itemFailed(const ApiError &error);

private slots:
    void gotProfile(const CorvantaWebProfile::Pointer &profile);
    void gotProfileFailed(const QString &profileUuid, const ApiError &error);
    void completeOwnerless();

private:
    GroupProfileBatch(const QHash<QString, QList<OApiGroup>> &groupsByOwner, QObject *parent);

    // Converts the owner's groups, with the profile when there is one, and
    // reports each, followed by the error when one is given.
    void completeGroupsOf(const QString &owner, const CorvantaWebProfile::Pointer &profile,
                          const ApiError *error);
    void evaluateIfDone();

    QHash<QString, QList<OApiGroup>> m_remaining;
    QList<RemoteGroup> m_completed;
};
