#pragma once

#include <QApplication>
#include <QList>
#include <QMessageBox>
#include <QTimer>

// The message boxes showing now, modal or not.
inline QList<QMessageBox *> shownMessageBoxes()
{
    QList<QMessageBox *> boxes;
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        auto *box = qobject_cast<QMessageBox *>(widget);
        if (box && box->isVisible())
            boxes.append(box);
    }
    return boxes;
}

// While it lives, answers every message box that comes up with its first
// button and keeps count of them and the last one's texts, so a test can
// say which box was shown, or that none was.
class MessageBoxWatcher
{
public:
    MessageBoxWatcher()
    {
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            if (!box)
                return;
            ++m_count;
            m_title = box->windowTitle();
            m_text = box->text();
            m_informativeText = box->informativeText();
            box->close();
        });
        m_timer.start(10);
    }

    MessageBoxWatcher(const MessageBoxWatcher &) = delete;
    MessageBoxWatcher &operator=(const MessageBoxWatcher &) = delete;

    int count() const { return m_count; }
    QString title() const { return m_title; }
    QString text() const { return m_text; }
    QString informativeText() const { return m_informativeText; }

private:
    QTimer m_timer;
    int m_count = 0;
    QString m_title;
    QString m_text;
    QString m_informativeText;
};
