#pragma once

#include "services/farewell/FarewellNotifier.h"

// The notifier as the export itself holds it: the scheduler and jobs emit
// through it on the export thread.
class FarewellNotifierInternal : public FarewellNotifier
{
    Q_OBJECT

public:
    FarewellNotifierInternal() = default;
    ~FarewellNotifierInternal() override;

    // Repeats every signal emitted here on `listened`, on the thread that
    // notifier lives on and in the order emitted here, so that its receivers
    // hear the export on their own thread, however many they are.
    void forwardTo(FarewellNotifier *listened);
};
