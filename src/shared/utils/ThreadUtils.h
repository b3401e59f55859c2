#pragma once

// Whether the caller runs on the application object's thread.
bool isMainAppThread();
