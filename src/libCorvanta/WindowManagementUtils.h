#pragma once

#include <qwindowdefs.h>

class QWidget;

// Window operations across processes.
namespace WindowManagementUtils {

// Brings the window with this native id, of any process, to the front and,
// with activate, gives it the focus; false when the platform cannot reach it.
bool raiseWindow(WId windowId, bool activate);
// Whether the top-level window is shown in full screen; false for null.
bool isWindowFullScreen(const QWidget *window);

} // namespace WindowManagementUtils
