#pragma once

#include <QObject>
#include <QPointer>

class QWidget;

// Full screen for one top-level window. This desktop has no separate native
// full-screen space, so the helper reports none and switches the window
// through Qt's window state; the bracket calls are where a native
// transition would be prepared and finished.
class MacFullScreenHelper : public QObject
{
    Q_OBJECT

public:
    explicit MacFullScreenHelper(QWidget *window);
    ~MacFullScreenHelper() override;

    bool isLionFullScreenSupported() const { return false; }
    void setFullScreen(bool fullScreen);
    void prepareToChangeFullScreen();
    void finishChangeFullScreen();
    // Whether a change is between its prepare and finish calls.
    bool isChanging() const { return m_changing; }

signals:
    void fullScreenChanged(bool fullScreen);

private:
    QPointer<QWidget> m_window;
    bool m_changing = false;
};
