/*
 * Lays out and paints the footer: a divider holds the left widget and a message container, which
 * in turn holds the message label and the widgets added after the handle. setMode() decides which
 * of these show. In MessageMode the panes are hidden and paintEvent draws the label's text itself,
 * so a new or cleared message needs update(). setupLayout() strips QStatusBar's own spacing after
 * widgets are added and on layout requests. Drags of the divider go out as splitterMoved, while
 * moveSplitter() sets it from outside.
 */
#include "ui/chrome/StatusBar.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QVBoxLayout>

#include "shared/system/Platform.h"
#include "ui/chrome/FooterDivider.h"
#include "ui/chrome/StatusBarStyle.h"

static bool statusBarMacStyled()
{
    return Platform::stylingOperatingSystem() == Platform::Mac;
}

StatusBar::StatusBar(QWidget *parent)
    : QStatusBar(parent)
{
    m_divider = new FooterDivider(this);
    addWidget(m_divider, 0);

    auto *messageContainer = new QWidget(m_divider);
    m_messageLayout = new QHBoxLayout(messageContainer);
    m_messageLayout->setContentsMargins(0, 0, 0, 0);
    m_messageLayout->setSpacing(0);
    m_divider->insertWidget(1, messageContainer);
    m_messageLabel = new QLabel(messageContainer);
    m_messageLayout->addWidget(m_messageLabel);
    m_messageLabel->clear();
    // An empty message takes no room. setFixedWidth() pins the minimum and maximum width alike, so
    // showMessage() has to release both.
    m_messageLabel->setFixedWidth(0);

    connect(&m_messageTimer, &QTimer::timeout, this, &StatusBar::clearMessage);

    if (statusBarMacStyled()) {
        QFont font = QApplication::font();
        // A font sized in pixels reports -1 here and keeps its size; one of 13 points becomes 11.
        if (font.pointSizeF() > 2) {
            font.setPointSizeF(font.pointSizeF() - 2);
            m_messageLabel->setFont(font);
        }
    }

    setStyle(new StatusBarStyle(this));
    setupLayout(layout(), true);
}

void StatusBar::setupLayout(QLayout *layout, bool topLevel)
{
    // Spacing and margins are set only where they differ: a changed layout posts another
    // LayoutRequest, event() then calls this again, and unguarded setters would keep that going
    // without end.
    if (!layout)
        return;
    bool removedSpacer = true;
    while (removedSpacer) {
        removedSpacer = false;
        for (int i = 0; i < layout->count(); ++i) {
            QLayoutItem *item = layout->itemAt(i);
            if (item->spacerItem()) {
                // takeAt() hands over the item, so it is deleted here. The next item slides into
                // index i, and --i makes the loop visit it.
                delete layout->takeAt(i);
                removedSpacer = true;
                --i;
                continue;
            }
            QLayout *inner = item->layout();
            if (!inner)
                continue;
            auto *column = qobject_cast<QVBoxLayout *>(inner);
            if (topLevel && column && column->spacing() != 0
                && column->contentsMargins() != QMargins(0, 1, 0, 0)) {
                column->setSpacing(0);
                column->setContentsMargins(0, 1, 0, 0);
            } else if (inner->spacing() > 0) {
                inner->setSpacing(0);
            }
            setupLayout(inner, false);
        }
    }
}

void StatusBar::addLeftAlignedWidget(QWidget *widget)
{
    m_divider->insertWidget(0, widget);
    setupLayout(layout(), true);
    // UniqueConnection keeps a second call from relaying each move twice.
    connect(m_divider, &QSplitter::splitterMoved, this, &StatusBar::splitterMoved,
            Qt::UniqueConnection);
    // Extra width goes to pane 1, so the left widget keeps its size when the bar grows.
    m_divider->setStretchFactor(0, 0);
    m_divider->setStretchFactor(1, 1);
}

QWidget *StatusBar::leftAlignedWidget() const
{
    return m_divider->widget(0);
}

void StatusBar::addWidgetAfterHandle(QWidget *widget)
{
    // setMode() shows the holder and not the widget, so a widget that was hidden on its own stays
    // hidden.
    auto *holder = new QWidget(m_messageLayout->parentWidget());
    auto *holderLayout = new QHBoxLayout(holder);
    holderLayout->setContentsMargins(0, 0, 0, 0);
    holderLayout->addWidget(widget);
    m_messageLayout->addWidget(holder);
    m_widgetsAfterHandle.append(holder);
}

void StatusBar::addRightAlignedWidget(QWidget *widget)
{
    insertPermanentWidget(layout()->count() - 1, widget, 0);
    setupLayout(layout(), true);
}

void StatusBar::insertSpacingAfterHandle(int spacing)
{
    m_messageLayout->insertSpacing(0, spacing);
}

QString StatusBar::message() const
{
    return m_messageLabel->text();
}

void StatusBar::showMessage(const QString &message)
{
    showMessage(message, 0);
}

void StatusBar::showMessage(const QString &message, int timeout)
{
    if (!message.isEmpty()) {
        m_messageLabel->setText(message);
        m_messageLabel->setMinimumWidth(0);
        m_messageLabel->setMaximumWidth(16777215);
    } else {
        m_messageLabel->clear();
        m_messageLabel->setFixedWidth(0);
        update();
    }
    // A message without a time-out stays: the time-out of the one it
    // replaces must not clear it.
    if (timeout > 0)
        m_messageTimer.start(timeout);
    else
        m_messageTimer.stop();
    // Beside a PDF the message stays until replaced.
    if (m_mode == MessageMode) {
        m_messageTimer.stop();
        update();
    }
}

