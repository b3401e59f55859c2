#include "ui/widgets/Throbber.h"

#include <QColor>
#include <QPainter>
#include <QPen>
#include <QRect>
#include <QTimeLine>

#include "ui/widgets/SavedPainterState.h"

Throbber::Throbber(QObject *parent)
    : QObject(parent)
    , m_timeLine(new QTimeLine(1000, this))
{
    m_timeLine->setEasingCurve(QEasingCurve::Linear);
    m_timeLine->setLoopCount(0);
    m_timeLine->setUpdateInterval(100);
    m_timeLine->setFrameRange(0, m_lineCount);
}

Throbber::~Throbber() = default;

void Throbber::start()
{
    if (m_timeLine->state() != QTimeLine::Running)
        m_timeLine->start();
}

void Throbber::stop()
{
    if (m_timeLine->state() == QTimeLine::Running)
        m_timeLine->stop();
}

void Throbber::setActive(bool active)
{
    if (active)
        start();
    else
        stop();
}

bool Throbber::isActive() const
{
    return m_timeLine->state() == QTimeLine::Running;
}

void Throbber::draw(QPainter *painter, const QRect &rect, const QColor &color) const
{
    SavedPainterState saved(painter);
    painter->setRenderHint(QPainter::Antialiasing);
    painter->translate((rect.left() + rect.right()) / 2, (rect.top() + rect.bottom()) / 2);

    const QSize size = m_fixedSize.width() >= 0 && m_fixedSize.height() >= 0 ? m_fixedSize
                                                                               : rect.size();
    const int extent = qMin(size.width(), size.height());
    const QLineF spoke(0, -4.5, 0, 1 - extent / 2);
    QColor spokeColor = color.isValid() ? color : QColor(Qt::black);
    QPen pen(spokeColor, extent / 8);
    pen.setCapStyle(Qt::RoundCap);

    const int frame = m_timeLine->currentFrame();
    for (int i = 0; i < m_lineCount; ++i) {
        painter->rotate(-360.0 / m_lineCount);
        // The brightest spoke moves one place per frame: alphas 0.9 down to 0.2.
        spokeColor.setAlphaF(qreal((i + frame) % m_lineCount) / m_lineCount * -0.7 + 0.9);
        pen.setColor(spokeColor);
        painter->setPen(pen);
        painter->drawLine(spoke);
    }
}

#include "moc_Throbber.cpp"
