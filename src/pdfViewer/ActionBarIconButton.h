#pragma once

#include <QAbstractButton>

class QAction;

// A selection action bar button that shows its action's icon in a 16 x 16
// square, whatever sizes the icon has.
class ActionBarIconButton : public QAbstractButton
{
    Q_OBJECT

public:
    ActionBarIconButton(QAction *action, QWidget *parent);

    QSize sizeHint() const override { return QSize(32, 28); }
    QSize minimumSizeHint() const override { return sizeHint(); }

public slots:
    void updateState();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QAction *m_action;
};
