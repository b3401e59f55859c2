#pragma once

#include <QApplication>
#include <QTimer>
#include <QWidget>

#include <functional>

// Runs the routine on the next visible modal dialog of the class, once: the
// window's commands run their dialogs with exec(), which returns only when
// the routine has answered.
class MainWindowModalAnswer : public QObject
{
public:
    MainWindowModalAnswer(const char *className, std::function<void(QWidget *)> routine)
        : m_className(className)
        , m_routine(std::move(routine))
    {
        connect(&m_timer, &QTimer::timeout, this, [this] {
            QWidget *modal = QApplication::activeModalWidget();
            if (!modal || !modal->inherits(m_className) || !modal->isVisible())
                return;
            m_timer.stop();
            ++seen;
            m_routine(modal);
        });
        m_timer.start(30);
    }

    int seen = 0;

private:
    const char *m_className;
    std::function<void(QWidget *)> m_routine;
    QTimer m_timer;
};
