#pragma once

#include <QMap>

#include <functional>

#include "shared/sqlite/SqliteDatabase.h"

// The chain of schema upgrade steps, by the version each step produces, and
// the walk that runs the steps between two versions. Opens no transaction,
// records no version and catches nothing: the driver does all of that.
class DatabaseUpgrader
{
public:
    using UpgradeStep = std::function<void(SqliteDatabase::Pointer)>;
    using UpgradeSteps = QMap<int, UpgradeStep>;

    // The standard steps.
    DatabaseUpgrader();
    explicit DatabaseUpgrader(const UpgradeSteps &steps);

    static UpgradeSteps standardSteps();

    // Runs each step of a version v with fromVersion < v <= toVersion once,
    // in ascending order; a custom step runs in place of the standard one.
    void upgradeSchema(SqliteDatabase::Pointer database, int fromVersion, int toVersion) const;
    // False, changing nothing, for a version <= 0 or a null step.
    bool addReplaceUpgradeStep(int version, const UpgradeStep &step);
    bool isCustomStep(int version) const { return m_customUpgradeSteps.contains(version); }

private:
    UpgradeSteps m_upgradeSteps;
    UpgradeSteps m_customUpgradeSteps;
};
