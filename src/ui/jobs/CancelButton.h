#pragma once

#include <QAbstractButton>

// The job tracker's small cancel button. After a click its icon is drawn
// disabled until the tracker gets new jobs.
class CancelButton : public QAbstractButton
{
    Q_OBJECT

public:
    explicit CancelButton(QWidget *parent = nullptr);

    QSize sizeHint() const override;

    bool isClicked() const { return m_clicked; }
    void setClicked(bool clicked) { m_clicked = clicked; }

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    bool m_clicked = false;
};
