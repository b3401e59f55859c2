#pragma once

#include "data/Notification.h"

// The notice of the related-documents view: progress, then what the results
// are based on; its close button leaves the view.
class RecommenderNotification : public Notification
{
    Q_OBJECT

public:
    explicit RecommenderNotification(const QString &text);
};
