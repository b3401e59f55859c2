/*
 * Turns a read-only line edit into something that acts like a link: a press records time and
 * place, and the release compares against them to decide on clicked().
 */
#include "ui/details/FileDisplay.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>

FileDisplay::FileDisplay(QWidget *parent)
    : DetailsLineEdit(parent)
{
    setReadOnly(true);
    setSizePolicy(QSizePolicy::MinimumExpanding, QSizePolicy::Fixed);
    // Tab reaches the line, but a mouse click does not move the focus to it.
    setFocusPolicy(Qt::TabFocus);
    setContextMenuPolicy(Qt::CustomContextMenu);
    setCursor(Qt::PointingHandCursor);
}

void FileDisplay::mousePressEvent(QMouseEvent *event)
{
    m_pressTime.start();
    m_pressPos = event->pos();
    DetailsLineEdit::mousePressEvent(event);
}

void FileDisplay::mouseReleaseEvent(QMouseEvent *event)
{
    // A drag or a long hold is not a click.
    if (m_pressTime.isValid()
        && (event->pos() - m_pressPos).manhattanLength() < QApplication::startDragDistance()
        && m_pressTime.elapsed() < QApplication::startDragTime()
        && event->button() == Qt::LeftButton) {
        // With a drag distance of 10 and a drag time of 500 ms, a release 4 pixels away after 200
        // ms counts; after 600 ms it does not.
        emit clicked();
    }
    DetailsLineEdit::mouseReleaseEvent(event);
}

void FileDisplay::mouseDoubleClickEvent(QMouseEvent *event)
{
    // The base class is not told, so QLineEdit does not select a word.
    Q_UNUSED(event)
    emit doubleClicked();
}

void FileDisplay::keyReleaseEvent(QKeyEvent *event)
{
    if (event->matches(QKeySequence::Delete)) {
        emit deletePressed();
        return;
    }
    DetailsLineEdit::keyReleaseEvent(event);
}

int FileDisplay::focusMode() const
{
    return 1;
}

bool FileDisplay::showGreyTextWhenFocused() const
{
    return true;
}

QColor FileDisplay::hoverColor() const
{
    return DetailsLineEdit::hoverColor();
}

#include "moc_FileDisplay.cpp"
