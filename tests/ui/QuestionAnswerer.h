#pragma once

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QStringList>
#include <QTest>
#include <QTimer>

// While it lives, answers every message box that comes up by clicking the
// given button, as the user would, and keeps the texts of each box asked.
class QuestionAnswerer
{
public:
    explicit QuestionAnswerer(QMessageBox::StandardButton answer)
        : m_answer(answer)
    {
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            if (!box || !box->isVisible())
                return;
            asked.append(box->text());
            if (QAbstractButton *button = box->button(m_answer))
                QTest::mouseClick(button, Qt::LeftButton);
            else
                box->close();
        });
        m_timer.start(10);
    }

    QuestionAnswerer(const QuestionAnswerer &) = delete;
    QuestionAnswerer &operator=(const QuestionAnswerer &) = delete;

    QStringList asked;

private:
    QMessageBox::StandardButton m_answer;
    QTimer m_timer;
};
