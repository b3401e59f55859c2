#pragma once

#include "remote/OApiRequestIds.h"

// Answers id conversions at once and without a network: each legacy id gets
// a uuid made from its key ("u12" a document, "g7" a group), the same every
// time.
class FakeOApiRequestIds : public OApiRequestIds
{
    Q_OBJECT

public:
    FakeOApiRequestIds();

    bool isRunning() const override;

    // The uuid the fake gives the answer key: the key's string hash as the
    // first field, every other field zero.
    static QString uuidForKey(const QString &key);

public slots:
    void convertIdsToUuids(const OApiIdToUuidList &legacyIds) override;
};
