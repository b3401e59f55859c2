/*
 * A line edit for searching, with an icon at the left and a clear button at the right, both
 * painted over the base class's drawing. Text changes go through m_updateTimer to notifyUpdate(),
 * which emits searchTextChanged(); Return calls it directly. paintEvent() computes
 * m_clearButtonRect and the mouse handlers test against it, so the button reacts only after it has
 * been painted once.
 */
#include "ui/widgets/SearchLineEdit.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

#include "shared/eventloop/UpdateTimer.h"
#include "shared/system/Platform.h"
#include "ui/widgets/ClearButton.h"

// Outside any namespace: the resource's registration function is global.
static void initSearchLineEditResources()
{
    // A static local is initialised once, so later calls do not register the resource again.
    static const bool registered = [] {
        Q_INIT_RESOURCE(searchLineEdit);
        return true;
    }();
    Q_UNUSED(registered)
}

SearchLineEdit::SearchLineEdit(QWidget *parent)
    : LineEditWithHint(parent)
{
    // Has to come before the icons are loaded from ":/" paths.
    initSearchLineEditResources();
    m_searchIcon = QIcon(QStringLiteral(":/icons/misc/actions/search.png"));
    m_searchArrowIcon = QIcon(QStringLiteral(":/icons/misc/actions/search-arrow.png"));

    m_updateTimer = new UpdateTimer(this);
    m_updateTimer->setMinimumDelay(100);
    m_updateTimer->setMaximumDelay(500);
    setUpdateOnTextChange(true);

    const int arrowIconWidth
            = m_searchArrowIcon.actualSize(QSize(100, 100), QIcon::Normal, QIcon::Off).width();
    // Must be set before styleSheetText(), which reads it for the left padding.
    m_leftArea = arrowIconWidth + 6;
    setStyleSheet(styleSheetText(arrowIconWidth));

    setHint(tr("Search..."));
    setLeftTextEdge(m_leftArea);
}

QString SearchLineEdit::styleSheetText(int arrowIconWidth) const
{
    const QString prefix = Platform::stylingOperatingSystemIconPrefix();
    // Frames stretched between 2-pixel top and bottom and 12-pixel side borders.
    const auto borderImage = [&prefix](const QString &name) {
        // The first call fills %1 to %3 together; the numbers then fill %4 to %7, each in both
        // places where it occurs.
        return QStringLiteral("border-image: url(:images/%1/%2%3.png) %4 %5 %6 %7 stretch "
                              "stretch;border-width: %4px %5px %6px %7px;")
                .arg(prefix, name, QString())
                .arg(2)
                .arg(12)
                .arg(2)
                .arg(12);
    };
    // The 12-pixel border already covers part of the icon's area, so it is taken off the padding:
    // an icon 20 wide gives a left area of 26 and a padding of 14.
    return QStringLiteral("QLineEdit { ") + borderImage(QStringLiteral("search-box"))
            + QStringLiteral("\tpadding-left: %1px;\tpadding-right: %2px;\twidth: %3px;\theight: "
                             "%4px;}")
                      .arg(m_leftArea - 12)
                      .arg(m_rightArea)
                      .arg(284 - arrowIconWidth - m_rightArea)
                      .arg(m_rightArea - 4)
            + QStringLiteral("QLineEdit:focus { ")
            + borderImage(QStringLiteral("search-box-selected"))
            + QStringLiteral("}QLineEdit:disabled {")
            + borderImage(QStringLiteral("search-box-disabled")) + QStringLiteral("}");
}

void SearchLineEdit::setUpdateTimerDelay(int ms)
{
    m_updateTimer->setMinimumDelay(ms);
    // Keeps the 1 to 5 ratio set in the constructor: 200 gives 200 and 1000.
    m_updateTimer->setMaximumDelay(5 * ms);
}

