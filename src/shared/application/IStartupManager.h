#pragma once

// What dialogs need of the process-wide start-up manager: forgetting the
// sign-in and starting the start-up flow again. The manager registers
// itself with setInstance(); tests register a double.
class IStartupManager
{
public:
    virtual ~IStartupManager();

    // Deletes the stored credentials and queues a restart of the start-up
    // flow; with resetData the data directory is reset on the way.
    virtual void signOutAndRestart(bool resetData) = 0;

    // Null while no manager is registered.
    static IStartupManager *instance();
    static void setInstance(IStartupManager *manager);
};
