#pragma once

#include "localData/OnBoardingMessage.h"

// Restores a chosen backup once the start-up manager has closed the main
// window, and tells which message the sign-in window shows afterwards.
class RestoreBackupExecutor
{
public:
    virtual ~RestoreBackupExecutor();

    // BackupRestoreSuccess or BackupRestoreFail.
    virtual OnBoardingMessage::Message executeRestoreBackup() = 0;
};
