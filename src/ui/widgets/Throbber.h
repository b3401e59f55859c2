#pragma once

#include <QObject>
#include <QSize>

class QColor;
class QPainter;
class QRect;
class QTimeLine;

// The busy spinner: a ring of ten spokes whose brightness runs round once a
// second. It paints into any painter, so delegates, views and widgets all
// draw the same spinner; owners repaint on the time line's valueChanged().
class Throbber : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool active READ isActive WRITE setActive)

public:
    explicit Throbber(QObject *parent = nullptr);
    ~Throbber() override;

    void start();
    void stop();
    void setActive(bool active);
    bool isActive() const;

    // An invalid size (the default) draws into the whole rectangle given.
    void setFixedSize(const QSize &size) { m_fixedSize = size; }
    QSize fixedSize() const { return m_fixedSize; }
    QTimeLine *timeLine() const { return m_timeLine; }

    // An invalid colour paints black.
    void draw(QPainter *painter, const QRect &rect, const QColor &color) const;

private:
    QTimeLine *m_timeLine;
    int m_lineCount = 10;
    QSize m_fixedSize = QSize(-1, -1);
};
