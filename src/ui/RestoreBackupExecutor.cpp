#include "RestoreBackupExecutor.h"

RestoreBackupExecutor::~RestoreBackupExecutor() = default;
