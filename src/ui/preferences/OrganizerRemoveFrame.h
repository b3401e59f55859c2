#pragma once

#include <QFrame>

class OrganizerDragWidget;

// The unused-fields area of the naming scheme editor: a bubble of the scheme
// dropped here leaves the scheme.
class OrganizerRemoveFrame : public QFrame
{
    Q_OBJECT

public:
    explicit OrganizerRemoveFrame(QWidget *parent = nullptr);

signals:
    void widgetRemoved(OrganizerDragWidget *widget);

protected:
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dropEvent(QDropEvent *event) override;
};
