#pragma once

#include "data/Notification.h"

// The notice shown while the library database of the given name loads; the
// loader updates its text and busy state.
class LoadDataStoreNotification : public Notification
{
    Q_OBJECT

public:
    explicit LoadDataStoreNotification(const QString &name);
    ~LoadDataStoreNotification() override;
};
