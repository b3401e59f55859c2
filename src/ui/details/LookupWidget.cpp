/*
 * Shows one of four states through setState(), which hides the labels and the button first and
 * then shows what the new state needs. The labels and the button sit in a row in the layout, while
 * the spinner is drawn by paintEvent() over the whole widget and repainted with each frame of the
 * throbber's time line. A result starts the single-shot timer, whose timeout goes through
 * setState() again, so m_state changes only there.
 */
#include "ui/details/LookupWidget.h"

#include <QAbstractButton>
#include <QBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QPainter>
#include <QTimeLine>
#include <QTimer>

#include "ui/details/DetailsIcons.h"
#include "ui/widgets/Throbber.h"

LookupWidget::LookupWidget(QWidget *parent)
    : QWidget(parent)
    , m_timer(new QTimer(this))
    , m_throbber(new Throbber(this))
    , m_textLabel(new QLabel(this))
    , m_iconLabel(new QLabel(this))
    , m_layout(new QBoxLayout(QBoxLayout::LeftToRight, this))
{
    DetailsIcons::ensureRegistered();
    m_timer->setSingleShot(true);
    connect(m_timer, &QTimer::timeout, this, &LookupWidget::timerTimeout);
    connect(m_throbber->timeLine(), &QTimeLine::frameChanged, this, [this] { update(); });
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->addWidget(m_iconLabel);
    m_layout->addWidget(m_textLabel);
    // Runs before a button can be set, which is why setState() checks m_lookupButton for null.
    setState(Idle);
}

LookupWidget::~LookupWidget() = default;

void LookupWidget::setLookupButton(QAbstractButton *button)
{
    m_lookupButton = button;
    m_layout->addWidget(button);
    connect(button, &QAbstractButton::clicked, this, &LookupWidget::clicked);
    // The button may arrive during a lookup or a result; it then stays hidden until the return to
    // Idle.
    button->setVisible(m_state == Idle);
}

void LookupWidget::setState(LookupWidget::State state)
{
    m_state = state;
    m_textLabel->hide();
    m_iconLabel->hide();
    if (m_lookupButton)
        m_lookupButton->hide();
    setToolTip(QString());

    switch (state) {
    case Idle:
        // A result shown a moment ago must not send a later lookup back to idle.
        m_timer->stop();
        m_throbber->stop();
        if (m_lookupButton)
            m_lookupButton->show();
        break;
    case Retrieving:
        // Otherwise a lookup started 2 seconds after a result would drop to Idle 1 second later.
        m_timer->stop();
        setToolTip(tr("Retrieving"));
        m_throbber->start();
        break;
    case Succeeded:
    case Failed: {
        m_throbber->stop();
        const bool succeeded = state == Succeeded;
        const QIcon icon(succeeded ? QStringLiteral(":/icons/16x16/actions/tick_circle_frame.png")
                                   : QStringLiteral(":/icons/16x16/actions/folder-offline.png"));
        m_iconLabel->setPixmap(icon.pixmap(16, 16));
        m_iconLabel->show();
        m_textLabel->setText(succeeded ? tr("Lookup Succeeded") : tr("Lookup Failed"));
        m_textLabel->setVisible(m_showTextLabel);
        // Starting a running timer restarts it, so a second result gets its full 3000 ms.
        m_timer->start(3000);
        break;
    }
    }
    // The spinner's minimum size differs from the labels'.
    updateGeometry();
    update();
}

void LookupWidget::timerTimeout()
{
    setState(Idle);
}

QSize LookupWidget::minimumSizeHint() const
{
    // The labels and the button are hidden now and give the layout no size, so the spinner's room
    // is asked for here.
    if (m_state == Retrieving)
        return QSize(16, 16);
    return QWidget::minimumSizeHint();
}

void LookupWidget::paintEvent(QPaintEvent *event)
{
    QWidget::paintEvent(event);
    if (m_state != Retrieving)
        return;
    QPainter painter(this);
    m_throbber->draw(&painter, rect(), palette().color(QPalette::Current, QPalette::Text));
}

#include "moc_LookupWidget.cpp"
