#pragma once

#include <QWidget>

// A plain panel with the yellow notification background and dark text, the
// base of the details pane's read-only, review and duplicate panels.
class NotificationPanel : public QWidget
{
    Q_OBJECT

public:
    explicit NotificationPanel(QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;
};
