#pragma once

#include "services/farewell/FarewellNotifier.h"

// The notifier as the export itself holds it: the worker makes it and the
// scheduler and jobs emit through it.
class FarewellNotifierInternal : public FarewellNotifier
{
    Q_OBJECT

public:
    FarewellNotifierInternal() = default;
    ~FarewellNotifierInternal() override;
};