void SearchLineEdit::setUpdateOnTextChange(bool on)
{
    // Disconnecting first keeps repeated calls with true from connecting twice and reporting each
    // change twice. When off, Return still reports.
    disconnect(this, &QLineEdit::textChanged, m_updateTimer, &UpdateTimer::scheduleUpdate);
    disconnect(m_updateTimer, &UpdateTimer::update, this, &SearchLineEdit::notifyUpdate);
    if (on) {
        connect(this, &QLineEdit::textChanged, m_updateTimer, &UpdateTimer::scheduleUpdate);
        connect(m_updateTimer, &UpdateTimer::update, this, &SearchLineEdit::notifyUpdate);
    }
}

void SearchLineEdit::setDropDownEnabled(bool enabled)
{
    m_dropDownEnabled = enabled;
    update();
}

void SearchLineEdit::notifyUpdate()
{
    emit searchTextChanged(text());
}

void SearchLineEdit::keyPressEvent(QKeyEvent *event)
{
    // Return reports at once; a pending delayed report still follows.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)
        notifyUpdate();
    LineEditWithHint::keyPressEvent(event);
}

void SearchLineEdit::paintEvent(QPaintEvent *event)
{
    LineEditWithHint::paintEvent(event);

    QPainter painter(this);
    const QIcon &icon = m_dropDownEnabled ? m_searchArrowIcon : m_searchIcon;
    // Both corners are inclusive: with a left area of 26 the icon gets x = 6 to 25, exactly 20
    // pixels.
    icon.paint(&painter, QRect(QPoint(6, 0), QPoint(m_leftArea - 1, height() - 1)), Qt::AlignCenter,
               QIcon::Normal, QIcon::Off);

    if (text().isEmpty())
        return;
    const int w = width();
    const int h = height();
    // A quarter of the height is left free around the button. At a height of 24 and a width of
    // 200, it is a 12-pixel square at (181, 6).
    const int m = static_cast<int>(static_cast<float>(h) * 0.25f);
    m_clearButtonRect = QRectF(w - h - 1 + m, m, h - 2 * m, h - 2 * m);
    painter.setBackground(QBrush(palette().color(QPalette::Light)));
    const bool underMouse = m_clearButtonRect.contains(mapFromGlobal(QCursor::pos()));
    ClearButton::paint(&painter, m_clearButtonRect, underMouse && m_clearPressed);
}

void SearchLineEdit::mouseMoveEvent(QMouseEvent *event)
{
    const QPoint p = event->pos();
    // The rectangle keeps its last value when the text becomes empty, so the text is checked too.
    const bool overButton = m_clearButtonRect.contains(p) && !text().isEmpty();
    const Qt::CursorShape shape
            = overButton || p.x() < m_leftArea ? Qt::ArrowCursor : Qt::IBeamCursor;
    if (shape != cursor().shape()) {
        setCursor(shape);
        update(m_clearButtonRect.toRect());
    }
    LineEditWithHint::mouseMoveEvent(event);
}

void SearchLineEdit::mousePressEvent(QMouseEvent *event)
{
    const QPoint p = event->pos();
    // A press on the drop-down icon is kept from the base class, so it neither moves the text
    // cursor nor starts a selection.
    if (m_dropDownEnabled && p.x() < m_leftArea) {
        emit dropDownActivated();
        return;
    }
    LineEditWithHint::mousePressEvent(event);
    if (m_clearButtonRect.contains(p))
        m_clearPressed = true;
}

void SearchLineEdit::mouseDoubleClickEvent(QMouseEvent *event)
{
    // The second click of a double click on the drop-down icon is one more
    // click on it, not a word selection that would move the text cursor.
    if (m_dropDownEnabled && event->pos().x() < m_leftArea) {
        mousePressEvent(event);
        return;
    }
    LineEditWithHint::mouseDoubleClickEvent(event);
}

void SearchLineEdit::mouseReleaseEvent(QMouseEvent *event)
{
    LineEditWithHint::mouseReleaseEvent(event);
    // Clears only if both press and release were on the button. clear() changes the text, so the
    // report follows by the usual delayed route.
    if (m_clearButtonRect.contains(event->pos()) && m_clearPressed) {
        clear();
        setCursor(Qt::IBeamCursor);
    }
    // Reset wherever the release happens, so a press dragged off the button cannot clear the text
    // later.
    m_clearPressed = false;
}

#include "moc_SearchLineEdit.cpp"
