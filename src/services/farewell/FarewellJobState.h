#pragma once

// Where an export job is in its life; see AbstractFarewellJob.
enum class FarewellJobState : int {
    Ready = 0, // may be run; in the ready queue
    Waiting = 1, // waits for a job that is not Done; in the waiting queue
    Running = 2, // being run; stays so when its run returned false
    Done = 3, // its run returned true
    Failed = 4, // its run ended with an exception
};