void StatusBar::clearMessage()
{
    m_messageLabel->clear();
    m_messageLabel->setFixedWidth(0);
    update();
}

void StatusBar::setMessageVisible(bool visible)
{
    // In MessageMode the label sits in a hidden pane, so paintEvent goes by m_messageVisible
    // instead.
    m_messageLabel->setVisible(visible);
    m_messageVisible = visible;
}

void StatusBar::moveSplitter(int pos)
{
    const QList<int> sizes = m_divider->sizes();
    if (sizes.size() < 2)
        return;
    const int handleWidth = FooterDivider::handleWidth();
    const int first = sizes.at(0);
    const int second = sizes.at(1);
    // The total stays the same and footerDividerPosition() is the inverse. With a handle width of
    // 7, sizes 200 and 600 and pos 250, the panes get 246 and 554, and 246 + 7 - 3 reads back as
    // 250.
    m_divider->setSizes({pos - handleWidth + 3, second + first + handleWidth - pos - 3});
}

int StatusBar::footerDividerPosition() const
{
    const QList<int> sizes = m_divider->sizes();
    if (sizes.isEmpty())
        return 0;
    return sizes.at(0) + FooterDivider::handleWidth() - 3;
}

void StatusBar::setWidthForMessage(int width)
{
    m_widthForMessage = width;
    update();
}

void StatusBar::setMode(Mode mode)
{
    m_mode = mode;
    const bool full = mode == FullMode;
    m_divider->setHandleVisible(full);
    for (int i = 0; i < m_divider->count(); ++i)
        m_divider->widget(i)->setVisible(full);
    // The last pane is the message container, because left widgets are inserted at index 0, before
    // it.
    if (mode == ProgressMode) {
        if (QWidget *messagePane = m_divider->widget(m_divider->count() - 1))
            messagePane->setVisible(true);
        for (QWidget *holder : qAsConst(m_widgetsAfterHandle))
            holder->setVisible(true);
    }
    setMessageVisible(mode != ProgressMode);
    update();
}

void StatusBar::setContentsHeight(int height)
{
    // The extra pixel holds the line that paintEvent draws at y = 0.
    setFixedHeight(height + 1);
}

void StatusBar::paintSeparatorLines(QPainter *painter, int x)
{
    // A dark line at x stands between two light ones, three columns in all, as
    // separatorLinesWidth() reports. save() and restore() keep the caller's pen.
    painter->save();
    const int height = painter->device()->height();
    painter->setPen(QColor(0, 0, 0, 100));
    painter->drawLine(x, 0, x, height);
    painter->setPen(QColor(255, 255, 255, 60));
    painter->drawLine(x - 1, 0, x - 1, height);
    painter->drawLine(x + 1, 0, x + 1, height);
    painter->restore();
}

bool StatusBar::event(QEvent *event)
{
    const bool result = QStatusBar::event(event);
    if (event->type() == QEvent::LayoutRequest)
        setupLayout(layout(), true);
    return result;
}

void StatusBar::resizeEvent(QResizeEvent *event)
{
    QStatusBar::resizeEvent(event);
    emit sizeChanged();
}

void StatusBar::paintEvent(QPaintEvent *)
{
    QColor top(253, 253, 253);
    QColor middle(245, 245, 245);
    QColor bottom(235, 235, 235);
    if (!statusBarMacStyled()) {
        bottom = QApplication::palette().color(QPalette::Window);
        int hue = 0;
        int saturation = 0;
        int lightness = 0;
        bottom.getHsl(&hue, &saturation, &lightness);
        // Lightness 240 gives 250 and 255 for the gradient; from 241 on the top colour would pass
        // 255, so the bar is painted flat.
        if (lightness + 15 > 255) {
            top = middle = bottom;
        } else {
            middle = QColor::fromHsl(hue, saturation, lightness + 10);
            top = QColor::fromHsl(hue, saturation, lightness + 15);
        }
    }
    QPainter painter(this);
    const int half = height() / 2;
    QLinearGradient gradient(0, 0, 0, half + 1);
    gradient.setColorAt(0, top);
    gradient.setColorAt(1, middle);
    // The corners of a QRect are inclusive: at height 25 the gradient covers rows 0 to 12 and the
    // flat part rows 13 to 24.
    painter.fillRect(QRect(QPoint(0, 0), QPoint(width() - 1, half)), gradient);
    painter.fillRect(QRect(QPoint(0, half + 1), QPoint(width() - 1, height() - 1)), bottom);
    painter.setPen(QColor(146, 146, 146));
    painter.drawLine(0, 0, width(), 0);

    if (m_mode == MessageMode && m_messageVisible) {
        painter.setFont(m_messageLabel->font());
        const QString text = m_messageLabel->text();
        const int textWidth = QFontMetrics(m_messageLabel->font()).horizontalAdvance(text);
        // The text is centred in m_widthForMessage and not in the bar: with 800 there and a text
        // 100 wide it starts at x = 350.
        const QRect area(m_widthForMessage / 2 - textWidth / 2, 0, width(), height());
        painter.setPen(palette().color(QPalette::WindowText));
        painter.drawText(area, Qt::AlignLeft | Qt::AlignVCenter, text);
    }
}

#include "moc_StatusBar.cpp"
