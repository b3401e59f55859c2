#pragma once

#include <QObject>
#include <QPointer>

class QSplitter;
class QWidget;

// Widens a horizontal splitter's narrow handles: a point less than the
// tolerance away from a handle counts as on it, shows the resize cursor and
// hands presses and drags on to the handle.
class SplitterHandleFuzzer : public QObject
{
    Q_OBJECT

public:
    explicit SplitterHandleFuzzer(QSplitter *splitter);

    // The index of the handle near the global position, or -1.
    int handleAt(const QPoint &globalPos) const;

    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void restoreCursor();
    void watchWidgetAt(const QPoint &globalPos);

    int m_tolerance = 3;
    int m_draggedHandle = -1;
    int m_dragOffset = 0;
    bool m_overrideCursorSet = false;
    QSplitter *m_splitter;
    QPointer<QWidget> m_watchedWidget;
};
