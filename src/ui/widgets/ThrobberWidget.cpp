#include "ui/widgets/ThrobberWidget.h"

#include <QPainter>

#include "ui/widgets/Throbber.h"

ThrobberWidget::ThrobberWidget(QWidget *parent)
    : QWidget(parent)
    , m_throbber(new Throbber(this))
{
    connect(m_throbber->timeLine(), &QTimeLine::valueChanged, this, [this] { update(); });
    connect(m_throbber->timeLine(), &QTimeLine::stateChanged, this,
            &ThrobberWidget::throbberStateChanged);
}

ThrobberWidget::~ThrobberWidget() = default;

QSize ThrobberWidget::sizeHint() const
{
    return QSize(16, 16);
}

void ThrobberWidget::setFixedSizedContent(bool fixedSizedContent)
{
    m_throbber->setFixedSize(fixedSizedContent ? QSize(-1, -1) : sizeHint());
}

void ThrobberWidget::paintEvent(QPaintEvent *)
{
    if (!m_throbber->isActive())
        return;
    QPainter painter(this);
    m_throbber->draw(&painter, rect(), QColor());
}

void ThrobberWidget::throbberStateChanged(QTimeLine::State state)
{
    // Wipes the last frame once the spinner stops.
    if (state == QTimeLine::NotRunning)
        update();
}

#include "moc_ThrobberWidget.cpp"
