#pragma once

#include <QAbstractButton>

class QAction;

// A selection action bar button that shows its action's text.
class ActionBarButton : public QAbstractButton
{
    Q_OBJECT

public:
    ActionBarButton(QAction *action, QWidget *parent);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

public slots:
    void updateState();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QAction *m_action;
};
