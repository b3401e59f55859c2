#include "ui/NotificationView.h"

NotificationView::~NotificationView() = default;
