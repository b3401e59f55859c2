#pragma once

#include "ui/notifications/NotificationPanel.h"

namespace Ui {
class DocumentDetailsReadOnlyPanel;
}

// The notice above the metadata editor that says why the shown document
// cannot be edited.
class DocumentDetailsReadOnlyPanel : public NotificationPanel
{
    Q_OBJECT

public:
    explicit DocumentDetailsReadOnlyPanel(QWidget *parent = nullptr);
    ~DocumentDetailsReadOnlyPanel() override;

    void setReason(const QString &reason);

private:
    Ui::DocumentDetailsReadOnlyPanel *m_ui;
};
