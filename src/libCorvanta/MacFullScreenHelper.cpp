#include "libCorvanta/MacFullScreenHelper.h"

#include <QWidget>

MacFullScreenHelper::MacFullScreenHelper(QWidget *window)
    : QObject(window)
    , m_window(window)
{ }

MacFullScreenHelper::~MacFullScreenHelper() = default;

void MacFullScreenHelper::setFullScreen(bool fullScreen)
{
    if (!m_window)
        return;
    const Qt::WindowStates state = m_window->windowState();
    if (state.testFlag(Qt::WindowFullScreen) == fullScreen)
        return;
    m_window->setWindowState(fullScreen ? state | Qt::WindowFullScreen
                                        : state & ~Qt::WindowFullScreen);
    emit fullScreenChanged(fullScreen);
}

void MacFullScreenHelper::prepareToChangeFullScreen()
{
    m_changing = true;
}

void MacFullScreenHelper::finishChangeFullScreen()
{
    m_changing = false;
}

#include "moc_MacFullScreenHelper.cpp"
