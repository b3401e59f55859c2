#include "ui/startup/RestoreBackupExecutor.h"

RestoreBackupExecutor::~RestoreBackupExecutor() = default;
