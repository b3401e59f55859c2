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
// Whether translucent windows are blended by a compositor. Wayland always
// composites; on X11 and the offscreen platform this answers false, which
// costs only the drop shadow of the windows that ask.
bool isCompositingAvailable();

} // namespace WindowManagementUtils
